// The second game's `.lin` streams, filling a wish from them, and the weapon
// package source.
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "basis/bytes.hpp"
#include "basis/datei.hpp"
#include "basis/ergebnis.hpp"
#include "basis/text.hpp"
#include "formate/dagent.hpp"

namespace dagent {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kPaketTag = 0x9E2A83C1;
constexpr std::uint8_t kX = 'X';
constexpr std::size_t kRueckblick = 600;     // from the name back to the path's start
constexpr std::size_t kMarkenFenster = 1024;  // from the path's start to the repeated size marker
constexpr std::size_t kSatzKopf = 10;         // from, 'X', to, 'X'
// A package of the second game is a few dozen MiB; a larger declared size is
// a false hit or a damaged stream, and must not become an allocation.
constexpr std::uint64_t kMaxDatei = 512ull << 20;

constexpr std::array<std::uint8_t, 6> kPfadAnfang = {'.', 0, '.', 0, '\\', 0};

using bytes::u32_bei;

// The fixed file names are ASCII, one UTF-16 unit each.
std::vector<std::uint8_t> utf16(std::string_view name) {
    std::vector<std::uint8_t> aus;
    aus.reserve(2 * name.size());
    for (char c : name) {
        aus.push_back(static_cast<std::uint8_t>(c));
        aus.push_back(0);
    }
    return aus;
}

// Start of the file record's path for a hit of the name at p: the last
// "..\" ending at or before p within the look-back, framed by the head
// marker's two 'X'.
std::optional<std::size_t> pfad_start(std::span<const std::uint8_t> s, std::size_t p) {
    const auto von = s.begin() + static_cast<std::ptrdiff_t>(p - std::min(p, kRueckblick));
    const auto bis = s.begin() + static_cast<std::ptrdiff_t>(p);
    const auto da = std::find_end(von, bis, kPfadAnfang.begin(), kPfadAnfang.end());
    if (da == bis) return std::nullopt;
    const auto k = static_cast<std::size_t>(da - s.begin());
    if (k < 6 || s[k - 6] != kX || s[k - 1] != kX) return std::nullopt;
    return k;
}

// The candidates for a stream in the second game's folder, in search order.
std::optional<fs::path> finde_strom(const fs::path& ordner, std::string_view name) {
    const fs::path kandidaten[] = {ordner / name, ordner / "System" / name, ordner / "SCDA-Offline" / name,
                                   ordner / "SCDA-Offline/System" / name};
    for (const auto& k : kandidaten) {
        if (datei::existiert(k)) return k;
    }
    return std::nullopt;
}

Ergebnis<std::vector<std::uint8_t>> aus_strom(const fs::path& pfad, std::string_view name) {
    auto strom = datei::lies(pfad);
    if (!strom) return std::unexpected(text::f("{}: {}", datei::pfadtext(pfad), strom.error().anzeige()));
    return datei_auszug(*strom, name);
}

}  // namespace

bool ist_paket(std::span<const std::uint8_t> bytes) { return bytes.size() >= 4 && u32_bei(bytes, 0) == kPaketTag; }

bool leer_geblieben(std::span<const std::uint8_t> daten) {
    const auto kopf = daten.first(std::min<std::size_t>(daten.size(), 64));
    return std::all_of(kopf.begin(), kopf.end(), [](std::uint8_t b) { return b == 0; });
}

