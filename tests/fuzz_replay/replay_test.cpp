// Every input the fuzz targets start from (the shipped levels and scenarios) and every
// input they once crashed on (fuzz/regressions/) runs through the same code as the
// fuzzers, in the normal suite and, in CI, under the sanitizers.

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;

struct Input {
  std::string target;  // "level", "scenario", "moment" or "commands"
  fs::path file;
  bool shipped;  // a level or scenario of the game's own, which must load and pass
};
void PrintTo(const Input& i, std::ostream* os) { *os << i.target << " " << i.file.string(); }

std::vector<Input> Inputs() {
  const fs::path root = SEEKER_SOURCE_DIR;
  const std::vector<Input> folders = {
      {"level", root / "levels", true},
      {"level", root / "tests" / "scenarios" / "levels", true},
      {"level", root / "fuzz" / "regressions" / "level", false},
      {"scenario", root / "tests" / "scenarios", true},
      {"scenario", root / "fuzz" / "regressions" / "scenario", false},
      {"moment", root / "fuzz" / "regressions" / "moment", false},
      {"commands", root / "fuzz" / "regressions" / "commands", false},
  };
  std::vector<Input> inputs;
  for (const Input& folder : folders)
    for (const auto& entry : fs::directory_iterator(folder.file))
      // A level's baked navmesh beside it is no level text.
      if (entry.is_regular_file() && entry.path().filename().string().front() != '.' &&
          entry.path().extension() != ".navmesh")
        inputs.push_back({folder.target, entry.path(), folder.shipped});
  std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.file < b.file; });
  return inputs;
}

class FuzzInput : public ::testing::TestWithParam<Input> {};

TEST_P(FuzzInput, RunsThroughItsTargetCleanly) {
  std::ifstream in(GetParam().file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A shipped file that fails in the fuzzers' hands would leave them fuzzing nothing of use.
  if (GetParam().target == "level") {
    const bool loaded = seeker::fuzz::LevelInput(text.str());
    if (GetParam().shipped) EXPECT_TRUE(loaded);
  } else if (GetParam().target == "scenario") {
    const int code = seeker::fuzz::ScenarioInput(text.str());
    if (GetParam().shipped) EXPECT_EQ(code, 0);
  } else if (GetParam().target == "commands") {
    const std::string& bytes = text.str();
    seeker::fuzz::CommandsInput({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  } else {
    seeker::fuzz::MomentInput(text.str());
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzInput, ::testing::ValuesIn(Inputs()), [](const auto& info) {
  std::string name = info.param.target + "_" + info.param.file.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
