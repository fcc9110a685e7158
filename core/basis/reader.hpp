// The little-endian cursor every byte format is read through, the shared read
// error, and the engine's compact index.
//
// Object references (package records) are signed 64-bit: n > 0 is export
// n - 1, n < 0 is import -n - 1, 0 is none.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace reader {

struct LeseFehler {
    struct Ende {
        std::uint32_t offset;
        std::uint32_t brauche;
        std::uint32_t habe;
        bool operator==(const Ende&) const = default;
    };
    struct Unplausibel {
        std::string text;
        bool operator==(const Unplausibel&) const = default;
    };
    std::variant<Ende, Unplausibel> art;

    static LeseFehler unplausibel(std::string text) { return {Unplausibel{std::move(text)}}; }

    std::string anzeige() const;
    std::string debug() const;
    bool operator==(const LeseFehler&) const = default;
};

template <class T>
using Ergebnis = std::expected<T, LeseFehler>;

class Leser {
public:
    explicit Leser(std::span<const std::uint8_t> bytes, std::uint32_t position = 0);

    std::uint32_t position() const { return pos_; }
    void setze_position(std::uint32_t p) { pos_ = p; }
    std::uint32_t laenge() const { return static_cast<std::uint32_t>(bytes_.size()); }

    Ergebnis<std::uint8_t> u8();
    Ergebnis<std::uint16_t> u16();
    Ergebnis<std::int16_t> i16();
    Ergebnis<std::uint32_t> u32();
    Ergebnis<std::int32_t> i32();
    Ergebnis<float> f32();
    Ergebnis<std::span<const std::uint8_t>> nimm(std::uint32_t n);
    Ergebnis<std::int64_t> index();

private:
    template <class T>
    Ergebnis<T> lies();
    Ergebnis<std::span<const std::uint8_t>> bereich(std::uint32_t n);

    std::span<const std::uint8_t> bytes_;
    std::uint32_t pos_;
};

void schreibe_index(std::int64_t wert, std::vector<std::uint8_t>& ziel);
std::size_t index_laenge(std::int64_t wert);

}  // namespace reader
