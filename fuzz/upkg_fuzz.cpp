// Package header and tables, and the two rewrites on whatever parsed: a
// rewritten package reads again with the same tables.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::paket(std::span(daten, groesse)));
    return 0;
}
