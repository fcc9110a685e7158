// The second game's sheets from the bundle, the neutral sheets and the fill
// of transparent texels.
#include <algorithm>
#include <array>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "formate/dagent.hpp"
#include "formate/pngweg.hpp"

namespace dagent {

namespace {

// Prefix and suffix that mark a bundle entry as a sheet; `blattname` strips both to get the
// sheet's name.
constexpr std::string_view kBlatt = "blatt/";
constexpr std::string_view kPng = ".png";
// `transparente_fuellen` uses this both to find the texels it grows from and to decide which ones
// it fills, so 15 itself still counts as transparent.
constexpr std::uint8_t kGesetzt = 15;  // alpha above this counts as a set texel

// The bundle's word for a rifle finish; none for the standard finish.
std::optional<std::string_view> anstrich_wort(std::uint8_t anstrich) {
    // Finish 0 and any value above 3 give no word, so `blaetter_aus_buendel` then returns the base
    // sheets unchanged.
    switch (anstrich) {
        case 1: return "camo";
        case 2: return "arctic";
        case 3: return "white";
        default: return std::nullopt;
    }
}

// The sheet name of a "blatt/<name>.png" entry.
std::optional<std::string_view> blattname(std::string_view eintrag) {
    // The size check keeps the length arithmetic below from wrapping; an entry named exactly
    // "blatt/.png" passes and gives an empty name.
    if (!eintrag.starts_with(kBlatt) || !eintrag.ends_with(kPng) || eintrag.size() < kBlatt.size() + kPng.size()) {
        return std::nullopt;
    }
    // For example "blatt/FN2000_Frame.camo.png" gives "FN2000_Frame.camo".
    return eintrag.substr(kBlatt.size(), eintrag.size() - kBlatt.size() - kPng.size());
}

}  // namespace

// Case-sensitive prefix tests: "FN2000_SAM_Frame" belongs to the rifle, while "fn57_x" or "Glow"
// match no prefix and are always taken.
bool Waffen::nimmt(std::string_view ct_name) const {
    if (ct_name.starts_with("FN57")) return pistole;
    if (ct_name.starts_with("FN2000")) return gewehr;
    if (ct_name.starts_with("Knife")) return messer;
    return true;
}

// Only the text after the last point counts, so "A.camo.x" is no variant and a name without a
// point is always a base sheet.
bool ist_variante(std::string_view blattname) {
    const auto punkt = blattname.rfind('.');
    if (punkt == std::string_view::npos) return false;
    const auto wort = blattname.substr(punkt + 1);
    return wort == "camo" || wort == "white" || wort == "arctic" || wort == "standard";
}

// Two passes over the bundle. The first collects the base sheets in bundle order. The second lays
// the chosen finish over them. Any PNG that fails to decode in either pass fails the whole call.
Ergebnis<Blaetter> blaetter_aus_buendel(const einbau::Buendel& buendel, Waffen waffen, std::uint8_t anstrich) {
    Blaetter blaetter;
    for (const auto& e : buendel.eintraege()) {
        const auto name = blattname(e.name);
        // Variants are skipped here even when they match the finish; only the second pass takes
        // them.
        if (!name || ist_variante(*name) || !waffen.nimmt(*name)) continue;
        VERSUCH(bild, bild::pngweg::lese_bytes(e.bytes));
        blaetter.emplace_back(std::string(*name), std::move(bild));
    }

    // With no finish word, every variant is ignored, ".standard" entries included, because
    // `anstrich_wort` never yields "standard".
    const auto wort = anstrich_wort(anstrich);
    if (!wort) return blaetter;
    for (const auto& e : buendel.eintraege()) {
        const auto name = blattname(e.name);
        if (!name || !ist_variante(*name)) continue;
        // `ist_variante` has just found a point, so `punkt` is never npos here.
        const auto punkt = name->rfind('.');
        const auto basis = name->substr(0, punkt);
        // The weapon filter sees the base name: "FN2000_X.camo" is judged as "FN2000_X".
        if (name->substr(punkt + 1) != *wort || !waffen.nimmt(basis)) continue;
        VERSUCH(bild, bild::pngweg::lese_bytes(e.bytes));
        // A replaced sheet keeps its base's place in the list, and a variant without a base is
        // appended at the end. When two entries share a base and finish, the later entry wins.
        const auto da = std::find_if(blaetter.begin(), blaetter.end(), [&](const auto& b) { return b.first == basis; });
        if (da != blaetter.end()) {
            da->second = std::move(bild);
        } else {
            blaetter.emplace_back(std::string(basis), std::move(bild));
        }
    }
    return blaetter;
}

// Fixed order diffuse, normal, specular; a missing or undecodable entry fails the whole call.
Ergebnis<std::array<bild::Bild, 3>> brille_blaetter_aus_buendel(const einbau::Buendel& buendel) {
    std::array<bild::Bild, 3> blaetter;
    const std::array<std::string_view, 3> staemme = {"gogo_d", "gogo_n", "gogo_s"};
    for (std::size_t i = 0; i < staemme.size(); ++i) {
        const auto* e = buendel.finde(text::f("brille/{}.png", staemme[i]));
        if (!e) return std::unexpected(text::f("brille/{}.png fehlt im Buendel", staemme[i]));
        VERSUCH(bild, bild::pngweg::lese_bytes(e->bytes));
        blaetter[i] = std::move(bild);
    }
    return blaetter;
}

bild::Bild neutrales_blatt(char kanal, std::uint32_t breite, std::uint32_t hoehe) {
    // Only an uppercase 'N' gives the normal colour; every other character, 'n' included, gives
    // the grey. Both are fully opaque.
    const bild::Pixel farbe = kanal == 'N' ? bild::Pixel{128, 128, 255, 255} : bild::Pixel{70, 70, 70, 255};
    bild::Bild b = bild::Bild::neu(breite, hoehe);
    // Copies the four bytes into every pixel; a zero size gives no bytes, and the loop never runs.
    for (std::size_t i = 0; i < b.daten.size(); i += 4) std::copy(farbe.begin(), farbe.end(), b.daten.begin() + i);
    return b;
}

void transparente_fuellen(bild::Bild& b) {
    // Grows the set texels outwards one ring at a time. Each ring is exactly
    // the texels a pass over the whole picture would set next, and only its
    // texels and their neighbours are looked at, so a picture with a few
    // opaque texels costs one visit per texel instead of one full pass per
    // ring.
    const std::size_t w = b.breite, h = b.hoehe, n = w * h;
    // Offen is a transparent texel not yet reached, Gesetzt one that has a colour, and ImRing one
    // queued for the current ring.
    enum : std::uint8_t { Offen, Gesetzt, ImRing };
    std::vector<std::uint8_t> zustand(n, Offen);
    std::size_t gesetzt = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (b.daten[4 * i + 3] > kGesetzt) {
            zustand[i] = Gesetzt;
            ++gesetzt;
        }
    }
    // An empty picture also returns here, because it has no set texel.
    if (gesetzt == 0 || gesetzt == n) return;

