// The peak memory of this process so far, for tests and benchmarks that must
// show a builder stays within what the 32-bit program can have (1.5 GiB).
#pragma once

#include <cstdint>

namespace kit {

// Windows: the larger of the peak of committed private memory (what a 32-bit
// address space runs out of) and the peak working set, both from
// GetProcessMemoryInfo. Linux: the peak resident size.
std::uint64_t spitzenspeicher();

}  // namespace kit
