// The service pistol: its parts from the two OBJ models, the inserts, the
// rail mount and the atlases.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>

#include "basis/datei.hpp"
#include "formate/pngweg.hpp"
#include "kit/bilder.hpp"
#include "kit/bytes.hpp"
#include "kit/dienstpistole.hpp"
#include "kit/hud.hpp"
#include "kit/mesh.hpp"
#include "waffen/service.hpp"

namespace service_pistole_test {

namespace fs = std::filesystem;
using service::Bauteile;
using service::Dreieck;
using staticmesh::StaticMesh;
using vektor::V3;

namespace {

// Both parameters default to the kit's own models, so a test can replace one of them. A parse
// error is recorded as a non-fatal failure and an empty Bauteile is returned, so the calling test
// runs on and its later comparisons fail instead of crashing.
Bauteile teile(const kit::Obj& koerper = kit::dienstpistole_koerper(),
               const kit::Obj& magazin = kit::dienstpistole_magazin()) {
    auto r = service::zerlegen_aus_text(koerper.text(), magazin.text());
    EXPECT_TRUE(r) << r.error();
    return r ? std::move(*r) : Bauteile{};
}

// The box of all corners of a list.
service::Insel kasten(const std::vector<Dreieck>& liste) {
    // Starts from an empty Insel and grows it by every corner's position, with no uv filter,
    // unlike the quarter-limited box in the FiveSeven tests.
    service::Insel k;
    for (const auto& d : liste) {
        for (const auto& e : d) k.umfasse(e.position);
    }
    return k;
}

// Model to game axes.
V3 spiel(float x, float y, float z) {
    // Axes rotate: model z becomes game x, model x becomes game y and model y becomes game z, all
    // scaled by 104.1785 and then shifted. Example: model z 0.13 gives game x 104.1785 * 0.13 +
    // 2.0424 ≈ 15.586.
    return {104.1785f * z + 2.0424f, 104.1785f * x + 0.0042f, 104.1785f * y + 4.5661f};
}

// ---------------------------------------------------------------------------
// The parts.

TEST(ServiceZerlegen, BerichtListenUndDaempfer) {
    const auto t = teile();
    // Worked squeeze: the suppressor's rear at model z 0.13 is game x ≈ 15.586, its unsqueezed
    // front at z 0.30 is ≈ 33.296, so reaching 28.796 scales the span 17.710 down to 13.210, about
    // 0.746.
    EXPECT_EQ(t.bericht, (std::vector<std::string>{
                             "Daempfer: Modell z 0.1300..0.3000 -> gestaucht x0.746 (Ende 28.796)",
                             "2 Koerper-Inseln lagen quer zur Fuge",
                             "Patronen im Magazin: 1 sichtbar behalten, 1 verdeckte weg",
                             "Dreiecke: Schlitten 36, Rahmen 62, Magazin 24",
                         }));

    // The suppressor (frame triangles 36 .. 47) ends at game x 28.796 and
    // keeps its rear; its normals stay unit length.
    const std::vector<Dreieck> daempfer(t.rahmen.begin() + 36, t.rahmen.begin() + 48);
    const auto k = kasten(daempfer);
    // Only the squeezed front is a computed value, so it is compared with a float tolerance; the
    // rear is compared exactly, because it must keep the very value spiel gives.
    EXPECT_FLOAT_EQ(k.max[0], 28.796f);
    EXPECT_EQ(k.min[0], spiel(0, 0, 0.13f)[0]);
    EXPECT_EQ(k.min[1], spiel(-0.01f, 0, 0)[1]);
    for (const auto& d : daempfer) {
        for (const auto& e : d) EXPECT_NEAR(vektor::laenge(e.normale), 1.0f, 1e-6f);
    }

    // Body corners in the top-right quarter, the magazine model's in the
    // bottom-left; uv (0.25, 0.75) and model normal +y (game +z).
    const auto& koerper = t.schlitten.front()[0];
    // Body uv goes into the top-right quarter as 0.5015 + 0.497 u and 0.0015 + 0.497 (1 - v),
    // flipping v: u 0.25 gives 0.62575 and v 0.75 gives 0.12575.
    EXPECT_EQ(koerper.u, 0.5015f + 0.497f * 0.25f);
    EXPECT_EQ(koerper.v, 0.0015f + 0.497f * (1.0f - 0.75f));
    // Model +y maps to game +z, the same axis turn that spiel applies to positions.
    EXPECT_EQ(koerper.normale, (V3{0, 0, 1}));
    EXPECT_EQ(koerper.position, spiel(-0.012f, -0.005f, -0.08f));
    const auto& magazin = t.magazin.front()[0];
    // Magazine-model corners take the bottom-left quarter: u is offset by 0.0015 and v by 0.5015,
    // with the same 0.497 scale and v flip.
    EXPECT_EQ(magazin.u, 0.0015f + 0.497f * 0.25f);
    EXPECT_EQ(magazin.v, 0.5015f + 0.497f * (1.0f - 0.75f));
    EXPECT_EQ(magazin.position, spiel(-0.01f, -0.12f, -0.08f));

    // The central frame piece keeps only its front face, at model z 0.1.
    for (auto d = t.rahmen.end() - 2; d != t.rahmen.end(); ++d) {
        // The last two frame triangles form that front face, so each of their corners sits at game
        // x 104.1785 * 0.1 + 2.0424 = 12.46025.
        for (const auto& e : *d) EXPECT_EQ(e.position[0], spiel(0, 0, 0.1f)[0]);
    }
}

// The kit's models with one more box; which list its triangles join and the
// report lines that change.
TEST(ServiceZerlegen, Stueckschwellen) {
    struct Fall {
        const char* name;
        bool im_koerper;
        kit::Obj::P min, max;
        std::size_t schlitten, rahmen, magazin;  // triangles added to each list
        std::string zeile;                        // the changed second or third report line
    };
    // Box centre y -0.0085 goes to the slide and -0.0106 to the frame, so the body's split lies
    // between them. A box of diagonal ≈ 0.0131 counts as a round; its top at y -0.036 is dropped
    // as hidden, at -0.035 it is kept. A centred magazine-model box keeps only its front (2
    // triangles), one at x 0.02 stays whole, and one ending at z 0.121 joins the slide.
    const std::vector<Fall> faelle{
        {"quer, Mitte -0.0085: Schlitten", true, {0.05f, -0.012f, 0}, {0.06f, -0.005f, 0.01f}, 12, 0, 0,
         "3 Koerper-Inseln lagen quer zur Fuge"},
        {"quer, Mitte -0.0106: Rahmen", true, {0.05f, -0.012f, 0}, {0.06f, -0.0092f, 0.01f}, 0, 12, 0,
         "3 Koerper-Inseln lagen quer zur Fuge"},
        // Diagonal 0.0131: a round.
        {"Patrone tief: weg", false, {-0.0025f, -0.041f, -0.0605f}, {0.0025f, -0.036f, -0.0495f}, 0, 0, 0,
         "Patronen im Magazin: 1 sichtbar behalten, 2 verdeckte weg"},
        {"Patrone oben: bleibt", false, {-0.0025f, -0.04f, -0.0605f}, {0.0025f, -0.035f, -0.0495f}, 0, 0, 12,
         "Patronen im Magazin: 2 sichtbar behalten, 1 verdeckte weg"},
        {"mittig bei z 0.05: nur die Front", false, {-0.005f, -0.005f, 0.0f}, {0.005f, 0.005f, 0.1f}, 0, 2, 0,
         "Patronen im Magazin: 1 sichtbar behalten, 1 verdeckte weg"},
        {"bei x 0.02: ganz", false, {0.015f, -0.005f, 0.0f}, {0.025f, 0.005f, 0.1f}, 0, 12, 0,
         "Patronen im Magazin: 1 sichtbar behalten, 1 verdeckte weg"},
        {"vor dem Daempfer: Schlitten", false, {-0.005f, 0.008f, 0.0f}, {0.005f, 0.02f, 0.121f}, 12, 0, 0,
         "Patronen im Magazin: 1 sichtbar behalten, 1 verdeckte weg"},
    };
    // The kit models' own result; every case is measured as its growth over this.
    const auto grund = teile();
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto koerper = kit::dienstpistole_koerper();
        auto magazin = kit::dienstpistole_magazin();
        (f.im_koerper ? koerper : magazin).quader(f.min, f.max, "/1/1");
        const auto t = teile(koerper, magazin);
        EXPECT_EQ(t.schlitten.size() - grund.schlitten.size(), f.schlitten);
        EXPECT_EQ(t.rahmen.size() - grund.rahmen.size(), f.rahmen);
        EXPECT_EQ(t.magazin.size() - grund.magazin.size(), f.magazin);
        ASSERT_EQ(t.bericht.size(), 4u);
        EXPECT_EQ(t.bericht[f.im_koerper ? 1 : 2], f.zeile);
    }

