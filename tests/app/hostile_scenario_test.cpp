// Scenario scripts and command lines as a hostile or careless hand writes them: each
// is a bad line (or a refused run) that says where, and none brings the runner down.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "app/lib/scenario.h"

namespace {

using namespace seeker;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

struct Outcome {
  // Exit code as these tests pin it: 0 when the run goes through, 1 for a bad line in the script,
  // 2 when the script file cannot be read or the store given in the options does not open.
  int code;
  std::string out;
  std::string err;
};

// The options come by value, so a test can set prefsPath and pass them in, while dataRoot is
// overwritten here whatever the caller chose. The script is run from memory; "hostile.scenario" is
// only the label that the error texts and JSON lines carry, which is why the expectations below
// look for it.
Outcome RunScript(std::string_view script, ScenarioOptions options = {}) {
  options.dataRoot = SourceTreeRoot();
  std::ostringstream out, err;
  const int code = RunScenarioText(script, "hostile.scenario", options, out, err);
  return {code, out.str(), err.str()};
}

// Builds a long argument from a piece of text; n of 0 gives an empty string.
std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

class HostileScenarioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name holds both the test's name and the process id, so tests run at the same time
    // in separate processes do not delete each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("hostile_scenario_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // A killed run may have left a folder of the same name behind; it goes first so that the test
    // starts from an empty one. Removing a path that does not exist is no error.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST(HostileScenario, ANumberTooLargeForADoubleIsABadLineWithItsColumn) {
  // "set-timescale " takes 14 characters, so the number starts at column 15, counted from 1. 1e400
  // lies above the largest double, about 1.8e308.
  const Outcome o = RunScript("expect-timescale 1\nset-timescale 1e400\n");
  EXPECT_EQ(o.code, 1);
  EXPECT_THAT(o.err, HasSubstr("hostile.scenario:2: error: not a JSON value at column 15: the number 1e400 is too large"));
  // The same error is also told on standard output as a JSON line, so its quotes are escaped
  // there.
  EXPECT_THAT(o.out, HasSubstr("\"line\":2,\"file\":\"hostile.scenario\",\"error\":\"not a JSON value at column 15"));
  // Inside an array, the column is that of the number.
  EXPECT_THAT(RunScript("set-timescale [1, 2e999]\n").err, HasSubstr(":1: error: not a JSON value at column 19:"));
}

TEST(HostileScenario, AnArgumentNestedDeepIsABadLineAfterTheOutputBeforeIt) {
  // Some 50,000 arrays: a 100 KB line.
  const Outcome o = RunScript("expect-timescale 1\nexpect-timescale " + Repeat("[", 50'000) + Repeat("]", 50'000) + "\n");
  EXPECT_EQ(o.code, 1);
  // The first line's result shows that the deep argument is refused when its line is reached, and
  // that output already made is not lost.
  EXPECT_THAT(o.out, HasSubstr("{\"line\":1,\"expect\":\"timeScale\",\"passed\":true"));
  // "expect-timescale " takes 17 characters, so the n-th bracket stands at column 17 + n. The
  // first one too deep is the 257th: 17 + 257 = 274.
  EXPECT_THAT(o.err, HasSubstr(":2: error: not a JSON value at column 274: values are nested deeper than 256 levels"));
  // The depth limit holds for every command that reads a value.
  EXPECT_THAT(RunScript("prefs-set key " + Repeat("[", 300) + Repeat("]", 300) + "\n").err,
              HasSubstr("nested deeper than 256 levels"));
}

TEST(HostileScenario, EchoesOfHugeOrRawArgumentsAreCutAndEscaped) {
  // The argument is one x and ten million sevens, hence the 10000001 bytes in the message. The
  // size check below keeps the echo itself short.
  const Outcome huge = RunScript("frames x" + std::string(10'000'000, '7') + "\n");
  EXPECT_EQ(huge.code, 1);
  EXPECT_LT(huge.err.size(), 400u);
  EXPECT_THAT(huge.err, HasSubstr("... (10000001 bytes)"));

  const Outcome raw = RunScript("frames \x1b[2J\x01\xff\n");
  EXPECT_EQ(raw.code, 1);
  // An escape byte that reached a terminal would be obeyed by it, so the text must hold the four
  // characters \x1b and no raw byte 0x1b.
  EXPECT_THAT(raw.err, AllOf(HasSubstr("\\x1b[2J\\x01\\xff"), Not(HasSubstr("\x1b"))));
  EXPECT_THAT(RunScript("\x07nope 1\n").err, HasSubstr("unknown command \"\\x07nope\""));
}

