// The install wish: everything one build run needs, and the bundle groups it
// carries. The pipeline specifies it, but the format readers of the second
// game fill it in (dagent::wunsch_fuellen), so it lives at the bottom of the
// layers, in the pipeline's namespace; standard library only.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace einbau {

// Report lines of an operation, in order.
using Bericht = std::vector<std::string>;
// A pipeline operation's result: its value or one error text (German).
template <class T>
using Ergebnis = std::expected<T, std::string>;
// A rebuilt package and the report lines of its build.
using Neubau = std::pair<std::vector<std::uint8_t>, Bericht>;

// A file or format error that crosses into the pipeline becomes its display
// text.
template <class T, class E>
Ergebnis<T> mit_anzeige(std::expected<T, E> r) {
    if (!r) return std::unexpected(r.error().anzeige());
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*r);
    }
}

// A named run of bytes: a bundle entry, a container entry's new bytes, or a
// backed-up entry.
struct Eintrag {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Eintrag&) const = default;
};

// One content group of the asset bundle, shared read-only by every wish of a
// job: copying a Buendel shares the entries, it never copies their bytes.
class Buendel {
public:
    explicit Buendel(std::vector<Eintrag> eintraege);

    std::span<const Eintrag> eintraege() const { return *eintraege_; }
    // The first entry with exactly this name.
    const Eintrag* finde(std::string_view name) const;
    // The goggle model: the first entry whose lower-case name ends in ".obj".
    const Eintrag* erstes_obj() const;

private:
    std::shared_ptr<const std::vector<Eintrag>> eintraege_;
};

// A package of the second game, shared between the wishes of a job.
using GeteilteBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// One of Sam's four suits.
enum class Tauchziel : std::uint8_t { A, B, C, D };

// One of the second game's five outfits (the window's outfit value minus one).
enum class Tauchanzug : std::uint8_t { Hell, Dunkel, Swat, Shanghai, Cozumel };

std::string_view bezeichnung(Tauchziel ziel);
// The skeletal meshes of Sam's package that the suit's outfit goes onto.
std::span<const std::string_view> zielmodelle(Tauchziel ziel);

std::string_view bezeichnung(Tauchanzug anzug);
std::string_view hautname(Tauchanzug anzug);    // bundle entry "haut/" + name
std::string_view blattname(Tauchanzug anzug);   // bundle entries "hautblatt/" + name + "_d.png" ...
std::string_view eigenname(Tauchanzug anzug);   // the name its sheets get in Sam's texture package

// One install wish: everything one build run needs. Copies share the bundle
// groups and the Double Agent packages.
struct Wunsch {
    std::optional<std::filesystem::path> textur_ordner;
    std::optional<std::filesystem::path> service_ordner;
    std::optional<Buendel> fiveseven_buendel;
    std::optional<Buendel> blatt_buendel;
    std::optional<Buendel> brillenmodell;
    GeteilteBytes da_daten;     // null when absent
    GeteilteBytes da_texturen;  // null when absent
    std::optional<std::filesystem::path> da_ordner;
    std::optional<Buendel> da_buendel;
    std::vector<std::pair<Tauchziel, Tauchanzug>> taucher;  // at most one pair per suit
    std::optional<Buendel> hud_buendel;
    std::optional<Buendel> missionsbilder;
    std::optional<Buendel> ladebilder;

    std::uint32_t gewehr_seitenzahl = 24;
    std::uint32_t pistole_seitenzahl = 18;
    std::uint32_t visier_segmentzahl = 48;
    std::uint32_t runden = 2;
    std::uint16_t relief_prozent = 175;
    std::uint16_t figur_prozent = 30;
    bool daempfer_toenen = false;
    bool lampe_malen = false;
    bool da_zielfernrohr = false;
    bool da_kurzes_magazin = false;
    bool da_daempfer = true;
    bool da_brille = false;
    bool fiveseven_laser = true;
    bool fiveseven_grau = false;
    std::uint8_t fiveseven_fassung = 0;  // 0 Bewaehrt, 1 Genau
    bool grosser_atlas = false;
    bool gewehr = true;
    bool messer = false;
    bool hud = false;
    bool modernes_hud = false;
    bool pistole = true;
    bool sam_umbau = false;
    std::uint8_t textur_modus = 0;   // 0 to 2
    std::uint8_t brillen_modus = 2;  // 0 to 2
    std::uint8_t gewehr_anstrich = 0;  // 0 standard, 1 camo, 2 arctic, 3 white
    std::uint8_t modellstufe = 1;    // 0 to 5
};

// The meshes of Sam's package that the outfits go onto, each once, in the
// order of the pairs and of each suit's meshes.
std::vector<std::string> tauchmodelle(std::span<const std::pair<Tauchziel, Tauchanzug>> taucher);

}  // namespace einbau
