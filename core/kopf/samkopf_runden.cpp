// Refinement rounds of the head rebuild: the goggle mesh refined under the
// triangle budget, what the new corners carry, the optics' exact normals and
// the body's figure.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "basis/zahl.hpp"
#include "geometrie/figur.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf {

namespace {

using vektor::V3;

float byte_von(std::uint32_t wort, int i) { return static_cast<float>((wort >> (8 * i)) & 0xFFu); }

// The packed frame of a vertex between two: both words read as
// (byte - 128) / 127, summed, made unit and packed again; the fourth byte
// is a's. Opposite directions sum to about nothing and pack to near 128.
std::uint32_t richtung_mischen(std::uint32_t a, std::uint32_t b) {
    V3 s{};
    for (int i = 0; i < 3; ++i) s[i] = (byte_von(a, i) - 128.0f) / 127.0f + (byte_von(b, i) - 128.0f) / 127.0f;
    const float l = vektor::laenge(s);
    if (l > 1e-6f) s = vektor::durch(s, l);
    std::uint32_t aus = a & 0xFF000000u;
    for (int i = 0; i < 3; ++i) aus |= static_cast<std::uint32_t>(zahl::byte_gerundet(s[i] * 127.0f + 128.0f)) << (8 * i);
    return aus;
}

}  // namespace

V3 normale_aus(std::uint32_t wort) {
    const V3 n{(byte_von(wort, 2) - 128.0f) / -127.0f, (byte_von(wort, 1) - 128.0f) / -127.0f,
               (byte_von(wort, 0) - 128.0f) / -127.0f};
    const float l = vektor::laenge(n);
    return l > 1e-6f ? vektor::durch(n, l) : V3{0, 0, 1};
}

Knochenmischung knochen_mischen(const skelett::RenderVertex& a, const skelett::RenderVertex& b) {
    struct Paar {
        std::uint8_t knochen;
        std::uint32_t gewicht;
    };
    std::array<Paar, 8> paare{};
    std::size_t n = 0;
    for (const auto* v : {&a, &b}) {
        for (int k = 0; k < 4; ++k) {
            if (v->gewichte[k] == 0) continue;
            const auto gleich = std::find_if(paare.begin(), paare.begin() + n,
                                             [&](const Paar& p) { return p.knochen == v->knochen[k]; });
            if (gleich != paare.begin() + n) {
                gleich->gewicht += v->gewichte[k];
            } else {
                paare[n++] = {v->knochen[k], v->gewichte[k]};
            }
        }
    }
    if (n == 0) return {a.knochen, a.gewichte};
    // Bones are distinct, so (weight, bone) is a total order.
    std::sort(paare.begin(), paare.begin() + n, [](const Paar& x, const Paar& y) {
        return x.gewicht != y.gewicht ? x.gewicht > y.gewicht : x.knochen < y.knochen;
    });
    n = std::min<std::size_t>(n, 4);
    std::uint32_t summe = 0;
    for (std::size_t k = 0; k < n; ++k) summe += paare[k].gewicht;
    Knochenmischung m;
    std::uint32_t rest = 255;
    for (std::size_t k = 0; k < n; ++k) m.knochen[k] = paare[k].knochen;
    for (std::size_t k = 1; k < n; ++k) {
        m.gewichte[k] = static_cast<std::uint8_t>(255 * paare[k].gewicht / summe);
        rest -= m.gewichte[k];
    }
    m.gewichte[0] = static_cast<std::uint8_t>(rest);
    return m;
}