// Lines that would run for ever, run time backwards, overflow the clock or put a value
// no float holds into the world: each is a bad line that names the limit, and the
// lines within the limits still run.
TEST(HostileScenario, FrameTimeAndClockLinesPastTheirLimitsAreBadLinesNamingTheLimit) {
  struct Case {
    const char* script;  // the last line is the bad one
    // The text that must follow "error: ", matched as a part, so it may stop before the message's
    // end.
    const char* error;
  };
  // Some cases turn on arithmetic. 3e8 seconds in steps of 1/30 s are 9e9 frames. 1e-50 is above 0
  // but below the smallest positive float, so it is refused like 0. Each 9e10 advance is within
  // the 1e11 limit, but two reach the year 7729 and the third would pass 9999. 20:00 in New York
  // on the last day of 9999 is 01:00 UTC in the year 10000.
  const Case cases[] = {
      {"frames 20000000", "N 20000000 is more than the 10000000 frames one command may run"},
      {"frames -1", "-1 is out of range [0, 10000000]"},
      {"frames 2 1e39", "DT must be a number of seconds from 0 to 3600, got 1e39"},
      {"frames 2 -0.5", "DT must be a number of seconds from 0 to 3600, got -0.5"},
      {"move 0 1 3e8", "3e8 seconds in steps of 0.0333333 s are 9e+09 frames, more than the 10000000 one command may run"},
      {"move 0 1 1e9", "1e9 seconds in steps of 0.0333333 s are 3e+10 frames, more than the 10000000"},
      {"move 0 1 3 1e-30", "3 seconds in steps of 1e-30 s are 3e+30 frames, more than the 10000000"},
      {"move 0 1 3 0", "DT must be a number of seconds above 0, at most 3600, got 0"},
      {"move 0 1 3 1e-50", "DT must be a number of seconds above 0, at most 3600, got 1e-50"},
      {"move 0 1 3 -0.1", "DT must be a number of seconds above 0, at most 3600, got -0.1"},
      {"move 0 1 -2", "SECONDS must be a number of seconds, 0 or more, got -2"},
      {"move 1e39 0 1", "1e+39 is out of range for a float (largest 3.4028235e+38)"},
      {"set-timescale -5", "VALUE must be a time scale: a number of 0 or more, got -5"},
      {"set-timescale 1e39", "1e+39 is out of range for a float (largest 3.4028235e+38)"},
      {"level levels/spine.json\nplace Player [1e39,0,0]",
       "expected a point [x, y, z], got [1e39,0,0]: 1e+39 is out of range for a float"},
      {"clock 2027-02-29T00:00:00", "DATETIME is a date of the calendar and a time, written 2026-03-29T01:59:30, got 2027-02-29T00:00:00"},
      {"clock 2026-04-31T00:00:00", "DATETIME is a date of the calendar and a time, written 2026-03-29T01:59:30, got 2026-04-31T00:00:00"},
      {"clock 2026-01-01T00:00:00 Mars/Olympus", "no time zone Mars/Olympus in the tz database"},
      {"clock 2026-01-01T00:00:00 zone.tab", "no time zone zone.tab in the tz database"},
      {"clock 9999-12-31T20:00:00 America/New_York",
       "9999-12-31T20:00:00 in America/New_York is outside the years 1 to 9999 in UTC"},
      {"clock-advance 9e10\nclock-advance 9e10\nclock-advance 9e10",
       "moving the clock by 9e10 seconds from 7729-12-22T20:00:00 would take it outside the years 1 to 9999"},
      {"clock 0001-01-01T00:00:00\nclock-advance -1",
       "moving the clock by -1 seconds from 0001-01-01T00:00:00 would take it outside the years 1 to 9999"},
      {"clock-advance 1e12", "SECONDS must be a number of seconds from -1e11 to 1e11, got 1e12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string script = std::string(c.script) + "\n";
    const Outcome o = RunScript(script);
    EXPECT_EQ(o.code, 1);
    // Each line ends in a newline, the last through the one added above, so the count is the
    // number of the last line. For the three clock-advance lines it is 3, which also proves that
    // the first two were accepted.
    const auto lines = std::count(script.begin(), script.end(), '\n');
    EXPECT_THAT(o.err, HasSubstr("hostile.scenario:" + std::to_string(lines) + ": error: " + c.error));
  }
  // At the limits, and a leap day, the lines run.
  const Outcome fine = RunScript(
      "frames 1 0\nframes 1 3600\nmove 0 0 0\nset-timescale 0\nexpect-timescale 0\nclock 2028-02-29T12:00:00\n"
      "clock 9999-12-31T23:59:59\nclock 0001-01-01T00:00:00 UTC\nclock-advance 0\n");
  // Exit code 0 means that none of these edge values was refused: a step of 0 and of 3600 seconds,
  // a time scale of 0, the first and last year, and 29 February in 2028, a leap year.
  EXPECT_EQ(fine.code, 0) << fine.err;
  EXPECT_THAT(fine.out, HasSubstr("\"local\":\"2028-02-29T12:00:00\""));
  EXPECT_THAT(fine.out, HasSubstr("\"local\":\"9999-12-31T23:59:59\""));
}

TEST_F(HostileScenarioFiles, AFolderIsNoScenarioFile) {
  std::ostringstream out, err;
  EXPECT_EQ(RunScenario(dir_, {}, out, err), 2);
  // The whole text is compared, so nothing else may be printed on standard error.
  EXPECT_EQ(err.str(), dir_.string() + ": error: cannot read the scenario file: it is a folder\n");
  EXPECT_THAT(out.str(), Not(HasSubstr("passed")));
}

// A device never ends and a FIFO blocks on open: both are refused by kind, before a read.
TEST_F(HostileScenarioFiles, ADeviceOrAFifoIsNoScenarioFileAndNoStore) {
  const std::filesystem::path fifo = dir_ / "script.fifo";
  // Nobody writes to this FIFO, so opening it for reading would block. If the check by kind were
  // lost, the test would hang rather than fail.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& [file, kind] : {std::pair<std::filesystem::path, std::string>{"/dev/zero", "a character device"},
                                   {fifo, "a FIFO"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunScenario(file, {}, out, err), 2);
    EXPECT_EQ(err.str(), file.string() + ": error: cannot read the scenario file: it is " + kind +
                             ", not a regular file\n");

    // The same file now serves as the preferences store, which must be refused by kind as well.
    ScenarioOptions options;
    options.prefsPath = file.string();
    const Outcome o = RunScript("prefs-set coins 5\n", options);
    EXPECT_EQ(o.code, 2);
    EXPECT_THAT(o.err, HasSubstr("Cannot open the preferences store at " + file.string() + ": it is " + kind));
  }
  // A damaged store is moved aside to a .damaged-1 name, as the next test shows. A file refused by
  // kind must not be treated that way: the FIFO stays where it is.
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  EXPECT_FALSE(std::filesystem::exists(fifo.string() + ".damaged-1"));
}

