#include "core/kernel/scene.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/kernel/log.h"

namespace seeker {

void Scene::ListTree(const SceneObject& original, CopyTables& tables) {
  // The tree is listed before anything is made: a copy made inside the original (its
  // parent is the original or lies in it) must not be copied in turn. Depth first,
  // children in order: the order in which the copies are made and created.
  auto& nodes = tables.nodes;  // each with the place of its parent's copy
  constexpr std::size_t kRoot = SIZE_MAX;
  nodes.clear();
  std::vector<std::pair<const SceneObject*, std::size_t>>& pending = tables.pending;
  pending.clear();
  pending.emplace_back(&original, kRoot);
  while (!pending.empty()) {
    const auto [node, parentAt] = pending.back();
    pending.pop_back();
    const std::size_t at = nodes.size();
    nodes.emplace_back(node, parentAt);
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
      if ((*it)->IsAlive()) pending.emplace_back(*it, at);
  }
}

SceneObject& Scene::CopyTree(SceneObject* parent, CopyTables& tables) {
  constexpr std::size_t kRoot = SIZE_MAX;
  tables.copies.clear();
  for (const auto& [node, parentAt] : tables.nodes) {
    const SceneObject& from = *node;
    SceneObject& copy = NewObject(from.name_, parentAt == kRoot ? parent : tables.copies[parentAt], false);
    tables.copies.push_back(&copy);
    copy.tag_ = from.tag_;
    copy.activeSelf_ = from.activeSelf_;
    copy.transform_.SetLocal(from.transform_.LocalPosition(), from.transform_.LocalRotation(),
                             from.transform_.LocalScale());
    tables.map.emplace_back(&from, &copy);
    for (const auto& c : from.components_) {
      if (!c->IsAlive()) continue;
      std::unique_ptr<Component> fresh = c->GetType().Create();
      if (!fresh) continue;
      fresh->enabled_ = c->enabled_;
      Component& added = copy.AddComponent(std::move(fresh));
      tables.map.emplace_back(c.get(), &added);
      tables.components.emplace_back(c.get(), &added);
    }
  }
  return *tables.copies.front();
}

bool Scene::MayCopy(std::size_t objects) {
  const bool tooDeep = copyNesting_ >= kMaxCopyNesting;
  if (!tooDeep && objects <= kMaxCopiedObjectsPerFrame - std::min(copiedThisFrame_, kMaxCopiedObjectsPerFrame)) {
    copiedThisFrame_ += objects;
    return true;
  }
  copyCapHit_ = true;
  if (!copyCapTold_) {
    copyCapTold_ = true;
    Log::Warning(tooDeep ? "Scene: copies made while copying nest " + std::to_string(kMaxCopyNesting) +
                               " deep, the most there may be; deeper copies are not made"
                         : "Scene: a copy would take the objects copied this frame past " +
                               std::to_string(kMaxCopiedObjectsPerFrame) +
                               ", the most a frame may copy; no more copies are made this frame");
  }
  return false;
}

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
  // The copy tables are the scene's, reused from copy to copy (a trail lays a hundred
  // at once); a copy made while one is being made, by a field's setter, has its own.
  CopyTables own;
  const bool nested = copying_;
  CopyTables& tables = nested ? own : copyTables_;
  ListTree(original, tables);
  if (!MayCopy(tables.nodes.size())) {
    tables.nodes.clear();
    return nullptr;
  }
  struct Reset {
    Scene& scene;
    bool nested;
    ~Reset() {
      --scene.copyNesting_;
      if (nested) return;
      scene.copyTables_.map.clear();
      scene.copyTables_.components.clear();
      scene.copying_ = false;
    }
  } reset{*this, nested};
  ++copyNesting_;
  copying_ = true;
  BeginBatch();
  SceneObject& copy = CopyTree(parent, tables);
  const CopyMap map(tables.map);
  for (const auto& [from, to] : tables.components) {
    for (const FieldInfo& f : from->GetType().Fields()) {
      if (f.copy)
        f.copy(f, *from, *to, map);
      else
        f.set(*to, RemapForCopy(f.get(*from), map));
    }
  }
  EndBatch();
  return &copy;
}

}  // namespace seeker
