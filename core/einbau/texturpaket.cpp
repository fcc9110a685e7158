// The weapon texture package: which sheets are rebuilt, where each picture
// comes from, the checks on it, the new mip chain, and the jump marks moved
// once at the end; and the new pistol designs' atlases.
#include "einbau/texturpaket.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "formate/pngweg.hpp"
#include "formate/textur.hpp"
#include "formate/upkg.hpp"

namespace einbau {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The weapon sheets every mode but 0 rebuilds, in this order.
// clang-format off
constexpr std::array<std::string_view, 26> kWaffenblaetter{
    "FN57_SAM_D", "FN57_SAM_N", "FN57_SAM_S",
    "FN2000_SAM_Frame_D", "FN2000_SAM_Frame_N", "FN2000_SAM_Frame_S",
    "FN2000_SAM_Grip_D", "FN2000_SAM_Grip_N", "FN2000_SAM_Grip_S",
    "FN2000_SAM_Scope_MK2_D", "FN2000_SAM_Scope_MK2_N", "FN2000_SAM_Scope_MK2_S",
    "FN2000_SAM_Reflex_D", "FN2000_SAM_Reflex_N",
    "FN2000_SAM_Launcher_D", "FN2000_SAM_Launcher_N", "FN2000_SAM_Launcher_S",
    "FN2000_SAM_Sniper_D", "FN2000_SAM_Sniper_N", "FN2000_SAM_Sniper_S",
    "FN2000_SAM_FCS_D", "FN2000_SAM_FCS_N", "FN2000_SAM_FCS_S",
    "FN2000_SAM_Shotgun_D", "FN2000_SAM_Shotgun_N", "FN2000_SAM_Shotgun_S",
};
// clang-format on

// The pistol's sheets, which the new designs' atlases replace.
constexpr std::array<std::string_view, 3> kPistolenblaetter{"FN57_SAM_D", "FN57_SAM_N", "FN57_SAM_S"};

// Colour and specular sheets taken from their old compressed mips get their
// block seams softened up to this difference; normal maps never.
constexpr std::uint8_t kEntblockSchwelle = 22;

// The chain's smallest side when the old texture had no mip to go by.
constexpr std::uint32_t kMinSeiteOhneMips = 4;

bool ist_normalenblatt(std::string_view name) {
    return name.ends_with("_N");
}

bool zweierpotenzen(const bild::Bild& b) {
    return std::has_single_bit(b.breite) && std::has_single_bit(b.hoehe);
}

const bild::Bild* geliefert(const dagent::Blaetter& blaetter, std::string_view name) {
    const auto it = std::ranges::find(blaetter, name, &dagent::Blaetter::value_type::first);
    return it == blaetter.end() ? nullptr : &it->second;
}

// The table (in mode 0 only its supplied names), then the supplied names
// outside it; each name once.
std::vector<std::string> arbeitsliste(std::uint8_t modus, const dagent::Blaetter& blaetter) {
    std::vector<std::string> liste;
    for (const auto name : kWaffenblaetter) {
        if (modus != 0 || geliefert(blaetter, name)) liste.emplace_back(name);
    }
    for (const auto& blatt : blaetter) {
        if (std::ranges::find(liste, blatt.first) == liste.end()) liste.push_back(blatt.first);
    }
    return liste;
}

Ergebnis<textur::Textur> textur_lesen(std::string_view name, std::span<const std::uint8_t> daten,
                                      std::span<const std::string> namen) {
    auto t = textur::lese(daten, namen);
    if (!t) return std::unexpected(text::f("{}: {}", name, t.error().anzeige()));
    return std::move(*t);
}

// The package's own sheet as a picture: mip 0 decoded, softened unless it
// is a normal map.
Ergebnis<bild::Bild> eigenes_blatt(std::string_view name, const textur::Textur& t) {
    auto bild = textur::nach_rgba(t, 0);
    if (!bild) return std::unexpected(text::f("{}: {} nicht auspackbar", name, t.format.name()));
    if (ist_normalenblatt(name)) return std::move(*bild);
    return bild->entblockt(kEntblockSchwelle);
}

// The sheet picture "{name}.png" of mode 2: from the group when there is one,
// else from the folder; absent when neither has a file that can be read. A
// file that reads but does not decode is an error.
Ergebnis<std::optional<bild::Bild>> blattbild(std::string_view name, const std::optional<std::filesystem::path>& ordner,
                                              const std::optional<Buendel>& gruppe) {
    const std::string datei = text::f("{}.png", name);
    std::expected<bild::Bild, std::string> bild;
    if (gruppe) {
        const Eintrag* e = gruppe->finde(datei);
        if (!e) return std::nullopt;
        bild = bild::pngweg::lese_bytes(e->bytes);
    } else if (ordner) {
        const auto bytes = datei::lies(*ordner / datei);
        if (!bytes) return std::nullopt;
        bild = bild::pngweg::lese_bytes(*bytes);
    } else {
        return std::nullopt;
    }
    if (!bild) return std::unexpected(text::f("{}: {}", name, bild.error()));
    return std::optional(std::move(*bild));
}

struct Quelle {
    bild::Bild bild;
    std::string_view label;
};

// The picture a sheet is rebuilt from: the supplied one, mode 2's sheet
// picture, else the package's own texture.
Ergebnis<Quelle> quelle(std::string_view name, std::uint8_t modus, const textur::Textur& alt,
                        const std::optional<std::filesystem::path>& ordner, const dagent::Blaetter& blaetter,
                        const std::optional<Buendel>& gruppe) {
    if (const bild::Bild* b = geliefert(blaetter, name)) return Quelle{*b, "Atlas"};
    if (modus == 2) {
        VERSUCH(png, blattbild(name, ordner, gruppe));
        if (png) {
            const bool verhaeltnis = static_cast<std::uint64_t>(png->breite) * alt.vsize ==
                                     static_cast<std::uint64_t>(png->hoehe) * alt.usize;
            if (!zweierpotenzen(*png) || !verhaeltnis) {
                return std::unexpected(text::f("{}: {}x{} passt nicht zum Verhaeltnis {}x{}", name, png->breite,
                                               png->hoehe, alt.usize, alt.vsize));
            }
            return Quelle{std::move(*png), "aus PNG"};
        }
    }
    VERSUCH(eigen, eigenes_blatt(name, alt));
    return Quelle{std::move(eigen), "entblockt"};
}

// The smallest side of the new chain: that of the old chain's last mip.
std::uint32_t min_seite(const textur::Textur& alt) {
    if (alt.mips.empty()) return kMinSeiteOhneMips;
    const auto& letzte = alt.mips.back();
    return std::max<std::uint32_t>(std::min(letzte.breite, letzte.hoehe), 1);
}

// One sheet of the work list rebuilt in `paket`. Its marks are those of its
// place at this moment; the final pass sets them all.
Ergebnis<void> blatt_bauen(Bytes& paket, const std::string& name, std::uint8_t modus,
                           const std::optional<std::filesystem::path>& ordner, const dagent::Blaetter& blaetter,
                           const std::optional<Buendel>& gruppe, Bericht& bericht) {
    const auto p = upkg::Paket::lese(paket);
    if (!p) return std::unexpected(p.error().debug());
    const auto index = p->finde_export(name, "Texture");
    if (!index) {
        // A finished picture must not be lost without a word.
        if (geliefert(blaetter, name))
            return std::unexpected(text::f("{}: Ersatzblatt gebaut, aber das Paket hat keinen Platz dafuer", name));
        bericht.push_back(text::f("{}: nicht im Paket -- uebersprungen", name));
        return {};
    }
    const auto daten = p->objekt_daten(paket, *index);
    if (!daten) return std::unexpected(text::f("{} liegt ausserhalb", name));
    VERSUCH(alt, textur_lesen(name, *daten, p->namen));

    VERSUCH(q, quelle(name, modus, alt, ordner, blaetter, gruppe));
    if (ist_normalenblatt(name)) q.bild.normalen_richten();
    if (!zweierpotenzen(q.bild))
        return std::unexpected(text::f("{}x{} ist keine Zweierpotenz", q.bild.breite, q.bild.hoehe));
    VERSUCH(mips, textur::mipkette(q.bild, alt.format, min_seite(alt)));
    const textur::Textur neu{0, std::move(mips), q.bild.breite, q.bild.hoehe, alt.format};
    const auto basis = static_cast<std::uint32_t>(p->exporte[*index].serial_offset);
    VERSUCH(objekt, textur::schreibe_ohne(*daten, p->namen, neu, basis, {}));
    bericht.push_back(text::f("{}: {}x{} -> {}x{} ({}, {}), {} -> {} Mipstufen", name, alt.usize, alt.vsize, neu.usize,
                              neu.vsize, alt.format.name(), q.label, alt.mips.size(), neu.mips.size()));

    auto ersetzt = p->ersetze_objekt(paket, *index, objekt);
    if (!ersetzt) return std::unexpected(ersetzt.error().debug());
    paket = std::move(*ersetzt);
    return {};
}

// Every texture of the finished package must still read.
Ergebnis<std::size_t> lesbare_texturen(std::span<const std::uint8_t> paket) {
    const auto p = upkg::Paket::lese(paket);
    if (!p) return std::unexpected(p.error().debug());
    std::size_t anzahl = 0;
    for (std::size_t i = 0; i < p->exporte.size(); ++i) {
        const auto& e = p->exporte[i];
        if (e.klassen_name != "Texture") continue;
        const auto daten = p->objekt_daten(paket, i);
        if (!daten) return std::unexpected(text::f("{} ausserhalb", e.objekt_name));
        if (const auto t = textur::lese(*daten, p->namen); !t)
            return std::unexpected(text::f("{}: {}", e.objekt_name, upkg::PaketFehler(t.error()).debug()));
        ++anzahl;
    }
    return anzahl;
}

// The Five-seveN's atlases, with the laser's lamp painted in when asked.
Ergebnis<Blattsatz> fiveseven_atlas(const Wunsch& w, const Baustellen& b) {
    const std::uint32_t kante = w.grosser_atlas ? 4096 : 2048;
    const auto fassung = static_cast<fiveseven::Fassung>(w.fiveseven_fassung);
    Ergebnis<Blattsatz> atlas;
    std::function<Ergebnis<fiveseven::Bauteile>()> teile;
    if (w.fiveseven_buendel) {
        const auto quelle = dateiquelle(*w.fiveseven_buendel);
        atlas = b.fiveseven_atlas_bauen_aus(quelle, w.fiveseven_grau, w.daempfer_toenen, kante);
        teile = [&b, quelle, fassung] { return b.fiveseven_zerlegen_aus(quelle, fassung); };
    } else if (w.service_ordner) {
        atlas = b.fiveseven_atlas_bauen(*w.service_ordner, w.fiveseven_grau, w.daempfer_toenen, kante);
        teile = [&b, &w, fassung] { return b.fiveseven_zerlegen(*w.service_ordner, fassung); };
    } else {
        return std::unexpected("FiveSeven braucht service_ordner oder eingebettete Daten");
    }
    if (!atlas) return std::unexpected(atlas.error());
    if (w.lampe_malen) {
        VERSUCH(bauteile, teile());
        PRUEFE(b.led_malen(bauteile, (*atlas)[0]));
    }
    return std::move(*atlas);
}

// A game sheet for the service pistol's atlas: a square "{name}.png" of the
// sheet folder as it is, else the package's own sheet.
Ergebnis<bild::Bild> spielblatt(const Wunsch& w, const upkg::Paket& p, std::span<const std::uint8_t> paket,
                                std::string_view name) {
    if (w.textur_ordner) {
        auto png = bild::pngweg::lese(*w.textur_ordner / text::f("{}.png", name));
        if (png && png->breite == png->hoehe) return std::move(*png);
    }
    const auto index = p.finde_export(name, "Texture");
    if (!index) return std::unexpected(text::f("{} fehlt im Texturpaket", name));
    const auto daten = p.objekt_daten(paket, *index);
    if (!daten) return std::unexpected(text::f("{} ausserhalb", name));
    VERSUCH(t, textur_lesen(name, *daten, p.namen));
    return eigenes_blatt(name, t);
}

Ergebnis<Blattsatz> service_pistole_atlas(const Wunsch& w, std::span<const std::uint8_t> paket, const Baustellen& b) {
    if (!w.service_ordner) return std::unexpected("Neuentwurf braucht service_ordner (PBR-Bilder)");
    const auto p = upkg::Paket::lese(paket);
    if (!p) return std::unexpected(p.error().debug());
    Blattsatz spiel;
    for (std::size_t i = 0; i < spiel.size(); ++i) {
        VERSUCH(blatt, spielblatt(w, *p, paket, kPistolenblaetter[i]));
        spiel[i] = std::move(blatt);
    }
    return b.service_atlas_bauen(*w.service_ordner, std::move(spiel));
}

}  // namespace