Ergebnis<std::vector<std::uint8_t>> datei_auszug(std::span<const std::uint8_t> s, std::string_view name) {
    const auto nadel = utf16(name);
    const std::size_t laenge = s.size();

    std::size_t k = 0;
    for (std::size_t start = 0;;) {
        const auto treffer = std::search(s.begin() + static_cast<std::ptrdiff_t>(start), s.end(), nadel.begin(), nadel.end());
        if (treffer == s.end()) return std::unexpected(text::f("{} steht nicht im lin", name));
        const auto p = static_cast<std::size_t>(treffer - s.begin());
        if (const auto pfad = pfad_start(s, p)) {
            k = *pfad;
            break;
        }
        start = p + 1;
    }

    const std::uint32_t groesse = u32_bei(s, k - 5);
    const std::array<std::uint8_t, 6> marke = {kX,
                                               static_cast<std::uint8_t>(groesse),
                                               static_cast<std::uint8_t>(groesse >> 8),
                                               static_cast<std::uint8_t>(groesse >> 16),
                                               static_cast<std::uint8_t>(groesse >> 24),
                                               kX};
    const auto fenster_ende = s.begin() + static_cast<std::ptrdiff_t>(std::min(k + kMarkenFenster, laenge));
    const auto m = std::search(s.begin() + static_cast<std::ptrdiff_t>(k), fenster_ende, marke.begin(), marke.end());
    if (m == fenster_ende) return std::unexpected(std::string("Kopfsatz ohne Groessenmarke"));
    // Larger than the stream is fine within the limit: a stream cut short
    // gives a file whose tail stays zero.
    if (groesse > kMaxDatei) {
        return std::unexpected(text::f("{}: {} B im lin von {} B nicht plausibel", name, groesse, laenge));
    }

    std::vector<std::uint8_t> datei(groesse, 0);
    // Positions in 64 bits: a record's length comes from the stream.
    for (std::uint64_t r = static_cast<std::uint64_t>(m - s.begin()) + kSatzKopf; r + kSatzKopf <= laenge;) {
        if (s[r + 4] != kX || s[r + 9] != kX) break;
        const std::uint32_t von = u32_bei(s, r);
        const std::uint32_t bis = u32_bei(s, r + 5);
        if (bis <= von || bis > groesse) break;
        const std::uint64_t n = std::min<std::uint64_t>(bis - von, laenge - (r + kSatzKopf));
        const auto quelle = s.begin() + static_cast<std::ptrdiff_t>(r + kSatzKopf);
        std::copy(quelle, quelle + static_cast<std::ptrdiff_t>(n), datei.begin() + von);
        r += kSatzKopf + (bis - von);
    }
    return datei;
}

Ergebnis<einbau::Bericht> wunsch_fuellen(einbau::Wunsch& w) {
    einbau::Bericht bericht;
    if (w.da_buendel || (w.da_daten && w.da_texturen)) return bericht;
    if (!w.da_ordner) {
        if (w.da_daten) return bericht;
        return std::unexpected(std::string("Double Agent braucht da_ordner oder da_daten"));
    }
    const fs::path& ordner = *w.da_ordner;

    if (!w.da_daten) {
        const auto pfad = finde_strom(ordner, "Common.lin");
        if (!pfad) return std::unexpected(text::f("Common.lin nicht unter {} gefunden", datei::pfadtext(ordner)));
        VERSUCH(paket, aus_strom(*pfad, "Ingredients_obj.usx"));
        bericht.push_back(text::f("Double Agent: Waffenpaket aus {} ({} B)", datei::pfadtext(*pfad), paket.size()));
        w.da_daten = std::make_shared<const std::vector<std::uint8_t>>(std::move(paket));
    }

    if (!w.da_texturen) {
        const auto pfad = finde_strom(ordner, "CommonTex.lin");
        if (!pfad) {
            bericht.emplace_back("CommonTex.lin nicht gefunden -- Geometrie kommt, die Blaetter bleiben CT");
            return bericht;
        }
        VERSUCH(paket, aus_strom(*pfad, "Ingredients_Tex.utx"));
        bericht.push_back(text::f("Double Agent: Texturpaket aus {} ({} B)", datei::pfadtext(*pfad), paket.size()));
        w.da_texturen = std::make_shared<const std::vector<std::uint8_t>>(std::move(paket));
    }
    return bericht;
}

Ergebnis<Quelle> Quelle::neu(std::vector<std::uint8_t> bytes) {
    if (!ist_paket(bytes)) {
        VERSUCH(paket, datei_auszug(bytes, "Ingredients_obj.usx"));
        bytes = std::move(paket);
    }
    auto paket = upkg::Paket::lese(bytes);
    if (!paket) return std::unexpected(text::f("DA-Paket unlesbar: {}", paket.error().debug()));
    return Quelle(std::move(bytes), std::move(*paket));
}

}  // namespace dagent
