// The second game's weapon and goggle sheets from its texture packages.
#include <array>
#include <optional>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "formate/dagent.hpp"
#include "formate/textur.hpp"

namespace dagent {

namespace {

// One sheet row: the name on the ct side, the DA base name it is taken from, and the channel
// letters to look up. Each letter is appended as "_X" on both sides.
struct Zeile {
    std::string_view ct;
    std::string_view da;
    std::string_view kanaele;
};

// D comes first in each channel string, so the row's D size is known before a later channel can be
// missing and need a neutral sheet of that size.
constexpr std::array<Zeile, 8> kBlatttafel{{
    {"FN2000_SAM_Frame", "FN2000new", "DNS"},
    {"FN2000_SAM_Launcher", "FN2000new2", "DNS"},
    {"FN2000_SAM_Sniper", "FN2000new3", "DNS"},
    {"FN2000_SAM_FCS", "FN2000a", "DNS"},
    {"FN2000_SAM_Scope_MK2", "FN2000b", "DNS"},
    {"FN2000_SAM_Reflex", "FN2000Glass", "DN"},
    {"FN57_SAM", "FN57_SAM", "DNS"},
    {"Knife_SAM", "KnifeNew_SC4", "DNS"},
}};

// The diffuse sheets of the rifle's finishes 1 to 3 (camo, arctic, white).
std::string da_name(std::string_view basis, char kanal, std::uint8_t anstrich) {
    // Only the D channel has finish variants. Finish 0, any finish above 3 and every other channel
    // keep the plain name.
    if (kanal == 'D' && anstrich >= 1 && anstrich <= 3) {
        static constexpr std::array<std::string_view, 3> rahmen = {"FN2000newCamo_D", "FN2000newWhite_D",
                                                                   "FN2000newLight_D"};
        static constexpr std::array<std::string_view, 3> werfer = {"FN2000new2Camo_D", "FN2000new2Camo_Dw",
                                                                   "FN2000new2Light_D"};
        // Only the frame and launcher bases have variants. For example, anstrich 2 on "FN2000new2"
        // picks werfer[1], "FN2000new2Camo_Dw".
        if (basis == "FN2000new") return std::string(rahmen[anstrich - 1]);
        if (basis == "FN2000new2") return std::string(werfer[anstrich - 1]);
    }
    // Any other case joins base and channel, e.g. "FN2000new" and 'N' give "FN2000new_N".
    return text::f("{}_{}", basis, kanal);
}

// The package bytes: the bytes themselves, or the file cut out of the stream
// into `halter`.
Ergebnis<std::span<const std::uint8_t>> paket_bytes(std::span<const std::uint8_t> bytes, std::string_view datei,
                                                    std::vector<std::uint8_t>& halter) {
    // Bytes that already form a package are returned as they are and halter stays untouched, so
    // the span points into the caller's buffer.
    if (ist_paket(bytes)) return bytes;
    VERSUCH(auszug, datei_auszug(bytes, datei));
    // The cut-out file moves into the caller's halter, so the returned span is valid only while
    // that vector lives and is not changed.
    halter = std::move(auszug);
    return std::span<const std::uint8_t>(halter);
}

// The texture record of an export; errors name the texture.
Ergebnis<textur::Textur> textur_von(const upkg::Paket& paket, std::span<const std::uint8_t> daten,
                                     std::string_view name) {
    // The record is parsed against the package's name table, so that is where its name references
    // resolve.
    const auto t = textur::lese(daten, paket.namen);
    if (!t) return std::unexpected(text::f("{}: {}", name, t.error().debug()));
    return *t;
}

// The first mip as a picture; absent where the format has no decoder or the
// mip holds fewer bytes than its sides need: a record cut short would become
// a picture of up to 8192 x 8192 from nothing, and the fill would then walk
// all of it.
std::optional<bild::Bild> erste_mip(const textur::Textur& t) {
    if (t.mips.empty()) return std::nullopt;
    const auto& m = t.mips[0];
    const auto noetig = t.format.bytes(m.breite, m.hoehe);
    // Where bytes() gives no size, the length check is skipped and nach_rgba decides.
    if (noetig && m.daten.size() < *noetig) return std::nullopt;
    return textur::nach_rgba(t, 0);
}

// Index of the first Texture export, in export order, whose name matches `name` ignoring case.
std::optional<std::size_t> textur_ohne_fall(const upkg::Paket& paket, std::string_view name) {
    for (std::size_t i = 0; i < paket.exporte.size(); ++i) {
        const auto& e = paket.exporte[i];
        if (e.klassen_name == "Texture" && text::gleich_ohne_fall(e.objekt_name, name)) return i;
    }
    return std::nullopt;
}

// The error for an export whose object data objekt_daten could not hand out.
std::unexpected<std::string> ausserhalb(std::string_view name) {
    return std::unexpected(text::f("{}: ausserhalb", name));
}

}  // namespace

// Each row the weapons filter accepts has its channels looked up in the DA package and decoded
// from the first mip, then stored under the ct name with a report line. A missing or empty sheet
// is skipped or replaced with a neutral one. A bad object range, an unreadable record or an
// undecodable mip fails the whole call, and so does ending with no sheet at all.
Ergebnis<TexturErsatz> texturen_ersatz(std::span<const std::uint8_t> bytes, Waffen waffen, std::uint8_t anstrich) {
    // halter backs paket_daten, so it is declared at function scope to outlive every use of the
    // package below.
    std::vector<std::uint8_t> halter;
    VERSUCH(paket_daten, paket_bytes(bytes, "Ingredients_Tex.utx", halter));
    const auto paket = upkg::Paket::lese(paket_daten);
    if (!paket) return std::unexpected(text::f("DA-Texturpaket: {}", paket.error().debug()));

    TexturErsatz ersatz;
    for (const auto& zeile : kBlatttafel) {
        if (!waffen.nimmt(zeile.ct)) continue;
        // This is reset for each row, so one weapon's D size never sizes another weapon's neutral
        // sheet.
        std::optional<std::pair<std::uint32_t, std::uint32_t>> groesse;  // of the row's D sheet
        for (const char kanal : zeile.kanaele) {
            const std::string da = da_name(zeile.da, kanal, anstrich);
            std::string ct = text::f("{}_{}", zeile.ct, kanal);
            const auto index = textur_ohne_fall(*paket, da);
            if (!index) {
                // A neutral sheet is added only once this row's D sheet was decoded. A missing D
                // sheet is dropped without a report line.
                if (groesse) {
                    ersatz.bericht.push_back(text::f("{}: DA hat kein {}, neutrales Blatt", ct, da));
                    ersatz.blaetter.emplace_back(std::move(ct), neutrales_blatt(kanal, groesse->first, groesse->second));
                }
                continue;
            }
            const auto daten = paket->objekt_daten(paket_daten, *index);
            if (!daten) return ausserhalb(da);
            // An export whose data stayed empty is reported and skipped. If that was D, groesse
            // stays unset, so later missing channels of the row are dropped too.
            if (leer_geblieben(*daten)) {
                ersatz.bericht.push_back(text::f("{}: {} steckt nicht in CommonTex.lin", ct, da));
                continue;
            }
            VERSUCH(t, textur_von(*paket, *daten, da));
            auto bild = erste_mip(t);
            if (!bild) return std::unexpected(text::f("{}: {} nicht auspackbar", da, t.format.name()));
            transparente_fuellen(*bild);
            // Only the D sheet's decoded size is kept, as width and height of its first mip.
            if (kanal == 'D') groesse = std::pair{bild->breite, bild->hoehe};
            ersatz.bericht.push_back(text::f("{} <- {} ({}x{})", ct, da, bild->breite, bild->hoehe));
            ersatz.blaetter.emplace_back(std::move(ct), std::move(*bild));
        }
    }
    if (ersatz.blaetter.empty()) return std::unexpected(std::string("kein einziges DA-Blatt gefunden"));
    return ersatz;
}

// Three sheets in the order of quellen: index 0 gogo_d, 1 gogo_n, 2 go_s_pc. The package is cut
// out and parsed again on every pass, even when the file repeats. Any missing export, bad range or
// undecodable mip fails the whole call.
Ergebnis<std::array<bild::Bild, 3>> brille_blaetter(std::span<const std::uint8_t> bytes) {
    struct Herkunft {
        std::string_view datei;
        std::string_view textur;
    };
    static constexpr std::array<Herkunft, 3> quellen{{
        {"sc4_Sam.utx", "gogo_d"},
        {"sc4_Sam.utx", "gogo_n"},
        {"sc4_Sam_PC.utx", "go_s_pc"},
    }};
    std::array<bild::Bild, 3> blaetter;
    for (std::size_t i = 0; i < quellen.size(); ++i) {
        const auto [datei, name] = quellen[i];
        // A fresh halter on each pass backs that pass's paket_daten only.
        std::vector<std::uint8_t> halter;
        VERSUCH(paket_daten, paket_bytes(bytes, datei, halter));
        const auto paket = upkg::Paket::lese(paket_daten);
        if (!paket) return std::unexpected(text::f("{}: {}", datei, paket.error().debug()));
        const auto index = paket->finde_export(name, "Texture");
        if (!index) return std::unexpected(text::f("{} fehlt in {}", name, datei));
        const auto daten = paket->objekt_daten(paket_daten, *index);
        if (!daten) return ausserhalb(name);
        VERSUCH(t, textur_von(*paket, *daten, name));
        auto bild = erste_mip(t);
        if (!bild) return std::unexpected(text::f("{}: nicht auspackbar", name));
        blaetter[i] = std::move(*bild);
    }
    return blaetter;
}

}  // namespace dagent
