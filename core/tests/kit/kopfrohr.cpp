#include "kit/kopfrohr.hpp"

namespace kit {

namespace {

using vektor::V3;

constexpr float kVoll = 6.2831855f;

V3 normiert(const V3& v) { return vektor::durch(v, vektor::laenge(v)); }

float winkel(std::uint32_t i, std::uint32_t n) { return kVoll * static_cast<float>(i) / static_cast<float>(n); }

}  // namespace

std::array<float, 2> Kopfrohr::uv_bei(const V3& p) const {
    const V3 d = vektor::minus(p, ursprung);
    const float x = vektor::punkt(d, q1);
    const float y = vektor::punkt(d, q2);
    const float s = 0.2f / 0.9f;
    return {0.5f + s * x, uv_gespiegelt ? 0.5f - s * y : 0.5f + s * y};
}

Kopfrohr kopfrohr(const KopfrohrArt& art) {
    Kopfrohr k;
    k.ursprung = art.ursprung;
    k.achse = art.achse;
    k.q1 = normiert(vektor::kreuz(art.achse, std::abs(art.achse[0]) < 0.5f ? V3{1, 0, 0} : V3{0, 1, 0}));
    k.q2 = vektor::kreuz(art.achse, k.q1);
    k.uv_gespiegelt = art.uv_gespiegelt;
    const std::uint32_t n = art.segmente;
    auto& bau = k.bau;
    const auto ring = [&](float radius, float hoehe) {
        std::vector<std::uint32_t> r;
        for (std::uint32_t i = 0; i < n; ++i) {
            const float w = winkel(i, n);
            V3 p = vektor::plus(art.ursprung, vektor::mal(k.q1, radius * vektor::kosinus(w)));
            p = vektor::plus(p, vektor::mal(k.q2, radius * vektor::sinus(w)));
            r.push_back(bau.punkt(vektor::plus(p, vektor::mal(art.achse, hoehe))));
        }
        return r;
    };
    const auto band = [&](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        for (std::uint32_t i = 0; i < n; ++i) bau.viereck(a[i], a[(i + 1) % n], b[(i + 1) % n], b[i]);
    };
    const auto haut = ring(3.0f, -1.0f);
    std::vector<std::vector<std::uint32_t>> wand;
    for (const float h : {-1.0f, -0.5f, 0.0f, 0.2f}) wand.push_back(ring(1.0f, h));
    band(haut, wand[0]);
    for (std::size_t j = 0; j + 1 < wand.size(); ++j) band(wand[j], wand[j + 1]);
    const auto umgebung_ende = static_cast<std::uint32_t>(bau.netz.ecken.size());
    if (!art.ohne_linse) {
        const auto rand = ring(0.9f, 0.2f);
        const auto mitte = bau.punkt(vektor::plus(art.ursprung, vektor::mal(art.achse, 0.2f)));
        for (std::uint32_t i = 0; i < n; ++i) bau.flaeche(mitte, rand[(i + 1) % n], rand[i], 1);
    }
    for (std::uint32_t e = 0; e < bau.netz.ecken.size(); ++e) {
        if (e < umgebung_ende) {
            k.umgebung.push_back(e);
            continue;
        }
        k.optik.push_back(e);
        auto& ecke = bau.netz.ecken[e];
        const auto uv = k.uv_bei(bau.netz.punkte[ecke.punkt]);
        ecke.u = uv[0];
        ecke.v = uv[1];
    }
    return k;
}

rohre::Quelle vorlagenrohr(const VorlagenArt& art) {
    rohre::Quelle q;
    q.achse = {0, 0, 1};
    q.radius = 1;
    const std::uint32_t n = art.segmente;
    const auto ring = [&](float radius, float hoehe, float schief) {
        const auto erster = static_cast<std::uint32_t>(q.punkte.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            const float w = winkel(i, n);
            q.punkte.push_back({radius * vektor::kosinus(w), radius * vektor::sinus(w), hoehe + schief * vektor::kosinus(w)});
        }
        return erster;
    };
    q.punkte.push_back({0, 0, 0});
    const auto innen = ring(0.6f, 0, 0);
    for (std::uint32_t i = 0; i < n; ++i) q.dreiecke.push_back({0, innen + i, innen + (i + 1) % n});
    if (!art.ring) return q;
    const auto aussen = ring(1, 0, 0);
    // Annulus facing +z like the fan, then the walls facing outward.
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        q.dreiecke.push_back({innen + i, aussen + i, aussen + j});
        q.dreiecke.push_back({innen + i, aussen + j, innen + j});
    }
    std::uint32_t oben = aussen;
    for (const float h : {-0.5f, -1.0f}) {
        const auto unten = ring(1, h, h == -1.0f ? art.schief : 0.0f);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = (i + 1) % n;
            q.dreiecke.push_back({oben + i, unten + i, unten + j});
            q.dreiecke.push_back({oben + i, unten + j, oben + j});
        }
        oben = unten;
    }
    return q;
}

}  // namespace kit
