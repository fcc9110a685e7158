/*
 * Assembles the install tests' container and its bundle groups. einbau_container lists the ten
 * parts under their path constants and sets the two header words. sam_container starts from that
 * container and swaps the data of the Sam entries, matched by name. sam_paket builds a layout-B
 * package with one skeletal mesh from the skeleton example, and the two groups hold blue PNGs
 * under the names the install looks up.
 */
#include "kit/einbau_spiel.hpp"

#include <string>

#include "kit/hud.hpp"
#include "kit/paket.hpp"
#include "kit/skelett.hpp"
#include "kit/spiel.hpp"

namespace kit {

namespace {
constexpr bild::Pixel BLAU{20, 40, 200, 255};
}

Bytes sam_paket(std::size_t zusatz, std::string_view name) {
    auto bau = skelett_beispiel();
    // Each extra vertex copies the last one, so only the count grows; with `zusatz` 0 the example
    // stays as it is.
    for (std::size_t i = 0; i < zusatz; ++i) bau.vertices.push_back(bau.vertices.back());
    const auto o = bau.baue();
    auto p = PaketBauer::layout_b();
    // The mesh's names are registered before the object, so its name references index into this
    // package's table.
    for (const auto& n : o.namen) p.name(n);
    p.objekt("SkeletalMesh", name, o.daten);
    return p.bauen();
}

UmdBau einbau_container() {
    UmdBau bau;
    bau.teile = {
        {std::string(WAFFENPAKET), kleines_paket("Waffen")},
        {std::string(ALARM_DDS), dds(128, 128, "DXT1", 2)},
        {std::string(WAFFENTEXTUREN), kleines_paket("Texturen")},
        {std::string(QI_DDS), dds(64, 64, "DXT5")},
        {std::string(HUD_LAYOUT), magma({{"alarm.dds", 128, 128}, {"QI_share_icon.dds", 64, 64}})},
        {std::string(SAMPAKET), sam_paket()},
        {std::string(SAMTEXTUREN), kleines_paket("SamTex")},
        {std::string(KARTE_DDS), dds(256, 128)},
        {"Data\\Sounds\\leer.bin", {}},
        {std::string(LADEN_DDS), dds(128, 512, "DXT5")},
    };
    bau.wort12 = 0x12;
    bau.wort16 = 0x16;
    return bau;
}

UmdBau sam_container(const Bytes& sam, const std::optional<Bytes>& sam_tex) {
    auto bau = einbau_container();
    for (auto& teil : bau.teile) {
        // Entries are matched by path, not by position; with `sam_tex` unset the container's own
        // texture package stays.
        if (teil.name == SAMPAKET) teil.daten = sam;
        if (teil.name == SAMTEXTUREN && sam_tex) teil.daten = *sam_tex;
    }
    return bau;
}

einbau::Buendel hud_gruppe() {
    return einbau::Buendel({{"hud/alarm.png", png_flaeche(512, 512, BLAU)},
                            {"hud/QI_share_icon.png", png_flaeche(128, 128, BLAU)}});
}

einbau::Buendel bilder_gruppe(std::uint32_t karte_breite, std::uint32_t karte_hoehe) {
    return einbau::Buendel({{"maps/map_bank.png", png_flaeche(karte_breite, karte_hoehe, BLAU)},
                            {"maps/01_Panama_loading_2.png", png_flaeche(256, 1024, BLAU)}});
}

}  // namespace kit
