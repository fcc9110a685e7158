/*
 * Builds the test fixtures for the outfit transplant: serialized "DAHT" skin records, a stack of
 * suit meshes, the skins laid over them, the packages that hold the meshes, and hand-made working
 * states. The meshes build on each other: gesicht_ct extends anzug_ct, geraet_ct extends
 * gesicht_ct, and hals_ct and leucht_ct extend geraet_ct. The skins do the same: geraet_haut
 * extends gesicht_haut and hals_haut extends geraet_haut. Each layer only appends vertices, bones
 * and sections, so every number used by an earlier layer keeps its meaning. New sections go
 * through the shared helpers anzugpunkt, gitter_dreiecke, als_band and abschnitt_anhaengen.
 * Probenstand, probenzustand and probenabschnitte assemble a dasam::Verpflanzung by hand, and
 * bindungen_pruefen checks and sums its bindings after a step.
 */
#include "kit/anzug.hpp"

#include <algorithm>

#include "basis/text.hpp"
#include "kit/paket.hpp"

namespace kit {

// The layout is "DAHT", the u32 count n, each vertex as RenderVertex::schreibe writes it, the u32
// count m, then four u16 per triangle. Both counts are written exactly as passed, so a test can
// build a record whose counts disagree with its lists.
Bytes daht_roh(std::uint32_t n, const std::vector<skelett::RenderVertex>& punkte, std::uint32_t m,
               const std::vector<std::array<std::uint16_t, 4>>& dreiecke) {
    Bytes aus = Schreiber().text("DAHT").u32(n).fertig();
    for (const auto& p : punkte) p.schreibe(aus);
    // The triangle part goes into a second writer because the vertex bytes are appended straight
    // to `aus` after the first writer has finished; its bytes are spliced on at the end.
    Schreiber rest;
    rest.u32(m);
    for (const auto& t : dreiecke) rest.u16(t[0]).u16(t[1]).u16(t[2]).u16(t[3]);
    const auto r = rest.fertig();
    aus.insert(aus.end(), r.begin(), r.end());
    return aus;
}

// Takes both counts from the list sizes, so the counts always match what follows them.
Bytes daht(const dasam::DaHaut& haut) {
    return daht_roh(static_cast<std::uint32_t>(haut.haut_punkte.size()), haut.haut_punkte,
                    static_cast<std::uint32_t>(haut.haut_dreiecke.size()), haut.haut_dreiecke);
}

// UV comes from x and z times 32, truncated: x 30 gives u 960 and z 20 gives v 640. The tangent
// frame is fixed at +x and +z with the normal +y, the direction the suit planes face. All other
// fields stay value-initialised.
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
    // Appends four vertices at x 0, 10, 20, 30 and the given height z, all with the same bone
    // bytes and weights.
    const auto reihe = [&](float z, std::array<std::uint8_t, 4> knochen, std::array<std::uint8_t, 4> gewichte) {
        for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) b.vertices.push_back(anzugpunkt({x, 0, z}, knochen, gewichte));
    };
    reihe(0, {0, 0, 0, 0}, {255, 0, 0, 0});    // 0..3 body: Pelvis
    reihe(10, {0, 0, 0, 0}, {255, 0, 0, 0});   // 4..7
    // These repeat the positions of 4..7 with the same slot byte 0. They still land on Spine,
    // because the arms section's palette maps slot 0 to bone 1.
    reihe(10, {0, 0, 0, 0}, {255, 0, 0, 0});   // 8..11 arms: Spine
    reihe(20, {0, 1, 0, 0}, {200, 55, 0, 0});  // 12..15 Spine, Spine1
    // The head palette is Spine2, Neck, Head: slot bytes 0, 1, 2.
    for (float z : {20.0f, 30.0f}) {
        for (float x : {0.0f, 30.0f}) {
            // At z 20 the slots 1 and 0 give Neck 128 + Spine2 127 through the head palette. At z
            // 30 the slots 2 and 1 give Head 170 + Neck 85. Both pairs sum to 255.
            b.vertices.push_back(z == 20 ? anzugpunkt({x, 0, z}, {1, 0, 0, 0}, {128, 127, 0, 0})
                                         : anzugpunkt({x, 0, z}, {2, 1, 0, 0}, {170, 85, 0, 0}));
        }
    }
    // Three strips laid end to end. Body 0,4,1,5,2,6,3,7 yields 8 − 2 = 6 triangles, and so do the
    // arms. The head strip 16,18,17,19,19 yields 3, the last of which repeats 19 and draws
    // nothing.
    b.indizes = {0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 16, 18, 17, 19, 19};
    // Body 0..7, arms 7..15 (vertex 7 in both ranges), head 16..19.
    b.abschnitte = {{0, 0, 7, {0, 1}, 6}, {8, 7, 15, {1, 2}, 6}, {16, 16, 19, {3, 4, 5}, 3}};
    // One point and one wedge per render vertex, with wedge i naming vertex i.
    for (std::size_t i = 0; i < b.vertices.size(); ++i) {
        b.punkte.push_back(b.vertices[i].position);
        b.wedges.push_back({0, 0, static_cast<std::uint16_t>(i)});
    }
    // The sections get 6, 6 and 2 faces. The head has only two because its third strip triangle is
    // the degenerate one. Every face names wedges 0, 1 and 2; only the count and the material per
    // section are carried.
    for (std::uint16_t s = 0; s < 3; ++s) {
        const std::uint16_t n = s == 2 ? 2 : 6;
        for (std::uint16_t f = 0; f < n; ++f) b.flaechen.push_back({{0, 1, 2}, s});
    }
    // Pushed in this order so that bones 0..5 are Pelvis through Head, each with identity
    // rotation, at the origin, with parent 0.
    for (const char* name : {"B Pelvis", "B Spine", "B Spine1", "B Spine2", "B Neck", "B Head"}) {
        b.knochen.push_back({name, {0, 0, 0, 1}, {0, 0, 0}, 0});
    }
    return b;
}

