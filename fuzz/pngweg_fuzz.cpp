// PNG data to an RGBA picture. Headers claiming more than a million pixels
// are passed over: the decoder would allocate (and the sanitizer clear) up to
// a GiB for each, and its size limit has its own test.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse >= 24 && std::equal(daten + 12, daten + 16, "IHDR")) {
        const auto wort = [&](std::size_t i) {
            return std::uint64_t{daten[i]} << 24 | daten[i + 1] << 16 | daten[i + 2] << 8 | daten[i + 3];
        };
        if (wort(16) * wort(20) > (1u << 20)) return 0;
    }
    fuzz::melde(kit::probe::png(std::span(daten, groesse)));
    return 0;
}
