#include "kit/kopf.hpp"

#include <string>

#include "basis/vektor.hpp"

namespace kit {

namespace {

constexpr vektor::V3 kMitte{0, 0, 68};
constexpr float kGrad = 3.14159265358979f / 180.0f;

// A point at azimuth `az` (0 = front, +y; 90 = +x) and elevation `el`, in
// degrees, on a sphere of radius r round the head's centre.
vektor::V3 kugelpunkt(float az, float el, float r) {
    const float ce = vektor::kosinus(el * kGrad);
    return {kMitte[0] + r * ce * vektor::sinus(az * kGrad), kMitte[1] + r * ce * vektor::kosinus(az * kGrad),
            kMitte[2] + r * vektor::sinus(el * kGrad)};
}

struct Kopfbau {
    SkelettBau& b;
    std::vector<std::uint16_t> band;  // the current section's strip
    std::size_t band_start = 0;

    std::uint16_t vertex(const vektor::V3& p, float u, float v) {
        const auto i = static_cast<std::uint16_t>(b.vertices.size());
        skelett::RenderVertex r{};
        r.position = p;
        r.u = static_cast<std::uint16_t>(u * 2048.0f);
        r.v = static_cast<std::uint16_t>(v * 2048.0f);
        r.tangente = skelett::RenderVertex::aus_richtung({1, 0, 0}, 0);
        r.bitangente = skelett::RenderVertex::aus_richtung({0, 0, 1}, 0);
        r.normale = 0x80808080;
        r.setze_normale_welt(vektor::minus(p, kMitte));
        r.knochen = {0, 1, 0, 0};
        const auto w = static_cast<std::uint8_t>(128 + (i * 37) % 120);
        r.gewichte = {w, static_cast<std::uint8_t>(255 - w), 0, 0};
        b.vertices.push_back(r);
        b.punkte.push_back(p);
        b.wedges.push_back({u, v, i});
        return i;
    }

    // A zigzag row joined to what came before by repeating its last index and
    // the row's first; the row starts at an even offset from the section's
    // strip start, so every row keeps the same winding.
    void reihe(const std::vector<std::uint16_t>& zickzack) {
        if (band.size() > band_start) {
            band.push_back(band.back());
            band.push_back(zickzack.front());
            if ((band.size() - band_start) % 2 == 1) band.push_back(zickzack.front());
        }
        band.insert(band.end(), zickzack.begin(), zickzack.end());
    }

    // A grid of w x h quads over azimuth and elevation, texture in [u0, u1].
    void flecken(float az0, float az1, float el0, float el1, float r, int w, int h, float u0 = 0, float u1 = 1) {
        std::vector<std::uint16_t> ids;
        for (int j = 0; j <= h; ++j) {
            for (int i = 0; i <= w; ++i) {
                const float s = static_cast<float>(i) / static_cast<float>(w);
                const float t = static_cast<float>(j) / static_cast<float>(h);
                ids.push_back(vertex(kugelpunkt(az0 + (az1 - az0) * s, el0 + (el1 - el0) * t, r),
                                     u0 + (u1 - u0) * s, t));
            }
        }
        for (int j = 0; j < h; ++j) {
            std::vector<std::uint16_t> z;
            for (int i = 0; i <= w; ++i) {
                z.push_back(ids[static_cast<std::size_t>((j + 1) * (w + 1) + i)]);
                z.push_back(ids[static_cast<std::size_t>(j * (w + 1) + i)]);
            }
            reihe(z);
        }
    }

