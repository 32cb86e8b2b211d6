#pragma once
// The one record kept across runs under "BestScore": the highest score, the
// shortest time or a running total, and a label that shows a stored time.

#include <cstdint>

#include "core/components/ui.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/kernel/slot.h"

namespace seeker {

enum class ScoreType : std::int32_t { BestScore = 0, BestTime = 1, TotalScore = 2 };

template <>
struct EnumNames<ScoreType> {
  static constexpr std::string_view typeName = "ScoreType";
  static constexpr EnumName names[] = {{"BestScore", 0}, {"BestTime", 1}, {"TotalScore", 2}};
};

class BestScore : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  static inline InstanceSlot<BestScore> Instance;
  static constexpr const char* kKey = "BestScore";

  bool clearPlayerPrefs = false;
  ScoreType scoreType = ScoreType::BestScore;
  /// The record as read at creation (kept up to date only for TotalScore).
  int bestScore = 0;
  Handle<TextLabel> bestScoreLabel;
  Handle<TextLabel> currentScoreLabel;
  Handle<TextLabel> endGameScoreLabel;

  void SaveRecords(int currentScore);
  void UpdateCurrentScore(int currentScore, int endGameScore);
  /// Reads the record from the store again and shows it (a fresh game in the same scene).
  void ReadRecord();

  void OnCreate() override;
  void OnBeforeFirstFrame() override;

 private:
  void UpdateBestScoreLabel();
};

class LoadBestScore : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  Handle<TextLabel> bestScore;

  void OnBeforeFirstFrame() override;

 private:
  int timeInSeconds = 0;
  int minutes = 0;
  int seconds = 0;
};

}  // namespace seeker
