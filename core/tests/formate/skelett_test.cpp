/*
 * Tests the skeletal mesh reader against byte streams built by the kit's sample builder. A
 * successful parse must give back the builder's fields and record offsets that point at the counts
 * they name. Each malformed variant must fail with its exact construction-error text, and cut-off
 * data must fail with the reader's end-of-data error. `lies` feeds an object's bytes and name
 * table to `lese_mit_namen`, while `ersetze` and `index` let a case splice a count of a different
 * width into a built stream. Further tests cover the material-table search, the bone list found
 * from the record in front of the pelvis, and the world poses `knochen_welt` builds from
 * parent-relative bones.
 */
#include "formate/skelett.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "basis/text.hpp"
#include "formate/upkg.hpp"
#include "kit/bytes.hpp"
#include "kit/paket.hpp"
#include "kit/props.hpp"
#include "kit/skelett.hpp"

namespace skelett_test {

using skelett::SkelettFehler;

namespace {

// Parses with the object's own name table, so name references in the stream resolve to the names
// the builder wrote.
std::expected<skelett::SkeletalMesh, SkelettFehler> lies(const kit::SkelettObjekt& o) {
    return skelett::lese_mit_namen(o.daten, o.namen);
}

// Replaces `laenge` bytes at `pos` (a count, say) by other bytes.
void ersetze(kit::Bytes& daten, std::size_t pos, std::size_t laenge, const kit::Bytes& neu) {
    // Erases first and then inserts, so the stream grows or shrinks when `neu` differs in size
    // from `laenge`; `pos + laenge` must lie inside `daten`.
    daten.erase(daten.begin() + static_cast<std::ptrdiff_t>(pos),
                daten.begin() + static_cast<std::ptrdiff_t>(pos + laenge));
    daten.insert(daten.begin() + static_cast<std::ptrdiff_t>(pos), neu.begin(), neu.end());
}

// Encodes `wert` with the writer's compact index encoding, e.g. to put in a count such as 500001
// that takes more than the one byte the original count used.
kit::Bytes index(std::int64_t wert) {
    return kit::Schreiber().index(wert).fertig();
}

// The unmodified sample must parse back to exactly what the builder put in, with every recorded
// offset landing on its count.
TEST(SkeletalMesh, LiestDenVorderteilUndSeineLagen) {
    const auto bau = kit::skelett_beispiel();
    const auto o = bau.baue();
    const auto m = lies(o);
    ASSERT_TRUE(m.has_value()) << m.error().anzeige();

    EXPECT_EQ(m->materialien, bau.materialien);
    EXPECT_EQ(m->ersatzmaterialien, bau.ersatzmaterialien);
    // Six collapse entries and four face-level entries, each numbered in order.
    EXPECT_EQ(m->kollapskarte, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m->flaechenstufen, (std::vector<std::uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(m->flaechen, bau.flaechen);
    EXPECT_EQ(m->wedges, bau.wedges);
    EXPECT_EQ(m->luecke, bau.luecke);
    // Two material table entries, numbered 0 and 1 in their second word.
    EXPECT_EQ(m->materialtabelle, (std::vector<std::array<std::uint32_t, 2>>{{0, 0}, {0, 1}}));
    EXPECT_EQ(m->punkte, bau.punkte);
    // The box spans the sample points; the sphere centre is the box midpoint, e.g. x = (10 + 13) /
    // 2 = 11.5 and z = (50 + 55) / 2 = 52.5.
    EXPECT_EQ(m->box_min, (vektor::V3{10, 2, 50}));
    EXPECT_EQ(m->box_max, (vektor::V3{13, 6, 55}));
    EXPECT_EQ(m->kugel_mitte, (vektor::V3{11.5f, 4, 52.5f}));
    EXPECT_EQ(m->kugel_radius, 12.0f);

    // Each recorded position holds what it names.
    EXPECT_EQ(o.daten[m->pos_materialzahl], 2);
    // All these counts are small enough for one byte, so the byte at each recorded position is the
    // count itself.
    EXPECT_EQ(o.daten[m->pos_kollapszahl], 6);
    EXPECT_EQ(o.daten[m->pos_flaechenstufenzahl], 4);
    EXPECT_EQ(o.daten[m->pos_flaechenzahl], 4);
    EXPECT_EQ(o.daten[m->pos_wedgezahl], 8);
    // The wedge data begins five bytes past the wedge count's position. The material table follows
    // 80 bytes later, which is 10 bytes for each of the 8 wedges.
    EXPECT_EQ(m->pos_wedges, m->pos_wedgezahl + 3 + 2);
    EXPECT_EQ(m->pos_materialtabelle, m->pos_wedges + 80);
    EXPECT_EQ(o.daten[m->pos_materialtabelle], 2);
    // A one-byte point count sits directly in front of the points.
    EXPECT_EQ(m->pos_punktzahl + 1, o.pos_punkte);
    EXPECT_EQ(m->pos_nach_punkten, o.pos_punkte + 72);
}

TEST(SkeletalMesh, ImPaketGelesen) {
    // The mesh as the pipeline meets it: an export "SamA" whose bones and
    // properties name entries of the package's own name table.
    kit::PaketBauer p = kit::PaketBauer::layout_b();
    auto bau = kit::skelett_beispiel();
    // Materials become import references into the package, so the reader must return the package's
    // reference values unchanged.
    bau.materialien = {p.importieren("Engine", "Shader", "Haut"), p.importieren("Engine", "Shader", "Brille")};
    bau.eigenschaften = kit::Tags(p.namen()).byte("LODStyle", 1).fertig();
    // Three extra copies of vertex 7 give the render part more vertices than the mesh has wedges,
    // which the later `EXPECT_GT` checks.
    for (int i = 0; i < 3; ++i) bau.vertices.push_back(bau.vertices[7]);
    p.objekt("SkeletalMesh", "SamA", bau.baue(p.namen()).daten);
    const auto bytes = p.bauen();

    const auto paket = upkg::Paket::lese(bytes).value();
    const auto daten = paket.objekt_daten(bytes, paket.finde_export("SamA", "SkeletalMesh").value()).value();
    const auto m = skelett::lese_mit_namen(daten, paket.namen);
    ASSERT_TRUE(m.has_value()) << m.error().anzeige();
    EXPECT_EQ(m->materialien, bau.materialien);
    // `finde_render` and `finde_abschnitte` take the parsed mesh, so they rely on the offsets
    // `lese_mit_namen` recorded.
    const auto teil = skelett::finde_render(daten, *m);
    ASSERT_TRUE(teil.has_value());
    EXPECT_GT(teil->vertices.size(), m->wedges.size());
    // Bone names resolve through the package's name table; "B Head" is the fifth bone.
    EXPECT_EQ(skelett::knochen(daten, paket.namen)[4].name, "B Head");
    // One section for each of the two materials.
    EXPECT_EQ(skelett::finde_abschnitte(daten, *m).size(), 2u);
}

TEST(SkeletalMesh, KoederInDerLueckeBleibenLuecke) {
    // A table count with a misnumbered entry in front of the wedges.
    auto bau = kit::skelett_beispiel();
    // Count 2 followed by an entry numbered 5 instead of 1, 28 zero bytes and a point count of 6.
    // This must not be taken for the material table, so the gap bytes stay in `luecke` and the
    // wedges come out unchanged.
    bau.luecke = kit::Schreiber().index(2).u32(0).u32(0).u32(0).u32(5).nullen(28).index(6).fertig();
    const auto m = lies(bau.baue());
    ASSERT_TRUE(m.has_value()) << m.error().anzeige();
    EXPECT_EQ(m->luecke, bau.luecke);
    EXPECT_EQ(m->wedges, bau.wedges);
}

// A tag list in front of the body shifts every offset, and bad or cut-off tag data fails with the
// property-list prefix.
TEST(SkeletalMesh, EigenschaftslisteVorDemRumpf) {
    kit::Namen namen;
    namen.index("None");
    auto bau = kit::skelett_beispiel();
    bau.eigenschaften = kit::Tags(namen).ganz("LODStyle", 3).fertig();
    const auto o = bau.baue(namen);
    const auto m = lies(o);
    ASSERT_TRUE(m.has_value()) << m.error().anzeige();
    // The body's first count lies a fixed 51 bytes past the end of the tag bytes.
    EXPECT_EQ(m->pos_materialzahl, bau.eigenschaften.size() + 51);  // the body starts behind "None"
    EXPECT_EQ(skelett::knochen(o.daten, o.namen).size(), 5u);

    // Size code 2 announces a 4-byte value, but only one byte is supplied, so the plausibility
    // check refuses it.
    const kit::Tag falsch{.name = "Farbe", .typ = 1, .wert = {7}, .groessen_code = 2};
    bau.eigenschaften = kit::Tags(namen).tag(falsch).fertig();
    EXPECT_EQ(lies(bau.baue(namen)).error(),
              SkelettFehler::aufbau("Eigenschaftsliste: Unplausibler Wert: Farbe: 4 B angekuendigt, 1 B gelesen"));

    auto kaputt = o;
    // The single byte opens a tag, and the next byte it needs is missing at offset 1.
    kaputt.daten = {1};  // a tag whose info byte is missing
    EXPECT_EQ(lies(kaputt).error(),
              SkelettFehler::aufbau("Eigenschaftsliste: Daten enden vorzeitig bei Offset 1 (brauche 1, habe 0)"));
    // Empty data already fails on the first byte, at offset 0.
    kaputt.daten.clear();
    EXPECT_EQ(lies(kaputt).error(),
              SkelettFehler::aufbau("Eigenschaftsliste: Daten enden vorzeitig bei Offset 0 (brauche 1, habe 0)"));
}

// Point counts of 0 and 200001 are refused, while 200000 is the largest count that parses.
TEST(SkeletalMesh, PunktzahlGrenzen) {
    for (const std::uint32_t n : {0u, 200001u}) {
        auto o = kit::skelett_beispiel().baue();
        kit::Schreiber s;
        s.u32(n);
        // The four-byte count is overwritten in place at offset 46, so nothing else in the layout
        // moves.
        std::copy_n(s.daten().begin(), 4,
                    o.daten.begin() + 46);  // behind the list byte, box, flag, sphere and a skipped word
        EXPECT_EQ(lies(o).error(), SkelettFehler::aufbau(text::f("unglaubwuerdige Punktzahl {}", n)));
    }
    auto bau = kit::skelett_beispiel();
    // The extra points reuse the value of a box corner, so the bounds stay the same as in the
    // sample.
    bau.punkte.resize(200000, {10, 2, 50});
    const auto m = lies(bau.baue());
    ASSERT_TRUE(m.has_value()) << m.error().anzeige();
    EXPECT_EQ(m->punkte.size(), 200000u);
}

// `bau` changes the builder before the bytes are built. `patch` then edits the built bytes at
// offsets taken from the unmodified sample's parse. Either one may be empty.
struct FehlerFall {
    const char* name;
    std::function<void(kit::SkelettBau&)> bau;
    std::function<void(kit::Bytes&, const skelett::SkeletalMesh&)> patch;
    std::string meldung;
};

TEST(SkeletalMesh, AufbaufehlerMitIhrenTexten) {
    // Offsets come from the untouched sample, so a patch is only right where the builder change
    // does not move its target.
    const auto vorlage = lies(kit::skelett_beispiel().baue()).value();
    const FehlerFall faelle[] = {
        {"257 Materialien", [](auto& b) { b.materialien.assign(257, -1); }, {}, "unglaubwuerdige Materialzahl 257"},
        {"negative Materialzahl",
         {},
         [](auto& d, auto& m) { d[m.pos_materialzahl] = 0x81; },
         "unglaubwuerdige Materialzahl -1"},
        {"257 Ersatzmaterialien",
         [](auto& b) { b.ersatzmaterialien.assign(257, -1); },
         {},
         "unglaubwuerdige Ersatzmaterialzahl 257"},
        {"Kollapskarte",
         {},
         [](auto& d, auto& m) { d[m.pos_kollapszahl] = 5; },
         "Kollapskarte hat 5 statt 6 Eintraege"},
        {"keine Flaechen",
         {},
         [](auto& d, auto& m) { d[m.pos_flaechenstufenzahl] = 0; },
         "unglaubwuerdige Flaechenzahl 0"},
        {"zu viele Flaechen",
         {},
         [](auto& d, auto& m) { ersetze(d, m.pos_flaechenstufenzahl, 1, index(500001)); },
         "unglaubwuerdige Flaechenzahl 500001"},
        {"Flaechenfeld", {}, [](auto& d, auto& m) { d[m.pos_flaechenzahl] = 3; }, "Flaechenfeld hat 3 statt 4"},
        {"Tabelle falsch nummeriert",
         {},
         [](auto& d, auto& m) { d[m.pos_materialtabelle + 1 + 12] = 2; },
         "Materialtabelle hinter den Wedges nicht gefunden"},
        {"Wedges zu viele", {}, [](auto& d, auto& m) { d[m.pos_wedgezahl] = 9; }, "9 Wedges passen nicht in 82 B"},
        {"Wedges fast ohne Platz", [](auto& b) { b.luecke.clear(); }, [](auto& d, auto& m) { d[m.pos_wedgezahl] = 9; },
         "9 Wedges passen nicht in 80 B"},
        {"Flaeche auf Wedge W", [](auto& b) { b.flaechen[1].wedge[1] = 8; }, {}, "Flaeche zeigt auf Wedge 8 von 8"},
        {"Flaeche auf Material", [](auto& b) { b.flaechen[2].material = 2; }, {}, "Flaeche zeigt auf Material 2"},
        {"Wedge vor Material",
         [](auto& b) {
             // Wedge 9 and material 5 are both out of range; the wedge error is the one reported,
             // so wedges are checked before materials.
             b.flaechen[0] = {{0, 1, 9}, 5};
         },
         {},
         "Flaeche zeigt auf Wedge 9 von 8"},
    };
    // Each case starts from a fresh sample, so changes never carry over from one case to the next.
    for (const auto& fall : faelle) {
        auto bau = kit::skelett_beispiel();
        if (fall.bau) fall.bau(bau);
        auto o = bau.baue();
        if (fall.patch) fall.patch(o.daten, vorlage);
        const auto m = lies(o);
        ASSERT_FALSE(m.has_value()) << fall.name;
        EXPECT_EQ(m.error(), SkelettFehler::aufbau(fall.meldung)) << fall.name;
    }
}

TEST(SkeletalMesh, KurzeDatenSindLesefehler) {
    auto o = kit::skelett_beispiel().baue();
    // After 29 bytes, the float at offset 26 has only 3 of its 4 bytes.
    o.daten.resize(29);  // the sphere's first float lacks a byte
    EXPECT_EQ(lies(o).error(), SkelettFehler(reader::LeseFehler{reader::LeseFehler::Ende{26, 4, 3}}));
}

// `anzeige` gives the bare message and `debug` names the variant. The end-of-data form lists
// offset, bytes needed and bytes left.
TEST(SkeletalMesh, FehlerAnzeigeUndDebugForm) {
    const auto a = SkelettFehler::aufbau("Flaeche zeigt auf Material 2");
    EXPECT_EQ(a.anzeige(), "Flaeche zeigt auf Material 2");
    EXPECT_EQ(a.debug(), "Aufbau(\"Flaeche zeigt auf Material 2\")");
    const SkelettFehler l = reader::LeseFehler{reader::LeseFehler::Ende{12, 4, 0}};
    EXPECT_EQ(l.anzeige(), "Daten enden vorzeitig bei Offset 12 (brauche 4, habe 0)");
    EXPECT_EQ(l.debug(), "Lese(Ende { offset: 12, brauche: 4, habe: 0 })");
}

TEST(Materialtabelle, NimmtDieErsteVollstaendigeStelle) {
    // Count 2, entries numbered 0 and 1, seven words, point count 1 and a point.
    const auto tabelle = [](std::uint32_t zweite_nummer) {
        // Two entries of two words each, numbered by their second word (0, then `zweite_nummer`),
        // followed by 28 zero bytes, point count 1 and one 12-byte point.
        return kit::Schreiber()
            .index(2)
            .u32(9)
            .u32(0)
            .u32(9)
            .u32(zweite_nummer)
            .nullen(28)
            .index(1)
            .nullen(12)
            .fertig();
    };
    // `pos` is the offset where the table is expected to be found, or none.
    const struct {
        const char* name;
        kit::Bytes daten;
        std::optional<std::uint32_t> pos;
    } faelle[] = {
        {"gleich am Start", tabelle(1), 0},
        {"hinter einem falsch nummerierten Koeder",
         [&] {
             auto d = tabelle(2);
             const auto echt = tabelle(1);
             d.insert(d.end(), echt.begin(), echt.end());
             return d;
         }(),
         58},
        {"nur falsch nummeriert", tabelle(2), std::nullopt},
        {"Punkte passen nicht",
         [&] {
             auto d = tabelle(1);
             // Without its last byte the point is too short, so no start can be accepted.
             d.pop_back();
             return d;
         }(),
         std::nullopt},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(skelett::finde_materialtabelle(fall.daten, 0, 2, 1), fall.pos) << fall.name;
    }
    const auto d = tabelle(1);
    // Starting at 1 skips the only table, and the search does not look back.
    EXPECT_EQ(skelett::finde_materialtabelle(d, 1, 2, 1), std::nullopt);  // no earlier start than asked
    // The table's point count of 1 does not match the 2 asked for.
    EXPECT_EQ(skelett::finde_materialtabelle(d, 0, 2, 2), std::nullopt);
}

TEST(Materialtabelle, ZaehltMitLangemIndexUndOhneMaterialien) {
    // 70 materials take a two-byte count; no materials: the count alone.
    kit::Schreiber s;
    // The three leading zero bytes put the table start at offset 3.
    s.nullen(3).index(70);
    // Entry k holds (0, k), so the numbering matches.
    for (std::uint32_t k = 0; k < 70; ++k) s.u32(0).u32(k);
    s.nullen(28).index(100).nullen(1200);
    EXPECT_EQ(skelett::finde_materialtabelle(s.daten(), 0, 70, 100), 3u);
    // One stray byte, an empty table, 28 zeros, then point count 2 and 24 bytes, which is two
    // 12-byte points; the table starts at offset 1.
    const auto leer = kit::Schreiber().u8(0x77).index(0).nullen(28).index(2).nullen(24).fertig();
    EXPECT_EQ(skelett::finde_materialtabelle(leer, 0, 0, 2), 1u);
}

// ---- Bones ----

TEST(Knochen, ListeAbDemVorgaengerDesBeckens) {
    // Bones are read back from the sample in order, and their world poses are built from the
    // chain.
    const auto bau = kit::skelett_beispiel();
    const auto o = bau.baue();
    const auto liste = skelett::knochen(o.daten, o.namen);
    ASSERT_EQ(liste.size(), bau.knochen.size());
    for (std::size_t i = 0; i < liste.size(); ++i) {
        const auto& k = liste[i];
        EXPECT_EQ(k.name, bau.knochen[i].name);
        EXPECT_EQ(k.rotation, bau.knochen[i].rotation);
        EXPECT_EQ(k.position, bau.knochen[i].position);
        EXPECT_EQ(k.eltern, bau.knochen[i].eltern);
        // With one-byte name references each bone record takes 57 bytes.
        EXPECT_EQ(k.pos_satz, o.pos_knochen + 57 * i);
        // The position follows a name byte, a 4-byte flags word and the 16-byte rotation.
        EXPECT_EQ(k.pos_position, k.pos_satz + 1 + 4 + 16);
    }
    // The pelvis turns the chain a quarter turn about z; the neck's frame
    // turns the head's offset (3, 0, 0) onto z.
    const auto welt = skelett::knochen_welt(liste);
    // Expected world positions of root, pelvis and the following three bones.
    const vektor::V3 soll[] = {{0, 0, 0}, {0, 0, 40}, {0, -5, 40}, {0, -13, 40}, {0, -13, 43}};
    for (std::size_t i = 0; i < 5; ++i) {
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(welt[i].position[a], soll[i][a], 1e-4) << i << " " << a;
    }
}

TEST(Knochen, ZweiByteNamenBeginnenBeimRichtigenSatz) {
    // With names past 63 every reference takes two bytes. The record in front
    // of the pelvis then also reads as a one-byte reference (its second byte)
    // over the same body; the two-byte reading is the record as written.
    kit::Namen namen;
    // Seventy filler names push the bone names past index 63, so their references need two bytes.
    for (int i = 0; i < 70; ++i) namen.index("Fueller" + std::to_string(i));
    const auto o = kit::skelett_beispiel().baue(namen);
    const auto liste = skelett::knochen(o.daten, o.namen);
    ASSERT_EQ(liste.size(), 5u);
    EXPECT_EQ(liste[0].name, "B Root");
    EXPECT_EQ(liste[0].pos_satz, o.pos_knochen);
    // Two-byte references make each record one byte longer: 58 bytes.
    EXPECT_EQ(liste[4].pos_satz, o.pos_knochen + 4 * 58);
    EXPECT_EQ(liste[4].position, (vektor::V3{3, 0, 0}));
}

TEST(Knochen, EndeDerListeUndFehlendesBecken) {
    const auto o = kit::skelett_beispiel().baue();

    // Without "B Pelvis" in the table nothing anchors the list, and the result is empty.
    auto ohne = o.namen;
    std::erase(ohne, "B Pelvis");
    EXPECT_TRUE(skelett::knochen(o.daten, ohne).empty());
    // Too few bytes for the list also gives an empty result.
    EXPECT_TRUE(skelett::knochen(std::span(o.daten).first(59), o.namen).empty());

    auto flags = o.daten;
    // Nonzero flags on the neck end the list there, leaving three bones.
    flags[o.pos_knochen + 3 * 57 + 1] = 1;  // the neck's flags word
    EXPECT_EQ(skelett::knochen(flags, o.namen).size(), 3u);

    auto bau = kit::skelett_beispiel();
    // A rotation of length 1.02 ends the list before bone 3, but 1.0099 does not; the unit-length
    // tolerance lies between them.
    bau.knochen[3].rotation = {0, 0, 0, 1.02f};
    const auto lang = bau.baue();
    EXPECT_EQ(skelett::knochen(lang.daten, lang.namen).size(), 3u);
    bau.knochen[3].rotation = {0, 0, 0, 1.0099f};
    const auto knapp = bau.baue();
    EXPECT_EQ(skelett::knochen(knapp.daten, knapp.namen).size(), 5u);
}

TEST(Knochen, KoederVorDerListeWerdenUebergangen) {
    kit::Namen namen;
    namen.index("None");
    // Pelvis decoys must name the same index as the real pelvis to be candidates at all.
    const auto becken = static_cast<std::uint32_t>(namen.index("B Pelvis"));
    auto bau = kit::skelett_beispiel();
    // A pelvis with flags, and one whose rotation is not of unit length.
    bau.vor_knochen = kit::knochensatz(becken, {0, 0, 0, 1}, {1, 1, 1}, 0, 7);
    // A rotation of length 2 is the second decoy.
    const auto schief = kit::knochensatz(becken, {0, 0, 0, 2}, {1, 1, 1}, 0);
    bau.vor_knochen.insert(bau.vor_knochen.end(), schief.begin(), schief.end());
    const auto o = bau.baue(namen);
    const auto liste = skelett::knochen(o.daten, o.namen);
    ASSERT_EQ(liste.size(), 5u);
    // The list starts at the real records, not at a decoy in front of them.
    EXPECT_EQ(liste[0].pos_satz, o.pos_knochen);
}

// World poses come out as conjugates: the root's (0, 0, s, s) becomes (0, 0, -s, s).
TEST(Knochen, Weltlagen) {
    const float s = 0.7071f;
    std::vector<skelett::KnochenSatz> k(3);
    k[0].rotation = {0, 0, s, s};
    k[0].position = {1, 2, 3};
    k[0].eltern = 0;
    k[1].rotation = {0, 0, 0, 1};
    k[1].position = {1, 0, 0};
    k[1].eltern = 0;
    k[2].rotation = {0, 0, 0, 1};
    k[2].position = {4, 5, 6};
    k[2].eltern = 7;  // a parent that does not come earlier: a root
    const auto w = skelett::knochen_welt(k);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].rotation, (skelett::Quat{0, 0, -s, s}));
    EXPECT_EQ(w[0].position, (vektor::V3{1, 2, 3}));
    // rotate((0, 0, -s, s), (1, 0, 0)) is about (0, -1, 0).
    EXPECT_NEAR(w[1].position[0], 1, 1e-4);
    EXPECT_NEAR(w[1].position[1], 1, 1e-4);
    EXPECT_NEAR(w[1].position[2], 3, 1e-6);
    // parent world rotation times the conjugate of the identity
    EXPECT_EQ(w[1].rotation, (skelett::Quat{0, 0, -s, s}));
    EXPECT_EQ(w[2].position, (vektor::V3{4, 5, 6}));
    // Conjugating the identity flips the signs of its zero parts to -0.
    EXPECT_EQ(w[2].rotation, (skelett::Quat{-0.0f, -0.0f, -0.0f, 1}));
    // Empty input gives empty output.
    EXPECT_TRUE(skelett::knochen_welt({}).empty());
}

TEST(Knochen, WeltlagenVerketten) {
    // Child rotation enters as its conjugate: a chain of two quarter turns
    // about z gives a half turn.
    const float s = 0.70710677f;
    std::vector<skelett::KnochenSatz> k(3);
    k[0].rotation = {0, 0, s, s};
    k[1].rotation = {0, 0, s, s};
    k[1].position = {2, 0, 0};
    k[2].rotation = {0, 0, 0, 1};
    k[2].position = {1, 0, 0};
    k[2].eltern = 1;
    const auto w = skelett::knochen_welt(k);
    EXPECT_NEAR(w[1].rotation[2], -1, 1e-6);
    EXPECT_NEAR(w[1].rotation[3], 0, 1e-6);
    EXPECT_NEAR(w[1].position[0], 0, 1e-6);
    EXPECT_NEAR(w[1].position[1], -2, 1e-6);
    // The second child is offset by the turn its parent accumulated.
    EXPECT_NEAR(w[2].position[0], -1, 1e-6);  // half turn: (1, 0, 0) -> (-1, 0, 0)
    EXPECT_NEAR(w[2].position[1], -2, 1e-6);
}

}  // namespace

}  // namespace skelett_test
