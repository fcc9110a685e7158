#include "kit/kopf.hpp"

#include <string>

#include "basis/vektor.hpp"
#include "formate/staticmesh.hpp"

namespace kit {

namespace {

constexpr float kGrad = 3.14159265358979f / 180.0f;

// A point at azimuth `az` (0 = front, +y; 90 = +x) and elevation `el`, in
// degrees, on a sphere of radius r round the head's centre.
vektor::V3 kugelpunkt(float az, float el, float r) {
    const float ce = vektor::kosinus(el * kGrad);
    return {kKopfmitte[0] + r * ce * vektor::sinus(az * kGrad), kKopfmitte[1] + r * ce * vektor::kosinus(az * kGrad),
            kKopfmitte[2] + r * vektor::sinus(el * kGrad)};
}

// The goggle optics, seen from an optic centre m along the axis (0, -1, 0)
// (into the head), with frame x, z: a point at axial t (t grows into the
// head), radius r and angle w.
vektor::V3 optikpunkt(const vektor::V3& m, float t, float r, float w) {
    return {m[0] + r * vektor::kosinus(w), m[1] - t, m[2] + r * vektor::sinus(w)};
}

constexpr float kVoll = 6.2831855f;

// Lens rim radius, its centre 0.15 in front of the rim
// plane: the optic centre (the mean of the fan's centroids) is then m.
constexpr float kLinse = 1.0f;
constexpr float kRand_t = 0.05f;
constexpr float kScheitel_t = -0.1f;
// The tube round each lens: radius 1.25, rings of 16 at these t (each in a
// 0.08 slice of its own), the first joined to the lens rim by the front
// bevel.
constexpr float kRohr = 1.25f;
constexpr float kRohr_t[] = {-0.2f, 0.5f, 1.5f, 2.5f};
constexpr vektor::V3 kOptiken[] = {{-2.6f, 10.0f, 71.5f}, {2.6f, 10.0f, 71.5f}};
// The third lens: a centre and four rim points, ringed by six housing
// points of uneven radius, alternately at t 0.25 and 0.35 (two slices of
// three: no tube band, one cross-section slab); no dome.
constexpr vektor::V3 kDritte{0.0f, 10.5f, 74.5f};

// At angle a out of the y-z plane and p round the x axis (0 front, 90 top).
vektor::V3 bogenpunkt(float a, float p, float r) {
    const float ca = vektor::kosinus(a * kGrad);
    return {kKopfmitte[0] + r * vektor::sinus(a * kGrad), kKopfmitte[1] + r * ca * vektor::kosinus(p * kGrad),
            kKopfmitte[2] + r * ca * vektor::sinus(p * kGrad)};
}

vektor::V3 aussen(const vektor::V3& p) {
    const vektor::V3 d = vektor::minus(p, kKopfmitte);
    return vektor::durch(d, vektor::laenge(d));
}

constexpr float kDaRadius = 11.2f;

struct Kopfbau {
    SkelettBau& b;
    std::vector<std::uint16_t> band;  // the current section's strip
    std::size_t band_start = 0;
    bool innen = false;  // normals toward the head's centre

    std::uint16_t vertex(const vektor::V3& p, float u, float v) {
        const auto i = static_cast<std::uint16_t>(b.vertices.size());
        skelett::RenderVertex r{};
        r.position = p;
        r.u = static_cast<std::uint16_t>(u * 2048.0f);
        r.v = static_cast<std::uint16_t>(v * 2048.0f);
        r.tangente = skelett::RenderVertex::aus_richtung({1, 0, 0}, 0);
        r.bitangente = skelett::RenderVertex::aus_richtung({0, 0, 1}, 0);
        r.normale = 0x80808080;
        r.setze_normale_welt(innen ? vektor::minus(kKopfmitte, p) : vektor::minus(p, kKopfmitte));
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
        gitter([&](float s, float t) { return kugelpunkt(az0 + (az1 - az0) * s, el0 + (el1 - el0) * t, r); }, w, h,
               u0, u1, 0, 1);
    }

