/*
 * Passes once core/callback.h compiles and the test program runs.
 */
#include <gtest/gtest.h>

#include "core/callback.h"

TEST(Smoke, Builds) { SUCCEED(); }
