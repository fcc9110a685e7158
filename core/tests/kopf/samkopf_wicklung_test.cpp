// The head rebuild keeps the heads' winding, judged as the game draws them:
// on the decoded strips of every rebuilt mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "formate/objio.hpp"
#include "formate/skelett.hpp"
#include "formate/upkg.hpp"
#include "geometrie/brille.hpp"
#include "geometrie/geometrie.hpp"
#include "geometrie/naehe.hpp"
#include "kit/brillenmodell.hpp"
#include "kit/koepfe.hpp"
#include "kit/kopf.hpp"
#include "kit/sam.hpp"
#include "kit/umlauf.hpp"
#include "kopf/samkopf.hpp"

namespace samkopf_wicklung_test {

namespace {

using kit::Bytes;
using kit::KoepfeArt;

Bytes objekt(const Bytes& bytes, std::string_view name) {
    const auto p = upkg::Paket::lese(bytes).value();
    const auto d = p.objekt_daten(bytes, p.finde_export(name).value()).value();
    return {d.begin(), d.end()};
}

// One mesh object before and after the rebuild, decoded: every section's
// triangles, all together and each section's apart, the skin's (every
// section not on top) and the strap's ("BrilleGear") alone.
struct Gezeichnet {
    std::vector<kit::Lagedreieck> vorher, nachher, haut, riemen_vorher, riemen;
    std::vector<std::pair<std::string, std::vector<kit::Lagedreieck>>> abschnitte;
};

Gezeichnet zeichnen(const Bytes& alt, const Bytes& neu, const upkg::Paket& p) {
    const auto mesh = skelett::lese_mit_namen(alt, p.namen).value();
    const auto render_alt = skelett::finde_render(alt, mesh).value();
    const auto render_neu = skelett::finde_render(neu, skelett::lese_mit_namen(neu, p.namen).value()).value();
    Gezeichnet g;
    // The rebuild leaves the section records where they were.
    for (const auto& a : skelett::finde_abschnitte(alt, mesh)) {
        const auto v = kit::band_lagen(a, render_alt);
        const auto n = kit::band_lagen(skelett::Abschnitt::lese(neu, a.pos, a.material).value(), render_neu);
        g.vorher.insert(g.vorher.end(), v.begin(), v.end());
        g.nachher.insert(g.nachher.end(), n.begin(), n.end());
        const std::string name = samkopf::material_name(p.importe, mesh.materialien, a.material);
        if (!samkopf::liegt_oben(name)) g.haut.insert(g.haut.end(), n.begin(), n.end());
        if (name == "BrilleGear") {
            g.riemen_vorher = v;
            g.riemen = n;
        }
        g.abschnitte.push_back({name, n});
    }
    return g;
}

// The points of the triangles, each once.
std::vector<vektor::V3> punkte_von(const std::vector<kit::Lagedreieck>& dreiecke) {
    std::vector<vektor::V3> aus;
    for (const auto& d : dreiecke) aus.insert(aus.end(), d.begin(), d.end());
    std::ranges::sort(aus);
    aus.erase(std::unique(aus.begin(), aus.end()), aus.end());
    return aus;
}

// The triangles of the piece with the most of them, its corners welded on
// the 1/512 grid: a strap's ring without what is fastened on it apart.
std::vector<kit::Lagedreieck> groesstes_stueck(const std::vector<kit::Lagedreieck>& dreiecke) {
    using Schluessel = std::array<std::int32_t, 3>;
    std::vector<Schluessel> orte;
    for (const auto& d : dreiecke) {
        for (const auto& p : d) orte.push_back(brille::Punktschluessel::von(p).k);
    }
    std::ranges::sort(orte);
    orte.erase(std::unique(orte.begin(), orte.end()), orte.end());
    const auto ort = [&](const vektor::V3& p) {
        return static_cast<std::size_t>(std::ranges::lower_bound(orte, brille::Punktschluessel::von(p).k) - orte.begin());
    };
    std::vector<std::size_t> wurzel(orte.size());
    std::iota(wurzel.begin(), wurzel.end(), 0);
    const auto finde = [&](std::size_t i) {
        while (wurzel[i] != i) i = wurzel[i] = wurzel[wurzel[i]];
        return i;
    };
    for (const auto& d : dreiecke) {
        for (int k = 1; k < 3; ++k) wurzel[finde(ort(d[k]))] = finde(ort(d[0]));
    }
    std::vector<std::uint32_t> zahl(orte.size(), 0);
    for (const auto& d : dreiecke) ++zahl[finde(ort(d[0]))];
    const auto groesstes = static_cast<std::size_t>(std::ranges::max_element(zahl) - zahl.begin());
    std::vector<kit::Lagedreieck> aus;
    for (const auto& d : dreiecke) {
        if (finde(ort(d[0])) == groesstes) aus.push_back(d);
    }
    return aus;
}

// The strap's ring keeps its form: no face turned to the head, no
// neighbours folded flat onto each other, where the incoming ring has none;
// no point pulled nearer the head's centre than the incoming ring comes
// (refinement puts new points on its faces, the layer separation pushes
// outward). A ring that came in `ueber_der_haut` ends with no point behind
// the skin where it lies over skin, judged as the layer separation judges
// it (the nearest skin point within 6 and within 45 degrees of the skin's
// normal through the point). One that came in behind the skin may stay
// there within 4.5 of an optic centre, which pushes nothing.
void riemen_pruefen(const Gezeichnet& g, bool ueber_der_haut) {
    ASSERT_FALSE(g.riemen_vorher.empty());
    const auto vorher = groesstes_stueck(g.riemen_vorher), ring = groesstes_stueck(g.riemen);
    EXPECT_EQ(kit::zugewandt(vorher, kit::kKopfmitte), 0u);
    EXPECT_EQ(kit::gefaltet(vorher), 0u);
    EXPECT_EQ(kit::zugewandt(ring, kit::kKopfmitte), 0u) << "von " << ring.size();
    EXPECT_EQ(kit::gefaltet(ring), 0u) << "von " << ring.size();

    float innen = std::numeric_limits<float>::max();
    for (const auto& d : vorher) {
        const auto q = geometrie::punkt_auf_dreieck(kit::kKopfmitte, d[0], d[1], d[2]);
        innen = std::min(innen, vektor::laenge(vektor::minus(q, kit::kKopfmitte)));
    }
    const auto haut = naehe::Flaeche::neu(g.haut, 4.0f);
    std::uint32_t hereingezogen = 0, dahinter = 0;
    for (const auto& p : punkte_von(ring)) {
        hereingezogen += vektor::laenge(vektor::minus(p, kit::kKopfmitte)) < innen - 1e-3f ? 1 : 0;
        const auto a = haut.abstand(p);
        const bool ueber_haut =
            a && a->entfernung <= 6.0f &&
            (a->entfernung <= 0.02f || a->entfernung * a->entfernung <= 2 * a->abstand * a->abstand);
        dahinter += ueber_haut && a->abstand < 0 ? 1 : 0;
    }
    EXPECT_EQ(hereingezogen, 0u);
    if (ueber_der_haut) {
        EXPECT_EQ(dahinter, 0u);
    }
}

struct Quellen {
    Bytes tex_bytes;
    upkg::Paket tex_paket;
    samkopf::Relief relief;
    rohre::Vorlage vorlage;

