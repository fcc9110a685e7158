// Static mesh records: what reads writes again and reads back to the same
// bytes (compared as bytes: a NaN coordinate never equals itself); the
// edits that patch the tail block (sections, collision) run on whatever the
// tail holds.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::static_mesh(std::span(daten, groesse)));
    return 0;
}