Bytes anzug_paket(const std::vector<std::string>& materialien) {
    auto p = PaketBauer::layout_b();
    p.name("None");
    auto ct = anzug_ct();
    // An empty name imports nothing and stores reference 0. Every other name is imported before
    // SamA's materials, so the suit's references come first in the import table.
    for (const auto& m : materialien) ct.materialien.push_back(m.empty() ? 0 : p.importieren("Engine", "Shader", m));
    p.objekt("SkeletalMesh", "SamCT", ct.baue(p.namen()).daten);
    auto sam_a = skelett_beispiel();
    sam_a.materialien = {p.importieren("Engine", "Shader", "SamA_Body"), p.importieren("Engine", "Shader", "SamHead")};
    // Emptied so that SamA carries only the two materials set just above.
    sam_a.ersatzmaterialien = {};
    p.objekt("SkeletalMesh", "SamA", sam_a.baue(p.namen()).daten);
    return p.bauen();
}

// Lays a 3 by 9 grid at index r*3 + s. Next comes the seam twin at 27, then four front vertices
// 28..31. There are 32 grid triangles and 2 front triangles.
dasam::DaHaut haut_beispiel() {
    dasam::DaHaut h;
    const float xs[] = {2, 8, 14};
    const float zs[] = {2, 6, 8, 10, 12, 14, 18, 26, 29};
    for (float z : zs) {
        // Row z 29 gets bone byte 10, row z 26 gets 12, and every other row gets 11.
        const std::uint8_t knochen = z == 29 ? 10 : z == 26 ? 12 : 11;
        for (float x : xs) h.haut_punkte.push_back(anzugpunkt({x, 2, z}, {knochen, 0, 0, 0}, {255, 0, 0, 0}));
    }
    // The seam: the top row's quads take a twin of (14, 2, 26) with its own u.
    const auto naht = static_cast<std::uint16_t>(h.haut_punkte.size());
    // Index 7*3 + 2 = 23 is the eighth row (z 26) at x 14. The copy lands at index 27 and differs
    // from 23 only in u.
    auto zwilling = h.haut_punkte[7 * 3 + 2];
    zwilling.u = 2000;
    h.haut_punkte.push_back(zwilling);
    for (std::uint16_t r = 0; r + 1 < 9; ++r) {
        for (std::uint16_t s = 0; s + 1 < 3; ++s) {
            const auto a = static_cast<std::uint16_t>(r * 3 + s), b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + 3), d = static_cast<std::uint16_t>(a + 4);
            // Only quad row r = 7 with s = 1 (a 22, b 23) swaps in the twin, giving triangle {22,
            // 27, 26}. Its partner {22, 26, 25} never touches 23, and 23 keeps serving the row
            // below as a d corner.
            const auto unten_rechts = r == 7 && b == 7 * 3 + 2 ? naht : b;
            h.haut_dreiecke.push_back({a, unten_rechts, d, 0});
            h.haut_dreiecke.push_back({a, d, c, 0});
        }
    }
    // Here vorn is 28: the 27 grid vertices plus the twin.
    const auto vorn = static_cast<std::uint16_t>(h.haut_punkte.size());
    for (const vektor::V3& p :
         {vektor::V3{8, 15, 12}, vektor::V3{14, 15, 12}, vektor::V3{8, 25, 12}, vektor::V3{8, 45, 12}}) {
        h.haut_punkte.push_back(anzugpunkt(p, {11, 0, 0, 0}, {255, 0, 0, 0}));
    }
    // The first triangle has class 0. The second reaches the vertex 45 in front and carries class
    // 1.
    h.haut_dreiecke.push_back({vorn, static_cast<std::uint16_t>(vorn + 1), static_cast<std::uint16_t>(vorn + 2), 0});
    h.haut_dreiecke.push_back({static_cast<std::uint16_t>(vorn + 1), static_cast<std::uint16_t>(vorn + 3),
                               static_cast<std::uint16_t>(vorn + 2), 1});
    return h;
}

