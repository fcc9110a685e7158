// PNG data to an RGBA picture. Headers claiming more than a million pixels
// are passed over: a few kilobytes of data that inflate well fill hundreds of
// megabytes of a 1-bit picture, too slow for every input, and large pictures
// and the size limits have their own tests.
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