    // Calls `tu` for each of the up to four edge neighbours (no diagonals), skipping the ones
    // outside the picture.
    const auto nachbarn = [&](std::size_t i, auto&& tu) {
        const std::size_t x = i % w, y = i / w;
        if (x > 0) tu(i - 1);
        if (x + 1 < w) tu(i + 1);
        if (y > 0) tu(i - w);
        if (y + 1 < h) tu(i + w);
    };
    std::vector<std::uint32_t> ring;
    // Marking a texel ImRing the moment it is queued keeps it from entering the ring twice when
    // several set texels touch it.
    const auto ringe_weiter = [&](std::size_t i) {
        nachbarn(i, [&](std::size_t j) {
            if (zustand[j] != Offen) return;
            zustand[j] = ImRing;
            ring.push_back(static_cast<std::uint32_t>(j));
        });
    };
    // The first ring is every open texel next to an opaque one.
    for (std::size_t i = 0; i < n; ++i) {
        if (zustand[i] == Gesetzt) ringe_weiter(i);
    }

    std::vector<std::array<std::uint8_t, 3>> farben;
    std::vector<std::uint32_t> letzter;
    while (!ring.empty()) {
        farben.clear();
        // Each ring texel was queued from a set neighbour, so `anzahl` is at least 1. Texels of
        // the same ring are still ImRing and do not feed each other. For example, neighbours
        // (200,0,0) and (101,50,0) give (150,25,0), since the division truncates.
        for (const auto i : ring) {
            std::array<unsigned, 3> summe{};
            unsigned anzahl = 0;
            nachbarn(i, [&](std::size_t j) {
                if (zustand[j] != Gesetzt) return;
                for (int k = 0; k < 3; ++k) summe[k] += b.daten[4 * j + k];
                ++anzahl;
            });
            farben.push_back({static_cast<std::uint8_t>(summe[0] / anzahl), static_cast<std::uint8_t>(summe[1] / anzahl),
                              static_cast<std::uint8_t>(summe[2] / anzahl)});
        }
        // States switch to Gesetzt only after every average of this ring is computed, so the
        // result does not depend on the order of the ring; alpha bytes are left alone.
        for (std::size_t k = 0; k < ring.size(); ++k) {
            std::copy(farben[k].begin(), farben[k].end(), b.daten.begin() + 4 * std::size_t{ring[k]});
            zustand[ring[k]] = Gesetzt;
        }
        // The next ring grows from the texels just set. Because the grid is connected through edge
        // neighbours, the loop ends only when every texel is set.
        letzter.swap(ring);
        ring.clear();
        for (const auto i : letzter) ringe_weiter(i);
    }
}

}  // namespace dagent
