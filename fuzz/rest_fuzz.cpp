// Static mesh tail blocks, read with and without the jump mark. The first
// byte chooses the mark (bit 0), the next four are the block's file position;
// the rest is the block.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse < 5) return 0;
    const std::uint32_t basis = daten[1] | daten[2] << 8 | daten[3] << 16 | std::uint32_t{daten[4]} << 24;
    fuzz::melde(kit::probe::restblock(std::span(daten + 5, groesse - 5), daten[0] & 1, basis));
    return 0;
}
