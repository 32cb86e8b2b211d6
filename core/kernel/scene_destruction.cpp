/*
 * Takes objects and components out of the scene in two stages. A destroy request marks its target
 * dead at once and queues it; the flush later runs the destroy steps, detaches the target from the
 * scene's lists and frees it. Lists are not shortened during this work: a freed entry leaves a
 * null hole, so the slot numbers stored in the others stay valid until the holes are squeezed out
 * at the end.
 */
#include "core/kernel/scene.h"

#include <algorithm>

#include "core/kernel/log.h"

namespace seeker {

void Scene::MarkDestroyed(SceneObject& object) {
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  object.MarkDead();
  for (auto& c : object.components_) {
    c->destroyRequested_ = true;
    c->MarkDead();
  }
  for (auto* child : object.children_) MarkDestroyed(*child);
  // Only the top of a marked subtree is queued. Children are marked after their parent, so they
  // see its flag and stay out; DestroyNow takes them along with the top.
  if (!object.parent_ || !object.parent_->destroyRequested_) {
    object.queued_ = true;
    destroyQueue_.push_back(&object);
  }
}

void Scene::Destroy(SceneObject& object, float delaySeconds) {
  if (object.destroyRequested_) return;
  if (delaySeconds > 0) {
    // Nothing is marked yet, so the object stays alive meanwhile. A delay of 2 asked for at time
    // 10 falls due at 12.
    delayedDestroys_.push_back({Handle<SceneObject>(&object), time_.time + delaySeconds});
    return;
  }
  MarkDestroyed(object);
}

void Scene::Destroy(Component& component) {
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  component.MarkDead();
  componentDestroyQueue_.push_back(&component);
}

void Scene::DestroyLevelObjects() {
  for (auto& o : objects_)
    if (o && !o->parent_ && !o->keepAcrossLevels_) MarkDestroyed(*o);
  FlushDestroyed();
}

namespace {
void CollectSubtree(SceneObject& object, std::vector<SceneObject*>& out) {
  out.push_back(&object);
  for (auto* child : object.Children()) CollectSubtree(*child, out);
}
}  // namespace

void Scene::Unlist(Component& c) {
  if (c.sceneIndex_ != Component::kNoSlot) {
    components_[c.sceneIndex_] = nullptr;
    ++componentHoles_;
  }
  if (c.frameIndex_ != Component::kNoSlot) {
    frameSteps_[c.frameIndex_] = {};
    ++frameHoles_;
  }
  if (c.startIndex_ != Component::kNoSlot) {
    startQueue_[c.startIndex_] = nullptr;
    ++startHoles_;
  }
  if (c.overlayIndex_ != Component::kNoSlot) {
    overlaySteps_[c.overlayIndex_] = nullptr;
    ++overlayHoles_;
  }
  // With the slots reset, a second call for the same component changes nothing and counts no hole
  // twice.
  c.sceneIndex_ = c.frameIndex_ = c.startIndex_ = c.overlayIndex_ = Component::kNoSlot;
}

namespace {
// Drops the null entries of `list`, telling each kept entry its new slot.
template <class T, class Slot>
void Compact(std::vector<T>& list, std::size_t& holes, Slot slot) {
  // Order is kept. With A, null, B, A stays at 0, B moves to 1 and is told so, and the list
  // shrinks to 2.
  if (holes == 0) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    slot(*list[kept]) = static_cast<std::uint32_t>(kept);
    ++kept;
  }
  list.resize(kept);
  holes = 0;
}
}  // namespace

void Scene::CompactLists() {
  // Moving entries would upset a walk in progress. The hole counts stay, so a later call does the
  // work.
  if (walkingLists_ > 0) return;
  Compact(objects_, objectHoles_, [](SceneObject& o) -> std::uint32_t& { return o.objectIndex_; });
  Compact(components_, componentHoles_, [](Component& c) -> std::uint32_t& { return c.sceneIndex_; });
  Compact(frameSteps_, frameHoles_, [](Component& c) -> std::uint32_t& { return c.frameIndex_; });
  Compact(startQueue_, startHoles_, [](Component& c) -> std::uint32_t& { return c.startIndex_; });
  Compact(overlaySteps_, overlayHoles_, [](Component& c) -> std::uint32_t& { return c.overlayIndex_; });
}

