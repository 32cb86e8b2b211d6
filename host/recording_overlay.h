#pragma once
// The overlay headless: records what the components drew in the last draw, so
// that scenarios and tests read its lines and press its buttons.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/services/overlay.h"

namespace seeker {

class RecordingOverlay : public Overlay {
 public:
  struct Element {
    bool isButton = false;
    std::string text;
    float height = 0;
  };

  /// Starts a new draw: the elements of the last one are forgotten (their buffers reused).
  void BeginDraw();
  void Label(std::string_view text) override;
  bool Button(std::string_view text, float height) override;

  /// What the last draw showed, top to bottom.
  std::span<const Element> Elements() const { return {elements_.data(), count_}; }
  /// In the next draw, the first button whose text starts with `prefix` reports a press.
  void QueuePress(std::string prefix);
  /// Whether the press queued before the last draw reached a button.
  bool LastPressHit() const { return lastPressHit_; }
  std::int64_t DrawCount() const { return draws_; }

 private:
  Element& Next();
  std::vector<Element> elements_;
  std::size_t count_ = 0;
  std::string pendingPress_;
  bool pressPending_ = false;
  bool lastPressHit_ = false;
  std::int64_t draws_ = 0;
};

}  // namespace seeker
