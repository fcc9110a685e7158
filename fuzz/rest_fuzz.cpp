// Static mesh tail blocks, read with and without the jump mark. The first
// byte chooses the mark (bit 0), the next four are the block's file position;
// the rest is the block. What reads writes again and reads back the same.
#include "eingabe.hpp"
#include "rest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse < 5) return 0;
    const bool mit_marke = daten[0] & 1;
    const std::uint32_t basis = daten[1] | daten[2] << 8 | daten[3] << 16 | std::uint32_t{daten[4]} << 24;
    const std::span<const std::uint8_t> block(daten + 5, groesse - 5);
    const auto r = rest::lese(block, mit_marke, basis);
    if (r) {
        r->groesste_dreiecksnummer();
        r->verweise_gueltig(100);
        const auto wieder = rest::lese(r->schreibe(basis), mit_marke, basis);
        fuzz::zusage(wieder.has_value() && *wieder == *r, "geschriebener Block liest sich gleich");
    }
    std::vector<std::uint8_t> kopie(block.begin(), block.end());
    rest::marke_setzen(kopie, basis, 16);
    return 0;
}
