/*
 * Out-of-line parts of the byte kit: index encoding goes to reader::schreibe_index, TempOrdner
 * retries folder names until one is new, and files are read and written whole in binary mode.
 */
#include "bytes.hpp"

#include <atomic>
#include <fstream>
#include <random>

#include "basis/reader.hpp"

namespace kit {

Schreiber& Schreiber::index(std::int64_t v) {
    reader::schreibe_index(v, b_);
    return *this;
}

TempOrdner::TempOrdner() {
    // Shared by all TempOrdner objects, so names stay distinct even if the random device repeats a
    // value.
    static std::atomic<unsigned> zaehler{0};
    std::random_device zufall;
    const auto basis = std::filesystem::temp_directory_path();
    for (;;) {
        pfad_ = basis / ("kv-test-" + std::to_string(zufall()) + "-" + std::to_string(zaehler++));
        // create_directory returns false when the folder already exists, so the loop tries again
        // with a new name.
        if (std::filesystem::create_directory(pfad_)) break;
    }
}

TempOrdner::~TempOrdner() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(pfad_, ec);
}

std::uint64_t fingerabdruck(std::span<const std::uint8_t> b) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // FNV-1a step: xor the byte in, then multiply by the 64-bit FNV prime, starting from the
    // offset basis.
    for (const auto c : b) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

Bytes lies_datei(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void schreib_datei(const std::filesystem::path& p, std::span<const std::uint8_t> b) {
    std::ofstream aus(p, std::ios::binary | std::ios::trunc);
    aus.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace kit
