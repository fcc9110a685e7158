// The best wall time of a few runs of a piece of work, in seconds: the
// benchmarks compare such times within one run, so a busy machine shows in
// the spread rather than in the ratios.
#pragma once

#include <algorithm>
#include <chrono>

namespace bench {

template <class F>
double beste_zeit(int laeufe, F&& f) {
    double beste = 1e30;
    for (int i = 0; i < laeufe; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        beste = std::min(beste, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return beste;
}

}  // namespace bench
