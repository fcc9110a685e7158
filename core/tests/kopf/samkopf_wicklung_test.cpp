// The head rebuild keeps the heads' winding, judged as the game draws them:
// on the decoded strips of every rebuilt mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formate/objio.hpp"
#include "formate/skelett.hpp"
#include "formate/upkg.hpp"
#include "kit/brillenmodell.hpp"
#include "kit/koepfe.hpp"
#include "kit/kopf.hpp"
#include "kit/sam.hpp"
#include "kit/umlauf.hpp"
#include "kopf/samkopf.hpp"

namespace {

using kit::Bytes;
using kit::KoepfeArt;

Bytes objekt(const Bytes& bytes, std::string_view name) {
    const auto p = upkg::Paket::lese(bytes).value();
    const auto d = p.objekt_daten(bytes, p.finde_export(name).value()).value();
    return {d.begin(), d.end()};
}

// No edge runs twice in one direction (the incoming heads run none), and no
// strap face turns to the head. The kit's heads leave the skin open at the
// back of the head, under the strap, and the bevel works on whatever creases
// the stages before it leave on the strap.
TEST(Wicklung, BleibtGanzUndDerRiemenAussen) {
    kit::SamTexBauer tex;
    tex.normalkarte("SamHaut", 64);
    const Bytes tex_bytes = tex.bauen();
    const auto tex_paket = upkg::Paket::lese(tex_bytes).value();
    auto relief = samkopf::Relief::neu(tex_paket, tex_bytes, 1.75f);
    const auto vorlage = rohre::Vorlage::lesen(objio::lese_obj(kit::brillen_obj(kit::brillenmodell())).value()).value();
    const auto google = samkopf::da_google_vorbereiten(kit::google_sc4()).value();
    struct Fall {
        const char* name;
        KoepfeArt art;
        samkopf::Relief* relief;
        const rohre::Vorlage* vorlage;
        const samkopf::DaGoogle* google;
    };
    const Fall faelle[] = {
        {"SamA und SamB", KoepfeArt::normal, nullptr, nullptr, nullptr},
        {"mit Relief und Rohrvorlage", KoepfeArt::normal, &relief, &vorlage, nullptr},
        {"SamB neben der DA-Brille", KoepfeArt::da_brille, nullptr, nullptr, &google},
        {"DA-Brille mit Relief und Rohrvorlage", KoepfeArt::da_brille, &relief, &vorlage, &google},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes paket = kit::sam_koepfe(f.art);
        const auto p = upkg::Paket::lese(paket).value();
        const auto r = samkopf::paket_veredeln_ausser(paket, 2, 2, f.relief, 0.3f, f.vorlage, f.google, {});
        ASSERT_TRUE(r) << r.error();
        std::uint32_t riemen_geprueft = 0;
        for (const auto& b : r->berichte) {
            SCOPED_TRACE(b.export_name);
            const Bytes alt = objekt(paket, b.export_name), neu = objekt(r->paket, b.export_name);
            const auto mesh = skelett::lese_mit_namen(alt, p.namen).value();
            const auto render_alt = skelett::finde_render(alt, mesh).value();
            const auto render_neu = skelett::finde_render(neu, skelett::lese_mit_namen(neu, p.namen).value()).value();
            std::vector<kit::Lagedreieck> vorher, nachher, riemen_vorher, riemen;
            // The rebuild leaves the section records where they were.
            for (const auto& a : skelett::finde_abschnitte(alt, mesh)) {
                const auto v = kit::band_lagen(a, render_alt);
                const auto n = kit::band_lagen(skelett::Abschnitt::lese(neu, a.pos, a.material).value(), render_neu);
                vorher.insert(vorher.end(), v.begin(), v.end());
                nachher.insert(nachher.end(), n.begin(), n.end());
                if (samkopf::material_name(p.importe, mesh.materialien, a.material) == "BrilleGear") {
                    riemen_vorher = v;
                    riemen = n;
                }
            }
            EXPECT_EQ(kit::gleichlaeufig(vorher), 0u);
            EXPECT_EQ(kit::gleichlaeufig(nachher), 0u);
            // The head made for the Double Agent goggles ends its strap in a
            // clip folded out at a right angle, whose refined pieces stand
            // edge-on to the head: which way they face says nothing there.
            if (f.art == KoepfeArt::da_brille && b.export_name == "SamA") continue;
            // Goggle mode 2 rebuilds the mesh without goggles too.
            if (riemen_vorher.empty()) continue;
            ++riemen_geprueft;
            EXPECT_EQ(kit::zugewandt(riemen_vorher, kit::kKopfmitte), 0u);
            EXPECT_EQ(kit::zugewandt(riemen, kit::kKopfmitte), 0u) << "von " << riemen.size();
        }
        EXPECT_EQ(riemen_geprueft, f.art == KoepfeArt::da_brille ? 1u : 2u);
    }
}

}  // namespace
