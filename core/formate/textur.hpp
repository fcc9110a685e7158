// The engine's texture objects: pixel formats, mips, the texture model shared
// with DDS files, and the codec between a mip's bytes and an RGBA picture.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basis/reader.hpp"
#include "formate/bild.hpp"
#include "formate/upkg.hpp"

namespace textur {

// The pixel format byte. Bytes without a known code stay as they were read,
// so that a texture written back keeps them.
class Format {
public:
    enum Code : std::uint8_t { P8, RGBA7, RGB16, DXT1, RGB8, RGBA8, NODATA, DXT3, DXT5, L8, G16, RRRGGGBBB, V8U8, Unbekannt };

    Format(Code code = P8) : roh_(code) {}
    static Format aus_byte(std::uint8_t roh) {
        Format f;
        f.roh_ = roh;
        return f;
    }

    Code code() const { return roh_ < Unbekannt ? static_cast<Code>(roh_) : Unbekannt; }
    std::uint8_t byte() const { return roh_; }
    // "DXT1" and so on; an unknown byte as "Format {}".
    std::string name() const;
    // Bytes of one mip (sides taken as at least 1); absent where the format
    // defines no layout. Saturates instead of wrapping for absurd sides.
    std::optional<std::uint64_t> bytes(std::uint32_t breite, std::uint32_t hoehe) const;

    bool operator==(const Format&) const = default;

private:
    std::uint8_t roh_;
};

struct Mip {
    std::vector<std::uint8_t> daten;
    std::uint32_t breite = 0;
    std::uint32_t hoehe = 0;
    // As read from the file; writers compute every mark anew.
    std::uint32_t marke = 0;
    bool operator==(const Mip&) const = default;
};

struct Textur {
    std::int64_t palette = 0;  // object reference of the palette, 0 for none
    std::vector<Mip> mips;     // largest first
    std::uint32_t usize = 0;
    std::uint32_t vsize = 0;
    Format format;
    bool operator==(const Textur&) const = default;
};

// Palette colours: red, green, blue, alpha, copied unchanged into pixels.
using Palette = std::vector<bild::Pixel>;

// The pixel data of one mip in `format`: DXT1, DXT3, DXT5, RGBA8 and L8.
std::expected<std::vector<std::uint8_t>, std::string> packe(const bild::Bild& bild, Format format);

// Mip `mip` as an RGBA picture; absent for a mip that does not exist, a
// format without decoder, "P8" without palette, or sides beyond 8192.
// Short data leave the remaining pixels transparent black.
std::optional<bild::Bild> nach_rgba(const Textur& textur, std::size_t mip, const std::optional<Palette>& palette = std::nullopt);

// Encoded mips from the picture down, halving while both sides exceed
// `min_seite` (taken as at least 1); every jump mark 0.
std::expected<std::vector<Mip>, std::string> mipkette(const bild::Bild& bild, Format format, std::uint32_t min_seite);

// A texture of the picture's size with its whole chain; both sides must be
// powers of two.
std::expected<Textur, std::string> aus_bild(const bild::Bild& bild, Format format, std::uint32_t min_seite);

// Texture objects in packages. Every stored mip carries a jump mark: the
// absolute file offset of the byte right after its pixel data. Writers
// compute the marks from the offset the object data will stand at.

// `namen` is the package's name list, needed by the property list.
reader::Ergebnis<Textur> lese(std::span<const std::uint8_t> daten, std::span<const std::string> namen);

// New object data: the property list of `daten` (size, clamp, bits and
// format tags set from `textur`, the properties in `weglassen` left out),
// then the texture's mips with marks for data standing at `basis`.
std::expected<std::vector<std::uint8_t>, std::string> schreibe_ohne(std::span<const std::uint8_t> daten,
                                                                    std::span<const std::string> namen,
                                                                    const Textur& textur, std::uint32_t basis,
                                                                    const std::vector<std::string_view>& weglassen);
std::expected<std::vector<std::uint8_t>, std::string> schreibe(std::span<const std::uint8_t> daten,
                                                               std::span<const std::string> namen, const Textur& textur,
                                                               std::uint32_t basis);

reader::Ergebnis<Palette> lese_palette(std::span<const std::uint8_t> daten, std::span<const std::string> namen);

// The palette the texture refers to; absent for no reference, an import, an
// export that is not there or lies outside `bytes`, or one that does not read.
std::optional<Palette> palette_von(const upkg::Paket& paket, std::span<const std::uint8_t> bytes, const Textur& textur);

struct MarkenStand {
    std::size_t richtig = 0;           // textures whose marks all point right
    std::vector<std::string> falsch;  // names of the first 12 others
    bool operator==(const MarkenStand&) const = default;
};

// Checks the marks of every Texture export of a package. A texture that does
// not read counts as wrong: its marks cannot be vouched for.
std::expected<MarkenStand, std::string> marken_stand(std::span<const std::uint8_t> paket);

// Rewrites every Texture export whose marks do not fit its place; returns
// how many. The bytes change only when every texture could be rewritten at
// its old length.
std::expected<std::size_t, std::string> marken_richten_paket(std::vector<std::uint8_t>& paket);

}  // namespace textur