    // Without a piece across the seam there is no seam line; one gives 1.
    kit::Obj koerper;
    // This box does not cross the seam, so the seam line is absent and only three lines remain.
    koerper.quader({0, 0, 0}, {0.01f, 0.01f, 0.01f});
    EXPECT_EQ(teile(koerper).bericht.size(), 3u);
    // The second box crosses the seam (centre y -0.0085), so the seam line appears at index 1 with
    // a count of 1.
    koerper.quader({0.05f, -0.012f, 0}, {0.06f, -0.005f, 0.01f});
    EXPECT_EQ(teile(koerper).bericht[1], "1 Koerper-Inseln lagen quer zur Fuge");
}

TEST(ServiceZerlegen, Ablehnungen) {
    const auto text = [](const kit::Obj& o) { return o.text(); };
    kit::Obj ohne;
    // The box ends at model z 0.121, the same reach that makes a slide piece in Stueckschwellen,
    // so no suppressor is found.
    ohne.quader({0, 0, 0}, {0.01f, 0.01f, 0.121f});
    kit::Obj flach;
    // A single triangle at one z has no depth, which counts as no suppressor at all.
    flach.v(0, 0, 0.2f).v(1, 0, 0.2f).v(0, 1, 0.2f).f("1 2 3");
    kit::Obj hinter_dem_ende;
    // The rear at z 0.26 is game x ≈ 29.129, already past the 28.796 target.
    hinter_dem_ende.quader({0, 0, 0.26f}, {0.01f, 0.01f, 0.4f});
    kit::Obj am_ende;
    // 104.1785 * 0.2568054 + 2.0424 ≈ 28.796, so the rear already sits at the target and leaves
    // nothing to squeeze into.
    am_ende.quader({0, 0, 0.2568054f}, {0.01f, 0.01f, 0.4f});
    struct Fall {
        const char* name;
        std::string koerper, magazin;
        std::string fehler;
    };
    const std::string koerper = text(kit::dienstpistole_koerper());
    const std::vector<Fall> faelle{
        {"Lesefehler im Koerper", "v 1 2\n", text(kit::dienstpistole_magazin()), "Zeile 1: v unvollstaendig"},
        {"Lesefehler im Magazinmodell", koerper, "v 0 0 0\nf 1 2 3\n",
         "Zeile 2: Ecke 2 nennt keine gelesene Position"},
        {"kein Daempfer", koerper, text(ohne), "kein Daempfer in model_0 gefunden"},
        {"flacher Daempfer", koerper, text(flach), "kein Daempfer in model_0 gefunden"},
        {"Daempfer hinter dem Ende", koerper, text(hinter_dem_ende),
         "model_0: Daempfer von z 0.2600 bis 0.4000 laesst sich nicht bis x 28.796 stauchen"},
        {"Daempfer am Ende", koerper, text(am_ende),
         "model_0: Daempfer von z 0.2568 bis 0.4000 laesst sich nicht bis x 28.796 stauchen"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // Whole error texts are compared, so any change to a message wording breaks these cases.
        const auto r = service::zerlegen_aus_text(f.koerper, f.magazin);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), f.fehler);
    }
}

