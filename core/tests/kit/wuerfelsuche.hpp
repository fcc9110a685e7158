// The weight transfer's nearest-triangle search in its first form: every
// ring tests all triangles of its whole cube of cells again. The shell search
// of the transplant must give the same answers; tests and the benchmark
// compare against it. Needs no test framework.
#pragma once

#include <cstdint>
#include <vector>

#include "anzug/dasam_schritte.hpp"

namespace kit {

struct Naechstes {
    std::uint32_t dreieck = 0;
    float abstand2 = 0;  // squared; the largest finite float when none was found
};

// One answer per skin vertex of `v.haut`, over `v.gitter`, `v.ct_punkte` and
// `v.ziel_dreiecke` as step 2 left them.
std::vector<Naechstes> wuerfelsuche(const dasam::Verpflanzung& v);

}  // namespace kit
