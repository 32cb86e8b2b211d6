/*
 * Checks how the record kept under the "BestScore" preference is read, compared, stored and shown
 * for the different score types. The stored value is put in place before Build, because it is read
 * when the components are created, and the function given to Build sets the fields the case needs.
 * From there SaveRecords drives the comparisons and a frame brings the labels up to date.
 * LoadBestScore, a separate component, is checked against the same preference.
 */
#include <gtest/gtest.h>

#include <optional>

#include "support/game_fixture.h"

namespace seeker::testing {
namespace {

// An empty `stored` leaves the preference unset. `storedAfterEach` runs parallel to `saves` and
// needs an entry for each of them, since it is read at the same index.
struct RecordCase {
  const char* name;
  ScoreType type;
  std::optional<int> stored;
  std::vector<int> saves;
  std::vector<std::optional<int>> storedAfterEach;
  friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

class Records : public GameFixture, public ::testing::WithParamInterface<RecordCase> {};

// Saving does not move the value that later saves are measured against. Starting from 100, a save
// of 300 is stored, and a following 200 replaces it because it still beats 100. Totals differ:
// each save adds to the sum so far.
TEST_P(Records, AreComparedWithTheValueReadAtCreation) {
  const RecordCase& c = GetParam();
  if (c.stored) prefs->SetInt("BestScore", *c.stored);
  Build(3, [&] { best->scoreType = c.type; });
  for (std::size_t i = 0; i < c.saves.size(); ++i) {
    best->SaveRecords(c.saves[i]);
    // An absent key stays an empty optional, so "nothing stored" cannot be mistaken for a stored
    // 0.
    std::optional<int> now;
    if (prefs->HasKey("BestScore")) now = prefs->GetInt("BestScore");
    EXPECT_EQ(now, c.storedAfterEach[i]) << "save " << i;
  }
}

// For BestTime the smaller value wins, and with nothing stored the first time is kept. 2147483600
// + 100 would overflow an int, so the total stops at 2147483647. The cast of 7 makes a score type
// that stores nothing.
INSTANTIATE_TEST_SUITE_P(
    ScoreTypes, Records,
    ::testing::Values(
        RecordCase{"TieIsStoredAgain", ScoreType::BestScore, 150, {150}, {150}},
        RecordCase{"LowerScoreIsNotStored", ScoreType::BestScore, 150, {100}, {150}},
        RecordCase{"SecondSaveComparesWithTheStartValue", ScoreType::BestScore, 100, {300, 200}, {300, 200}},
        RecordCase{"FirstTimeIsStoredWhatever", ScoreType::BestTime, std::nullopt, {500}, {500}},
        RecordCase{"LongerTimeIsNotStored", ScoreType::BestTime, 95, {100}, {95}},
        RecordCase{"ShorterTimeIsStored", ScoreType::BestTime, 95, {90}, {90}},
        RecordCase{"TotalsAccumulate", ScoreType::TotalScore, 300, {50, 50}, {350, 400}},
        RecordCase{"TotalStopsAtTheLimit", ScoreType::TotalScore, 2147483600, {100}, {2147483647}},
        RecordCase{"UnknownTypeStoresNothing", static_cast<ScoreType>(7), std::nullopt, {10}, {std::nullopt}}),
    [](const auto& info) { return info.param.name; });

struct LabelCase {
  const char* name;
  ScoreType type;
  std::optional<int> stored;
  const char* label;
  friend void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }
};

class RecordLabel : public GameFixture, public ::testing::WithParamInterface<LabelCase> {};

// A single frame after Build is enough for the label to carry the record; no score is saved first.
TEST_P(RecordLabel, ShowsTheRecordBeforeTheFirstFrame) {
  if (GetParam().stored) prefs->SetInt("BestScore", *GetParam().stored);
  Build(3, [&] { best->scoreType = GetParam().type; });
  scene->Frame(0.1f);
  EXPECT_EQ(best->bestScoreLabel->Text(), GetParam().label);
}

// Times are shown as minutes and seconds: 95 is 1 * 60 + 35, hence "01:35". A missing time shows
// dashes, while a missing score shows 0.
INSTANTIATE_TEST_SUITE_P(ScoreTypes, RecordLabel,
                         ::testing::Values(LabelCase{"NoTimeYet", ScoreType::BestTime, std::nullopt, "--:--"},
                                           LabelCase{"Time", ScoreType::BestTime, 95, "01:35"},
                                           LabelCase{"Score", ScoreType::BestScore, 150, "150"},
                                           LabelCase{"NoScoreYet", ScoreType::TotalScore, std::nullopt, "0"}),
                         [](const auto& info) { return info.param.name; });

// The label is optional: without it the record 40 is still read, and 41 still replaces it.
TEST_F(GameFixture, BestScoreWithoutALabelStillReadsAndSaves) {
  prefs->SetInt("BestScore", 40);
  Build(3, [&] { best->bestScoreLabel = nullptr; });
  scene->Frame(0.1f);
  EXPECT_EQ(best->bestScore, 40);
  best->SaveRecords(41);
  EXPECT_EQ(prefs->GetInt("BestScore"), 41);
}

// The second argument, when it is not 0, takes the place of the first on the end label: (40, 0)
// gives 40 and (40, 75) gives 75. With BestTime the end label shows 125 as 02:05, and the current
// label keeps its earlier text.
TEST_F(GameFixture, UpdateCurrentScoreWritesBothLabels) {
  Build();
  TextLabel& current = Label("Current", selectScreen);
  TextLabel& end = Label("End", selectScreen);
  best->currentScoreLabel = &current;
  best->endGameScoreLabel = &end;
  best->UpdateCurrentScore(40, 0);
  EXPECT_EQ(current.Text(), "40");
  EXPECT_EQ(end.Text(), "SCORE: 40");
  best->UpdateCurrentScore(40, 75);
  EXPECT_EQ(end.Text(), "SCORE: 75");
  best->scoreType = ScoreType::BestTime;
  best->UpdateCurrentScore(125, 0);
  EXPECT_EQ(end.Text(), "Your time: 02:05");
  EXPECT_EQ(current.Text(), "40");
}

// With nothing stored the label reads "30:00", whereas a stored 0 is a real time and reads
// "00:00".
TEST_F(GameFixture, LoadBestScoreShowsTheStoredTime) {
  for (auto [stored, text] : std::vector<std::pair<std::optional<int>, const char*>>{
           {std::nullopt, "30:00"}, {95, "01:35"}, {0, "00:00"}}) {
    // Clears what the previous pass stored, without which the case order would matter.
    prefs->DeleteAll();
    if (stored) prefs->SetInt("BestScore", *stored);
    Build();
    SceneObject& o = scene->CreateObject("Loaded");
    auto& loader = o.AddComponent<LoadBestScore>();
    loader.bestScore = &Label("Label", &o);
    scene->Frame(0.1f);
    EXPECT_EQ(loader.bestScore->Text(), text);
  }
}

}  // namespace
}  // namespace seeker::testing
