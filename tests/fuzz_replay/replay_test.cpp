// Every input the fuzz targets start from (the shipped levels and scenarios) and every
// input they once crashed on (fuzz/regressions/) runs through the same code as the
// fuzzers, in the normal suite and, in CI, under the sanitizers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;

struct Input {
  std::string target;  // "level" or "scenario"
  fs::path file;
};
void PrintTo(const Input& i, std::ostream* os) { *os << i.target << " " << i.file.string(); }

std::vector<Input> Inputs() {
  const fs::path root = SEEKER_SOURCE_DIR;
  const std::vector<std::pair<std::string, fs::path>> folders = {
      {"level", root / "levels"},
      {"level", root / "tests" / "scenarios" / "levels"},
      {"level", root / "fuzz" / "regressions" / "level"},
      {"scenario", root / "tests" / "scenarios"},
      {"scenario", root / "fuzz" / "regressions" / "scenario"},
  };
  std::vector<Input> inputs;
  for (const auto& [target, folder] : folders)
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
        inputs.push_back({target, entry.path()});
  std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.file < b.file; });
  return inputs;
}

class FuzzInput : public ::testing::TestWithParam<Input> {};

TEST_P(FuzzInput, RunsThroughItsTargetCleanly) {
  std::ifstream in(GetParam().file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (GetParam().target == "level") seeker::fuzz::LevelInput(text.str());
  else seeker::fuzz::ScenarioInput(text.str());
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzInput, ::testing::ValuesIn(Inputs()), [](const auto& info) {
  std::string name = info.param.target + "_" + info.param.file.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
