/*
 * Keeps one draw's elements in slots that are refilled from the front: count_ says how many are
 * current, and a queued press stays set until a button's text matches it.
 */
#include "host/recording_overlay.h"

namespace seeker {

void RecordingOverlay::BeginDraw() {
  count_ = 0;
  ++draws_;
}

// The reference holds until the following call, which may grow the vector and move its elements.
RecordingOverlay::Element& RecordingOverlay::Next() {
  if (count_ == elements_.size()) {
    // Room for a caption and a quaternion: redrawing the same lines allocates nothing.
    elements_.emplace_back().text.reserve(96);
  }
  return elements_[count_++];
}

void RecordingOverlay::Label(std::string_view text) {
  Element& e = Next();
  e.isButton = false;
  e.text.assign(text.data(), text.size());
  e.height = 0;
}

bool RecordingOverlay::Button(std::string_view text, float height) {
  Element& e = Next();
  e.isButton = true;
  e.text.assign(text.data(), text.size());
  e.height = height;
  if (pressPending_ && text.starts_with(pendingPress_)) {
    pressPending_ = false;
    lastPressHit_ = true;
    return true;
  }
  return false;
}

void RecordingOverlay::QueuePress(std::string prefix) {
  pendingPress_ = std::move(prefix);
  pressPending_ = true;
  lastPressHit_ = false;
}

}  // namespace seeker
