// The weapon sheets from the second game's texture package or stream: the
// first byte picks the weapons (bits 0 to 2: rifle, pistol, knife) and the
// rifle finish (bits 3 and 4), the rest is the package or stream.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse == 0) return 0;
    const dagent::Waffen waffen{.gewehr = (daten[0] & 1) != 0, .pistole = (daten[0] & 2) != 0, .messer = (daten[0] & 4) != 0};
    const auto anstrich = static_cast<std::uint8_t>(daten[0] >> 3 & 3);
    fuzz::melde(kit::probe::texturen_ersatz(std::span(daten + 1, groesse - 1), waffen, anstrich));
    return 0;
}
