/*
 * Sets up and inspects a throwaway game folder: standard_container describes the default entries,
 * and spiel_anlegen writes them as System/dynamic-pc.umd next to an empty executable. Spiel does
 * the same inside its own temp folder at construction. It keeps the UmdBau it was made with, so
 * container_aendern rebuilds from that description each time and not from the file on disk.
 * container and eintrag read the file afresh on each call and throw when that fails.
 */
#include "kit/spiel.hpp"

#include <algorithm>
#include <stdexcept>

#include "formate/umd.hpp"
#include "kit/paket.hpp"

namespace kit {

namespace fs = std::filesystem;

Bytes kleines_paket(std::string_view kennung) {
    auto p = PaketBauer::layout_b();
    // The identifier is both the export's name and its data, so packages with different
    // identifiers differ in their bytes.
    p.objekt("StaticMesh", kennung, Bytes(kennung.begin(), kennung.end()));
    return p.bauen();
}

UmdBau standard_container() {
    Bytes icon(4099);
    // Fills a 4099-byte icon with a computed pattern, so its bytes are not all the same.
    for (std::size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    UmdBau bau;
    // Eight entries with sizes that all differ, the loading picture being empty.
    bau.teile = {
        {std::string(WAFFENPAKET), kleines_paket("Waffen")},
        {std::string(WAFFENTEXTUREN), kleines_paket("Texturen")},
        {std::string(SAMPAKET), kleines_paket("Sam")},
        {std::string(SAMTEXTUREN), kleines_paket("SamTex")},
        {std::string(HUD_ICON), icon},
        {std::string(HUD_LAYOUT), Bytes{'M', 'G', 'B', 1, 2, 3}},
        {std::string(MISSIONSBILD), Bytes(333, 0x4D)},
        {std::string(LADEBILD), {}},
    };
    bau.wort12 = 0x12;
    bau.wort16 = 0x16;
    return bau;
}

fs::path utf8_pfad(std::string_view name) {
    // Building the path from std::u8string makes it read the bytes as UTF-8 on every platform.
    return fs::path(std::u8string(name.begin(), name.end()));
}

void spiel_anlegen(const fs::path& wurzel, const UmdBau& bau) {
    fs::create_directories(wurzel / "System");
    schreib_datei(wurzel / "System" / "dynamic-pc.umd", umd_bauen(bau));
    schreib_datei(wurzel / "System" / "SplinterCell3.exe", {});
}

einbau::Ergebnis<void> wiederherstellen(const einbau::Lage& lage) {
    // The three steps run in this order and stop at the first one that fails, passing its error
    // on.
    if (auto r = einbau::ausbauen_aus_container(lage); !r) return std::unexpected(r.error());
    if (auto r = einbau::test_zuruecknehmen(lage); !r) return std::unexpected(r.error());
    if (auto r = einbau::ausbauen(lage); !r) return std::unexpected(r.error());
    return {};
}

Spiel::Spiel(const UmdBau& bau, std::string_view ordnername)
    : wurzel_(ordner_.pfad() / utf8_pfad(ordnername)), bau_(bau) {
    spiel_anlegen(wurzel_, bau);
}

einbau::Lage Spiel::lage() const {
    auto lage = einbau::Lage::aus_system(system());
    if (!lage) throw std::logic_error("kit::Spiel ohne Container");
    return *lage;
}

Bytes Spiel::container() const {
    auto bytes = datei::lies(umd());
    if (!bytes) throw std::runtime_error(bytes.error().anzeige());
    return *bytes;
}

Bytes Spiel::eintrag(std::string_view name) const {
    auto c = umd::UmdContainer::oeffnen(umd());
    if (!c) throw std::runtime_error(c.error().anzeige());
    for (const auto& e : c->eintraege) {
        // The first entry with this name wins; value() throws when it cannot be read.
        if (e.name == name) return c->lese(e).value();
    }
    throw std::runtime_error("kein Eintrag " + std::string(name));
}

void Spiel::container_aendern(const std::vector<std::pair<std::string_view, Bytes>>& neu) {
    UmdBau bau = bau_;
    for (const auto& [name, bytes] : neu) {
        // Each named entry must already exist; an unknown name throws before anything is written.
        auto t = std::find_if(bau.teile.begin(), bau.teile.end(), [&](const UmdTeil& t) { return t.name == name; });
        if (t == bau.teile.end()) throw std::logic_error("kein Eintrag " + std::string(name));
        // A later pair with the same name overwrites an earlier one.
        t->daten = bytes;
    }
    // Entries not named keep the bytes of the original build, even if an earlier call changed
    // them.
    schreib_datei(umd(), umd_bauen(bau));
}

}  // namespace kit
