// A sprite renderer's sprite choosing which model shows: the matching look on, the others
// off, whenever the sprite changes, and none for a sprite without a look.

#include <gtest/gtest.h>

#include "core/components/render.h"
#include "tests/core/recorder.h"

namespace seeker::testing {
namespace {

TEST_F(SceneTest, SpriteLooksShowTheModelOfTheSpriteShown) {
  Sprite coin("coin", 1, 1, {255, 255, 255, 255}), gem("gem", 1, 1, {255, 255, 255, 255}),
      star("star", 1, 1, {255, 255, 255, 255});
  SceneObject& pickup = scene.CreateObject("PickUp");
  auto& sprite = pickup.AddComponent<SpriteRenderer>();
  sprite.sprite = &gem;
  SceneObject& coinLook = scene.CreateObject("coin", &pickup);
  SceneObject& gemLook = scene.CreateObject("gem", &pickup);
  gemLook.SetActive(false);
  auto& looks = pickup.AddComponent<SpriteLooks>();
  looks.source = &sprite;
  looks.sprites = {&coin, &gem};
  looks.looks = {&coinLook, &gemLook};
  Step();
  EXPECT_FALSE(coinLook.ActiveSelf());
  EXPECT_TRUE(gemLook.ActiveSelf());
  sprite.sprite = &coin;
  Step();
  EXPECT_TRUE(coinLook.ActiveSelf());
  EXPECT_FALSE(gemLook.ActiveSelf());
  // Left alone while the sprite stays: a look switched by something else keeps its flag.
  gemLook.SetActive(true);
  Step();
  EXPECT_TRUE(gemLook.ActiveSelf());
  // A sprite with no look of its own, or none: no model shows.
  for (Sprite* s : {&star, static_cast<Sprite*>(nullptr)}) {
    sprite.sprite = s;
    Step();
    EXPECT_FALSE(coinLook.ActiveSelf());
    EXPECT_FALSE(gemLook.ActiveSelf());
  }
}

}  // namespace
}  // namespace seeker::testing
