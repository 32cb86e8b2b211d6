#pragma once
// A scratch data folder of a test's own (levels/ and an empty assets/), removed at the
// end: for worlds whose levels are loaded by name.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace seeker::testing {

struct LevelFolder {
  /// A folder in the temporary directory named after `tag` and this process.
  explicit LevelFolder(std::string_view tag)
      : root(std::filesystem::temp_directory_path() / (std::string(tag) + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root / "levels");
    std::filesystem::create_directories(root / "assets");
  }
  ~LevelFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  LevelFolder(const LevelFolder&) = delete;
  LevelFolder& operator=(const LevelFolder&) = delete;

  /// Writes levels/NAME.json.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(root / "levels" / (name + ".json")) << text;
  }
  std::filesystem::path Level(const std::string& name) const { return root / "levels" / (name + ".json"); }

  const std::filesystem::path root;
};

}  // namespace seeker::testing
