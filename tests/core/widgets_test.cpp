// Tweeners, sprite animations and counting labels, stepped frame by frame.

#include <gtest/gtest.h>

#include "core/components/ui.h"
#include "core/components/widgets.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

class Widgets : public SceneTest {
 protected:
  // Makes a one-pixel sprite of four zero bytes. The fixture owns it through a unique_ptr, so the
  // returned reference stays valid when the vector grows.
  Sprite& NewSprite(const char* name) {
    sprites.push_back(std::make_unique<Sprite>(name, 1, 1, std::vector<std::uint8_t>(4)));
    return *sprites.back();
  }
  std::vector<std::unique_ptr<Sprite>> sprites;
};

TEST_F(Widgets, PositionTweenerRunsOverItsDurationAndSwitchesItselfOff) {
  SceneObject& o = scene.CreateObject("Item");
  auto& tween = o.AddComponent<TweenPosition>();
  // Switched off while it is set up; PlayForward below switches it on again.
  tween.SetEnabled(false);
  tween.from = {0, 0, 0};
  tween.to = {10, -20, 0};
  tween.duration = 1;
  tween.ResetToBeginning();
  tween.PlayForward();
  Step(2);  // 0.5 s
  // Half of the one-second duration gives half of the way, so the default motion is linear.
  EXPECT_EQ(o.GetTransform().LocalPosition(), Vector3(5, -10, 0));
  EXPECT_TRUE(tween.IsPlaying());
  Step(2);
  EXPECT_EQ(o.GetTransform().LocalPosition(), Vector3(10, -20, 0));
  EXPECT_FALSE(tween.Enabled()) << "a tweener played once switches itself off at its end";
  EXPECT_FLOAT_EQ(tween.Factor(), 1);
  // Reset to the beginning puts it back at `from` at once.
  tween.ResetToBeginning();
  EXPECT_EQ(o.GetTransform().LocalPosition(), Vector3(0, 0, 0));
}

TEST_F(Widgets, ScaleTweenerOfNoDurationJumpsToItsEndOnTheNextStep) {
  SceneObject& o = scene.CreateObject("Item");
  auto& tween = o.AddComponent<TweenScale>();
  tween.SetEnabled(false);
  tween.from = {0, 0, 1};
  tween.to = {0.7f, 0.7f, 1};
  tween.duration = 0;
  tween.ResetToBeginning();
  // The reset applies `from` at once, even though the tweener is switched off.
  EXPECT_EQ(o.GetTransform().LocalScale(), Vector3(0, 0, 1));
  // Enabling alone is enough to start it, without PlayForward.
  tween.SetEnabled(true);
  Step();
  EXPECT_EQ(o.GetTransform().LocalScale(), Vector3(0.7f, 0.7f, 1));
}

TEST_F(Widgets, PingPongTurnsAtEachEnd) {
  SceneObject& o = scene.CreateObject("Item");
  auto& tween = o.AddComponent<TweenPosition>();
  tween.to = {4, 0, 0};
  tween.duration = 1;
  tween.style = TweenStyle::PingPong;
  // One second takes it to 4, and the remaining quarter brings it back by 1, to 3.
  Step(5);  // 1.25 s: back a quarter
  EXPECT_EQ(o.GetTransform().LocalPosition(), Vector3(3, 0, 0));
  EXPECT_TRUE(tween.Enabled());
}

TEST_F(Widgets, AnimationShowsItsFramesOnTheWidgetAndStopsAtTheLastUnlessLooping) {
  SceneObject& o = scene.CreateObject("Effect");
  auto& widget = o.AddComponent<TextureWidget>();
  auto& anim = o.AddComponent<SpriteAnimation>();
  Sprite& a = NewSprite("a");
  Sprite& b = NewSprite("b");
  Sprite& c = NewSprite("c");
  anim.frames = {&a, &b, &c};
  anim.framesPerSecond = 4;  // one frame per step of 0.25 s
  anim.Reset();
  EXPECT_EQ(widget.mainTexture.Get(), &a);
  anim.Play();
  Step();
  EXPECT_EQ(widget.mainTexture.Get(), &b);
  // More steps than there are frames left, so the animation has to hold the last picture instead
  // of running past the list.
  Step(5);
  EXPECT_EQ(widget.mainTexture.Get(), &c);
  EXPECT_FALSE(anim.IsPlaying());
  anim.loop = true;
  anim.Reset();
  anim.Play();
  // Three steps from the first frame go through b and c and wrap around to a.
  Step(3);
  EXPECT_EQ(widget.mainTexture.Get(), &a) << "a looping animation starts over";
  EXPECT_TRUE(anim.IsPlaying());
}

TEST_F(Widgets, CountUpShowsTheFirstValueAsItIsAndCountsToEachNewOneLeavingTheTextAlone) {
  SceneObject& o = scene.CreateObject("Coins");
  auto& label = o.AddComponent<TextLabel>();
  auto& count = o.AddComponent<CountUp>();
  count.duration = 1;
  label.SetText("100");
  Step(1);
  // An empty Shown means that the label's own text is displayed; a number appears there just while
  // counting.
  EXPECT_EQ(count.Shown(), "") << "a screen opens on its number";
  label.SetText("500");
  Step(1);  // a quarter of the way in time, eased out: further in value
  EXPECT_EQ(label.Text(), "500") << "the game's text stays as written";
  // stoll throws on an empty string, so this also fails if no counting is under way.
  const long long early = std::stoll(std::string(count.Shown()));
  // A linear count would stand at 100 + 400 / 4 = 200 after this quarter second; easing out has to
  // put it beyond that.
  EXPECT_GT(early, 100 + 100);
  EXPECT_LT(early, 500);
  Step(1);
  EXPECT_GT(std::stoll(std::string(count.Shown())), early);
  // Spent while counting: it turns from where it stands toward the new value.
  label.SetText("50");
  Step(1);
  const long long down = std::stoll(std::string(count.Shown()));
  // Loose bounds: they show that the count neither jumps to 50 at once nor shoots up after the
  // change of direction.
  EXPECT_LT(down, early + 400);
  EXPECT_GT(down, 50);
  // Four steps make one second, the full duration, on top of the step already taken.
  Step(4);
  EXPECT_EQ(count.Shown(), "") << "caught up: the label's own text shows";
  // A text that is no number is shown as it is.
  label.SetText("FREE!");
  Step(1);
  EXPECT_EQ(count.Shown(), "");
}

}  // namespace
}  // namespace seeker::testing
