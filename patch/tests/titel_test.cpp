/*
 * Checks the exact window title that fenstertitel returns.
 */
#include "titel.hpp"

#include <gtest/gtest.h>

TEST(Titel, VersionOhneNullAmEnde) { EXPECT_EQ(fenster::fenstertitel(), "Kerv Vantrel v1.10"); }
