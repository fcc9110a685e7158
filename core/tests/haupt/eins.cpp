// With zwei.cpp, a program in which two files name the same case: the main
// must refuse `--quelle=eins`, whose filter would run the case of zwei.cpp
// too. Each keeps its case in a namespace of its own, as the test sources
// do.
#include <gtest/gtest.h>

namespace eins {

TEST(Doppelt, Fall) {}

}  // namespace eins