TEST(ServiceZerlegen, AusDemOrdner) {
    const kit::TempOrdner ordner;
    // Writes the kit's model and picture files into the temporary folder.
    kit::dienstpistole(ordner.pfad());
    const auto aus_ordner = service::zerlegen(ordner.pfad());
    ASSERT_TRUE(aus_ordner) << aus_ordner.error();
    const auto aus_text = teile();
    EXPECT_EQ(aus_ordner->schlitten, aus_text.schlitten);
    EXPECT_EQ(aus_ordner->rahmen, aus_text.rahmen);
    EXPECT_EQ(aus_ordner->magazin, aus_text.magazin);
    EXPECT_EQ(aus_ordner->bericht, aus_text.bericht);

    // Not UTF-8, or not there: the joined path and the error.
    const fs::path koerper = ordner / "model_1.obj";
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so the text is
    // invalid from zero-based byte 2.
    kit::schreib_datei(koerper, std::vector<std::uint8_t>{'v', ' ', 0xC3, 0x28});
    EXPECT_EQ(service::zerlegen(ordner.pfad()).error(), datei::pfadtext(koerper) + ": ungueltiges UTF-8 ab Byte 2");
    // The body is restored first, so the next error can only come from the removed model_0.
    kit::schreib_datei(koerper, kit::dienstpistole_koerper().bytes());
    fs::remove(ordner / "model_0.obj");
    const auto fehlt = service::zerlegen(ordner.pfad());
    ASSERT_FALSE(fehlt);
    // Only the path prefix is checked; the rest is the file reader's own message.
    EXPECT_TRUE(fehlt.error().starts_with(datei::pfadtext(ordner / "model_0.obj") + ": ")) << fehlt.error();
}

