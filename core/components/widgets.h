#pragma once
// The 2D widget toolkit beyond labels, fill sprites and buttons (core/ui.h):
// tweeners that move or scale an object over time, frame-by-frame sprite
// animations, and texture widgets that show a picture with a material. Each
// advances itself in its per-frame step.

#include <string>
#include <vector>

#include "core/components/render.h"
#include "core/kernel/math.h"
#include "core/kernel/scene.h"

namespace seeker {

/// What a tweener does when it reaches its end.
enum class TweenStyle { Once, Loop, PingPong };
template <>
struct EnumNames<TweenStyle> {
  static constexpr std::string_view typeName = "TweenStyle";
  static constexpr EnumName names[] = {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}};
};

/// The base of position and scale tweeners: runs from `from` to `to` over `duration`
/// seconds while the component is enabled. A tweener of style Once switches itself
/// off at its end. A duration of 0 reaches the end on its next step.
class Tweener : public Component {
 public:
  static const ComponentType& StaticType();

  Vector3 from;
  Vector3 to;
  /// Seconds. [Limit: >= 0]
  float duration = 1;
  TweenStyle style = TweenStyle::Once;
  /// Counts unscaled time (menus move while the game is paused).
  bool ignoreTimeScale = true;

  /// Back to the start: the factor is 0 and the value is `from`, at once.
  void ResetToBeginning();
  /// Plays toward `to`: switches the tweener on.
  void PlayForward();
  /// Plays toward `from`.
  void PlayReverse();

  /// 0 at `from`, 1 at `to`.
  float Factor() const { return factor_; }
  /// Running: enabled and not yet at its end.
  bool IsPlaying() const { return IsActiveAndEnabled() && !finished_; }

  void OnFrame() override;

 protected:
  virtual void Apply(Vector3 value) = 0;
  void Sample();

  float factor_ = 0;
  bool forward_ = true;
  bool finished_ = false;
};

/// Moves its object's local position.
class TweenPosition : public Tweener {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

 protected:
  void Apply(Vector3 value) override { GetTransform().SetLocalPosition(value); }
};

/// Scales its object (local scale).
class TweenScale : public Tweener {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  TweenScale() { from = Vector3::One(); to = Vector3::One(); }

 protected:
  void Apply(Vector3 value) override { GetTransform().SetLocalScale(value); }
};

/// A picture on the canvas: a main texture drawn with a material.
class TextureWidget : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// The texture shown (a sprite, a picture, a camera's live texture).
  Handle<Texture> mainTexture;
  Material material;

 private:
  Color GetColor() const { return material.color; }
  void SetColor(Color c) { material.color = c; }
  Handle<Texture> GetMaterialTexture() const { return material.mainTexture; }
  void SetMaterialTexture(Handle<Texture> t) { material.mainTexture = std::move(t); }
};

/// Shows `frames` one after another on the TextureWidget of its object, at
/// `framesPerSecond`, once or in a loop, while it plays.
class SpriteAnimation : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  std::vector<Handle<Sprite>> frames;
  float framesPerSecond = 12;
  bool loop = false;
  bool ignoreTimeScale = true;

  /// Back to the first frame, stopped.
  void Reset();
  /// Plays from the current frame.
  void Play();

  bool IsPlaying() const { return playing_; }
  int Frame() const { return frame_; }

  void OnFrame() override;

 private:
  void Show();
  int frame_ = 0;
  float elapsed_ = 0;
  bool playing_ = false;
};

}  // namespace seeker
