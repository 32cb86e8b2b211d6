/*
 * Runs the whole demo once on the data in the source tree, then checks its return code and the
 * milestones in its printed text.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/lib/demo.h"

namespace seeker::testing {
namespace {

TEST(Demo, GoesFromTheMenuThroughTheShopAndALockIntoTheSearchGameAndBack) {
  std::ostringstream out;
  DemoOptions options;
  options.dataRoot = SEEKER_SOURCE_DIR;
  ASSERT_EQ(RunDemo(options, out), 0) << out.str();
  const std::string text = out.str();
  // Each phrase is searched on its own, so their order is not checked.
  for (const char* expected : {"reward dialog: +100", "coins 1100", "potions held 1, coins 950; bonus entry unlocked",
                               "the cape is open, coins 350, video reward now +500", "loading screen: \"Loading\"",
                               "level spine running", "Game over:", "level menu running", "Demo finished."})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

}  // namespace
}  // namespace seeker::testing
