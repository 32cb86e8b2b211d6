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

namespace {
// Pairs the objects and components of two trees of the same shape, depth first; false
// when the shapes differ.
bool PairTrees(const SceneObject& a, const SceneObject& b, std::vector<std::pair<const Object*, Object*>>& pairs) {
  const auto ac = a.Components(), bc = b.Components();
  const auto ak = a.Children(), bk = b.Children();
  if (ac.size() != bc.size() || ak.size() != bk.size()) return false;
  pairs.emplace_back(&a, const_cast<SceneObject*>(&b));
  for (std::size_t i = 0; i < ac.size(); ++i) {
    if (&ac[i]->GetType() != &bc[i]->GetType() || !bc[i]->IsAlive()) return false;
    pairs.emplace_back(ac[i].get(), bc[i].get());
  }
  for (std::size_t i = 0; i < ak.size(); ++i)
    if (!bk[i]->IsAlive() || !PairTrees(*ak[i], *bk[i], pairs)) return false;
  return true;
}
}  // namespace

bool Scene::CopyInto(const SceneObject& original, SceneObject& copy) {
  CopyTables own;
  const bool nested = copying_;
  std::vector<std::pair<const Object*, Object*>>& pairs = nested ? own.map : copyTables_.map;
  // A copy made by a field's setter meanwhile takes tables of its own.
  struct Reset {
    Scene& scene;
    bool nested;
    std::vector<std::pair<const Object*, Object*>>& pairs;
    ~Reset() {
      pairs.clear();
      scene.copying_ = nested;
    }
  } reset{*this, nested, pairs};
  copying_ = true;
  pairs.clear();
  if (!PairTrees(original, copy, pairs)) return false;
  const CopyMap map(pairs);
  // Objects first (their active flags decide which steps the components' flags run),
  // then each component's flag and fields.
  for (const auto& [from, to] : pairs) {
    const auto* a = dynamic_cast<const SceneObject*>(from);
    auto* b = dynamic_cast<SceneObject*>(to);
    if (!a || b == &copy) continue;
    b->SetName(a->name_);
    b->SetTag(a->tag_);
    b->transform_.SetLocal(a->transform_.LocalPosition(), a->transform_.LocalRotation(), a->transform_.LocalScale());
    b->SetActive(a->activeSelf_);
  }
  for (const auto& [from, to] : pairs) {
    const auto* a = dynamic_cast<const Component*>(from);
    if (!a) continue;
    auto& b = static_cast<Component&>(*to);
    b.SetEnabled(a->enabled_);
    for (const FieldInfo& f : a->GetType().Fields()) {
      if (f.copy)
        f.copy(f, *a, b, map);
      else
        f.set(b, RemapForCopy(f.get(*a), map));
    }
  }
  return true;
}

}  // namespace seeker
