// Little-endian byte writer and a scratch folder for the fixture builders.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace kit {

using Bytes = std::vector<std::uint8_t>;

class Schreiber {
public:
    Schreiber& u8(std::uint8_t v) { b_.push_back(v); return *this; }
    Schreiber& u16(std::uint16_t v) { return roh(v, 2); }
    Schreiber& i16(std::int16_t v) { return roh(static_cast<std::uint16_t>(v), 2); }
    Schreiber& u32(std::uint32_t v) { return roh(v, 4); }
    Schreiber& i32(std::int32_t v) { return roh(static_cast<std::uint32_t>(v), 4); }
    Schreiber& f32(float v) { std::uint32_t u; std::memcpy(&u, &v, 4); return roh(u, 4); }
    Schreiber& index(std::int64_t v);
    Schreiber& bytes(std::span<const std::uint8_t> v) { b_.insert(b_.end(), v.begin(), v.end()); return *this; }
    Schreiber& text(std::string_view s) { b_.insert(b_.end(), s.begin(), s.end()); return *this; }
    Schreiber& nullen(std::size_t n) { b_.insert(b_.end(), n, 0); return *this; }
    // Patches a u32 at an earlier position, for offsets known only later.
    Schreiber& setze_u32(std::size_t pos, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b_.at(pos + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }

    std::size_t groesse() const { return b_.size(); }
    const Bytes& daten() const { return b_; }
    Bytes fertig() { return std::move(b_); }

private:
    Schreiber& roh(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes b_;
};

// A fresh folder under the temp directory, removed with its content when the
// object goes.
class TempOrdner {
public:
    TempOrdner();
    ~TempOrdner();
    TempOrdner(const TempOrdner&) = delete;
    TempOrdner& operator=(const TempOrdner&) = delete;
    const std::filesystem::path& pfad() const { return pfad_; }
    std::filesystem::path operator/(std::string_view name) const { return pfad_ / name; }

private:
    std::filesystem::path pfad_;
};

// FNV-1a over the bytes: a digest to pin output that must have the same bits
// on every build.
std::uint64_t fingerabdruck(std::span<const std::uint8_t> b);

Bytes lies_datei(const std::filesystem::path& p);
void schreib_datei(const std::filesystem::path& p, std::span<const std::uint8_t> b);

}  // namespace kit