void Scene::DestroyNow(SceneObject& object) {
  // Reuses the scene's buffer; a destruction nested in a destroy step gets its own.
  std::vector<SceneObject*> subtree;
  subtree.swap(subtreeScratch_);
  subtree.clear();
  CollectSubtree(object, subtree);
  // A destroy step may add a component or a child to what is being destroyed: those
  // go too, after their own destroy steps (which run at most once each), until a pass
  // finds nothing new.
  for (int pass = 0; pass < 16; ++pass) {
    const std::size_t objects = subtree.size();
    std::size_t components = 0;
    for (std::size_t i = 0; i < subtree.size(); ++i) {
      SceneObject* o = subtree[i];
      if (!o->destroyRequested_) {
        o->destroyRequested_ = true;
        o->MarkDead();
      }
      // Indexed, with the size read again each time, because OnDestroy may grow this vector.
      for (std::size_t k = 0; k < o->components_.size(); ++k) {
        Component& c = *o->components_[k];
        if (!c.destroyRequested_) {
          c.destroyRequested_ = true;
          c.MarkDead();
        }
        RunDestroySteps(c);
      }
      components += o->components_.size();
    }
    subtree.clear();
    CollectSubtree(object, subtree);
    std::size_t now = 0;
    for (SceneObject* o : subtree) now += o->components_.size();
    // A lone object whose destroy step adds a child gives 1 object before and 2 now, so another
    // pass runs.
    if (subtree.size() == objects && now == components) break;
  }
  // Nothing may call into the destroyed components again.
  for (SceneObject* o : subtree) {
    // The entry is nulled, not erased, so destroyHead_ keeps its place; FlushDestroyed skips
    // nulls.
    if (o->queued_) {
      // Destroyed on its own earlier, and now with an ancestor.
      std::replace(destroyQueue_.begin() + static_cast<std::ptrdiff_t>(destroyHead_), destroyQueue_.end(), o,
                   static_cast<SceneObject*>(nullptr));
      o->queued_ = false;
    }
    if (!componentDestroyQueue_.empty()) {
      for (auto& c : o->components_)
        componentDestroyQueue_.erase(
            std::remove(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), c.get()),
            componentDestroyQueue_.end());
    }
  }
  EndOrphanedRoutines();
  if (object.parent_) {
    auto& siblings = object.parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
    object.parent_ = nullptr;
  }
  // Unlisting reads slots stored in the components, so it must come before the objects that own
  // them are freed.
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) Unlist(*c);
  }
  for (SceneObject* o : subtree) {
    std::uint32_t slot = o->objectIndex_;
    objects_[slot].reset();
    ++objectHoles_;
  }
  subtree.clear();
  if (subtreeScratch_.capacity() < subtree.capacity()) subtreeScratch_.swap(subtree);
}

void Scene::RunDestroySteps(Component& c) {
  Disable(c);
  if (c.created_) {
    // Cleared before the call, so a nested destruction reaching this component cannot run
    // OnDestroy again.
    c.created_ = false;
    c.OnDestroy();
  }
}

void Scene::FlushDestroyed() {
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    if (!componentDestroyQueue_.empty()) {
      std::vector<Component*> queue;
      // Swapped out so that destroy steps can queue more components without disturbing this walk;
      // those wait for the next turn of the outer loop.
      queue.swap(componentDestroyQueue_);
      for (Component* c : queue) {
        RunDestroySteps(*c);
        // A routine frame may still point at the component: end it before the component goes.
        EndOrphanedRoutines();
        Unlist(*c);
        auto& owned = c->owner_->components_;
        owned.erase(std::remove_if(owned.begin(), owned.end(),
                                   [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                    owned.end());
      }
      continue;
    }
    if (destroyHead_ == destroyQueue_.size()) {
      destroyQueue_.clear();
      destroyHead_ = 0;
      continue;
    }
    // The head moves on first, since DestroyNow may append to the queue or null later entries.
    SceneObject* o = destroyQueue_[destroyHead_++];
    if (!o) continue;
    o->queued_ = false;
    DestroyNow(*o);
  }
  destroyQueue_.clear();
  destroyHead_ = 0;
  CompactLists();
}

}  // namespace seeker