void gefaehrten_nachziehen(Umbau& u, std::span<const std::array<std::uint32_t, 2>> eltern, std::size_t alt,
                           bool mischen) {
    const auto& netz = u.netz;
    u.mass.resize(netz.punkte.size(), 0.0f);
    for (std::size_t c = alt; c < netz.ecken.size(); ++c) {
        const auto [a, b] = eltern[c];
        const std::uint32_t p = netz.ecken[c].punkt;
        if (u.mass[p] == 0.0f) u.mass[p] = (u.mass[netz.ecken[a].punkt] + u.mass[netz.ecken[b].punkt]) / 2.0f;
        const skelett::RenderVertex& qa = u.quellen[a];
        const skelett::RenderVertex& qb = u.quellen[b];
        skelett::RenderVertex neu = qa;
        neu.position = netz.punkte[p];
        neu.u = 0;
        neu.v = 0;
        const Knochenmischung k = knochen_mischen(qa, qb);
        neu.knochen = k.knochen;
        neu.gewichte = k.gewichte;
        if (mischen) {
            neu.tangente = richtung_mischen(qa.tangente, qb.tangente);
            neu.bitangente = richtung_mischen(qa.bitangente, qb.bitangente);
            neu.normale = richtung_mischen(qa.normale, qb.normale);
        }
        u.quellen.push_back(neu);
    }
}

float schieflage(const brille::Netz& netz, const brille::Eckenquelle& quellen, std::uint32_t dreieck) {
    const auto& ecken = netz.dreiecke[dreieck].ecken;
    const V3& p0 = netz.punkte[netz.ecken[ecken[0]].punkt];
    const V3& p1 = netz.punkte[netz.ecken[ecken[1]].punkt];
    const V3& p2 = netz.punkte[netz.ecken[ecken[2]].punkt];
    const V3 c = vektor::kreuz(vektor::minus(p1, p0), vektor::minus(p2, p0));
    const float flaeche = vektor::laenge(c);
    // NaN fails too: a broken position leans nowhere.
    if (!(flaeche >= 1e-9f)) return 0.0f;
    const V3 f = vektor::durch(c, flaeche);
    float groesster = 0.0f;
    for (std::uint32_t e : ecken) {
        if (e >= quellen.size()) continue;
        const float cos = std::min(std::fabs(vektor::punkt(normale_aus(quellen[e].normale), f)), 1.0f);
        groesster = std::max(groesster, vektor::arkuskosinus(cos) * 57.29578f);
    }
    return std::sqrt(flaeche) * groesster;
}

namespace {

// The cone normal of a bevel at a point of its band: from the outer circle
// toward the inner one, turned to point into the tube like the wall's.
V3 kegelnormale(const brille::Fase& f, const brille::Axial& ax) {
    const float r = ax.r;
    const V3 radial = r < 1e-12f ? ax.radial : vektor::durch(ax.radial, r);
    return brille::einheit(vektor::minus(vektor::mal(radial, f.t_innen - f.t_aussen),
                                         vektor::mal(f.achse, f.r_innen - f.r_aussen)));
}

// Whether p lies on the dome's cap, within `toleranz` along the axis.
bool auf_kappe(const brille::Kuppel& k, const brille::Axial& ax, float toleranz) {
    return ax.r <= 1.02f * k.basis_r && std::fabs(ax.t - k.kappe_t(std::min(ax.r, k.basis_r))) < toleranz;
}

// In the band and off the axis, where the cone normal has a direction.
bool auf_kegel(const brille::Fase& f, const brille::Axial& ax) { return ax.r >= 1e-4f && f.im_band(ax); }

std::optional<V3> rohrnormale(const Rohreintrag& e, std::uint32_t p, const V3& ort) {
    if (p >= e.wand.size() || e.wand[p] != 1) return std::nullopt;
    return brille::rohr_normale(e.rohr, ort);
}

}  // namespace

