/*
 * Builds small test meshes. NetzBau keeps the points and, in brille::Netz, the corners and faces,
 * with one source record per corner in quelle, so a corner number indexes netz.ecken and quelle
 * alike. Points come first from punkt. Faces then name them by index, either through one lazily
 * made shared corner per point or through fresh corners of their own. The free functions compose
 * these calls in a fixed order, so callers can predict every point index.
 */
#include "kit/netz.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace kit {

// Each point gets a geteilt_ slot at 0 here, so flaeche may index geteilt_ by any point number
// this builder returned.
std::uint32_t NetzBau::punkt(const vektor::V3& ort) {
    netz.punkte.push_back(ort);
    geteilt_.push_back(0);
    return static_cast<std::uint32_t>(netz.punkte.size() - 1);
}

// Appends the corner and its record under the same number, keeping netz.ecken and quelle the same
// length; u is the point's x plus the shift, v its y.
std::uint32_t NetzBau::ecke(std::uint32_t p, float u_versatz) {
    const vektor::V3& ort = netz.punkte[p];
    const auto nummer = static_cast<std::uint32_t>(netz.ecken.size());
    netz.ecken.push_back({.punkt = p, .u = ort[0] + u_versatz, .v = ort[1]});
    quelle.push_back(eckensatz(nummer, ort));
    return nummer;
}

void NetzBau::flaeche(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint16_t material) {
    std::array<std::uint32_t, 3> ecken{};
    const std::array<std::uint32_t, 3> punkte = {a, b, c};
    for (std::size_t i = 0; i < 3; ++i) {
        // The slot stores corner + 1 so that 0 can mean none: if point 3's first face creates
        // corner 5, the slot becomes 6 and every later flaeche on point 3 reuses corner 5.
        if (geteilt_[punkte[i]] == 0) geteilt_[punkte[i]] = ecke(punkte[i], 0) + 1;
        ecken[i] = geteilt_[punkte[i]] - 1;
    }
    netz.dreiecke.push_back({.ecken = ecken, .material = material});
}

// These corners never enter geteilt_, so each call adds three new corners, and a later flaeche on
// the same points still uses the separate shared corner.
void NetzBau::flaeche_eigen(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint16_t material) {
    const std::uint32_t ea = ecke(a, 0.5f);
    const std::uint32_t eb = ecke(b, 0.5f);
    const std::uint32_t ec = ecke(c, 0.5f);
    netz.dreiecke.push_back({.ecken = {ea, eb, ec}, .material = material});
}

void NetzBau::viereck(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint16_t material,
                      bool eigene_ecken) {
    if (eigene_ecken) {
        flaeche_eigen(a, b, c, material);
        flaeche_eigen(a, c, d, material);
    } else {
        flaeche(a, b, c, material);
        flaeche(a, c, d, material);
    }
}

skelett::RenderVertex eckensatz(std::uint32_t nummer, const vektor::V3& ort) {
    // Each field is a different function of the number, and the weights always add to 255: corner
    // 1 gives u 8, v 15, bones {1, 0, 3, 4}, weights {254, 1, 0, 0}.
    const std::uint32_t streu = nummer * 2654435761u + 0x01020304u;
    return {
        .position = ort,
        .u = static_cast<std::uint16_t>(nummer * 7 + 1),
        .v = static_cast<std::uint16_t>(nummer * 13 + 2),
        .tangente = streu,
        .bitangente = ~streu,
        .normale = streu ^ 0xA5A5A5A5u,
        .knochen = {static_cast<std::uint8_t>(nummer), static_cast<std::uint8_t>(nummer >> 8), 3, 4},
        .gewichte = {static_cast<std::uint8_t>(255 - nummer % 256), static_cast<std::uint8_t>(nummer % 256), 0, 0},
    };
}

void quader(NetzBau& bau, const vektor::V3& ecke, const vektor::V3& masse, WuerfelArt art) {
    std::array<std::uint32_t, 8> p{};  // index x + 2y + 4z
    // Bit 0 of i picks the x edge, bit 1 the y edge, bit 2 the z edge: i = 5 lies at ecke + (masse
    // x, 0, masse z).
    for (std::uint32_t i = 0; i < 8; ++i) {
        p[i] = bau.punkt({ecke[0] + ((i & 1) != 0 ? masse[0] : 0), ecke[1] + ((i & 2) != 0 ? masse[1] : 0),
                          ecke[2] + ((i & 4) != 0 ? masse[2] : 0)});
    }
    const std::array<std::array<std::uint32_t, 4>, 6> seiten = {{
        {0, 1, 3, 2},  // -z
        {4, 6, 7, 5},  // +z
        {0, 4, 5, 1},  // -y
        {2, 3, 7, 6},  // +y
        {0, 2, 6, 4},  // -x
        {1, 5, 7, 3},  // +x
    }};
    for (std::uint16_t i = 0; i < 6; ++i) {
        const auto& s = seiten[i];
        // Swapping the second and fourth corners reverses both faces of the side while keeping the
        // diagonal from s[0] to s[2].
        const std::uint32_t b = art.von_innen ? s[3] : s[1], d = art.von_innen ? s[1] : s[3];
        bau.viereck(p[s[0]], p[b], p[s[2]], p[d], art.je_seite_material ? i : 0, art.eigene_ecken);
    }
}

