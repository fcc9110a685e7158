// The service pistol's OBJ models: body and magazine model in one input,
// split at the first NUL (see eingabe.hpp).
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const auto modelle = fuzz::teile(std::span(daten, groesse), 2);
    fuzz::melde(
        kit::probe::dienstpistole(modelle[0], modelle.size() > 1 ? modelle[1] : std::span<const std::uint8_t>{}));
    return 0;
}