namespace {

// Triangles as one strip: each joined to the last by repeated indices, so
// no window between them draws, and starting at an even offset, so each
// decodes in its own winding.
std::vector<std::uint16_t> als_band(const std::vector<std::array<std::uint16_t, 3>>& dreiecke) {
    // Every triangle must start at an even strip position, so that the strip decodes it in its own
    // winding. A tested case: for n triangles the strip holds 6n − 3 indices and 6n − 5 strip
    // triangles, of which n draw. For n = 2 that is 9 indices and 7 strip triangles.
    std::vector<std::uint16_t> band;
    for (const auto& d : dreiecke) {
        if (!band.empty()) {
            // Repeats the previous last index and the next first index. The windows spanning these
            // repeats have two equal corners, so they draw nothing.
            band.insert(band.end(), {band.back(), d[0]});
            // After a triangle the strip length is always odd, so once the two bridge indices are
            // added this fires every time. It pads to an even offset: {a,b,c} then {d,e,f} gives
            // a,b,c,c,d,d,d,e,f.
            if (band.size() % 2 == 1) band.push_back(d[0]);
        }
        band.insert(band.end(), d.begin(), d.end());
    }
    return band;
}

// Two triangles per quad of a grid of `spalten` columns, row by row.
void gitter_dreiecke(std::vector<std::array<std::uint16_t, 4>>& aus, std::uint16_t start, std::uint16_t zeilen,
                     std::uint16_t spalten) {
    // Produces (zeilen − 1)(spalten − 1) quads with two triangles each, all of class 0; fewer than
    // two rows or columns give none. For 4 rows by 3 columns that is 12 triangles.
    for (std::uint16_t r = 0; r + 1 < zeilen; ++r) {
        for (std::uint16_t s = 0; s + 1 < spalten; ++s) {
            const auto a = static_cast<std::uint16_t>(start + r * spalten + s), b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + spalten), d = static_cast<std::uint16_t>(c + 1);
            aus.push_back({a, b, d, 0});
            aus.push_back({a, d, c, 0});
        }
    }
}

// The section's vertices must already be appended from `von` onward. The highest vertex is read as
// the last vertex present, and the punkte and wedges loop picks up every vertex added since the
// previous call.
void abschnitt_anhaengen(SkelettBau& b, std::uint16_t material, std::uint16_t von,
                         const std::vector<std::array<std::uint16_t, 3>>& dreiecke, std::vector<std::uint16_t> palette) {
    const auto band = als_band(dreiecke);
    // The section starts at the current end of the index list. Its triangle count is the strip
    // length minus 2, which includes the bridging windows.
    b.abschnitte.push_back({static_cast<std::uint16_t>(b.indizes.size()), von,
                            static_cast<std::uint16_t>(b.vertices.size() - 1), std::move(palette),
                            static_cast<std::uint16_t>(band.size() - 2)});
    b.indizes.insert(b.indizes.end(), band.begin(), band.end());
    // Extends the point and wedge lists from their own length, so vertices appended outside this
    // helper are covered as well.
    for (std::size_t i = b.punkte.size(); i < b.vertices.size(); ++i) {
        b.punkte.push_back(b.vertices[i].position);
        b.wedges.push_back({0, 0, static_cast<std::uint16_t>(i)});
    }
    // One face per triangle (wedge i is render vertex i), so the record
    // counts what the strip draws.
    for (const auto& d : dreiecke) b.flaechen.push_back({d, material});
}

// Shared by the face suit and the face skin, so the eyeballs sit on the suit's eye bones.
constexpr vektor::V3 kAugeLinks{12, 2, 52}, kAugeRechts{18, 2, 52};
constexpr vektor::V3 kHals{0, 1, 62};

}  // namespace

