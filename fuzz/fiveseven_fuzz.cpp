// The Five-seveN's OBJ models through a file source: the first byte picks
// the part variant, the rest holds "model_0.obj" onwards split at NULs (see
// eingabe.hpp); a model not in the input is a missing file.
#include "eingabe.hpp"
#include "kit/proben.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse == 0) return 0;
    const auto fassung = daten[0] % 2 ? fiveseven::Fassung::Genau : fiveseven::Fassung::Bewaehrt;
    fuzz::melde(kit::probe::fiveseven(fuzz::teile(std::span(daten + 1, groesse - 1), 4), fassung));
    return 0;
}
