#pragma once
// `seeker demo`: plays the search game headless as a player would, printing a transcript.

#include <cstdint>
#include <ostream>
#include <string>

namespace seeker {

struct DemoOptions {
  std::string prefsPath = ":memory:";
  std::uint64_t seed = 1;
  std::string dataRoot;  // folder with levels/ and assets/
};

/// Returns the process exit code.
int RunDemo(const DemoOptions& options, std::ostream& out);

}  // namespace seeker