SkelettBau gesicht_ct() {
    SkelettBau b = anzug_ct();
    const auto knochen = [&](const char* name, vektor::V3 p, std::uint32_t eltern) {
        b.knochen.push_back({name, {0, 0, 0, 1}, p, eltern});
    };
    // The eye bones get parent 5 (B Head). The mouth and cheek bones below get parent 0.
    knochen("BF L Eye", kAugeLinks, 5);
    knochen("BF R Eye", kAugeRechts, 5);
    knochen("BF Jaw", {15, 0, 39}, 0);
    knochen("BF BtmMouth", {15, 3, 40.5f}, 0);
    knochen("BF L Mouth", {15, 3, 42}, 0);
    knochen("BF UpMouth", {15, 3, 43.5f}, 0);
    knochen("BF Cheeks", {15, 3, 46}, 0);

    // Eyes: pole, cap ring R0..R3 (+x, +z, -x, -z), lids L0..L3.
    std::vector<std::array<std::uint16_t, 3>> augen;
    const auto erstes_auge = static_cast<std::uint16_t>(b.vertices.size());
    for (std::uint8_t seite = 0; seite < 2; ++seite) {
        const auto& e = seite == 0 ? kAugeLinks : kAugeRechts;
        const auto s = static_cast<std::uint16_t>(b.vertices.size());
        const auto bei = [&](float x, float y, float z) { return vektor::V3{e[0] + x, e[1] + y, e[2] + z}; };
        // The pole sits 0.6 in front of the eye bone, and bone byte `seite` selects L Eye or R Eye
        // through the palette {6, 7, 5}.
        b.vertices.push_back(anzugpunkt(bei(0, 0.6f, 0), {seite, 0, 0, 0}, {255, 0, 0, 0}));
        const float rx[] = {1, 0, -1, 0}, rz[] = {0, 1, 0, -1};
        // Each ring point has 0.48 across and 0.36 forward, so it lies at distance 0.6 (0.48² +
        // 0.36² = 0.36) and at 53.13 degrees from the pole, where the cosine is 0.36 / 0.6.
        for (int i = 0; i < 4; ++i)
            b.vertices.push_back(anzugpunkt(bei(0.48f * rx[i], 0.36f, 0.48f * rz[i]), {seite, 0, 0, 0}, {255, 0, 0, 0}));
        // Slots `seite` and 2 carry 128 and 127, so each lid point is on its eye and on Head.
        for (int i = 0; i < 4; ++i)
            b.vertices.push_back(anzugpunkt(bei(rx[i], 0, rz[i]), {seite, 2, 0, 0}, {128, 127, 0, 0}));
        // Per eye: four cap fans from the pole and two triangles between each ring pair and its
        // lid pair. That is 12 triangles per eye and 24 in all.
        for (std::uint16_t i = 0; i < 4; ++i) {
            const auto r = static_cast<std::uint16_t>(s + 1 + i), rn = static_cast<std::uint16_t>(s + 1 + (i + 1) % 4);
            const auto l = static_cast<std::uint16_t>(r + 4), ln = static_cast<std::uint16_t>(rn + 4);
            augen.push_back({s, r, rn});
            augen.push_back({r, l, ln});
            augen.push_back({r, ln, rn});
        }
    }
    // Material 3 is the fourth reference in gesicht_paket's list. The palette slots 0, 1 and 2 map
    // to bones 6, 7 and 5.
    abschnitt_anhaengen(b, 3, erstes_auge, augen, {6, 7, 5});

    // Face: palette bytes 0 Head, 1 Jaw, 2 BtmMouth, 3 L Mouth, 4 UpMouth, 5 Cheeks.
    const auto gesicht = static_cast<std::uint16_t>(b.vertices.size());
    const struct {
        float z;
        std::array<std::uint8_t, 4> knochen, gewichte;
    } reihen[] = {{38, {1, 0, 0, 0}, {255, 0, 0, 0}},
                  {41, {2, 1, 0, 0}, {200, 55, 0, 0}},
                  {43, {4, 0, 0, 0}, {200, 55, 0, 0}},
                  {46, {0, 5, 0, 0}, {200, 55, 0, 0}}};
    for (const auto& r : reihen) {
        for (float x : {11.0f, 15.0f, 19.0f}) b.vertices.push_back(anzugpunkt({x, 3, r.z}, r.knochen, r.gewichte));
    }
    std::vector<std::array<std::uint16_t, 4>> quads;
    // A 4 by 3 grid yields 12 triangles; the class field is dropped because sections take bare
    // triangles.
    gitter_dreiecke(quads, gesicht, 4, 3);
    std::vector<std::array<std::uint16_t, 3>> flaeche;
    for (const auto& q : quads) flaeche.push_back({q[0], q[1], q[2]});
    abschnitt_anhaengen(b, 4, gesicht, flaeche, {5, 8, 9, 10, 11, 12});
    return b;
}

SkelettBau mund_modell() {
    SkelettBau b = gesicht_ct();
    b.knochen.push_back({"BF Tongue", {0, 0, 0, 1}, {15, 3, 42}, 0});
    // Slot 6 of the face palette now names the tongue.
    b.abschnitte.back().palette.push_back(13);
    // Row z 43 of the face: UpMouth 150, Tongue 50, Head 55.
    for (std::size_t i = b.vertices.size() - 6; i < b.vertices.size() - 3; ++i) {
        b.vertices[i].knochen = {4, 6, 0, 0};
        b.vertices[i].gewichte = {150, 50, 55, 0};
    }
    return b;
}

Bytes gesicht_paket(SkelettBau ct, const std::vector<std::pair<std::string, SkelettBau>>& weitere) {
    auto p = PaketBauer::layout_b();
    p.name("None");
    std::vector<std::int64_t> materialien;
    for (const char* m : {"Anzug_Body", "Anzug_Arme", "SamHead", "SamEye", "SamFace", "Geraet", "Brille", "Hals", "Kinn",
                          "Glow"})
        materialien.push_back(p.importieren("Engine", "Shader", m));
    // As many as the faces name.
    const auto je_abschnitt = [&](const SkelettBau& b) {
        std::size_t n = 0;
        // n is the highest face material plus one, capped at the ten imports. Faces up to material
        // 4 give the first five references; leucht_ct's material 9 gives all ten.
        for (const auto& f : b.flaechen) n = std::max<std::size_t>(n, f.material + 1u);
        return std::vector(materialien.begin(), materialien.begin() + static_cast<std::ptrdiff_t>(std::min(n, materialien.size())));
    };
    ct.materialien = je_abschnitt(ct);
    p.objekt("SkeletalMesh", "SamCT", ct.baue(p.namen()).daten);
    // The loop takes each pair by value, so filling in the materials never touches the caller's
    // list. Meshes that arrive with materials keep them.
    for (auto [name, bau] : weitere) {
        if (bau.materialien.empty()) bau.materialien = je_abschnitt(bau);
        p.objekt("SkeletalMesh", name, bau.baue(p.namen()).daten);
    }
    return p.bauen();
}