namespace optiktest {

bool punkt_auf_optik(std::uint32_t punkt, const V3& ort, std::span<const Rohreintrag> rohre,
                     std::span<const brille::Kuppel> kuppeln, std::span<const brille::Fase> fasen) {
    return std::ranges::any_of(rohre, [&](const Rohreintrag& e) { return rohrnormale(e, punkt, ort).has_value(); }) ||
           std::ranges::any_of(kuppeln,
                               [&](const brille::Kuppel& k) {
                                   return auf_kappe(k, brille::axial(k.ursprung, k.achse, ort), 0.03f);
                               }) ||
           std::ranges::any_of(
               fasen, [&](const brille::Fase& f) { return f.im_band(brille::axial(f.ursprung, f.achse, ort)); });
}

bool auf_optik(const brille::Netz& netz, std::span<const Rohreintrag> rohre, std::span<const brille::Kuppel> kuppeln,
               std::span<const brille::Fase> fasen, const brille::Dreieck& dreieck) {
    return std::ranges::all_of(dreieck.ecken, [&](std::uint32_t e) {
        const std::uint32_t p = netz.ecken[e].punkt;
        return punkt_auf_optik(p, netz.punkte[p], rohre, kuppeln, fasen);
    });
}

}  // namespace optiktest

std::vector<V3> rundennormalen(const Umbau& u, const Optikformen& o) {
    const auto& netz = u.netz;
    std::vector<V3> n(netz.punkte.size(), V3{0, 0, 0});
    for (std::size_t c = 0; c < netz.ecken.size(); ++c) {
        V3& s = n[netz.ecken[c].punkt];
        s = vektor::plus(s, normale_aus(u.quellen[c].normale));
    }
    for (V3& s : n) {
        const float l = vektor::laenge(s);
        if (l > 1e-6f) s = vektor::durch(s, l);
    }
    for (const auto& e : o.rohre) {
        for (std::uint32_t p = 0; p < n.size(); ++p) {
            if (const auto r = rohrnormale(e, p, netz.punkte[p])) n[p] = *r;
        }
    }
    for (const auto& k : o.kuppeln) {
        for (std::uint32_t p = 0; p < n.size(); ++p) {
            if (auf_kappe(k, brille::axial(k.ursprung, k.achse, netz.punkte[p]), 0.03f)) n[p] = k.normale(netz.punkte[p]);
        }
    }
    for (const auto& f : o.fasen) {
        for (std::uint32_t p = 0; p < n.size(); ++p) {
            const auto ax = brille::axial(f.ursprung, f.achse, netz.punkte[p]);
            if (auf_kegel(f, ax)) n[p] = kegelnormale(f, ax);
        }
    }
    return n;
}

namespace {

// Per triangle: 1 when one of its edges joins two points of the kept face
// (the seam between goggles and face).
std::vector<std::uint8_t> gesichtskanten(const brille::Netz& netz, const Gesichtsschluessel& gesicht) {
    std::vector<std::uint8_t> am_gesicht(netz.punkte.size());
    for (std::size_t p = 0; p < netz.punkte.size(); ++p) {
        am_gesicht[p] = gesicht.enthaelt(brille::Punktschluessel::von(netz.punkte[p])) ? 1 : 0;
    }
    std::vector<std::uint8_t> kante(netz.dreiecke.size());
    for (std::size_t t = 0; t < netz.dreiecke.size(); ++t) {
        const auto& e = netz.dreiecke[t].ecken;
        for (int k = 0; k < 3; ++k) {
            if (am_gesicht[netz.ecken[e[k]].punkt] && am_gesicht[netz.ecken[e[(k + 1) % 3]].punkt]) kante[t] = 1;
        }
    }
    return kante;
}

// Refines the zone (every triangle without one) and carries corners,
// records and shapes along. Fails once the render vertices to write no
// longer fit 16-bit indices: corners are never taken away later.
Ergebnis<void> teilen(Umbau& u, Optikformen& o, std::optional<std::span<const std::uint8_t>> zone, bool mit_normalen) {
    const std::vector<V3> normalen = mit_normalen ? rundennormalen(u, o) : std::vector<V3>{};
    auto v = brille::verfeinere_zone_mit_normalen(std::move(u.netz), 179.0f, brille::uv_mittel, zone, normalen);
    const std::size_t alt = u.quellen.size();
    u.netz = std::move(v.netz);
    // A rebuild past the limit is over: nothing more is carried along for it.
    const std::uint64_t gesamt = static_cast<std::uint64_t>(u.schnitt.vertex) + u.netz.ecken.size();
    if (gesamt > 65535) return std::unexpected(text::f("{} Rendervertices sprengen den u16-Index", gesamt));
    gefaehrten_nachziehen(u, v.eltern, alt, mit_normalen);
    // New points lie on chords: out onto the optics' shapes with them.
    optiken_formen(u, o, v.eltern);
    return {};
}

std::uint32_t rest(std::uint32_t budget, std::size_t dreiecke) {
    return dreiecke >= budget ? 0 : budget - static_cast<std::uint32_t>(dreiecke);
}

// A uniform round with nothing to split: the shaping after a refinement that
// made nothing new (no parents to carry wall flags from), then the
// cross-sections. Answers whether it changed a point's bits or a wall flag.
bool ungeteilt_formen(Umbau& u, Optikformen& o) {
    const std::vector<V3> punkte = u.netz.punkte;
    std::vector<std::vector<std::uint8_t>> waende;
    for (const auto& e : o.rohre) waende.push_back(e.wand);
    optiken_formen(u, o, {});
    querschnitte_runden(u, o);
    return (!punkte.empty() && std::memcmp(punkte.data(), u.netz.punkte.data(), punkte.size() * sizeof(V3)) != 0) ||
           !std::ranges::equal(waende, o.rohre, {}, {}, &Rohreintrag::wand);
}

}  // namespace