    // Closes the current section: its record and its faces as its strip
    // decodes.
    void abschnitt(std::uint16_t material, std::uint16_t erster_vertex, std::vector<std::uint16_t> palette) {
        const auto start = static_cast<std::uint16_t>(b.indizes.size());
        for (std::size_t i = band_start; i + 2 < band.size(); ++i) {
            const auto a = band[i], c = band[i + 1], d = band[i + 2];
            if (a == c || c == d || a == d) continue;
            b.flaechen.push_back({(i - band_start) % 2 == 0 ? std::array{a, c, d} : std::array{a, d, c}, material});
        }
        b.indizes.insert(b.indizes.end(), band.begin() + static_cast<std::ptrdiff_t>(band_start), band.end());
        const auto n = static_cast<std::uint16_t>(band.size() - band_start);
        b.abschnitte.push_back({start, erster_vertex, static_cast<std::uint16_t>(b.vertices.size() - 1),
                                std::move(palette), static_cast<std::uint16_t>(n - 2)});
        band_start = band.size();
    }
};

}  // namespace

SkelettBau kopf(PaketBauer& paket, KopfArt art) {
    SkelettBau b = skelett_beispiel();
    b.punkte.clear();
    b.wedges.clear();
    b.flaechen.clear();
    b.vertices.clear();
    b.indizes.clear();
    b.abschnitte.clear();
    b.materialien.clear();
    Kopfbau k{b, {}, 0};
    const auto shader = [&](const char* name) {
        b.materialien.push_back(art == KopfArt::export_material && std::string(name) == "BrillePlastic"
                                    ? paket.objekt("Shader", name, {})
                                    : paket.importieren("Engine", "Shader", name));
        return static_cast<std::uint16_t>(b.materialien.size() - 1);
    };

    std::uint16_t erster = 0;
    const auto haut = shader("SamHaut");
    if (art == KopfArt::brille_ueber_haelfte) {
        k.flecken(-30, 30, -40, -10, 10, 2, 1);
    } else {
        k.flecken(-150, 150, -60, 40, 10, 12, 6);
    }
    k.abschnitt(haut, erster, {4, 3});

    erster = static_cast<std::uint16_t>(b.vertices.size());
    const auto augen = shader("SamEye");
    k.flecken(-26, -14, 2, 10, 10.2f, 2, 2);
    k.flecken(14, 26, 2, 10, 10.2f, 2, 2);
    k.abschnitt(augen, erster, {4});

    erster = static_cast<std::uint16_t>(b.vertices.size());
    const auto gehaeuse = shader("BrillePlastic");
    k.flecken(-60, 60, 15, 25, 10.6f, 8, 1);
    k.abschnitt(gehaeuse, erster, {4, 3});

    if (art == KopfArt::visage) {
        erster = static_cast<std::uint16_t>(b.vertices.size());
        const auto visage = shader("SamVisage");
        k.flecken(-40, 40, 26, 32, 10.1f, 4, 1);
        k.abschnitt(visage, erster, {4});
    }

    // A closed ring: its first and last columns share positions but not
    // texture coordinates.
    erster = static_cast<std::uint16_t>(b.vertices.size());
    const auto riemen = shader("BrilleGear");
    k.flecken(0, 360, 25, 30, 10.4f, 12, 1);
    k.abschnitt(riemen, erster, {4});

    erster = static_cast<std::uint16_t>(b.vertices.size());
    const auto linsen = shader("LinseGlow");
    k.flecken(-20, -10, 17, 23, 10.9f, 2, 1);
    k.flecken(10, 20, 17, 23, 10.9f, 2, 1);
    // A sliver whose first two corners lie 1/1250 apart across the boundary
    // x = 1401/1024 of the 1/512 weld grid: they stay two points.
    const float grenze = 1401.0f / 1024.0f;
    const auto a = k.vertex({grenze - 0.0004f, 11.5f, 72}, 0.1f, 0.1f);
    const auto c = k.vertex({grenze + 0.0004f, 11.5f, 72}, 0.2f, 0.1f);
    const auto d = k.vertex({grenze, 11.5f, 72.5f}, 0.2f, 0.2f);
    k.reihe({a, d, c});
    k.abschnitt(linsen, erster, {4, 3});
    return b;
}

KopfPaket kopf_paket(KopfArt art, const std::function<void(SkelettBau&)>& aendern) {
    PaketBauer p = PaketBauer::layout_b();
    auto bau = kopf(p, art);
    if (aendern) aendern(bau);
    KopfPaket k;
    k.daten = bau.baue(p.namen()).daten;
    p.objekt("SkeletalMesh", "SamKopf", k.daten);
    k.bytes = p.bauen();
    k.paket = *upkg::Paket::lese(k.bytes);
    return k;
}

}  // namespace kit