dasam::DaHaut gesicht_haut(bool offen) {
    dasam::DaHaut h;
    for (std::uint8_t seite = 0; seite < 2; ++seite) {
        const auto& e = seite == 0 ? kAugeLinks : kAugeRechts;
        const auto s = static_cast<std::uint16_t>(h.haut_punkte.size());
        const auto knochen = static_cast<std::uint8_t>(20 + seite);
        const auto bei = [&](float x, float y, float z) {
            h.haut_punkte.push_back(anzugpunkt({e[0] + x, e[1] + 0.2f + y, e[2] + z}, {knochen, 0, 0, 0}, {255, 0, 0, 0}));
        };
        const float rx[] = {1, 0, -1, 0}, rz[] = {0, 1, 0, -1};
        // Per eye, 14 vertices: pole, three rings of four at heights 0.48, 0 and −0.48 with radii
        // 0.36, 0.6 and 0.36, and a bottom pole. Each lies 0.6 from the centre, which is shifted
        // 0.2 to the front.
        bei(0, 0.6f, 0);
        for (int i = 0; i < 4; ++i) bei(0.36f * rx[i], 0.48f, 0.36f * rz[i]);
        for (int i = 0; i < 4; ++i) bei(0.6f * rx[i], 0, 0.6f * rz[i]);
        for (int i = 0; i < 4; ++i) bei(0.36f * rx[i], -0.48f, 0.36f * rz[i]);
        bei(0, -0.6f, 0);
        for (std::uint16_t i = 0; i < 4; ++i) {
            const auto n = static_cast<std::uint16_t>((i + 1) % 4);
            h.haut_dreiecke.push_back({s, static_cast<std::uint16_t>(s + 1 + i), static_cast<std::uint16_t>(s + 1 + n), 0});
            // r takes only the values 1 and 5, giving the bands from ring 1 to ring 2 and from
            // ring 2 to ring 3. Per i that makes six triangles: top fan, four band triangles,
            // bottom fan.
            for (std::uint16_t r = 1; r <= 5; r += 4) {
                const auto a = static_cast<std::uint16_t>(s + r + i), an = static_cast<std::uint16_t>(s + r + n);
                const auto b = static_cast<std::uint16_t>(a + 4), bn = static_cast<std::uint16_t>(an + 4);
                h.haut_dreiecke.push_back({a, b, bn, 0});
                h.haut_dreiecke.push_back({a, bn, an, 0});
            }
            // The bottom fan lists the ring corners in reverse, so it winds outward like the top
            // fan.
            h.haut_dreiecke.push_back({static_cast<std::uint16_t>(s + 13), static_cast<std::uint16_t>(s + 9 + n),
                                       static_cast<std::uint16_t>(s + 9 + i), 0});
        }
    }
    // Lid vertices go ±1.3 along x and z and 0.3 to the front. They sit on bones 22 and 23 with
    // 150 + 105 = 255, four per eye.
    for (const auto& e : {kAugeLinks, kAugeRechts}) {
        for (const vektor::V3 d : {vektor::V3{1.3f, 0.3f, 0}, vektor::V3{-1.3f, 0.3f, 0}, vektor::V3{0, 0.3f, 1.3f},
                                   vektor::V3{0, 0.3f, -1.3f}}) {
            h.haut_punkte.push_back(anzugpunkt(vektor::plus(e, d), {22, 23, 0, 0}, {150, 105, 0, 0}));
        }
    }
    const auto reihen = [&](std::initializer_list<float> zs, std::uint8_t knochen) {
        const auto s = static_cast<std::uint16_t>(h.haut_punkte.size());
        for (const float z : zs) {
            for (int i = 0; i < 9; ++i) {
                // The nine columns run from x 5 to 25 in steps of 2.5.
                const float x = 5.0f + 2.5f * static_cast<float>(i);
                // With `offen`, the row z 42.5 at x 12.5, 15 and 17.5 gets 55 on lip bone 32
                // beside 200 on the row's bone. Closed, every vertex is 255 on one bone.
                const bool lippe = offen && z == 42.5f && i >= 3 && i <= 5;
                h.haut_punkte.push_back(lippe ? anzugpunkt({x, 4, z}, {knochen, 32, 0, 0}, {200, 55, 0, 0})
                                              : anzugpunkt({x, 4, z}, {knochen, 0, 0, 0}, {255, 0, 0, 0}));
            }
        }
        gitter_dreiecke(h.haut_dreiecke, s, static_cast<std::uint16_t>(zs.size()), 9);
    };
    // The upper face's first row, z 41.5, lies below the lower face's last row, z 42.5, so the two
    // lips overlap.
    reihen({36, 38, 40, 42.5f}, 30);
    reihen({41.5f, 44, 46, 48}, 31);
    return h;
}

