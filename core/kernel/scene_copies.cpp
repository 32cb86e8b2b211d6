#include "core/kernel/scene.h"

#include <utility>

namespace seeker {

SceneObject& Scene::CopyTree(const SceneObject& original, SceneObject* parent, CopyTables& tables) {
  // The tree is listed before anything is made: a copy made inside the original (its
  // parent is the original or lies in it) must not be copied in turn. Depth first,
  // children in order: the order in which the copies are made and created.
  auto& nodes = tables.nodes;  // each with the place of its parent's copy
  constexpr std::size_t kRoot = SIZE_MAX;
  nodes.clear();
  tables.copies.clear();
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
  for (const auto& [node, parentAt] : nodes) {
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

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
  // The copy tables are the scene's, reused from copy to copy (a trail lays a hundred
  // at once); a copy made while one is being made, by a field's setter, has its own.
  CopyTables own;
  const bool nested = copying_;
  CopyTables& tables = nested ? own : copyTables_;
  struct Reset {
    Scene& scene;
    bool nested;
    ~Reset() {
      if (nested) return;
      scene.copyTables_.map.clear();
      scene.copyTables_.components.clear();
      scene.copying_ = false;
    }
  } reset{*this, nested};
  copying_ = true;
  BeginBatch();
  SceneObject& copy = CopyTree(original, parent, tables);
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
  return copy;
}

}  // namespace seeker