    static Bytes normalkarte() {
        kit::SamTexBauer tex;
        tex.normalkarte("SamHaut", 64);
        return tex.bauen();
    }
    Quellen()
        : tex_bytes(normalkarte()),
          tex_paket(upkg::Paket::lese(tex_bytes).value()),
          relief(samkopf::Relief::neu(tex_paket, tex_bytes, 1.75f)),
          vorlage(rohre::Vorlage::lesen(objio::lese_obj(kit::brillen_obj(kit::brillenmodell())).value()).value()) {}
};

// No edge runs twice in one direction (the incoming heads run none), and the
// strap keeps its form. The kit's heads leave the skin open at the back of
// the head, under the strap, and the bevel works on whatever creases the
// stages before it leave on the strap. In goggle mode 1 SamB's forehead
// section ("SamVisage") is the only skin rebuilt with the goggles, and the
// strap runs round the back of the head, far from it.
TEST(Wicklung, BleibtGanzUndDerRiemenAussen) {
    Quellen q;
    const auto google = samkopf::da_google_vorbereiten(kit::google_sc4()).value();
    struct Fall {
        const char* name;
        KoepfeArt art;
        std::uint8_t modus;
        std::uint32_t runden;
        samkopf::Relief* relief;
        const rohre::Vorlage* vorlage;
        const samkopf::DaGoogle* google;
    };
    const Fall faelle[] = {
        {"SamA und SamB", KoepfeArt::normal, 2, 2, nullptr, nullptr, nullptr},
        {"mit Relief und Rohrvorlage", KoepfeArt::normal, 2, 2, &q.relief, &q.vorlage, nullptr},
        {"Brillenmodus 1, ohne Runde", KoepfeArt::normal, 1, 0, nullptr, nullptr, nullptr},
        {"Brillenmodus 1, eine Runde", KoepfeArt::normal, 1, 1, nullptr, nullptr, nullptr},
        {"Brillenmodus 1, zwei Runden", KoepfeArt::normal, 1, 2, nullptr, nullptr, nullptr},
        {"SamB neben der DA-Brille", KoepfeArt::da_brille, 2, 2, nullptr, nullptr, &google},
        {"DA-Brille mit Relief und Rohrvorlage", KoepfeArt::da_brille, 2, 2, &q.relief, &q.vorlage, &google},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes paket = kit::sam_koepfe(f.art);
        const auto p = upkg::Paket::lese(paket).value();
        const auto r =
            samkopf::paket_veredeln_ausser(paket, f.runden, f.modus, f.relief, 0.3f, f.vorlage, f.google, {});
        ASSERT_TRUE(r) << r.error();
        std::uint32_t riemen_geprueft = 0;
        for (const auto& b : r->berichte) {
            SCOPED_TRACE(b.export_name);
            const auto g = zeichnen(objekt(paket, b.export_name), objekt(r->paket, b.export_name), p);
            EXPECT_EQ(kit::gleichlaeufig(g.vorher), 0u);
            EXPECT_EQ(kit::gleichlaeufig(g.nachher), 0u);
            // The head made for the Double Agent goggles ends its strap in a
            // clip folded out at a right angle, whose refined pieces stand
            // edge-on to the head: which way they face says nothing there,
            // but no two pieces of any section lie folded flat onto each
            // other (the incoming sections have none).
            if (f.art == KoepfeArt::da_brille && b.export_name == "SamA") {
                for (const auto& [name, dreiecke] : g.abschnitte) {
                    EXPECT_EQ(kit::gefaltet(dreiecke), 0u) << name << " von " << dreiecke.size();
                }
                EXPECT_EQ(kit::gefaltet(g.riemen_vorher), 0u);
                continue;
            }
            // Goggle mode 2 rebuilds the mesh without goggles too.
            if (g.riemen_vorher.empty()) continue;
            ++riemen_geprueft;
            riemen_pruefen(g, true);
        }
        EXPECT_EQ(riemen_geprueft, f.art == KoepfeArt::da_brille ? 1u : 2u);
    }
}

// In goggle mode 0 SamB's housing lies before its forehead section
// ("SamVisage") and is kept; the rebuild reaches only strap and lenses, and
// the budget left over goes to the optics' follow-up passes, which split the
// lens fans five times. The passes make points ever nearer the rim, and
// those between 0.86 and 1.02 of its radius the dome snap puts onto the rim
// circle at their own angle: points that lay on one ray land on one spot,
// and the triangles between them collapse onto the rim, without area and on
// top of each other. They show nothing: every triangle below 1e-6 in
// area has its three corners on the rim (radius 1 round the lens axes at
// x +-2.6, z 71.5), and the others run no edge twice one way and lie
// folded flat nowhere.
TEST(Wicklung, LinsenrandImBrillenmodusNull) {
    const Bytes paket = kit::sam_koepfe();
    const auto p = upkg::Paket::lese(paket).value();
    const auto alt = objekt(paket, "SamB");
    // Without the figure the rim stays where the dome snap put it.
    const auto r = samkopf::veredele(alt, p, 1, 0, nullptr, 0.0f, nullptr);
    ASSERT_TRUE(r) << r.error();
    std::uint32_t splitter = 0;
    std::vector<kit::Lagedreieck> sichtbar;
    for (const auto& [name, dreiecke] : zeichnen(alt, r->first, p).abschnitte) {
        if (name != "LinseGlow") continue;
        for (const auto& d : dreiecke) {
            if (vektor::laenge(vektor::kreuz(vektor::minus(d[1], d[0]), vektor::minus(d[2], d[0]))) >= 2e-6f) {
                sichtbar.push_back(d);
                continue;
            }
            ++splitter;
            for (const auto& q : d) {
                const float x = q[0] < 0 ? q[0] + 2.6f : q[0] - 2.6f;
                EXPECT_NEAR(std::hypot(x, q[2] - 71.5f), 1.0f, 1e-4f) << q[0] << " " << q[1] << " " << q[2];
            }
        }
    }
    EXPECT_GT(splitter, 0u);  // as the snap and the passes make them
    EXPECT_GT(sichtbar.size(), 10000u);
    EXPECT_EQ(kit::gleichlaeufig(sichtbar), 0u);
    EXPECT_EQ(kit::gefaltet(sichtbar), 0u);
}

// The relief head's strap lies 0.3 behind the skin and runs over the skin's
// gap at the back of the head: where it leaves the skin it must not step,
// with the tubes rebuilt from the template as without, and where the relief
// creases the skin under it.
TEST(Wicklung, ReliefkopfRiemenUeberDerLuecke) {
    Quellen q;
    const auto kp = kit::kopf_paket(kit::KopfArt::relief);
    struct Einstellung {
        const char* name;
        samkopf::Relief* relief;
        const rohre::Vorlage* vorlage;
    };
    const Einstellung einstellungen[] = {
        {"ohne Rohrvorlage", nullptr, nullptr},
        {"mit Rohrvorlage", nullptr, &q.vorlage},
        {"mit Relief", &q.relief, nullptr},
        {"mit Relief und Rohrvorlage", &q.relief, &q.vorlage},
    };
    for (const auto& e : einstellungen) {
        for (const std::uint32_t runden : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << runden << " Runden");
            const auto r = samkopf::veredele(kp.daten, kp.paket, runden, 2, e.relief, 0.3f, e.vorlage);
            ASSERT_TRUE(r) << r.error();
            const auto g = zeichnen(kp.daten, r->first, kp.paket);
            EXPECT_EQ(kit::gleichlaeufig(g.nachher), 0u);
            riemen_pruefen(g, false);
        }
    }
}

}  // namespace

}  // namespace samkopf_wicklung_test