SkelettBau geraet_ct() {
    SkelettBau b = gesicht_ct();
    // Bone 13 has parent 0 and bone 14 has parent 5 (B Head).
    b.knochen.push_back({"B Gadget", {0, 0, 0, 1}, {15, 1.5f, 5}, 0});
    b.knochen.push_back({"BF NVGoggles", {0, 0, 0, 1}, {15, 3, 58}, 5});
    std::vector<std::array<std::uint16_t, 4>> quads;
    const auto geraet = static_cast<std::uint16_t>(b.vertices.size());
    for (float z : {3.0f, 7.0f}) {
        // Slot 0 and palette {13} put all four gadget vertices on B Gadget. They take material 5,
        // "Geraet".
        for (float x : {13.0f, 17.0f}) b.vertices.push_back(anzugpunkt({x, 1.5f, z}, {0, 0, 0, 0}, {255, 0, 0, 0}));
    }
    gitter_dreiecke(quads, geraet, 2, 2);
    std::vector<std::array<std::uint16_t, 3>> dreiecke;
    for (const auto& q : quads) dreiecke.push_back({q[0], q[1], q[2]});
    abschnitt_anhaengen(b, 5, geraet, dreiecke, {13});

    // gitter_dreiecke appends, so the lists must be emptied before the goggles reuse them.
    quads.clear();
    dreiecke.clear();
    const auto brille = static_cast<std::uint16_t>(b.vertices.size());
    for (float z : {56.0f, 57.0f, 58.0f, 59.0f, 60.0f}) {
        for (float x : {11.0f, 13.0f, 15.0f, 17.0f, 19.0f}) {
            // Through palette {14, 5}, the top row z 60 gets NVGoggles 200 + Head 55 and the other
            // rows 255 on NVGoggles. That is 32 triangles with material 6, "Brille".
            b.vertices.push_back(z == 60 ? anzugpunkt({x, 3, z}, {0, 1, 0, 0}, {200, 55, 0, 0})
                                         : anzugpunkt({x, 3, z}, {0, 0, 0, 0}, {255, 0, 0, 0}));
        }
    }
    gitter_dreiecke(quads, brille, 5, 5);
    for (const auto& q : quads) dreiecke.push_back({q[0], q[1], q[2]});
    abschnitt_anhaengen(b, 6, brille, dreiecke, {14, 5});
    return b;
}

SkelettBau leucht_ct() {
    SkelettBau b = geraet_ct();
    const auto erster = static_cast<std::uint16_t>(b.vertices.size());
    std::vector<std::array<std::uint16_t, 3>> dreiecke;
    for (const float x0 : {4.0f, 24.0f}) {
        const auto s = static_cast<std::uint16_t>(b.vertices.size());
        // The first quad sits at x 4..6, z 0..2; the second at x 24..26, z 40..42.
        const float z0 = x0 == 4 ? 0.0f : 40.0f;
        for (const float z : {z0, z0 + 2}) {
            for (const float x : {x0, x0 + 2}) b.vertices.push_back(anzugpunkt({x, 1, z}, {0, 0, 0, 0}, {255, 0, 0, 0}));
        }
        std::vector<std::array<std::uint16_t, 4>> quads;
        gitter_dreiecke(quads, s, 2, 2);
        for (const auto& q : quads) dreiecke.push_back({q[0], q[1], q[2]});
    }
    // Both quads form one section with four triangles: material 9 ("Glow") and palette {0}, which
    // is B Pelvis.
    abschnitt_anhaengen(b, 9, erster, dreiecke, {0});
    return b;
}

dasam::DaHaut geraet_haut(bool offen) {
    dasam::DaHaut h = gesicht_haut(offen);
    // Only the y and z of each row vector are used. x comes from `xs`. Returns the index of the
    // first new vertex.
    const auto raster = [&](std::initializer_list<vektor::V3> ecken_zeilen, std::initializer_list<float> xs,
                            std::uint8_t knochen) {
        const auto s = static_cast<std::uint16_t>(h.haut_punkte.size());
        for (const auto& z : ecken_zeilen) {
            for (const float x : xs) h.haut_punkte.push_back(anzugpunkt({x, z[1], z[2]}, {knochen, 0, 0, 0}, {255, 0, 0, 0}));
        }
        gitter_dreiecke(h.haut_dreiecke, s, static_cast<std::uint16_t>(ecken_zeilen.size()),
                        static_cast<std::uint16_t>(xs.size()));
        return s;
    };
    const auto huefte = raster({{0, 2.5f, 1}, {0, 2.5f, 3}, {0, 2.5f, 5}},
                               {5, 7.5f, 10, 12.5f, 15, 17.5f, 20, 22.5f, 25}, 70);
    const auto n = static_cast<std::uint16_t>(h.haut_punkte.size());
    // The twin copies the first hip vertex, (5, 2.5, 1) on bone 70, UV included, so the glow
    // triangle shares its position without sharing its index.
    h.haut_punkte.push_back(h.haut_punkte[huefte]);
    h.haut_punkte.push_back(anzugpunkt({5, 3.5f, 1}, {70, 0, 0, 0}, {255, 0, 0, 0}));
    h.haut_punkte.push_back(anzugpunkt({5, 3.5f, 2}, {70, 0, 0, 0}, {255, 0, 0, 0}));
    // Class 1 marks the glow triangle. Every grid triangle has class 0.
    h.haut_dreiecke.push_back({n, static_cast<std::uint16_t>(n + 1), static_cast<std::uint16_t>(n + 2), 1});

    const auto brille = raster({{0, 4, 56}, {0, 4, 57}, {0, 4, 58}, {0, 4, 59}, {0, 4, 60}}, {11, 13, 15, 17, 19}, 80);
    // Offset 12 is row 2, column 2 of the 5 by 5 grid, the vertex at x 15, z 58.
    h.haut_punkte[brille + 12].knochen = {81, 0, 0, 0};

    // The flap's rows step forward from y 0.5 at z 28 to y 4 at z 30..32. The island that follows
    // shares bone 70 but no vertex with the flap.
    raster({{0, 0.5f, 28}, {0, 2, 29}, {0, 4, 30}, {0, 4, 31}, {0, 4, 32}}, {2, 4, 6, 8}, 70);
    raster({{0, 4, 31}, {0, 4, 33}}, {40, 42}, 70);
    return h;
}

