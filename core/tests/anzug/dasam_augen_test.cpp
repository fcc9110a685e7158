// Eyes: the outfit's eyeballs rebound as the suit binds its eyes and locked,
// the eye bones taken off skin beyond their reach, the sphere fit and the
// head-nearness dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "anzug/dasam_schritte.hpp"
#include "basis/text.hpp"
#include "kit/anzug.hpp"
#include "kit/umgebung.hpp"

namespace dasam_augen_test {

namespace {

using dasam::Bindung;
using dasam::Verpflanzung;

constexpr std::uint8_t HEAD = 5, L_EYE = 6, R_EYE = 7;
const vektor::V3 kAugeLinks{12, 2, 52};

using kit::Anzug;

float abstand(const vektor::V3& a, const vektor::V3& b) {
    return vektor::laenge(vektor::minus(a, b));
}

bool hat(const Bindung& b, std::uint8_t knochen) {
    return std::ranges::find(b, knochen, &dasam::Gewicht::knochen) != b.end();
}

std::string augenzeile(int knochen, const char* name, int jenseits) {
    return "  Augapfel (14 Punkte) an Knochen " + std::to_string(knochen) + " (" + name +
           "): Iriskappe 5 Punkte im 53-Grad-Kegel, Mischring 4, Rest am Kopf 5; " + std::to_string(jenseits) +
           " Hautpunkte jenseits 1.00 umgehaengt";
}

std::vector<std::string> augenzeilen(const Verpflanzung& v) {
    std::vector<std::string> z;
    for (const auto& l : v.bericht.zeilen) {
        if (l.starts_with("  Augapfel")) z.push_back(l);
    }
    return z;
}

TEST(Kugelmitte, Beispiele) {
    // The six axis points and two diagonals of the unit sphere around (1, 2, 3).
    const float d = 1.0f / std::sqrt(3.0f);
    const std::vector<vektor::V3> kugel{{2, 2, 3},         {0, 2, 3}, {1, 3, 3}, {1, 1, 3}, {1, 2, 4},
                                        {1, 2, 2},         {1 + d, 2 + d, 3 + d}, {1 - d, 2 - d, 3 - d}};
    const auto k = dasam::kugelmitte(kugel);
    ASSERT_TRUE(k);
    // The centre exactly; radius and error a last bit off (the diagonals
    // are rounded, and so is r^2 narrowed to single precision).
    EXPECT_EQ(k->mitte, (vektor::V3{1, 2, 3}));
    EXPECT_EQ(k->radius, std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(k->fehler, 0x1p-23f);
    // Coplanar points leave a pivot near 0; three are too few.
    const std::vector<vektor::V3> eben{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}, {3, 2, 5}};
    EXPECT_FALSE(dasam::kugelmitte(eben));
    EXPECT_FALSE(dasam::kugelmitte(std::span(kugel).first(3)));
}

TEST(Augen, PaareTabelle) {
    const upkg::Paket paket;
    const dasam::DaHaut haut;
    Verpflanzung v({}, paket, haut);
    v.kopfnah = {{12, 1.0f}, {7, 0.5f}};
    const auto ausgabe = [&](std::optional<std::string> wert) {
        kit::Umgebung u("PAARE", wert);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(dasam::augen(v));
        return testing::internal::GetCapturedStdout();
    };
    const std::string tabelle = "KOPFNAH DA Nr  7 -> 0.50\nKOPFNAH DA Nr 12 -> 1.00\n";
    EXPECT_EQ(ausgabe("nein"), tabelle);
#ifndef _WIN32
    // Windows has no empty variables.
    EXPECT_EQ(ausgabe(""), tabelle);
#endif
    EXPECT_EQ(ausgabe(std::nullopt), "");
}

// Steps 1 to 5 on the face: both eyeballs rebound and locked, the lid skin
// beyond the reach of the eye bones loses them.
TEST(Augen, GesichtAugaepfel) {
    const Anzug a(kit::gesicht_paket());
    const auto haut = kit::gesicht_haut(false);
    Verpflanzung v(a.objekt, a.paket, haut);
    ASSERT_TRUE(dasam::bis_schritt(v, 5));
    EXPECT_EQ(augenzeilen(v), (std::vector{augenzeile(6, "BF L Eye", 4), augenzeile(7, "BF R Eye", 4)}));
    for (std::size_t j = 0; j < haut.haut_punkte.size(); ++j) EXPECT_EQ(v.gesperrt[j], j < 28) << j;
    // Iris (front pole and ring), ring (equator), rest (back ring and pole).
    for (std::size_t j = 0; j < 28; ++j) {
        const std::uint8_t auge = j < 14 ? L_EYE : R_EYE;
        const auto i = j % 14;
        const Bindung erwartet = i <= 4 ? Bindung{{auge, 255}} : i <= 8 ? Bindung{{auge, 128}, {HEAD, 127}} : Bindung{{HEAD, 255}};
        EXPECT_EQ(v.haut_bindung[j], erwartet) << j;
    }
    // No unlocked vertex keeps an eye bone beyond the reach 1; the lid
    // vertices had one and keep their weight.
    for (std::size_t j = 28; j < haut.haut_punkte.size(); ++j) {
        const auto& p = haut.haut_punkte[j].position;
        EXPECT_FALSE(hat(v.haut_bindung[j], L_EYE) && abstand(p, kAugeLinks) > 1.0f) << j;
        EXPECT_FALSE(hat(v.haut_bindung[j], R_EYE)) << j;
        EXPECT_FALSE(v.haut_bindung[j].empty()) << j;
    }
}

// A skin of vertices wholly on own bone 20, at the given points.
dasam::DaHaut starr(std::span<const vektor::V3> punkte) {
    dasam::DaHaut haut;
    for (const auto& p : punkte) haut.haut_punkte.push_back(kit::anzugpunkt(p, {20, 0, 0, 0}, {255, 0, 0, 0}));
    return haut;
}

// Eight corners of a box around `mitte`, half sizes h, on own bone 20.
dasam::DaHaut kiste(vektor::V3 mitte, vektor::V3 h, std::size_t zahl) {
    std::vector<vektor::V3> punkte;
    for (std::size_t i = 0; i < zahl; ++i) {
        punkte.push_back({mitte[0] + (i & 1 ? h[0] : -h[0]), mitte[1] + (i & 2 ? h[1] : -h[1]),
                          mitte[2] + (i & 4 ? h[2] : -h[2])});
    }
    return starr(punkte);
}

// Rigid groups around the left eye: which become eyeballs.
TEST(Augen, WelcheGruppenAugaepfelSind) {
    const Anzug a(kit::gesicht_paket());
    auto gemischt = kiste({12, 2.2f, 52}, {0.25f, 0.25f, 0.25f}, 8);
    gemischt.haut_punkte.push_back(kit::anzugpunkt({30, 0, 30}, {20, 9, 0, 0}, {200, 55, 0, 0}));
    struct Fall {
        const char* name;
        dasam::DaHaut haut;
        bool auge;
    };
    const Fall faelle[] = {
        {"acht Punkte", kiste({12, 2.2f, 52}, {0.25f, 0.25f, 0.25f}, 8), true},
        {"sieben Punkte", kiste({12, 2.2f, 52}, {0.25f, 0.25f, 0.25f}, 7), false},
        {"Knochen anderswo gemischt", gemischt, false},
        {"Ausdehnung 8.0", kiste({12, 2.2f, 52}, {4, 0.25f, 0.25f}, 8), true},
        {"Ausdehnung 8.01", kiste({12, 2.2f, 52}, {4.005f, 0.25f, 0.25f}, 8), false},
        // Centres exactly 2.0 and 2.0625 in front of the eye bone.
        {"Abstand 2.0", kiste({12, 4, 52}, {0.25f, 0.25f, 0.25f}, 8), true},
        {"Abstand 2.0625", kiste({12, 4.0625f, 52}, {0.25f, 0.25f, 0.25f}, 8), false},
    };
    for (const auto& f : faelle) {
        Verpflanzung v(a.objekt, a.paket, f.haut);
        ASSERT_TRUE(dasam::bis_schritt(v, 5)) << f.name;
        EXPECT_EQ(augenzeilen(v).size(), f.auge ? 1u : 0u) << f.name;
        EXPECT_EQ(v.gesperrt[0], f.auge) << f.name;
    }
}

// The eye bone and the two eye centres where the face's eyes do not reach
// them. A cube of half size 0.25 around (12, 2.25, 53), with "BF R Eye"
// moved to (12, 2, 54), is exactly as near to both eye bones: the first in
// bone order takes it; from its centre the corners lie 54.7 degrees off the
// gaze (0, 1, 0), outside the suit cap's 53.1 (ring 0.48 out, 0.36 ahead
// of the bone). A flat square ring of 8 in z = 52 around (12, 2.25, 52)
// fits no sphere and is centred on its centroid: iris are the points ahead
// (0 degrees) and ahead to the side (45). The suit cap without its pole is
// its flat ring of four, centred on its centroid 0.36 ahead of the bone:
// the ring lies at 90 degrees and the cube's four front corners are iris.
TEST(Augen, GleichstandUndFlacheKugeln) {
    auto gleich_nah = kit::gesicht_ct();
    gleich_nah.knochen[R_EYE].position = {12, 2, 54};
    auto flache_kappe = kit::gesicht_ct();
    ASSERT_EQ(flache_kappe.vertices[20].position, (vektor::V3{12, 2.6f, 52}));  // the left cap's pole
    flache_kappe.vertices[20].knochen = {0, 2, 0, 0};
    flache_kappe.vertices[20].gewichte = {128, 127, 0, 0};
    std::vector<vektor::V3> ring;
    for (const float x : {11.75f, 12.0f, 12.25f}) {
        for (const float y : {2.0f, 2.25f, 2.5f}) {
            if (x != 12.0f || y != 2.25f) ring.push_back({x, y, 52});
        }
    }
    ASSERT_FALSE(dasam::kugelmitte(ring));
    const auto zeile = [](int iris, int grad) {
        return text::f("  Augapfel (8 Punkte) an Knochen 6 (BF L Eye): Iriskappe {} Punkte im {}-Grad-Kegel, "
                       "Mischring 0, Rest am Kopf 5; 0 Hautpunkte jenseits 1.00 umgehaengt",
                       iris, grad);
    };
    const struct {
        const char* name;
        kit::SkelettBau ct;
        dasam::DaHaut haut;
        std::string zeile;
    } faelle[] = {
        {"gleich nah", gleich_nah, kiste({12, 2.25f, 53}, {0.25f, 0.25f, 0.25f}, 8), zeile(0, 53)},
        {"flache Gruppe", kit::gesicht_ct(), starr(ring), zeile(3, 53)},
        {"flache Kappe", flache_kappe, kiste({12, 2.25f, 52}, {0.25f, 0.25f, 0.25f}, 8), zeile(4, 90)},
    };
    for (const auto& f : faelle) {
        const Anzug a(kit::gesicht_paket(f.ct));
        Verpflanzung v(a.objekt, a.paket, f.haut);
        ASSERT_TRUE(dasam::bis_schritt(v, 5)) << f.name;
        EXPECT_EQ(augenzeilen(v), std::vector{f.zeile}) << f.name;
    }
}

// The suit's side: too few eye vertices, and an eye bone whose parent number
// does not fit a byte (it would wrap onto "B Head").
TEST(Augen, AnzugOhneTauglichesAuge) {
    auto drei = kit::gesicht_ct();
    // Two of the left cap's ring points onto the lid's blend: three remain.
    for (std::size_t i = 21; i <= 22; ++i) {
        drei.vertices[i].knochen = {0, 2, 0, 0};
        drei.vertices[i].gewichte = {128, 127, 0, 0};
    }
    auto eltern = kit::gesicht_ct();
    eltern.knochen[L_EYE].eltern = 256 + HEAD;
    const auto haut = kit::gesicht_haut(false);
    for (const auto& ct : {drei, eltern}) {
        const Anzug a(kit::gesicht_paket(ct));
        Verpflanzung v(a.objekt, a.paket, haut);
        ASSERT_TRUE(dasam::bis_schritt(v, 5));
        EXPECT_EQ(augenzeilen(v), std::vector{augenzeile(7, "BF R Eye", 4)});
        EXPECT_FALSE(v.gesperrt[0]);
        EXPECT_TRUE(v.gesperrt[14]);
    }
}

// Beyond the reach of the eye bone: at exactly the reach a binding stays; a
// little farther the eye bone's weight goes to the heaviest other bone, or
// to the eye's parent where it was all.
TEST(Augen, JenseitsDerReichweite) {
    const Anzug a(kit::gesicht_paket());
    auto haut = kit::gesicht_haut(false);
    haut.haut_dreiecke.resize(24);  // the left eyeball's
    haut.haut_punkte.resize(14);
    const std::uint32_t erster = 14;
    for (const vektor::V3 d : {vektor::V3{1, 0, 0}, vektor::V3{1.3f, 0, 0}, vektor::V3{0, 1.5f, 0}}) {
        haut.haut_punkte.push_back(kit::anzugpunkt(vektor::plus(kAugeLinks, d), {40, 0, 0, 0}, {255, 0, 0, 0}));
    }
    kit::Umgebung stufen("STUFEN", "0");
    Verpflanzung v(a.objekt, a.paket, haut);
    ASSERT_TRUE(dasam::bis_schritt(v, 4));
    const auto vorher = v.haut_bindung;
    // On the lid point: eye 128, head 127; on the cap's pole: eye alone.
    EXPECT_EQ(vorher[erster], (Bindung{{L_EYE, 128}, {HEAD, 127}}));
    EXPECT_EQ(vorher[erster + 2], (Bindung{{L_EYE, 255}}));
    ASSERT_TRUE(dasam::augen(v));
    EXPECT_EQ(augenzeilen(v), std::vector{augenzeile(6, "BF L Eye", 2)});
    EXPECT_EQ(v.haut_bindung[erster], vorher[erster]);
    EXPECT_FALSE(hat(v.haut_bindung[erster + 1], L_EYE));
    EXPECT_EQ(dasam::summe(v.haut_bindung[erster + 1]), std::min(dasam::summe(vorher[erster + 1]), 255u));
    EXPECT_EQ(v.haut_bindung[erster + 2], (Bindung{{HEAD, 255}}));
}

// Eyeball vertices past 65,535: the roles are kept per 32-bit vertex index,
// so the back pole at 65,536 + 4 does not take the role of the front ring's
// vertex 4 (16-bit sets would make it iris).
TEST(Augen, PunkteJenseits16Bit) {
    const Anzug a(kit::gesicht_paket());
    const auto gesicht = kit::gesicht_haut(false);
    dasam::DaHaut haut;
    haut.haut_punkte.assign(gesicht.haut_punkte.begin(), gesicht.haut_punkte.begin() + 13);
    const auto fern = kit::anzugpunkt({1000, 1000, 1000}, {41, 0, 0, 0}, {255, 0, 0, 0});
    haut.haut_punkte.resize(65536 + 4, fern);
    haut.haut_punkte.push_back(gesicht.haut_punkte[13]);
    kit::Umgebung stufen("STUFEN", "0");
    Verpflanzung v(a.objekt, a.paket, haut);
    ASSERT_TRUE(dasam::bis_schritt(v, 5));
    EXPECT_EQ(v.haut_bindung[4], (Bindung{{L_EYE, 255}}));
    EXPECT_EQ(v.haut_bindung.back(), (Bindung{{HEAD, 255}}));
    EXPECT_TRUE(v.gesperrt.back());
    EXPECT_FALSE(v.gesperrt[13]);
}

}  // namespace

}  // namespace dasam_augen_test