void wuerfel(NetzBau& bau, const vektor::V3& ecke, float seite, WuerfelArt art) {
    quader(bau, ecke, {seite, seite, seite}, art);
}

NetzBau wuerfel(WuerfelArt art) {
    NetzBau bau;
    wuerfel(bau, {0, 0, 0}, 1, art);
    return bau;
}

NetzBau pyramide() {
    NetzBau bau;
    const std::uint32_t b0 = bau.punkt({-1, -1, 0});
    const std::uint32_t b1 = bau.punkt({1, -1, 0});
    const std::uint32_t b2 = bau.punkt({1, 1, 0});
    const std::uint32_t b3 = bau.punkt({-1, 1, 0});
    const std::uint32_t spitze = bau.punkt({0, 0, 1});
    bau.flaeche(b0, spitze, b1);
    bau.flaeche(b1, spitze, b2);
    bau.flaeche(b2, spitze, b3);
    bau.flaeche(b3, spitze, b0);
    // With only shared corners and five points, the pyramid has exactly five corners.
    bau.viereck(b0, b1, b2, b3);
    return bau;
}

NetzBau tetraeder(const std::array<vektor::V3, 4>& ecken) {
    NetzBau bau;
    for (const auto& e : ecken) bau.punkt(e);
    for (std::uint32_t gegen = 0; gegen < 4; ++gegen) {
        std::array<std::uint32_t, 3> f{};
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < 4; ++i) {
            // The three other points in ascending order, e.g. gegen 2 gives f = {0, 1, 3}.
            if (i != gegen) f[k++] = i;
        }
        const vektor::V3 n =
            vektor::kreuz(vektor::minus(ecken[f[1]], ecken[f[0]]), vektor::minus(ecken[f[2]], ecken[f[0]]));
        // A negative product means the normal points away from the opposite point, so the swap
        // turns it inward; for four coplanar points the product is 0 and nothing is swapped.
        if (vektor::punkt(n, vektor::minus(ecken[gegen], ecken[f[0]])) < 0) std::swap(f[1], f[2]);
        bau.flaeche(f[0], f[1], f[2]);
    }
    return bau;
}

NetzBau falte(float grad) {
    NetzBau bau;
    const float w = grad * 0.017453292f;
    const std::uint32_t a = bau.punkt({0, 0, 0});
    const std::uint32_t b = bau.punkt({1, 0, 0});
    const std::uint32_t c = bau.punkt({0, 1, 0});
    // Unfolded (w = 0) the second face lies flat beside the first.
    const std::uint32_t d = bau.punkt({0, -vektor::kosinus(w), vektor::sinus(w)});
    // Both faces share the edge a–b, run along it in opposite directions; at 90 degrees d sits at
    // about (0, 0, 1).
    bau.flaeche(a, c, b);
    bau.flaeche(b, d, a);
    return bau;
}

NetzBau prisma(std::uint32_t seiten) {
    NetzBau bau;
    const std::uint32_t unten = bau.punkt({0, 0, 0});
    const std::uint32_t oben = bau.punkt({0, 0, 1});
    // Ring points follow the two centres from index 2, interleaved: erster + 2i on the bottom
    // ring, the next index above it. With seiten 0 only the centres exist.
    const std::uint32_t erster = static_cast<std::uint32_t>(bau.netz.punkte.size());
    for (std::uint32_t i = 0; i < seiten; ++i) {
        const float w = static_cast<float>(i) * (6.2831853f / static_cast<float>(seiten));
        bau.punkt({vektor::kosinus(w), vektor::sinus(w), 0});
        bau.punkt({vektor::kosinus(w), vektor::sinus(w), 1});
    }
    for (std::uint32_t i = 0; i < seiten; ++i) {
        const std::uint32_t b0 = erster + 2 * i;
        // The modulo closes the ring: with four sides, i = 3 joins points 8 and 2.
        const std::uint32_t b1 = erster + 2 * ((i + 1) % seiten);
        bau.viereck(b0, b0 + 1, b1 + 1, b1);
        bau.flaeche(oben, b1 + 1, b0 + 1);
        bau.flaeche(unten, b0, b1);
    }
    return bau;
}

