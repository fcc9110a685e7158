#include "kit/anzug.hpp"

#include "kit/paket.hpp"

namespace kit {

Bytes daht_roh(std::uint32_t n, const std::vector<skelett::RenderVertex>& punkte, std::uint32_t m,
               const std::vector<std::array<std::uint16_t, 4>>& dreiecke) {
    Bytes aus = Schreiber().text("DAHT").u32(n).fertig();
    for (const auto& p : punkte) p.schreibe(aus);
    Schreiber rest;
    rest.u32(m);
    for (const auto& t : dreiecke) rest.u16(t[0]).u16(t[1]).u16(t[2]).u16(t[3]);
    const auto r = rest.fertig();
    aus.insert(aus.end(), r.begin(), r.end());
    return aus;
}

Bytes daht(const dasam::DaHaut& haut) {
    return daht_roh(static_cast<std::uint32_t>(haut.haut_punkte.size()), haut.haut_punkte,
                    static_cast<std::uint32_t>(haut.haut_dreiecke.size()), haut.haut_dreiecke);
}

skelett::RenderVertex anzugpunkt(const vektor::V3& p, std::array<std::uint8_t, 4> knochen,
                                 std::array<std::uint8_t, 4> gewichte) {
    skelett::RenderVertex v{};
    v.position = p;
    v.u = static_cast<std::uint16_t>(p[0] * 32);
    v.v = static_cast<std::uint16_t>(p[2] * 32);
    v.tangente = skelett::RenderVertex::aus_richtung({1, 0, 0}, 0);
    v.bitangente = skelett::RenderVertex::aus_richtung({0, 0, 1}, 0);
    v.setze_normale_welt({0, 1, 0});
    v.knochen = knochen;
    v.gewichte = gewichte;
    return v;
}

SkelettBau anzug_ct() {
    SkelettBau b;
    const auto reihe = [&](float z, std::array<std::uint8_t, 4> knochen, std::array<std::uint8_t, 4> gewichte) {
        for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) b.vertices.push_back(anzugpunkt({x, 0, z}, knochen, gewichte));
    };
    reihe(0, {0, 0, 0, 0}, {255, 0, 0, 0});    // 0..3 body: Pelvis
    reihe(10, {0, 0, 0, 0}, {255, 0, 0, 0});   // 4..7
    reihe(10, {0, 0, 0, 0}, {255, 0, 0, 0});   // 8..11 arms: Spine
    reihe(20, {0, 1, 0, 0}, {200, 55, 0, 0});  // 12..15 Spine, Spine1
    // The head palette is Spine2, Neck, Head: slot bytes 0, 1, 2.
    for (float z : {20.0f, 30.0f}) {
        for (float x : {0.0f, 30.0f}) {
            b.vertices.push_back(z == 20 ? anzugpunkt({x, 0, z}, {1, 0, 0, 0}, {128, 127, 0, 0})
                                         : anzugpunkt({x, 0, z}, {2, 1, 0, 0}, {170, 85, 0, 0}));
        }
    }
    b.indizes = {0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 16, 18, 17, 19, 19};
    // Body 0..7, arms 7..15 (vertex 7 in both ranges), head 16..19.
    b.abschnitte = {{0, 0, 7, {0, 1}, 6}, {8, 7, 15, {1, 2}, 6}, {16, 16, 19, {3, 4, 5}, 3}};
    for (std::size_t i = 0; i < b.vertices.size(); ++i) {
        b.punkte.push_back(b.vertices[i].position);
        b.wedges.push_back({0, 0, static_cast<std::uint16_t>(i)});
    }
    for (std::uint16_t s = 0; s < 3; ++s) {
        const std::uint16_t n = s == 2 ? 2 : 6;
        for (std::uint16_t f = 0; f < n; ++f) b.flaechen.push_back({{0, 1, 2}, s});
    }
    for (const char* name : {"B Pelvis", "B Spine", "B Spine1", "B Spine2", "B Neck", "B Head"}) {
        b.knochen.push_back({name, {0, 0, 0, 1}, {0, 0, 0}, 0});
    }
    return b;
}

Bytes anzug_paket(const std::vector<std::string>& materialien) {
    auto p = PaketBauer::layout_b();
    p.name("None");
    auto ct = anzug_ct();
    for (const auto& m : materialien) ct.materialien.push_back(m.empty() ? 0 : p.importieren("Engine", "Shader", m));
    p.objekt("SkeletalMesh", "SamCT", ct.baue(p.namen()).daten);
    auto sam_a = skelett_beispiel();
    sam_a.materialien = {p.importieren("Engine", "Shader", "SamA_Body"), p.importieren("Engine", "Shader", "SamHead")};
    sam_a.ersatzmaterialien = {};
    p.objekt("SkeletalMesh", "SamA", sam_a.baue(p.namen()).daten);
    return p.bauen();
}

dasam::DaHaut haut_beispiel() {
    dasam::DaHaut h;
    const float xs[] = {2, 8, 14};
    const float zs[] = {2, 6, 8, 10, 12, 14, 18, 26, 29};
    for (float z : zs) {
        const std::uint8_t knochen = z == 29 ? 10 : z == 26 ? 12 : 11;
        for (float x : xs) h.haut_punkte.push_back(anzugpunkt({x, 2, z}, {knochen, 0, 0, 0}, {255, 0, 0, 0}));
    }
    // The seam: the top row's quads take a twin of (14, 2, 26) with its own u.
    const auto naht = static_cast<std::uint16_t>(h.haut_punkte.size());
    auto zwilling = h.haut_punkte[7 * 3 + 2];
    zwilling.u = 2000;
    h.haut_punkte.push_back(zwilling);
    for (std::uint16_t r = 0; r + 1 < 9; ++r) {
        for (std::uint16_t s = 0; s + 1 < 3; ++s) {
            const auto a = static_cast<std::uint16_t>(r * 3 + s), b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + 3), d = static_cast<std::uint16_t>(a + 4);
            const auto unten_rechts = r == 7 && b == 7 * 3 + 2 ? naht : b;
            h.haut_dreiecke.push_back({a, unten_rechts, d, 0});
            h.haut_dreiecke.push_back({a, d, c, 0});
        }
    }
    const auto vorn = static_cast<std::uint16_t>(h.haut_punkte.size());
    for (const vektor::V3& p :
         {vektor::V3{8, 15, 12}, vektor::V3{14, 15, 12}, vektor::V3{8, 25, 12}, vektor::V3{8, 45, 12}}) {
        h.haut_punkte.push_back(anzugpunkt(p, {11, 0, 0, 0}, {255, 0, 0, 0}));
    }
    h.haut_dreiecke.push_back({vorn, static_cast<std::uint16_t>(vorn + 1), static_cast<std::uint16_t>(vorn + 2), 0});
    h.haut_dreiecke.push_back({static_cast<std::uint16_t>(vorn + 1), static_cast<std::uint16_t>(vorn + 3),
                               static_cast<std::uint16_t>(vorn + 2), 1});
    return h;
}

}  // namespace kit