SkelettBau hals_ct() {
    SkelettBau b = geraet_ct();
    // Index 4 is "B Neck" in anzug_ct's bone order.
    b.knochen[4].position = kHals;
    b.knochen.push_back({"B", {0, 0, 0, 1}, {0, 0, -5}, 0});
    b.knochen.push_back({"B PouchBack", {0, 0, 0, 1}, {0, -6, 10}, 0});
    b.knochen.push_back({"B L Clavicle", {0, 0, 0, 1}, {6, 0, 56}, 0});
    b.knochen.push_back({"B R Clavicle", {0, 0, 0, 1}, {-6, 0, 56}, 0});
    // Neck: palette bytes 0 Spine2, 1 Neck, 2 Head.
    const auto raster = [&](std::uint16_t material, std::initializer_list<float> zs, float y, auto&& bindung,
                            std::vector<std::uint16_t> palette) {
        const auto s = static_cast<std::uint16_t>(b.vertices.size());
        for (const float z : zs) {
            for (const float x : {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f}) {
                // The binding is asked per vertex, though it depends only on the row's z.
                const auto [k, g] = bindung(z);
                b.vertices.push_back(anzugpunkt({x, y, z}, k, g));
            }
        }
        std::vector<std::array<std::uint16_t, 4>> quads;
        gitter_dreiecke(quads, s, static_cast<std::uint16_t>(zs.size()), 5);
        std::vector<std::array<std::uint16_t, 3>> dreiecke;
        for (const auto& q : quads) dreiecke.push_back({q[0], q[1], q[2]});
        abschnitt_anhaengen(b, material, s, dreiecke, std::move(palette));
    };
    using Slots = std::pair<std::array<std::uint8_t, 4>, std::array<std::uint8_t, 4>>;
    // Through palette {3, 4, 5}, rows below z 60 get Spine2 200 + Neck 55 and the rows z 62 and 68
    // get Neck 200 + Head 55. The section takes material 7, "Hals".
    raster(7, {50, 56, 62, 68}, 0, [](float z) {
        return z < 60 ? Slots{{0, 1, 0, 0}, {200, 55, 0, 0}} : Slots{{1, 2, 0, 0}, {200, 55, 0, 0}};
    }, {3, 4, 5});
    // Chin: Jaw 200 + Neck 55.
    raster(8, {51, 57}, 4, [](float) { return Slots{{0, 1, 0, 0}, {200, 55, 0, 0}}; }, {8, 4});
    return b;
}

dasam::DaHaut hals_haut(bool offen) {
    dasam::DaHaut h = geraet_haut(offen);
    const auto raster = [&](std::initializer_list<float> xs, std::initializer_list<float> zs, float y,
                            std::uint8_t knochen) {
        const auto s = static_cast<std::uint16_t>(h.haut_punkte.size());
        for (const float z : zs) {
            for (const float x : xs) h.haut_punkte.push_back(anzugpunkt({x, y, z}, {knochen, 0, 0, 0}, {255, 0, 0, 0}));
        }
        gitter_dreiecke(h.haut_dreiecke, s, static_cast<std::uint16_t>(zs.size()), static_cast<std::uint16_t>(xs.size()));
    };
    // kHals[1] is 1, so the neck skin lies 1 in front of the suit's neck plane at y 0.
    raster({-4, -2, 0, 2, 4}, {58, 60, 62, 64, 66}, kHals[1], 90);
    raster({-4, -2, 0, 2, 4}, {52, 54, 56}, 5, 91);
    raster({-21.5f, -20.5f, -19.5f, -18.5f, -17.5f}, {2, 4, 6}, 2, 93);
    // The extra holster vertex belongs to no triangle.
    h.haut_punkte.push_back(anzugpunkt({-19.5f, 2, 6.5f}, {93, 0, 0, 0}, {255, 0, 0, 0}));
    return h;
}

// One vertex per sample in sample order, without triangles; Probenstand adds those.
dasam::DaHaut probenhaut(const std::vector<Hautprobe>& proben) {
    dasam::DaHaut h;
    for (const auto& p : proben) h.haut_punkte.push_back(anzugpunkt(p.lage, p.da_knochen, p.da_gewichte));
    return h;
}