Ergebnis<Neubau> texturpaket_bauen_voll(std::span<const std::uint8_t> paket, std::uint8_t modus,
                                        const std::optional<std::filesystem::path>& ordner,
                                        const dagent::Blaetter& blaetter, const std::optional<Buendel>& gruppe) {
    if (modus == 0 && blaetter.empty()) return Neubau{{paket.begin(), paket.end()}, {}};
    Bytes neu(paket.begin(), paket.end());
    Bericht bericht;
    for (const auto& name : arbeitsliste(modus, blaetter)) {
        PRUEFE(blatt_bauen(neu, name, modus, ordner, blaetter, gruppe, bericht));
    }

    // Every sheet went in at the marks of its place then; later sheets moved
    // what stands behind them.
    VERSUCH(nachgezogen, textur::marken_richten_paket(neu));
    if (nachgezogen > 0) bericht.push_back(text::f("{} Textur-Sprungmarken nachgezogen", nachgezogen));
    VERSUCH(lesbar, lesbare_texturen(neu));
    VERSUCH(stand, textur::marken_stand(neu));
    if (!stand.falsch.empty())
        return std::unexpected(text::f("Textur-Sprungmarken daneben: {}", text::debug_liste(stand.falsch)));
    bericht.push_back(text::f("Texturpaket {} -> {} B, {} Bilder lesbar, {} Sprungmarken stimmen", paket.size(),
                              neu.size(), lesbar, stand.richtig));
    return Neubau{std::move(neu), std::move(bericht)};
}

Ergebnis<Neubau> texturpaket_bauen_mit(std::span<const std::uint8_t> paket, std::uint8_t modus,
                                       const std::optional<std::filesystem::path>& ordner,
                                       const dagent::Blaetter& blaetter) {
    return texturpaket_bauen_voll(paket, modus, ordner, blaetter, std::nullopt);
}

Ergebnis<dagent::Blaetter> service_atlas(const Wunsch& wunsch, std::span<const std::uint8_t> texturpaket,
                                         const Baustellen& b) {
    VERSUCH(atlas,
            wunsch.modellstufe == 4 ? fiveseven_atlas(wunsch, b) : service_pistole_atlas(wunsch, texturpaket, b));
    dagent::Blaetter blaetter;
    for (std::size_t i = 0; i < atlas.size(); ++i) blaetter.emplace_back(kPistolenblaetter[i], std::move(atlas[i]));
    return blaetter;
}

}  // namespace einbau
