// The other half of eins.cpp's program.
#include <gtest/gtest.h>

namespace zwei {

TEST(Doppelt, Fall) {}

}  // namespace zwei