Ergebnis<void> gleichmaessig_verfeinern(Umbau& u, Optikformen& o, std::uint32_t runden) {
    for (std::uint64_t r = 0; r <= runden; ++r) {
        if (r > 0) {
            std::vector<std::uint8_t> zone;
            if (!o.gesicht.schluessel.empty()) {
                zone = gesichtskanten(u.netz, o.gesicht);
                for (auto& z : zone) z ^= 1;
            }
            const bool leer =
                u.netz.dreiecke.empty() || (!zone.empty() && std::find(zone.begin(), zone.end(), 1) == zone.end());
            if (leer) {
                // A round that changes nothing hands the next the same
                // points, wall flags, triangles and records, so its zone is
                // empty again and it would write the same bits, and so on:
                // the rounds end there.
                if (!ungeteilt_formen(u, o)) break;
                continue;
            }
            PRUEFE(teilen(u, o, o.gesicht.schluessel.empty() ? std::nullopt : std::optional(std::span(zone)), true));
        }
        querschnitte_runden(u, o);
    }
    return {};
}

Ergebnis<void> am_budget_verfeinern(Umbau& u, Optikformen& o, std::uint8_t modus, std::uint32_t budget) {
    // The adaptive rounds leave up to 9000 triangles for the optics' passes.
    const std::uint32_t rundenbudget = o.optiken.empty() ? budget : budget >= 9000 ? budget - 9000 : 0;
    for (int runde = 0; modus == 2 && runde < 10; ++runde) {
        const std::uint32_t frei = rest(rundenbudget, u.netz.dreiecke.size());
        if (frei < 800) break;
        const auto kante = gesichtskanten(u.netz, o.gesicht);
        struct Kandidat {
            std::uint32_t dreieck;
            float wert;
        };
        std::vector<Kandidat> kandidaten;
        for (std::uint32_t t = 0; t < u.netz.dreiecke.size(); ++t) {
            if (kante[t]) continue;
            const float wert = schieflage(u.netz, u.quellen, t);
            if (!(wert > 4.0f)) continue;
            const auto& e = u.netz.dreiecke[t].ecken;
            const float erste = vektor::laenge(vektor::minus(u.netz.punkte[u.netz.ecken[e[1]].punkt],
                                                             u.netz.punkte[u.netz.ecken[e[0]].punkt]));
            if (!(erste > 0.4f) || optiktest::auf_optik(u.netz, o.rohre, o.kuppeln, o.fasen, u.netz.dreiecke[t])) continue;
            kandidaten.push_back({t, wert});
        }
        if (kandidaten.empty()) break;
        // Scores are not NaN here; equal ones keep triangle order.
        std::stable_sort(kandidaten.begin(), kandidaten.end(),
                         [](const Kandidat& a, const Kandidat& b) { return a.wert > b.wert; });
        std::vector<std::uint8_t> zone(u.netz.dreiecke.size(), 0);
        const std::size_t n = std::min<std::size_t>(frei / 4, kandidaten.size());
        for (std::size_t i = 0; i < n; ++i) zone[kandidaten[i].dreieck] = 1;
        PRUEFE(teilen(u, o, std::span<const std::uint8_t>(zone), true));
        querschnitte_runden(u, o);
    }

    for (std::uint32_t k = 1; k <= 5; ++k) {
        const std::uint32_t frei = rest(budget, u.netz.dreiecke.size());
        if (frei < 300) break;
        std::vector<std::uint8_t> zone(u.netz.dreiecke.size(), 0);
        std::uint64_t z = 0;
        for (std::uint32_t t = 0; t < zone.size(); ++t) {
            zone[t] = optiktest::auf_optik(u.netz, o.rohre, o.kuppeln, o.fasen, u.netz.dreiecke[t]) ? 1 : 0;
            z += zone[t];
        }
        if (z == 0 || 4 * z > frei) break;
        PRUEFE(teilen(u, o, std::span<const std::uint8_t>(zone), false));
        u.bericht.zeilen.push_back(text::f("Optiknachschlag {}: {} Dreiecke geteilt, jetzt {} gesamt", k, z, u.netz.dreiecke.size()));
    }
    proben(u, o, "nach Nachschlag");
    return {};
}

