/*
 * Advances tweeners and sprite animations frame by frame and registers the widget types. A tweener
 * moves a factor between 0 and 1; Sample turns it into a vector, which the subclass's Apply writes
 * to the transform. A sprite animation adds up elapsed time, steps its frame index, and Show puts
 * that frame on the TextureWidget of the same object. Playing a tweener enables the component and
 * the end of a Once run disables it, while SpriteAnimation keeps a playing flag of its own.
 */
#include "core/components/widgets.h"

#include <algorithm>
#include <cmath>

namespace seeker {

const ComponentType& Tweener::StaticType() {
  static const ComponentType type = ComponentType::Builder<Tweener>("Tweener")
                                        .Field("from", &Tweener::from)
                                        .Field("to", &Tweener::to)
                                        .Field("duration", &Tweener::duration)
                                        .Field("style", &Tweener::style)
                                        .Field("ignoreTimeScale", &Tweener::ignoreTimeScale)
                                        .Private("factor", &Tweener::factor_)
                                        .Private("finished", &Tweener::finished_)
                                        .Validate([](const Tweener& t, std::vector<std::string>& problems) {
                                          if (!(t.duration >= 0)) problems.push_back("duration: must be 0 or more");
                                        })
                                        .Operation("ResetToBeginning", &Tweener::ResetToBeginning)
                                        .Operation("PlayForward", &Tweener::PlayForward)
                                        .Operation("PlayReverse", &Tweener::PlayReverse)
                                        .Build();
  return type;
}

const ComponentType& TweenPosition::StaticType() {
  // The base record is fetched while this one is being built, so it exists first whichever type is
  // asked for first.
  static const ComponentType type =
      ComponentType::Builder<TweenPosition>("TweenPosition").Base(Tweener::StaticType()).Build();
  return type;
}

const ComponentType& TweenScale::StaticType() {
  static const ComponentType type = ComponentType::Builder<TweenScale>("TweenScale").Base(Tweener::StaticType()).Build();
  return type;
}

void Tweener::Sample() {
  // Clamps a copy, so Apply gets a value between the two ends even if `factor_` lies outside them.
  // From 10 to 20, a factor of 0.25 gives 12.5.
  float f = std::clamp(factor_, 0.0f, 1.0f);
  Apply(from + (to - from) * f);
}

void Tweener::ResetToBeginning() {
  // The start depends on the current direction: after PlayReverse it is factor 1, the `to` end.
  // The value is applied at once, but the component is not enabled.
  factor_ = forward_ ? 0.0f : 1.0f;
  finished_ = false;
  Sample();
}

// Continues from the current factor. After a finished forward run that is 1, so the next step ends
// it again; call ResetToBeginning to replay from the start.
void Tweener::PlayForward() {
  forward_ = true;
  finished_ = false;
  SetEnabled(true);
}

void Tweener::PlayReverse() {
  forward_ = false;
  finished_ = false;
  SetEnabled(true);
}

void Tweener::OnFrame() {
  if (finished_) return;
  const Time& t = GetTime();
  float dt = ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime;
  // The share of the whole run covered by this frame: 0.1 s of a 0.5 s duration is 0.2. A duration
  // of 0 covers it all in one step.
  float step = duration > 0 ? dt / duration : 1.0f;
  factor_ += forward_ ? step : -step;
  bool atEnd = forward_ ? factor_ >= 1 : factor_ <= 0;
  if (atEnd) {
    switch (style) {
      case TweenStyle::Once:
        // Drops the overshoot, so the last Sample lands exactly on the end value.
        factor_ = forward_ ? 1.0f : 0.0f;
        finished_ = true;
        break;
      case TweenStyle::Loop:
        // Keeps the overshoot so that the loop holds its pace: 1.1 becomes 0.1, and in reverse
        // -0.1 becomes 0.9. With a duration of 0 the factor rests at the end, as wrapping would
        // turn 1 into 0.
        factor_ = duration > 0 ? factor_ - std::floor(factor_) : (forward_ ? 1.0f : 0.0f);
        break;
      case TweenStyle::PingPong:
        // Reflects the overshoot off the end: 1.2 becomes 0.8, and -0.2 becomes 0.2. The clamp
        // below catches steps longer than a full run, such as 2.5, which reflects to -0.5.
        factor_ = forward_ ? 2 - factor_ : -factor_;
        factor_ = std::clamp(factor_, 0.0f, 1.0f);
        forward_ = !forward_;
        break;
    }
  }
  Sample();
  // Comes after Sample, so the end value is applied before the component goes off.
  if (finished_) SetEnabled(false);
}

const ComponentType& TextureWidget::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<TextureWidget>("TextureWidget")
          .Field("mainTexture", &TextureWidget::mainTexture)
          .Property("color", &TextureWidget::GetColor, &TextureWidget::SetColor)
          .Property("materialTexture", &TextureWidget::GetMaterialTexture, &TextureWidget::SetMaterialTexture)
          .Build();
  return type;
}

const ComponentType& SpriteAnimation::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<SpriteAnimation>("SpriteAnimation")
          .Field("frames", &SpriteAnimation::frames)
          .Field("framesPerSecond", &SpriteAnimation::framesPerSecond)
          .Field("loop", &SpriteAnimation::loop)
          .Field("ignoreTimeScale", &SpriteAnimation::ignoreTimeScale)
          .Private("frame", &SpriteAnimation::frame_)
          .Private("playing", &SpriteAnimation::playing_)
          .Validate([](const SpriteAnimation& a, std::vector<std::string>& problems) {
            if (!(a.framesPerSecond > 0)) problems.push_back("framesPerSecond: must be greater than 0");
            if (a.frames.empty()) problems.push_back("frames: needs at least one sprite");
          })
          .Operation("Reset", &SpriteAnimation::Reset)
          .Operation("Play", &SpriteAnimation::Play)
          .Build();
  return type;
}

void SpriteAnimation::Show() {
  if (frames.empty()) return;
  auto* widget = Owner().GetComponent<TextureWidget>();
  if (!widget) return;
  // The list may be shorter than the index expects: index 5 with three sprites shows the last one.
  // A negative index becomes a huge unsigned number and ends there too.
  std::size_t i = std::min(static_cast<std::size_t>(frame_), frames.size() - 1);
  widget->mainTexture = Handle<Texture>(frames[i]);
}

void SpriteAnimation::Reset() {
  frame_ = 0;
  elapsed_ = 0;
  playing_ = false;
  Show();
}

// Keeps the frame and its elapsed time. After a run that ended without looping, call Reset first,
// or it only waits out the last frame again.
void SpriteAnimation::Play() {
  playing_ = !frames.empty();
  Show();
}

void SpriteAnimation::OnFrame() {
  if (!playing_ || frames.empty() || !(framesPerSecond > 0)) return;
  const Time& t = GetTime();
  elapsed_ += ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime;
  const float perFrame = 1.0f / framesPerSecond;
  bool changed = false;
  // One long step may pass several frames: at 10 frames per second, 0.25 s advances two and
  // carries 0.05 s over to the next step.
  while (elapsed_ >= perFrame) {
    elapsed_ -= perFrame;
    if (frame_ + 1 < static_cast<int>(frames.size())) {
      ++frame_;
    } else if (loop) {
      frame_ = 0;
    } else {
      // Reached only once the last frame has had its full time; that frame stays on the widget.
      playing_ = false;
      elapsed_ = 0;
      break;
    }
    changed = true;
  }
  if (changed) Show();
}

}  // namespace seeker