TEST_F(HostileScenarioFiles, ADamagedStoreIsToldOnStderrAndTheRunGoesOn) {
  const std::filesystem::path store = dir_ / "prefs.sqlite3";
  // The unnamed stream closes at the end of the statement, so the text is on disk before the run
  // opens the file.
  std::ofstream(store) << "not a database at all, just words";
  ScenarioOptions options;
  options.prefsPath = store.string();
  const Outcome o = RunScript("prefs-set coins 5\nprefs-expect coins 5\n", options);
  // The expect passes only if a working store took the place of the damaged one and kept the 5.
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_THAT(o.err, HasSubstr("[error] Preferences store " + store.string() + " is damaged (not a database file); "
                               "moved it to " + store.string() + ".damaged-1"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "prefs.sqlite3.damaged-1"));

  // The same for a store that a `prefs` line switches to.
  std::ofstream(dir_ / "other.sqlite3") << "also not a database";
  // The store opened after the move is empty, so coins must be missing.
  const Outcome line = RunScript("prefs " + (dir_ / "other.sqlite3").string() + "\nprefs-expect coins missing\n");
  EXPECT_EQ(line.code, 0) << line.err;
  EXPECT_THAT(line.err, HasSubstr("other.sqlite3 is damaged"));
}

TEST_F(HostileScenarioFiles, AStoreThatDoesNotOpenIsAProblemOfTheRunNotOfALine) {
  ScenarioOptions options;
  options.prefsPath = dir_.string();  // a folder
  const Outcome o = RunScript("expect-timescale 1\nprefs-set coins 5\n", options);
  // The store was named by the options and not by a script line, so the code is 2 and the message
  // must not carry the script's name, which would send the reader to a line that is not at fault.
  EXPECT_EQ(o.code, 2);
  EXPECT_THAT(o.err, HasSubstr("seeker: the run's preferences store (--prefs " + dir_.string() + ") does not open: "
                               "Cannot open the preferences store at " + dir_.string()));
  EXPECT_THAT(o.err, Not(HasSubstr("hostile.scenario:")));
  EXPECT_THAT(o.out, HasSubstr("stopped: the preferences store does not open"));
}

}  // namespace