void optiknormalen_setzen(Umbau& u, const Optikformen& o) {
    std::uint32_t gezaehlt = 0;
    for (std::size_t c = 0; c < u.netz.ecken.size(); ++c) {
        const std::uint32_t p = u.netz.ecken[c].punkt;
        const V3& ort = u.netz.punkte[p];
        std::optional<V3> n;
        for (const auto& e : o.rohre) {
            if ((n = rohrnormale(e, p, ort))) break;
        }
        for (std::size_t i = 0; !n && i < o.fasen.size(); ++i) {
            const auto ax = brille::axial(o.fasen[i].ursprung, o.fasen[i].achse, ort);
            if (auf_kegel(o.fasen[i], ax)) n = kegelnormale(o.fasen[i], ax);
        }
        for (std::size_t i = 0; !n && i < o.kuppeln.size(); ++i) {
            const auto& k = o.kuppeln[i];
            if (auf_kappe(k, brille::axial(k.ursprung, k.achse, ort), 0.02f)) n = k.normale(ort);
        }
        if (!n) continue;
        ++gezaehlt;
        // Too short a normal (or NaN) leaves the stored one.
        u.quellen[c].setze_normale_welt(*n);
    }
    u.bericht.zeilen.push_back(text::f("{} Optiknormalen analytisch gesetzt", gezaehlt));
}

void figur_geben(Umbau& u, const Optikformen& o, float staerke) {
    auto& netz = u.netz;
    std::erase_if(netz.dreiecke, [&](const brille::Dreieck& d) {
        const std::uint32_t a = netz.ecken[d.ecken[0]].punkt, b = netz.ecken[d.ecken[1]].punkt,
                            c = netz.ecken[d.ecken[2]].punkt;
        return a == b || b == c || a == c;
    });
    if (staerke > 0) {
        for (V3& p : netz.punkte) p = vektor::plus(p, figur::athletisch(p, staerke));
    }
    proben(u, o, "nach Figur");
}

}  // namespace samkopf