// ---------------------------------------------------------------------------
// The inserts and the rail.

// Every list welded into a game mesh; all builds agree on every bit.
TEST(ServiceEinsetzen, JedeListeInIhrMeshGleichAufJederBauart) {
    const auto t = teile();
    // Each case copies this parsed quad mesh, so every insert starts from the same mesh.
    const auto leer = StaticMesh::lese(kit::static_mesh(kit::quadrat())).value();
    using Einsatz = service::Ergebnis<void> (Bauteile::*)(StaticMesh&) const;
    const std::vector<std::pair<Einsatz, const std::vector<Dreieck>*>> faelle{
        {&Bauteile::schlitten_einsetzen, &t.schlitten},
        {&Bauteile::rahmen_einsetzen, &t.rahmen},
        {&Bauteile::magazin_einsetzen, &t.magazin},
    };
    // FNV-1a over 32-bit words, with its standard offset basis and prime; the multiply wraps
    // modulo 2^32.
    std::uint32_t pruefsumme = 2166136261u;
    const auto nimm = [&](std::uint32_t wort) { pruefsumme = (pruefsumme ^ wort) * 16777619u; };
    for (const auto& [einsatz, liste] : faelle) {
        auto m = leer;
        // The member insert must give the same mesh as the free service::einsetzen on the same
        // list.
        ASSERT_TRUE((t.*einsatz)(m));
        auto direkt = leer;
        ASSERT_TRUE(service::einsetzen(direkt, *liste));
        EXPECT_EQ(m, direkt);
        // Three indices per triangle: no triangle may be dropped or merged away.
        ASSERT_EQ(m.indizes.size(), liste->size() * 3);
        // The vertex count must stay within the 16-bit index range.
        ASSERT_LE(m.vertices.size(), 65535u);
        for (const auto i : m.indizes) ASSERT_LT(i, m.vertices.size());
        for (const auto& v : m.vertices) {
            for (const float c : {v.position[0], v.position[1], v.position[2], v.u, v.v}) {
                ASSERT_TRUE(std::isfinite(c));
                // Hashing float bits rather than values means any rounding difference between
                // builds changes the sum.
                nimm(std::bit_cast<std::uint32_t>(c));
            }
            for (const std::uint32_t wort : {v.tangente, v.binormale, v.normale}) nimm(wort);
        }
        for (const auto i : m.indizes) nimm(i);
    }
    // A fixed sum, so any change to welding, vertex order or float arithmetic needs this value
    // updated on purpose.
    EXPECT_EQ(pruefsumme, 3041740244u);
}

