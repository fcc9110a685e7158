#include "formate/pngweg.hpp"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "basis/datei.hpp"
#include "basis/text.hpp"

// The decoder's only instance in the program.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#include <stb_image.h>

// The failure text lives in a global; the window thread decodes previews
// while a worker may decode sheets, so it must be one per thread.
#ifndef STBI_THREAD_LOCAL
#error "stb_image without thread-local failure text"
#endif

namespace bild::pngweg {

namespace {

struct StbFrei {
    void operator()(void* p) const { stbi_image_free(p); }
};

// Colour type and bit depth from the IHDR chunk, which a PNG must start
// with; absent when it does not, and the decoder then names the fault.
struct Kopf {
    std::uint8_t tiefe;
    std::uint8_t farbtyp;
};

std::optional<Kopf> kopf(std::span<const std::uint8_t> png) {
    static constexpr std::uint8_t ihdr[4] = {'I', 'H', 'D', 'R'};
    if (png.size() < 26 || !std::equal(std::begin(ihdr), std::end(ihdr), png.begin() + 12)) return std::nullopt;
    return Kopf{png[24], png[25]};
}

// What the decoder meets in the chunks before IEND (it never looks further),
// looked at before it runs.
struct Chunks {
    // Where the empty IDAT chunks start. The decoder copies each IDAT chunk's
    // data into a buffer it allocates with the first data; an empty IDAT
    // before any data is copied to a null pointer, which is undefined even
    // for zero bytes.
    std::vector<std::size_t> leere_idat;
    // An IDAT chunk claims more data than follow it. The decoder reserves
    // room for all it claims (up to 4 GiB) before it finds them missing.
    bool idat_zu_lang = false;
};

Chunks chunks(std::span<const std::uint8_t> png) {
    static constexpr std::uint8_t idat[4] = {'I', 'D', 'A', 'T'};
    static constexpr std::uint8_t iend[4] = {'I', 'E', 'N', 'D'};
    Chunks c;
    // Chunks: length (big-endian), type, data, CRC. The decoder takes a chunk
    // as soon as its length and type are there.
    for (std::size_t p = 8; p + 8 <= png.size();) {
        const std::uint64_t laenge = std::uint64_t{png[p]} << 24 | png[p + 1] << 16 | png[p + 2] << 8 | png[p + 3];
        const auto typ = png.subspan(p + 4, 4);
        if (std::ranges::equal(typ, iend)) break;
        const bool ist_idat = std::ranges::equal(typ, idat);
        if (ist_idat && laenge == 0) c.leere_idat.push_back(p);
        const std::uint64_t rest = png.size() - p - 8;
        if (laenge > rest) {
            c.idat_zu_lang = ist_idat;
            break;
        }
        if (laenge + 4 > rest) break;
        p += 12 + static_cast<std::size_t>(laenge);
    }
    return c;
}

// Empty chunks add nothing to the image data, so a copy without them decodes
// the same.
std::vector<std::uint8_t> ohne(std::span<const std::uint8_t> png, const std::vector<std::size_t>& leere) {
    std::vector<std::uint8_t> kopie;
    kopie.reserve(png.size());
    std::size_t von = 0;
    for (const auto p : leere) {
        kopie.insert(kopie.end(), png.begin() + static_cast<std::ptrdiff_t>(von), png.begin() + static_cast<std::ptrdiff_t>(p));
        von = std::min(p + 12, png.size());
    }
    kopie.insert(kopie.end(), png.begin() + static_cast<std::ptrdiff_t>(von), png.end());
    return kopie;
}

std::string decoder_fehler() {
    // Some of stb's failures (a failed allocation, an invalid deflate block
    // type) set no reason.
    const char* grund = stbi_failure_reason();
    return grund ? grund : "PNG nicht dekodierbar";
}

}  // namespace

std::expected<Bild, std::string> lese_bytes(std::span<const std::uint8_t> png) {
    const auto c = chunks(png);
    // The decoder's own reason for data that end inside a chunk.
    if (c.idat_zu_lang) return std::unexpected("outofdata");
    std::vector<std::uint8_t> ohne_leere;
    if (!c.leere_idat.empty()) {
        ohne_leere = ohne(png, c.leere_idat);
        png = ohne_leere;
    }
    if (png.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::unexpected(text::f("PNG mit {} Byte ist zu gross", png.size()));
    }
    const auto laenge = static_cast<int>(png.size());
    const auto k = kopf(png);
    int breite = 0, hoehe = 0, kanaele = 0;
    // A stale reason from an earlier failure on this thread must not be
    // reported for this one.
    stbi__g_failure_reason = nullptr;

    if (!k || k->tiefe != 16) {
        // Palettes, low depths, tRNS and missing alpha all expand to 8-bit
        // RGBA; grey with alpha becomes (g, g, g, a).
        std::unique_ptr<stbi_uc, StbFrei> roh(stbi_load_from_memory(png.data(), laenge, &breite, &hoehe, &kanaele, 4));
        if (!roh) return std::unexpected(decoder_fehler());
        const std::size_t n = 4 * std::size_t(breite) * std::size_t(hoehe);
        return Bild{std::vector<std::uint8_t>(roh.get(), roh.get() + n), static_cast<std::uint32_t>(breite),
                    static_cast<std::uint32_t>(hoehe)};
    }

    std::unique_ptr<stbi_us, StbFrei> roh(stbi_load_16_from_memory(png.data(), laenge, &breite, &hoehe, &kanaele, 4));
    if (!roh) return std::unexpected(decoder_fehler());
    // Grey and grey with alpha both arrive as grey with alpha at 16 bits.
    if (k->farbtyp == 0 || k->farbtyp == 4) {
        return std::unexpected(text::f("PNG-Form {}/{} kann ich nicht lesen", "GrauAlpha", "Sechzehn"));
    }
    const std::size_t n = 4 * std::size_t(breite) * std::size_t(hoehe);
    std::vector<std::uint8_t> daten(n);
    for (std::size_t i = 0; i < n; ++i) daten[i] = static_cast<std::uint8_t>(roh.get()[i] >> 8);
    return Bild{std::move(daten), static_cast<std::uint32_t>(breite), static_cast<std::uint32_t>(hoehe)};
}

std::expected<Bild, std::string> lese(const std::filesystem::path& pfad) {
    auto daten = datei::lies(pfad);
    if (!daten) {
        const std::u8string name = pfad.u8string();
        return std::unexpected(text::f("{}: {}", std::string(name.begin(), name.end()), daten.error().anzeige()));
    }
    return lese_bytes(*daten);
}

}  // namespace bild::pngweg