dasam::Verpflanzung probenzustand(const upkg::Paket& paket, const dasam::DaHaut& haut,
                                  const std::vector<Hautprobe>& proben,
                                  const std::vector<std::pair<std::string, vektor::V3>>& knochen) {
    // Each skin vertex j gets sample j's binding, and the bindings are copied as the pre-restore
    // bindings too.
    dasam::Verpflanzung v({}, paket, haut);
    for (const auto& p : proben) v.haut_bindung.push_back(p.bindung);
    v.haut_bindung_geloest = v.haut_bindung;
    v.haut_abstand.assign(proben.size(), 1.5f);
    v.gesperrt.assign(proben.size(), 0);
    // The places are found from the skin's own vertex positions.
    v.orte = dasam::Orte::finden(haut.haut_punkte);
    for (const auto& [n, p] : knochen) v.ct_knochen.push_back({n, {0, 0, 0, 1}, p, 0, 0, 0});
    // Built after ct_knochen is complete, since the lists are derived from it.
    v.knochen = dasam::Knochenlisten::aus(v.ct_knochen);
    return v;
}

void probenabschnitte(dasam::Verpflanzung& v, const std::vector<Probenabschnitt>& abschnitte) {
    for (const auto& a : abschnitte) {
        dasam::Zielabschnitt z{a.palette, a.material, {}};
        // Section i gets position 100 (i + 1): 100, 200 and so on.
        z.abschnitt.pos = static_cast<std::uint32_t>(100 * (v.ziel_abschnitte.size() + 1));
        z.abschnitt.tiefster_vertex = static_cast<std::uint32_t>(v.ct_punkte.size());
        std::vector<std::uint16_t> eigene;
        for (const auto& p : a.punkte) {
            eigene.push_back(static_cast<std::uint16_t>(v.ct_punkte.size()));
            v.ct_punkte.push_back(anzugpunkt(p, {0, 0, 0, 0}, {0, 0, 0, 0}));
        }
        // With 5 suit points present, a 3-point section gets the range 5..7. An empty section over
        // 8 points gets lowest 8, highest 7.
        z.abschnitt.hoechster_vertex = static_cast<std::uint32_t>(v.ct_punkte.size()) - 1;
        // No vertex: an empty range.
        if (a.punkte.empty()) z.abschnitt.tiefster_vertex = z.abschnitt.hoechster_vertex + 1;
        v.ziel_abschnitte.push_back(std::move(z));
        v.abschnitt_punkte.push_back(std::move(eigene));
    }
}

std::optional<std::string> bindungen_pruefen(const dasam::Verpflanzung& v, const std::vector<dasam::Bindung>& vorher,
                                             std::uint32_t& pruefsumme) {
    // Each word is folded in with an XOR and then a multiply by the 32-bit FNV prime 16777619. The
    // caller supplies the starting sum.
    const auto mische = [&](std::uint32_t w) { pruefsumme = (pruefsumme ^ w) * 16777619u; };
    for (std::size_t j = 0; j < v.haut_bindung.size(); ++j) {
        const auto& b = v.haut_bindung[j];
        // The lock test comes first, so a locked vertex whose binding was changed is reported even
        // if its binding is also empty. `vorher` and `gesperrt` must have an entry for every skin
        // vertex. The first complaint returns at once, leaving the sum only partly mixed.
        if (v.gesperrt[j] && b != vorher[j]) return text::f("gesperrter Punkt {} neu gebunden", j);
        if (b.empty()) return text::f("Punkt {} ohne Bindung", j);
        mische(static_cast<std::uint32_t>(b.size()));
        for (const auto& e : b) {
            if (e.knochen >= v.ct_knochen.size())
                return text::f("Punkt {} an Knochen {} ausserhalb des Anzugs", j, e.knochen);
            // Bone 3 with weight 200 gives the word 3 << 16 | 200 = 196808.
            mische(std::uint32_t{e.knochen} << 16 | e.gewicht);
        }
    }
    return std::nullopt;
}

// Members initialise in declaration order, so `proben` is filled before `haut` reads it. `p` has
// already been moved from and cannot be used here.
Probenstand::Probenstand(std::vector<Hautprobe> p, std::vector<std::array<std::uint16_t, 4>> dreiecke,
                         std::vector<std::pair<std::string, vektor::V3>> k)
    : proben(std::move(p)), haut(probenhaut(proben)), knochen(std::move(k)) {
    haut.haut_dreiecke = std::move(dreiecke);
}

dasam::Verpflanzung Probenstand::zustand(const std::vector<Probenabschnitt>& abschnitte,
                                         std::vector<std::uint32_t> wahl) const {
    dasam::Verpflanzung v = probenzustand(paket, haut, proben, knochen);
    probenabschnitte(v, abschnitte);
    v.dreieck_abschnitt = std::move(wahl);
    // One empty lip note per sample vertex.
    v.lippen_vorgemerkt.assign(proben.size(), std::nullopt);
    return v;
}

}  // namespace kit
