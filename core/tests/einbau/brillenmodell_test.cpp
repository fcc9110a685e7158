// The install's goggle step with the real goggle-tube template builder
// behind the seam: the goggle model from the bundle group, the head rebuild
// faked.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "einbau/baustellen.hpp"
#include "einbau/einbau.hpp"
#include "kit/brillenmodell.hpp"
#include "kit/einbau_spiel.hpp"
#include "kit/spiel.hpp"

namespace brillenmodell_test {

namespace {

namespace fs = std::filesystem;

// Two goggle models. The synthetic one yields a tube template. The 150-triangle one (75 front, 75
// back) is rejected with a stderr line, yet the install still succeeds without a template.
TEST(Einbau, BrillenmodellDurchDieNaht) {
    struct Fall {
        std::string name;
        kit::Brillenmodell modell;
        bool mit_vorlage;
        std::string fehlerausgabe;
    };
    const std::vector<Fall> faelle{
        {"the synthetic model", kit::brillenmodell(), true, ""},
        {"150 triangles", kit::Brillenmodell{.rohre = {}, .gehaeuse = false, .vorne = 75, .hinten = 75}, false,
         "Brillenmodell nicht verwendbar: nur 150 Dreiecke -- falsches Modell?\n"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        kit::Spiel spiel(kit::einbau_container());
        const auto lage = spiel.lage();
        const auto ausgeliefert = spiel.container();
        const std::string obj = kit::brillen_obj(f.modell);
        einbau::Auswahl a;
        a.wunsch.sam_umbau = true;
        a.wunsch.brillenmodell = einbau::Buendel(
            {{"brille/liesmich.txt", {'x'}}, {"brille/Brille.OBJ", std::vector<std::uint8_t>(obj.begin(), obj.end())}});

        einbau::Baustellen b;
        std::optional<bool> mit_vorlage;
        // Fake head refinement. It records whether a template arrived, checks a few template
        // values for the synthetic model, checks that it received the shipped sam package, and
        // returns a rebuilt head.
        b.paket_veredeln_ausser = [&](std::span<const std::uint8_t> paket, std::uint32_t, std::uint8_t,
                                      samkopf::Relief*, float, const rohre::Vorlage* vorlage,
                                      const samkopf::DaGoogle*, std::span<const std::string>) {
            mit_vorlage = vorlage != nullptr;
            if (vorlage) {
                EXPECT_NEAR(vorlage->seitenrohr.vorne[0], 0.8f, 1e-5f);
                EXPECT_NEAR(vorlage->hauptrohr.vorne[0], 0.0f, 1e-5f);
                EXPECT_EQ(vorlage->hauptrohr.dreiecke.size(), 128u);
            }
            EXPECT_EQ(kit::Bytes(paket.begin(), paket.end()), kit::sam_paket());
            // A rebuilt head, as the check after the swap wants it.
            return einbau::Ergebnis<samkopf::Veredelt>(samkopf::Veredelt{kit::sam_paket(4), {}});
        };
        // Stderr is captured so the rejection text can be compared exactly; it must stay empty for
        // the good model.
        testing::internal::CaptureStderr();
        const auto bericht = einbau::einbauen_kategorien(lage, a, b);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), f.fehlerausgabe);
        ASSERT_TRUE(bericht) << bericht.error();
        EXPECT_EQ(mit_vorlage, f.mit_vorlage);

        // The restore must bring back the shipped container and remove both the sam backup and the
        // marker.
        ASSERT_TRUE(kit::wiederherstellen(lage));
        EXPECT_EQ(spiel.container(), ausgeliefert);
        EXPECT_FALSE(fs::exists(lage.original_sam()));
        EXPECT_FALSE(fs::exists(lage.marke()));
    }
}

}  // namespace

}  // namespace brillenmodell_test