TEST(Schiene, UnterkanteUndOcp) {
    // The rail foot's lowest corner, model y -0.025.
    EXPECT_EQ(teile().schiene_unterkante(), spiel(0, -0.025f, 0)[2]);
    Bauteile ohne;
    // With no frame corner found, 1.5 is returned.
    EXPECT_EQ(ohne.schiene_unterkante(), 1.5f);
    // A frame without a corner in the box x 8..12.5, |y| <= 1.2, z < 2.6.
    const auto ecke = [](V3 p) { return service::Ecke{0, 0, p, {0, 0, 1}}; };
    // Each corner misses the box by one bound: x 7.99 and 12.51, y ±1.21, z 2.6 (not below 2.6),
    // and NaN, which fails every comparison.
    ohne.rahmen = {{ecke({7.99f, 0, 0}), ecke({12.51f, 0, 0}), ecke({10, 1.21f, 0})},
                   {ecke({10, -1.21f, 0}), ecke({10, 0, 2.6f}), ecke({10, 0, std::nanf("")})}};
    EXPECT_EQ(ohne.schiene_unterkante(), 1.5f);
    // Corners exactly on the x and y bounds count; the lowest z among them, 2.0, is returned.
    ohne.rahmen.push_back({ecke({8, 1.2f, 2.59f}), ecke({12.5f, -1.2f, 2.0f}), ecke({10, 0, 2.5f})});
    EXPECT_EQ(ohne.schiene_unterkante(), 2.0f);

    auto bau = kit::quadrat_bei(11.7f, -0.5f, -0.5f);
    // These uv values lie outside 0..1, so the test also covers clamping in uv_original.
    bau.vertices[1].u = 2;
    bau.vertices[1].v = -1;
    bau.vertices[2].u = 1;
    bau.vertices[2].v = 1;
    const auto vorher = StaticMesh::lese(kit::static_mesh(bau)).value();
    struct Fall {
        const char* name;
        float hoehe, versatz;
    };
    // The height is clamped to -1..1 and NaN moves nothing; the offset is added to each vertex z
    // and to box_min z.
    const std::vector<Fall> faelle{
        {"-3 wird -1", -3, -1}, {"0 laesst die Lage", 0, 0}, {"0.25", 0.25f, 0.25f},
        {"2 wird 1", 2, 1},     {"NaN laesst die Lage", std::nanf(""), 0},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto m = vorher;
        ASSERT_TRUE(service::ocp_anpassen(m, f.hoehe));
        EXPECT_EQ(m.indizes, vorher.indizes);
        ASSERT_EQ(m.vertices.size(), vorher.vertices.size());
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            const auto& a = vorher.vertices[i];
            const auto& n = m.vertices[i];
            EXPECT_EQ(n.position, (staticmesh::Vektor{a.position[0], a.position[1], a.position[2] + f.versatz}));
            EXPECT_EQ((std::array<float, 2>{n.u, n.v}), service::uv_original({a.u, a.v}));
            // Packed tangent, binormal and normal words must pass through unchanged.
            EXPECT_EQ((std::array{n.tangente, n.binormale, n.normale}),
                      (std::array{a.tangente, a.binormale, a.normale}));
        }
        EXPECT_EQ(m.box_min[2], vorher.box_min[2] + f.versatz);
    }
}

