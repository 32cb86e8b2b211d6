/*
 * Keeps a bot hidden until the player walks into it, then reveals, scores and retires it.
 * PathCreater places the bot and calls Init, which chooses the model and sound for its kind. The
 * active state of that model doubles as the found flag: the trigger acts only while it is off, the
 * visibility callback only while it is on.
 */
#include "search/bot.h"

#include <string>

#include "core/components/render.h"
#include "core/kernel/log.h"
#include "core/services/visibility.h"
#include "search/path_creater.h"
#include "search/royal_game.h"

namespace seeker {

const ComponentType& Bot::StaticType() {
  static const ComponentType type = ComponentType::Builder<Bot>("Bot")
                                        .Field("models", &Bot::models)
                                        .Field("model", &Bot::model)
                                        .Field("sounds", &Bot::sounds)
                                        .Field("sound", &Bot::sound)
                                        .Required("models")
                                        .Operation("Init", &Bot::Init)
                                        .Build();
  return type;
}

// Watched again each time it comes on: a bot laid again at a new trail's end has been
// out of view, and forgotten, meanwhile.
void Bot::OnEnable() {
  if (IVisibility* visibility = GetHost().Find<IVisibility>()) visibility->Watch(Owner());
}

void Bot::Init(int num) {
  for (const Handle<SceneObject>& m : models) SetActive(m, false);
  if (num < 0 || static_cast<std::size_t>(num) >= models.size()) {
    Log::Error("Bot: no model for kind " + std::to_string(num) + " (models has " + std::to_string(models.size()) +
               ")");
    // With no model, both OnTriggerEnter and OnBecameInvisible do nothing, so a bot of a bad kind
    // is neither scored nor put away.
    model.Reset();
    return;
  }
  model = models[static_cast<std::size_t>(num)];
  if (static_cast<std::size_t>(num) < sounds.size()) sound = sounds[static_cast<std::size_t>(num)];
}

void Bot::OnTriggerEnter(Collider& other) {
  SceneObject* m = model.Get();
  if (other.Owner().CompareTag("Player") && m && !m->ActiveSelf()) WasFind();
}

void Bot::WasFind() {
  if (RoyalGame* game = RoyalGame::Instance.Get()) game->IncraseCountPickUpItems();
  SetActive(model, true);
  if (AudioSource* s = sound.Get()) s->Play();
  SetEnabled(false);
  // Init only plans the path; PathCreater::OnFrame lays the next trail and bot once that path is
  // complete.
  if (PathCreater* path = PathCreater::Instance.Get()) path->Init();
}

void Bot::OnBecameInvisible() {
  SceneObject* m = model.Get();
  // A bot not yet found stays where it is when it leaves view.
  if (!m || !m->ActiveSelf()) return;
  // Kept, switched off, to stand at the end of a later trail.
  if (PathCreater* path = PathCreater::Instance.Get())
    path->PutAwayBot(Owner());
  else
    GetScene().Destroy(Owner());
}

}  // namespace seeker
