/*
 * Keeps one record in the preferences under a single key and shows it on labels. scoreType decides
 * what the number means: a highest score, a shortest time in seconds or a running total. BestScore
 * reads the record at creation, so the value is ready when the label is filled before the first
 * frame. For a score or time record SaveRecords writes to the store but leaves the field and label
 * alone; ReadRecord brings both up to date. LoadBestScore reads the same key and shows it as a
 * time.
 */
#include "search/best_score.h"

#include "core/kernel/format.h"
#include "core/kernel/log.h"
#include "core/services/device_state.h"
#include "core/services/preferences.h"

namespace seeker {

const ComponentType& BestScore::StaticType() {
  static const ComponentType type = ComponentType::Builder<BestScore>("BestScore")
                                        .Field("clearPlayerPrefs", &BestScore::clearPlayerPrefs)
                                        .Field("scoreType", &BestScore::scoreType)
                                        .Field("bestScore", &BestScore::bestScore)
                                        .Field("bestScoreLabel", &BestScore::bestScoreLabel)
                                        .Field("currentScoreLabel", &BestScore::currentScoreLabel)
                                        .Field("endGameScoreLabel", &BestScore::endGameScoreLabel)
                                        .Operation("SaveRecords", &BestScore::SaveRecords)
                                        .Operation("UpdateCurrentScore", &BestScore::UpdateCurrentScore)
                                        .Operation("ReadRecord", &BestScore::ReadRecord)
                                        .Build();
  return type;
}

void BestScore::OnCreate() {
  Instance.Set(this);
  IPreferences* prefs = GetHost().Find<IPreferences>();
  bestScore = prefs ? prefs->GetInt(kKey, 0) : 0;
}

void BestScore::ReadRecord() {
  IPreferences* prefs = GetHost().Find<IPreferences>();
  bestScore = prefs ? prefs->GetInt(kKey, 0) : 0;
  UpdateBestScoreLabel();
}

void BestScore::OnBeforeFirstFrame() { UpdateBestScoreLabel(); }

void BestScore::UpdateBestScoreLabel() {
  TextLabel* label = bestScoreLabel.Get();
  if (!label) return;
  if (scoreType == ScoreType::BestTime) {
    // A time of 0 stands for no record yet and shows as dashes. A record of 95 is split into 1
    // minute and 35 seconds.
    label->SetText(bestScore == 0 ? std::string("--:--") : MinutesSeconds(bestScore / 60, bestScore % 60));
    return;
  }
  std::string text;
  AppendInt(text, bestScore);
  label->SetText(text);
}

void BestScore::SaveRecords(int currentScore) {
  IPreferences* prefs = GetHost().Find<IPreferences>();
  if (!prefs) return;
  // Compared with the record as it was read at creation, not with earlier saves.
  switch (scoreType) {
    case ScoreType::BestScore:
      if (currentScore >= bestScore) prefs->SetInt(kKey, currentScore);
      break;
    case ScoreType::BestTime:
      // A shorter or equal time replaces the record: 80 is written over 95. The test for 0 is
      // needed because no positive time could otherwise beat an empty record.
      if (currentScore <= bestScore || bestScore == 0) prefs->SetInt(kKey, currentScore);
      break;
    case ScoreType::TotalScore: {
      // Added in 64 bits so that the sum itself cannot overflow before it is limited: 2147483000
      // plus 1000 is stored as 2147483647. Unlike the other two cases this one updates bestScore,
      // so repeated calls keep adding up.
      std::int64_t total = std::int64_t{bestScore} + currentScore;
      // A total past the 32-bit range stays at its limit rather than wrapping negative.
      if (total > INT32_MAX) total = INT32_MAX;
      if (total < INT32_MIN) total = INT32_MIN;
      bestScore = static_cast<int>(total);
      prefs->SetInt(kKey, bestScore);
      break;
    }
  }
}

// In time mode the end label alone is written and endGameScore is ignored.
void BestScore::UpdateCurrentScore(int currentScore, int endGameScore) {
  if (scoreType == ScoreType::BestTime) {
    if (TextLabel* end = endGameScoreLabel.Get()) {
      end->SetText("Your time: " + MinutesSeconds(currentScore / 60, currentScore % 60));
    } else {
      Log::Error("BestScore: endGameScoreLabel is not set");
    }
    return;
  }
  if (TextLabel* current = currentScoreLabel.Get()) {
    current->SetText(std::to_string(currentScore));
  } else {
    Log::Error("BestScore: currentScoreLabel is not set");
  }
  if (TextLabel* end = endGameScoreLabel.Get()) {
    // An endGameScore of 0 means none was given: 40 and 0 show "SCORE: 40", while 40 and 90 show
    // "SCORE: 90" with 40 on the current label.
    end->SetText("SCORE: " + std::to_string(endGameScore != 0 ? endGameScore : currentScore));
  } else {
    Log::Error("BestScore: endGameScoreLabel is not set");
  }
}

const ComponentType& LoadBestScore::StaticType() {
  static const ComponentType type = ComponentType::Builder<LoadBestScore>("LoadBestScore")
                                        .Field("bestScore", &LoadBestScore::bestScore)
                                        .Private("timeInSeconds", &LoadBestScore::timeInSeconds)
                                        .Private("minutes", &LoadBestScore::minutes)
                                        .Private("seconds", &LoadBestScore::seconds)
                                        .Required("bestScore")
                                        .Build();
  return type;
}

void LoadBestScore::OnBeforeFirstFrame() {
  IPreferences* prefs = GetHost().Find<IPreferences>();
  // Without a stored record the time shown is 1800 seconds, that is 30 minutes and 0 seconds. This
  // default is for display and is not written back, and BestScore falls back to 0 for the same
  // key.
  timeInSeconds = prefs ? prefs->GetInt(BestScore::kKey, 1800) : 1800;
  minutes = timeInSeconds / 60;
  seconds = timeInSeconds % 60;
  if (TextLabel* label = bestScore.Get()) label->SetText(MinutesSeconds(minutes, seconds));
}

}  // namespace seeker
