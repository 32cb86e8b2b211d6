/*
 * Checks that ReadRegularFile returns a file's whole content up to a byte limit and otherwise
 * gives a reason in words. A table of files built in a temporary folder covers the limits and the
 * kinds of file that are refused, and a second test covers how limits are worded.
 */
#include "host/regular_file.h"
#include "support/make_fifo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace seeker {
namespace {

namespace fs = std::filesystem;

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "seeker-read-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Returns the path so that a table row can create its file in place. The stream is a temporary
  // and closes within the statement, so the full size is on disk before anything reads it.
  fs::path Write(const char* name, std::size_t bytes) {
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
    return file;
  }
  fs::path dir_;
};

TEST_F(RegularFileTest, ReadsUpToTheLimitAndRefusesAnythingElseWithTheReason) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(testing::MakeFifo(fifo.c_str()), 0);
  fs::create_symlink(Write("target", 10), dir_ / "link");
  struct Case {
    fs::path file;
    std::uintmax_t limit;
    const char* why;  // empty: read
    std::size_t size;
  } cases[] = {
      {Write("empty", 0), 16, "", 0},
      {Write("at_limit", 1024), 1024, "", 1024},
      {dir_ / "link", 16, "", 10},
      {Write("over_limit", 1025), 1024, "it is larger than the limit of 1 KiB", 0},
      {Write("big", 3 << 20), std::uintmax_t{2} << 20, "it is larger than the limit of 2 MiB", 0},
      {dir_, 16, "it is a folder", 0},
      {fifo, 16, "it is a FIFO, not a regular file", 0},
      {"/dev/zero", kMaxTextFileBytes, "it is a character device, not a regular file", 0},
      {dir_ / "missing", 16, "No such file or directory", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    // The old content must be replaced, not appended to, even when the file read is empty.
    std::string bytes = "old", why;
    const bool read = ReadRegularFile(c.file, c.limit, bytes, why);
    EXPECT_EQ(read, *c.why == '\0');
    EXPECT_EQ(why, c.why);
    if (read) EXPECT_EQ(bytes, std::string(c.size, 'x'));
  }
}

TEST(ByteLimitText, NamesWholeUnits) {
  EXPECT_EQ(ByteLimitText(kMaxTextFileBytes), "16 MiB");
  EXPECT_EQ(ByteLimitText(kMaxSettingsFileBytes), "64 KiB");
  // 1500 is not a multiple of 1024, so it stays in bytes instead of being rounded.
  EXPECT_EQ(ByteLimitText(1500), "1500 bytes");
}

}  // namespace
}  // namespace seeker
