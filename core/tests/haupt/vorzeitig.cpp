// A test program that ends in the middle of its run with exit code 0, as a
// Windows test does whose wine server is ended under it: scripts/testlauf
// must fail it.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

TEST(Vorzeitig, EndetMitNull) {
    std::fflush(stdout);
    std::_Exit(0);
}