NetzBau verlaufender_knick() {
    NetzBau bau;
    const std::uint32_t mitte = bau.punkt({0, 0, 0});
    for (std::uint32_t i = 0; i < 8; ++i) {
        const float w = static_cast<float>(i) * 0.78539816f;
        // Rim point i stands at i·45 degrees; only the first, index 1, is lifted.
        bau.punkt({vektor::kosinus(w), vektor::sinus(w), i == 0 ? 0.5f : 0.0f});
    }
    for (std::uint32_t i = 0; i < 8; ++i) bau.flaeche(mitte, mitte + 1 + (i + 1) % 8, mitte + 1 + i);
    return bau;
}

namespace {

// A fan around `mitte` over a quarter from `von` degrees, its rim rising to
// 0.6 halfway and back, in six faces; the first and last rim points are given.
void buckel(NetzBau& bau, std::uint32_t mitte, float von, std::uint32_t anfang, std::uint32_t ende) {
    std::uint32_t vorher = anfang;
    for (std::uint32_t j = 1; j <= 6; ++j) {
        std::uint32_t jetzt = ende;
        if (j < 6) {
            const float w = (von + 15.0f * static_cast<float>(j)) * 0.017453292f;
            // The height follows 0.6·sin(30j°), so j = 3, midway through the quarter, reaches 0.6
            // while the given end points keep their own height.
            const float h = 0.6f * vektor::sinus(30.0f * static_cast<float>(j) * 0.017453292f);
            jetzt = bau.punkt({vektor::kosinus(w), vektor::sinus(w), h});
        }
        // Centre, later rim point, earlier rim point: the same winding as the flat quarters beside
        // it.
        bau.flaeche(mitte, jetzt, vorher);
        vorher = jetzt;
    }
}

}  // namespace

NetzBau sattel() {
    NetzBau bau;
    const std::uint32_t p = bau.punkt({0, 0, 0});
    const std::uint32_t r0 = bau.punkt({1, 0, 0});
    const std::uint32_t r1 = bau.punkt({0, 1, 0});
    const std::uint32_t r2 = bau.punkt({-1, 0, 0});
    const std::uint32_t r3 = bau.punkt({0, -1, 0});
    // There is no outer point at 270 degrees, so r3 joins the skirt through one face only.
    const std::uint32_t o0 = bau.punkt({2, 0, 0});
    const std::uint32_t o90 = bau.punkt({0, 2, 0});
    const std::uint32_t o180 = bau.punkt({-2, 0, 0});
    bau.flaeche(p, r1, r0);
    buckel(bau, p, 90, r1, r2);
    bau.flaeche(p, r3, r2);
    buckel(bau, p, 270, r3, r0);
    // The skirt joins the two flat quarters in their own plane.
    bau.flaeche(r1, o0, r0);
    bau.flaeche(r1, o90, o0);
    bau.flaeche(r1, o180, o90);
    bau.flaeche(r1, r2, o180);
    bau.flaeche(r3, o180, r2);
    return bau;
}

NetzBau platte(float dicke) {
    NetzBau bau;
    quader(bau, {0, 0, 0}, {1, 1, dicke}, {});
    return bau;
}

Nahtrohr nahtrohr() {
    Nahtrohr n;
    n.rohr = {.profil = {{-1, 1}, {1, 1}}, .ursprung = {0, 0, 0}, .achse = {0, 0, 1}, .t_von = -1.04f, .t_bis = 1.04f};
    constexpr std::uint32_t kZahl = 6;
    const auto ring = [](std::uint32_t i, float z) {
        const float w = 6.2831855f * static_cast<float>(i) / kZahl;
        return vektor::V3{1.05f * vektor::kosinus(w), 1.05f * vektor::sinus(w), z};
    };
    std::array<std::uint32_t, kZahl> g{};
    for (std::uint32_t i = 0; i < kZahl; ++i) {
        // The six face points g are made first and take indices 0 to 5; each gesicht vertex holds
        // only its position.
        g[i] = n.bau.punkt(ring(i, -2));
        skelett::RenderVertex v{};
        v.position = ring(i, -2);
        n.gesicht.push_back(v);
    }
    // Each wall point is created inside this call, after all g, so the wall points take indices 6
    // to 11; face i runs w_i, g_(i+1), g_i.
    for (std::uint32_t i = 0; i < kZahl; ++i) n.bau.flaeche(n.bau.punkt(ring(i, 0)), g[(i + 1) % kZahl], g[i]);
    n.wand.assign(n.bau.netz.punkte.size(), 0);
    // Relies on that order: the first kZahl points stay 0, every later one is marked wall.
    std::fill(n.wand.begin() + kZahl, n.wand.end(), std::uint8_t{1});
    return n;
}

}  // namespace kit
