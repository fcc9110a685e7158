// The second game's weapon package, or the stream holding it, asked for its
// mesh parts.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::quelle_teil(std::span(daten, groesse)));
    return 0;
}
