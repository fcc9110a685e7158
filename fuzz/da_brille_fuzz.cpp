// The Double Agent goggle part "google_SC4" (a part record of the bundle),
// prepared and fitted onto a head.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    fuzz::melde(kit::probe::da_brille(std::span(daten, groesse)));
    return 0;
}