    // A grid of w x h quads at punkt(s, t), s and t in [0, 1], texture over
    // [u0, u1] x [v0, v1].
    template <class F>
    void gitter(F&& punkt, int w, int h, float u0, float u1, float v0, float v1) {
        std::vector<std::uint16_t> ids;
        for (int j = 0; j <= h; ++j) {
            for (int i = 0; i <= w; ++i) {
                const float s = static_cast<float>(i) / static_cast<float>(w);
                const float t = static_cast<float>(j) / static_cast<float>(h);
                ids.push_back(vertex(punkt(s, t), u0 + (u1 - u0) * s, v0 + (v1 - v0) * t));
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

    // An axis-aligned box from `ecke` with edges `masse`: six faces of their
    // own corners on shared positions, each wound counter-clockwise seen
    // from outside.
    void kasten(const vektor::V3& ecke, const vektor::V3& masse) {
        static constexpr std::array<std::array<std::array<float, 3>, 4>, 6> kSeiten{{
            {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
            {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
            {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
            {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
            {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
            {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
        }};
        for (const auto& seite : kSeiten) {
            std::array<std::uint16_t, 4> q{};
            for (int i = 0; i < 4; ++i) {
                const auto& e = seite[static_cast<std::size_t>(i)];
                q[static_cast<std::size_t>(i)] = vertex({ecke[0] + e[0] * masse[0], ecke[1] + e[1] * masse[1],
                                                         ecke[2] + e[2] * masse[2]},
                                                        0.25f * static_cast<float>(i), 0.5f);
            }
            // The zigzag q0, q1, q3, q2 draws (q0, q1, q3) and (q1, q2, q3).
            reihe({q[0], q[1], q[3], q[2]});
        }
    }

    // n points round the optic axis through m at axial t; every other point
    // `wellen` off the radius, an outline to be made round.
    std::vector<std::uint16_t> ring(const vektor::V3& m, float t, std::uint32_t n, float r, float wellen = 0) {
        std::vector<std::uint16_t> ids;
        for (std::uint32_t i = 0; i < n; ++i) {
            const float w = kVoll * static_cast<float>(i) / static_cast<float>(n);
            const float ri = i % 2 == 0 ? r + wellen : r - wellen;
            ids.push_back(
                vertex(optikpunkt(m, t, ri, w), static_cast<float>(i) / static_cast<float>(n), 0.3f + 0.25f * t));
        }
        return ids;
    }

    // One triangle as a strip piece of its own.
    void dreieck(std::uint16_t a, std::uint16_t c, std::uint16_t d) { reihe({a, c, d}); }

    // A closed band between two rings of equal count: ring a's quads up to
    // ring b, in the winding of `flecken`.
    void ringband(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
        std::vector<std::uint16_t> z;
        for (std::size_t i = 0; i <= a.size(); ++i) {
            z.push_back(b[i % b.size()]);
            z.push_back(a[i % a.size()]);
        }
        reihe(z);
    }

    // A closed band between rings of different counts, both starting at
    // angle 0: the ring whose next point comes first at the lower angle
    // advances.
    void naht(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
        const std::size_t n = a.size(), m = b.size();
        std::size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (j == m || (i < n && (i + 1) * m < (j + 1) * n)) {
                dreieck(a[i], a[(i + 1) % n], b[j % m]);
                ++i;
            } else {
                dreieck(b[j], a[i % n], b[(j + 1) % m]);
                ++j;
            }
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

template <class Shader>
void da_brille(Kopfbau& k, Shader&& shader) {
    constexpr float r = kDaRadius;
    const auto ende = [&](float a) { return bogenpunkt(a, 210, r); };
    const auto mitte = [&](float a0, float a1) { return vektor::mal(vektor::plus(ende(a0), ende(a1)), 0.5f); };
    const auto weg = [](const vektor::V3& p, const vektor::V3& n, float s) { return vektor::plus(p, vektor::mal(n, s)); };

    auto erster = static_cast<std::uint16_t>(k.b.vertices.size());
    const auto gehaeuse = shader("BrillePlastic");
    k.gitter([&](float s, float t) { return bogenpunkt(-32 + 24 * s, 60 + 60 * t, r); }, 3, 6, 0, 0.375f, 0, 0.375f);
    k.gitter([&](float s, float t) { return bogenpunkt(8 + 24 * s, 60 + 60 * t, r); }, 3, 6, 0, 0.375f, 0, 0.375f);
    // Right-angle fold on the strap's end edge a 0..8, dipping below 62, and
    // two triangles behind it; the last lies wholly above 62. All three are
    // wound with the strap, each running its shared edge against the last.
    const vektor::V3 n = aussen(mitte(0, 8));
    const auto e0 = k.vertex(ende(0), 0.1f, 0.1f);
    const auto e1 = k.vertex(ende(8), 0.2f, 0.1f);
    const auto t = k.vertex(weg(mitte(0, 8), n, 1.5f), 0.15f, 0.2f);
    const auto s = k.vertex(vektor::plus(weg(ende(8), n, 1.5f), {0, 0, 0.6f}), 0.2f, 0.2f);
    const auto q = k.vertex(vektor::plus(weg(ende(8), n, 0.5f), {0, 0, 1.0f}), 0.2f, 0.15f);
    k.reihe({e0, e1, t});
    k.reihe({t, e1, s});
    k.reihe({s, e1, q});
    // The strap clip continued in its own plane, below 62.
    const vektor::V3 n2 = aussen(mitte(-8, 0));
    const auto c0 = k.vertex(ende(-8), 0.1f, 0.1f);
    const auto c1 = k.vertex(weg(mitte(-8, 0), n2, 0.6f), 0.15f, 0.15f);
    const auto c2 = k.vertex(weg(ende(-8), n2, 1.6f), 0.1f, 0.2f);
    k.reihe({c0, c1, c2});
    k.abschnitt(gehaeuse, erster, {4, 3});

    erster = static_cast<std::uint16_t>(k.b.vertices.size());
    const auto riemen = shader("BrilleGear");
    k.gitter([&](float s2, float t2) { return bogenpunkt(-8 + 16 * s2, 60 + 150 * t2, r); }, 2, 15, 0.375f, 0.5f, 0,
             0.25f);
    const auto k0 = k.vertex(ende(-8), 0.45f, 0.2f);
    const auto k1 = k.vertex(ende(0), 0.4f, 0.2f);
    const auto k2 = k.vertex(weg(mitte(-8, 0), n2, 0.6f), 0.42f, 0.22f);
    k.reihe({k0, k1, k2});
    k.abschnitt(riemen, erster, {4});

    erster = static_cast<std::uint16_t>(k.b.vertices.size());
    const auto linsen = shader("LinseGlow");
    k.gitter([&](float s2, float t2) { return bogenpunkt(-28 + 16 * s2, 75 + 30 * t2, 11.6f); }, 2, 3, 0.6f, 0.7f,
             0.6f, 0.7f);
    k.gitter([&](float s2, float t2) { return bogenpunkt(12 + 16 * s2, 75 + 30 * t2, 11.6f); }, 2, 3, 0.6f, 0.7f,
             0.6f, 0.7f);
    k.abschnitt(linsen, erster, {4, 3});
}

// A mesh with everything but its bones emptied.
SkelettBau leer() {
    SkelettBau b = skelett_beispiel();
    b.punkte.clear();
    b.wedges.clear();
    b.flaechen.clear();
    b.vertices.clear();
    b.indizes.clear();
    b.abschnitte.clear();
    b.materialien.clear();
    return b;
}

}  // namespace

SkelettBau kopf(PaketBauer& paket, KopfArt art) {
    SkelettBau b = leer();
    Kopfbau k{b, {}, 0};
    const auto shader = [&](const char* name) {
        b.materialien.push_back(art == KopfArt::export_material && std::string(name) == "BrillePlastic"
                                    ? paket.objekt("Shader", name, {})
                                    : paket.importieren("Engine", "Shader", name));
        return static_cast<std::uint16_t>(b.materialien.size() - 1);
    };

    std::uint16_t erster = 0;
    const auto haut = shader("SamHaut");
    if (art == KopfArt::da_brille) {
        k.flecken(-150, 150, -60, 85, 10, 16, 8);
    } else if (art == KopfArt::brille_ueber_haelfte) {
        k.flecken(-30, 30, -40, -10, 10, 2, 1);
    } else if (art == KopfArt::relief) {
        k.flecken(-150, 150, -60, 40, 10, 24, 8);
        k.flecken(-8, 8, 8, 30, 10.6f, 2, 3);
        k.innen = true;
        k.flecken(-15, 15, -22, -16, 10.5f, 4, 1);
        k.innen = false;
    } else {
        // Enough face that the goggles with their tubes stay under half.
        k.flecken(-150, 150, -60, 40, 10, 24, 12);
    }
    k.abschnitt(haut, erster, {4, 3});

    erster = static_cast<std::uint16_t>(b.vertices.size());
    const auto augen = shader("SamEye");
    k.flecken(-26, -14, 2, 10, 10.2f, 2, 2);
    k.flecken(14, 26, 2, 10, 10.2f, 2, 2);
    k.abschnitt(augen, erster, {4});

    if (art == KopfArt::da_brille) {
        da_brille(k, shader);
        return b;
    }

    erster = static_cast<std::uint16_t>(b.vertices.size());
    const auto gehaeuse = shader("BrillePlastic");
    k.flecken(-60, 60, 15, 25, 10.6f, 8, 1);
    // Each tube's wall, and its front bevel from the tube's first ring in to
    // the lens rim (its own render vertices on the rim's points).
    for (const auto& m : kOptiken) {
        std::vector<std::uint16_t> vorige = k.ring(m, kRand_t, 12, kLinse);
        for (const float t : kRohr_t) {
            auto r = k.ring(m, t, 16, kRohr);
            if (t == kRohr_t[0]) {
                k.naht(vorige, r);
            } else {
                k.ringband(vorige, r);
            }
            vorige = std::move(r);
        }
    }
    const auto dritter_kragen_innen = k.ring(kDritte, 0.05f, 4, 0.5f);
    const std::vector<std::uint16_t> dritter_kragen{
        k.vertex(optikpunkt(kDritte, 0.25f, 0.72f, 0.0f), 0.1f, 0.1f),
        k.vertex(optikpunkt(kDritte, 0.35f, 0.66f, kVoll / 6), 0.2f, 0.1f),
        k.vertex(optikpunkt(kDritte, 0.25f, 0.75f, kVoll / 3), 0.3f, 0.1f),
        k.vertex(optikpunkt(kDritte, 0.35f, 0.7f, kVoll / 2), 0.4f, 0.1f),
        k.vertex(optikpunkt(kDritte, 0.25f, 0.68f, 2 * kVoll / 3), 0.5f, 0.1f),
        k.vertex(optikpunkt(kDritte, 0.35f, 0.73f, 5 * kVoll / 6), 0.6f, 0.1f),
    };
    k.naht(dritter_kragen_innen, dritter_kragen);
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
    if (art == KopfArt::relief) {
        k.flecken(0, 360, 25, 30, 9.7f, 12, 1);
        k.kasten({-0.5f, -10.9f, 72.0f}, {1.0f, 0.4f, 1.0f});
    } else {
        k.flecken(0, 360, 25, 30, 10.4f, 12, 1);
    }
    k.abschnitt(riemen, erster, {4});

    erster = static_cast<std::uint16_t>(b.vertices.size());
    const auto linsen = shader("LinseGlow");
    // A fan round each lens's centre.
    for (const auto& m : kOptiken) {
        const auto mitte = k.vertex(optikpunkt(m, kScheitel_t, 0, 0), 0.5f, 0.5f);
        const auto rand = k.ring(m, kRand_t, 12, kLinse);
        for (std::size_t i = 0; i < rand.size(); ++i) k.dreieck(mitte, rand[(i + 1) % rand.size()], rand[i]);
    }
    const auto dritte = k.vertex(optikpunkt(kDritte, 0, 0, 0), 0.5f, 0.5f);
    const auto dritter_rand = k.ring(kDritte, 0.05f, 4, 0.5f);
    for (std::size_t i = 0; i < 4; ++i) k.dreieck(dritte, dritter_rand[(i + 1) % 4], dritter_rand[i]);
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

namespace {

KopfPaket als_paket(PaketBauer& p, SkelettBau& bau, const std::function<void(SkelettBau&)>& aendern) {
    if (aendern) aendern(bau);
    KopfPaket k;
    k.daten = bau.baue(p.namen()).daten;
    p.objekt("SkeletalMesh", "SamKopf", k.daten);
    k.bytes = p.bauen();
    k.paket = *upkg::Paket::lese(k.bytes);
    return k;
}

}  // namespace

KopfPaket kopf_paket(KopfArt art, const std::function<void(SkelettBau&)>& aendern) {
    PaketBauer p = PaketBauer::layout_b();
    auto bau = kopf(p, art);
    return als_paket(p, bau, aendern);
}

KopfGelesen lies(std::span<const std::uint8_t> daten, const upkg::Paket& paket) {
    KopfGelesen g;
    g.mesh = skelett::lese_mit_namen(daten, paket.namen).value();
    g.render = skelett::finde_render(daten, g.mesh).value();
    g.abschnitte = skelett::finde_abschnitte(daten, g.mesh);
    return g;
}

KopfPaket lose_dreiecke(const std::vector<LoserAbschnitt>& abschnitte, const std::function<void(SkelettBau&)>& aendern) {
    PaketBauer p = PaketBauer::layout_b();
    SkelettBau b = leer();
    Kopfbau k{b, {}, 0};
    for (const auto& a : abschnitte) {
        b.materialien.push_back(p.importieren("Engine", "Shader", a.material));
        const auto erster = static_cast<std::uint16_t>(b.vertices.size());
        for (std::size_t t = 0; t < a.dreiecke.size(); ++t) {
            std::array<std::uint16_t, 3> ids{};
            for (int e = 0; e < 3; ++e) {
                const auto uv = t < a.uv.size() ? a.uv[t][e] : std::array<float, 2>{0, 0};
                ids[e] = k.vertex(a.dreiecke[t][e], uv[0], uv[1]);
            }
            k.reihe({ids[0], ids[1], ids[2]});
        }
        k.abschnitt(static_cast<std::uint16_t>(b.materialien.size() - 1), erster, {4, 3});
    }
    return als_paket(p, b, aendern);
}

KopfPaket kleinste_da_brille() {
    LoserAbschnitt gehaeuse{"BrillePlastic", {}}, linsen{"LinseGlow", {}};
    for (int i = 0; i < 50; ++i) {
        const float x = 3.0f * static_cast<float>(i);
        gehaeuse.dreiecke.push_back({vektor::V3{x, 0, 79}, {x + 1, 0, 79}, {x, 1, 79}});
        if (i < 10) linsen.dreiecke.push_back({vektor::V3{x, 5, 80}, {x + 1, 5, 80}, {x, 6, 80}});
    }
    gehaeuse.dreiecke.push_back({vektor::V3{0, 9, 0}, {1, 9, 0}, {0, 10, 0}});
    const LoserAbschnitt haut{"SamHaut", {{vektor::V3{-100, -100, 70}, {200, -100, 70}, {50, 100, 70}}}};
    return lose_dreiecke({gehaeuse, linsen, haut});
}

}  // namespace kit

namespace kit {

namespace {

// The fitting's transform, p' = 0.986 R p + t, undone: p = R^T (p' - t) / 0.986.
constexpr std::array<vektor::V3, 3> kR{{{-0.99993f, -0.00968f, 0.00736f},
                                        {0.00764f, -0.97107f, -0.23867f},
                                        {0.00946f, -0.23859f, 0.97107f}}};
constexpr vektor::V3 kT{-0.1319f, -1.0772f, 77.536f};

vektor::V3 zurueck_gedreht(const vektor::V3& d) {
    return {kR[0][0] * d[0] + kR[1][0] * d[1] + kR[2][0] * d[2], kR[0][1] * d[0] + kR[1][1] * d[1] + kR[2][1] * d[2],
            kR[0][2] * d[0] + kR[1][2] * d[1] + kR[2][2] * d[2]};
}

struct Googlebau {
    dagent::Teil teil;
    std::vector<std::uint16_t> dreiecke;

    template <class F>
    void gitter(F&& punkt, int w, int h, float u0, float u1, float v0, float v1) {
        const auto basis = static_cast<std::uint16_t>(teil.vertices.size());
        for (int j = 0; j <= h; ++j) {
            for (int i = 0; i <= w; ++i) {
                const float s = static_cast<float>(i) / static_cast<float>(w);
                const float t = static_cast<float>(j) / static_cast<float>(h);
                const vektor::V3 p = punkt(s, t);
                staticmesh::Vertex v;
                v.position = vektor::durch(zurueck_gedreht(vektor::minus(p, kT)), 0.986f);
                v.u = u0 + (u1 - u0) * s;
                v.v = v0 + (v1 - v0) * t;
                const vektor::V3 n = aussen(p);
                const vektor::V3 quer = vektor::kreuz({0, 0, 1}, n);
                v.tangente = staticmesh::packe(zurueck_gedreht(vektor::kreuz(n, quer)));
                v.binormale = staticmesh::packe(zurueck_gedreht(n));
                v.normale = staticmesh::packe(zurueck_gedreht(vektor::mal(quer, -1.0f)));
                teil.vertices.push_back(v);
            }
        }
        const auto id = [&](int i, int j) { return static_cast<std::uint16_t>(basis + j * (w + 1) + i); };
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                dreiecke.insert(dreiecke.end(), {id(i, j), id(i + 1, j), id(i, j + 1)});
                dreiecke.insert(dreiecke.end(), {id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
            }
        }
    }

    void section(std::string name) {
        const auto zahl = static_cast<std::uint32_t>(dreiecke.size() / 3);
        teil.indizes.insert(teil.indizes.end(), dreiecke.begin(), dreiecke.end());
        teil.sections.emplace_back(zahl, std::move(name));
        dreiecke.clear();
    }
};

}  // namespace

dagent::Teil google_sc4() {
    Googlebau g;
    g.gitter([](float s, float t) { return bogenpunkt(-30 + 60 * s, 65 + 50 * t, 11.8f); }, 6, 5, 0, 0.5f, 0, 0.5f);
    g.gitter([](float s, float t) { return bogenpunkt(-6 + 12 * s, 115 + 85 * t, 11.4f); }, 2, 8, 0.5f, 0.6f, 0, 1);
    g.section("SC4_Goggles");
    g.gitter([](float s, float t) { return bogenpunkt(-24 + 12 * s, 85 + 10 * t, 12.2f); }, 2, 1, 0.7f, 0.9f, 0, 0.2f);
    g.gitter([](float s, float t) { return bogenpunkt(12 + 12 * s, 85 + 10 * t, 12.2f); }, 2, 1, 0.7f, 0.9f, 0, 0.2f);
    g.section("SC4_GogglesLight");
    return std::move(g.teil);
}

}  // namespace kit
