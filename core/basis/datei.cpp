/*
 * Holds the platform-neutral half of the file layer: error kind names, the two text forms of an
 * error, the open shortcuts, move-only ownership of the handle, range-checked reads and whole-file
 * helpers. The platform files provide opening, size, positioned reads and writes, and the error
 * from a system code. A Datei owns one handle; moving hands it over and leaves kein_griff behind,
 * so only one object ever closes it. Reads go through groesse first, so a range beyond the current
 * end fails before any buffer is allocated.
 */
#include "basis/datei.hpp"

#include <utility>

#include "basis/ergebnis.hpp"
#include "basis/text.hpp"

namespace datei {

// Other, and any value outside the enum, falls out of the switch to the final return.
const char* art_name(Art art) {
    switch (art) {
        case Art::NotFound: return "NotFound";
        case Art::PermissionDenied: return "PermissionDenied";
        case Art::AlreadyExists: return "AlreadyExists";
        case Art::InvalidInput: return "InvalidInput";
        case Art::UnexpectedEof: return "UnexpectedEof";
        case Art::DirectoryNotEmpty: return "DirectoryNotEmpty";
        case Art::IsADirectory: return "IsADirectory";
        case Art::NotADirectory: return "NotADirectory";
        case Art::StorageFull: return "StorageFull";
        case Art::OutOfMemory: return "OutOfMemory";
        case Art::Other: break;
    }
    return "Other";
}

// No system code is attached, so anzeige shows only the message.
IoFehler IoFehler::dateiende() { return {std::nullopt, Art::UnexpectedEof, "failed to fill whole buffer"}; }

std::string IoFehler::anzeige() const {
    if (!code) return meldung;
    return text::f("{} (os error {})", meldung, *code);
}

std::string IoFehler::debug() const {
    // The doubled braces come out as single braces, matching the forms shown in the header.
    if (!code) return text::f("Error {{ kind: {}, message: {} }}", art_name(art), text::debug(meldung));
    return text::f("Os {{ code: {}, kind: {}, message: {} }}", *code, art_name(art), text::debug(meldung));
}

Ergebnis<Datei> Datei::lesen(const fs::path& pfad) { return oeffne(pfad, Modus::Lesen); }
Ergebnis<Datei> Datei::aendern(const fs::path& pfad) { return oeffne(pfad, Modus::Aendern); }
Ergebnis<Datei> Datei::erzeugen(const fs::path& pfad) { return oeffne(pfad, Modus::Erzeugen); }

// The source is left with kein_griff, so its destructor does nothing.
Datei::Datei(Datei&& andere) noexcept : griff_(std::exchange(andere.griff_, kein_griff)) {}

Datei& Datei::operator=(Datei&& andere) noexcept {
    if (this != &andere) {
        // The own handle is closed before taking the other; the self-check keeps an object from
        // closing the handle it is about to keep.
        schliesse();
        griff_ = std::exchange(andere.griff_, kein_griff);
    }
    return *this;
}

Datei::~Datei() { schliesse(); }

Ergebnis<std::vector<std::uint8_t>> Datei::lies_stueck(std::uint64_t pos, std::uint64_t laenge) const {
    VERSUCH(dateigroesse, groesse());
    // Comparing laenge with size − pos, after pos ≤ size is known, cannot overflow the way pos +
    // laenge could. Example: size 8 and pos 10 is refused at once.
    if (pos > dateigroesse || laenge > dateigroesse - pos) return std::unexpected(IoFehler::dateiende());
    // A 32-bit process cannot hold every range a file can have.
    if (laenge > std::vector<std::uint8_t>().max_size()) {
        return std::unexpected(IoFehler{std::nullopt, Art::OutOfMemory, "too large for memory"});
    }
    std::vector<std::uint8_t> daten(static_cast<std::size_t>(laenge));
    PRUEFE(lies_an(pos, daten));
    return daten;
}

Ergebnis<std::vector<std::uint8_t>> lies(const fs::path& pfad) {
    VERSUCH(datei, Datei::lesen(pfad));
    VERSUCH(groesse, datei.groesse());
    return datei.lies_stueck(0, groesse);
}

Ergebnis<void> schreibe(const fs::path& pfad, std::span<const std::uint8_t> daten) {
    VERSUCH(datei, Datei::erzeugen(pfad));
    // Because erzeugen empties the file first, a complete write leaves exactly these bytes.
    return datei.schreibe_an(0, daten);
}

// Any failure to read metadata, not only NotFound, counts as not existing.
bool existiert(const fs::path& pfad) { return metadaten(pfad).has_value(); }

std::string pfadtext(const fs::path& pfad) {
    const auto& roh = pfad.native();
#ifdef _WIN32
    // UTF-16 as the system keeps it; a lone surrogate becomes U+FFFD instead
    // of failing the conversion.
    return text::utf16_verlustig({reinterpret_cast<const std::uint16_t*>(roh.data()), roh.size()});
#else
    return text::utf8_verlustig({reinterpret_cast<const std::uint8_t*>(roh.data()), roh.size()});
#endif
}

}  // namespace datei
