/*
 * Checks which path ResolveLevelName gives for a level name, and which names it refuses with a
 * LevelError. The fixture builds a real folder tree on disk once per suite, and the tests only
 * read it. Accepted names are compared with the exact path; refused ones go through Refusal, which
 * turns the exception into text to match. The parameterised suite inherits the fixture, so the
 * tree is built and removed again for it.
 */
#include "host/level_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host/level_loader.h"

namespace {

using namespace seeker;
namespace fs = std::filesystem;

// levels/ with a file, a subfolder, links that stay inside and links that lead out.
class LevelNames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One folder per process: ctest runs each test of this suite in a process of its own, at once.
    root_ = fs::temp_directory_path() / ("level_names_test_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left: create_symlink throws if the
    // link already exists.
    fs::remove_all(root_);
    const fs::path levels = root_ / "levels";
    fs::create_directories(levels / "bonus");
    // A directory with a level file's name: "folder" finds something on disk that is still not a
    // file.
    fs::create_directories(levels / "folder.json");
    fs::create_directories(root_ / "outside");
    for (const fs::path& f : {levels / "menu.json", levels / "bonus" / "cave.json", root_ / "outside" / "secret.json",
                              root_ / "levels-other" / "x.json"}) {
      // An ofstream creates no folders, and levels-other is made only here.
      fs::create_directories(f.parent_path());
      std::ofstream(f) << "{}";
    }
    fs::create_symlink("menu.json", levels / "alias.json");
    fs::create_directory_symlink("bonus", levels / "extra");
    fs::create_symlink(root_ / "outside" / "secret.json", levels / "secret.json");
    // A relative target is read from the link's own folder, so this one climbs from levels/ to
    // root_.
    fs::create_symlink("../outside/secret.json", levels / "relative.json");
    fs::create_directory_symlink(root_ / "outside", levels / "out");
    // A sibling whose name starts like the folder's is still outside it.
    fs::create_symlink(root_ / "levels-other" / "x.json", levels / "sibling.json");
  }
  // remove_all deletes links without following them.
  static void TearDownTestSuite() { fs::remove_all(root_); }
  static fs::path Levels() { return root_ / "levels"; }

  // Gives the message of the LevelError, or "(resolved)" when nothing is thrown, which no expected
  // message matches. Other exceptions pass through and fail the test.
  static std::string Refusal(std::string_view name) {
    try {
      ResolveLevelName(Levels(), name);
    } catch (const LevelError& e) {
      return e.what();
    }
    return "(resolved)";
  }

  static inline fs::path root_;
};

TEST_F(LevelNames, ResolveInsideTheFolderWithOrWithoutTheExtension) {
  EXPECT_EQ(ResolveLevelName(Levels(), "menu"), Levels() / "menu.json");
  EXPECT_EQ(ResolveLevelName(Levels(), "menu.json"), Levels() / "menu.json");
  EXPECT_EQ(ResolveLevelName(Levels(), "bonus/cave"), Levels() / "bonus" / "cave.json");
  // Links that stay inside are followed.
  EXPECT_EQ(ResolveLevelName(Levels(), "alias"), Levels() / "alias.json");
  // The path keeps the link's name, extra, rather than its target, bonus.
  EXPECT_EQ(ResolveLevelName(Levels(), "extra/cave"), Levels() / "extra" / "cave.json");
}

struct Refused {
  const char* name;
  const char* why;
};
// GoogleTest finds this by argument type and shows the level name in place of the struct's raw
// bytes.
void PrintTo(const Refused& r, std::ostream* os) { *os << '"' << r.name << '"'; }

class RefusedLevelName : public LevelNames, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedLevelName, IsALevelErrorNamingTheLevel) {
  EXPECT_THAT(Refusal(GetParam().name),
              ::testing::AllOf(::testing::StartsWith("level \"" + std::string(GetParam().name) + "\": "),
                               ::testing::HasSubstr(GetParam().why)));
}

// "bonus/../menu" would end inside the folder, yet any ".." is refused.
INSTANTIATE_TEST_SUITE_P(
    LevelNames, RefusedLevelName,
    ::testing::Values(Refused{"", "a level name is empty"},
                      Refused{"/etc/passwd", "not by an absolute path"},
                      Refused{"../outside/secret", "cannot step out of the levels folder with \"..\""},
                      Refused{"bonus/../../outside/secret", "with \"..\""},
                      Refused{"bonus/../menu", "with \"..\""},
                      Refused{"secret", "leads outside the levels folder"},
                      Refused{"relative", "leads outside the levels folder"},
                      Refused{"out/secret", "leads outside the levels folder"},
                      Refused{"sibling", "leads outside the levels folder"},
                      Refused{"nope", "no such level (no file "},
                      Refused{"bonus", "no such level"},
                      Refused{"folder", "is not a level file"}));

TEST_F(LevelNames, AControlCharacterIsRefusedAndEchoedEscaped) {
  // The length 6 keeps the zero byte and the x; without it the string would end at "menu".
  EXPECT_EQ(Refusal(std::string("menu\0x", 6)), "level \"menu\\x00x\": refused: a level name holds no control characters");
  EXPECT_EQ(Refusal("menu\n"), "level \"menu\\n\": refused: a level name holds no control characters");
  // 0x7f lies above the printable characters, so a check for codes below a space would miss it.
  EXPECT_THAT(Refusal("menu\x7f"), ::testing::HasSubstr("refused: a level name holds no control characters"));
}

}  // namespace
