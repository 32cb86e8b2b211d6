#pragma once
// The hidden bot at a trail's end: shown, sounded and scored when the player
// walks into it; removed once found and out of every camera's view.

#include <vector>

#include "core/components/audio_source.h"
#include "core/components/physics.h"
#include "core/kernel/scene.h"

namespace seeker {

class Bot : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// One model per bot kind, children of the bot.
  std::vector<Handle<SceneObject>> models;
  Handle<SceneObject> model;
  /// One sound per bot kind; may be shorter than `models`.
  std::vector<Handle<AudioSource>> sounds;
  Handle<AudioSource> sound;

  void Init(int num);

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnBecameInvisible() override;

 private:
  void WasFind();
};

}  // namespace seeker