TEST(Schiene, UvOriginal) {
    struct Fall {
        std::array<float, 2> ein, aus;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.497 + 0.0015 in single precision lies one step above 0.4985.
    const float oben = std::nextafter(0.4985f, 1.0f);
    // Inputs clamp to 0..1 with no v flip, then scale to 0.0015 + 0.497 x; NaN is treated as 0.
    const std::vector<Fall> faelle{
        {{0, 0}, {0.0015f, 0.0015f}},
        {{1, 1}, {oben, oben}},
        {{2, -1}, {oben, 0.0015f}},
        {{nan, 0}, {0.0015f, 0.0015f}},
    };
    for (const auto& f : faelle) EXPECT_EQ(service::uv_original(f.ein), f.aus) << f.ein[0] << "," << f.ein[1];
}

// ---------------------------------------------------------------------------
// The atlases.

// One pixel in the middle of quarter (spalte, zeile) of a 2048 atlas.
bild::Pixel mitte(const bild::Bild& b, std::uint32_t spalte, std::uint32_t zeile) {
    return b.hole(spalte * 1024 + 512, zeile * 1024 + 512);
}

// The game's sheets: a 512² diffuse with a pattern, flat normal and
// specular already at 1024², so that only the diffuse is resampled.
std::array<bild::Bild, 3> spielblaetter() {
    auto d = bild::Bild::neu(512, 512);
    // A pattern with every byte below 251 and neighbours differing, so a wrong resample shows up
    // in the comparison.
    for (std::size_t i = 0; i < d.daten.size(); ++i) d.daten[i] = static_cast<std::uint8_t>(i * 7 % 251);
    // Normal and specular already at 1024², so only the diffuse needs resampling.
    return {std::move(d), service::atlas::gefuellt(1024, {120, 130, 250, 255}),
            service::atlas::gefuellt(1024, {40, 40, 40, 255})};
}

TEST(ServiceAtlas, VierViertel) {
    const kit::TempOrdner ordner;
    kit::dienstpistole(ordner.pfad());
    const auto a = service::atlas::bauen(ordner.pfad(), spielblaetter());
    ASSERT_TRUE(a) << a.error();
    const auto& [diffus, normalen, glanz] = *a;
    for (const auto* b : {&diffus, &normalen, &glanz}) {
        EXPECT_EQ(b->breite, 2048u);
        EXPECT_EQ(b->hoehe, 2048u);
    }

    // The 512² game sheet enlarged into the top-left quarter, exactly that.
    const auto gross = spielblaetter()[0].skaliert(1024, 1024);
    bool gleich = true;
    // The loop stops at the first mismatch instead of reporting up to a million failures.
    for (std::uint32_t y = 0; y < 1024 && gleich; ++y) {
        for (std::uint32_t x = 0; x < 1024 && gleich; ++x) gleich = diffus.hole(x, y) == gross.hole(x, y);
    }
    EXPECT_TRUE(gleich);
    // Body: base (200, 100, 50) with emission (255, 0, 100); the magazine has
    // no emission and goes in as it is.
    EXPECT_EQ(diffus.hole(1024, 0), (bild::Pixel{255, 100, 135, 255}));
    EXPECT_EQ(diffus.hole(2047, 1023), (bild::Pixel{255, 100, 135, 255}));
    EXPECT_EQ(mitte(diffus, 0, 1), (bild::Pixel{90, 80, 70, 255}));
    EXPECT_EQ(mitte(normalen, 0, 0), (bild::Pixel{120, 130, 250, 255}));
    EXPECT_EQ(mitte(normalen, 1, 0), (bild::Pixel{128, 55, 255, 255}));
    EXPECT_EQ(mitte(normalen, 0, 1), (bild::Pixel{10, 235, 30, 255}));
    EXPECT_EQ(mitte(glanz, 0, 0), (bild::Pixel{40, 40, 40, 255}));
    EXPECT_EQ(mitte(glanz, 1, 0), (bild::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(mitte(glanz, 0, 1), (bild::Pixel{24, 24, 24, 255}));
    // The bottom-right quarter keeps the fill.
    EXPECT_EQ(diffus.hole(1024, 1024), (bild::Pixel{58, 58, 58, 255}));
    // The bottom-right quarter of each sheet holds only its fill colour.
    EXPECT_EQ(normalen.hole(2047, 2047), (bild::Pixel{128, 128, 255, 255}));
    EXPECT_EQ(mitte(glanz, 1, 1), (bild::Pixel{20, 20, 20, 255}));
}

// Cases that fail early, with a game diffuse already at 1024²: resampling
// to the quarter takes a while under the sanitizers.
TEST(ServiceAtlas, Ablehnungen) {
    const kit::TempOrdner ordner;
    kit::dienstpistole(ordner.pfad());
    // Swaps only the diffuse, keeping the other two game sheets.
    const auto blaetter = [](bild::Bild diffus) {
        auto b = spielblaetter();
        b[0] = std::move(diffus);
        return b;
    };
    // A non-square game diffuse is refused before any file is read.
    EXPECT_EQ(service::atlas::bauen(ordner.pfad(), blaetter(bild::Bild::neu(1024, 512))).error(),
              "1024x512: nicht quadratisch");

    struct Fall {
        const char* name;
        std::string datei;
        std::optional<kit::Bytes> inhalt;  // none: removed
        std::string fehler;                // empty: the reader's error for the file
    };
    const std::vector<Fall> faelle{
        {"Grundfarbe fehlt", "ServicePistol_Body_BaseColor.png", std::nullopt, ""},
        {"Grundfarbe nicht quadratisch", "ServicePistol_Body_BaseColor.png", kit::png_flaeche(64, 32, {1, 1, 1, 255}),
         "64x32: nicht quadratisch"},
        // An emission picture may be missing, one that is there must fit.
        {"Leuchten nicht quadratisch", "ServicePistol_Body_Emission.png", kit::png_flaeche(16, 8, {1, 1, 1, 255}),
         "16x8: nicht quadratisch"},
        // Unlike the emission picture, the normal picture must be there.
        {"Normalen fehlen", "ServicePistol_Magazine_Normal.png", std::nullopt, ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto pfad = ordner / f.datei;
        const auto alt = kit::lies_datei(pfad);
        if (f.inhalt) {
            kit::schreib_datei(pfad, *f.inhalt);
        } else {
            fs::remove(pfad);
        }
        const auto r = service::atlas::bauen(ordner.pfad(), blaetter(bild::Bild::neu(1024, 1024)));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(),
                  f.fehler.empty() ? datei::pfadtext(pfad) + ": " + bild::pngweg::lese(pfad).error() : f.fehler);
        kit::schreib_datei(pfad, alt);
    }
}

TEST(ServiceAtlas, Schritte) {
    const kit::TempOrdner ordner;
    kit::schreib_datei(ordner / "a.png", kit::png_flaeche(4, 4, {1, 2, 3, 255}));
    // A uniform 4×4 PNG reads back as the same filled picture.
    EXPECT_EQ(service::atlas::png(ordner.pfad(), "a.png").value(), service::atlas::gefuellt(4, {1, 2, 3, 255}));
    const auto fehlt = ordner / "b.png";
    EXPECT_EQ(service::atlas::png(ordner.pfad(), "b.png").error(),
              datei::pfadtext(fehlt) + ": " + bild::pngweg::lese(fehlt).error());

    // A uniform 2048 picture scaled to 1024 keeps its colour.
    EXPECT_EQ(service::atlas::auf_1024(service::atlas::gefuellt(2048, {9, 8, 7, 6})).value(),
              service::atlas::gefuellt(1024, {9, 8, 7, 6}));
    EXPECT_EQ(service::atlas::auf_1024(bild::Bild::neu(1024, 512)).error(), "1024x512: nicht quadratisch");

    // At most 1024 × 1024 of the picture, into the top-left corner.
    auto atlas = service::atlas::gefuellt(2048, {0, 0, 0, 0});
    // A 1030 picture is cut to its top-left 1024 × 1024; the three checks test the last pixel
    // inside and the first pixels outside on each axis.
    service::atlas::setze(atlas, service::atlas::gefuellt(1030, {5, 5, 5, 5}));
    EXPECT_EQ(atlas.hole(1023, 1023), (bild::Pixel{5, 5, 5, 5}));
    EXPECT_EQ(atlas.hole(1024, 0), (bild::Pixel{0, 0, 0, 0}));
    EXPECT_EQ(atlas.hole(0, 1024), (bild::Pixel{0, 0, 0, 0}));
}

}  // namespace

}  // namespace service_pistole_test
