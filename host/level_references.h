#pragma once
// Reference paths of level files and scenario scripts, resolved among the live
// objects below a set of roots: "A/B" for an object, "A/B:Type" for a component,
// "$T/C" inside a template. Only the host/level_*.cpp files include it.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"

namespace seeker::level_detail {

inline std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Finds live objects by name below a parent (among the roots when the parent is
// null), by scanning: for a lookup now and then, in a scene the loader did not build.
class RootScan {
 public:
  explicit RootScan(std::span<SceneObject* const> roots) : roots_(roots) {}
  void Named(const SceneObject* parent, bool inTemplates, std::string_view name,
             std::vector<SceneObject*>& out) const {
    if (!parent) {
      for (SceneObject* root : roots_)
        if (root->IsAlive() && root->IsTemplate() == inTemplates && root->Name() == name) out.push_back(root);
      return;
    }
    for (SceneObject* c : parent->Children())
      if (c->IsAlive() && c->Name() == name) out.push_back(c);
  }
  std::vector<SceneObject*> matches, next;

 private:
  std::span<SceneObject* const> roots_;
};

// The same lookup through a hash table of every object below the roots, built
// once: a level's references then cost the same whatever the level's size.
class ObjectIndex {
 public:
  void Build(std::span<SceneObject* const> roots) {
    std::size_t count = 0;
    for (SceneObject* root : roots) count += CountTree(*root);
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    for (SceneObject* root : roots) AddTree(*root, nullptr);
  }
  void Named(const SceneObject* parent, bool inTemplates, std::string_view name,
             std::vector<SceneObject*>& out) const {
    if (slots_.empty()) return;
    const std::size_t hash = Hash(parent, name);
    for (std::size_t i = hash & mask_; slots_[i].object; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.hash != hash || s.parent != parent) continue;
      SceneObject* o = s.object;
      if (o->Name() == name && o->IsAlive() && (parent || o->IsTemplate() == inTemplates)) out.push_back(o);
    }
  }
  std::vector<SceneObject*> matches, next;

 private:
  struct Slot {
    const SceneObject* parent = nullptr;
    SceneObject* object = nullptr;  // null: an empty slot
    // Of the parent and name: a slot of another name is passed over without reaching its
    // object, which in a large level is rarely in the cache.
    std::size_t hash = 0;
  };
  static std::size_t Hash(const SceneObject* parent, std::string_view name) {
    std::size_t h = std::hash<std::string_view>{}(name);
    return h ^ (std::hash<const void*>{}(parent) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
  static std::size_t CountTree(const SceneObject& o) {
    std::size_t n = 1;
    for (SceneObject* c : o.Children()) n += CountTree(*c);
    return n;
  }
  void AddTree(SceneObject& o, const SceneObject* parent) {
    const std::size_t hash = Hash(parent, o.Name());
    std::size_t i = hash & mask_;
    while (slots_[i].object) i = (i + 1) & mask_;
    slots_[i] = {parent, &o, hash};
    for (SceneObject* c : o.Children()) AddTree(*c, &o);
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// The one live object at `path` (found through `lookup`, a RootScan or an
// ObjectIndex); sets `error` when there is none, more than one, or the path is malformed.
template <class Lookup>
SceneObject* FindObject(Lookup& lookup, std::string_view path, std::string& error) {
  std::string_view rest = path;
  bool inTemplates = !rest.empty() && rest.front() == '$';
  if (inTemplates) rest.remove_prefix(1);
  if (rest.empty() || rest.front() == '/' || rest.back() == '/' || rest.find("//") != std::string_view::npos) {
    error = "malformed path " + Quote(path);
    return nullptr;
  }
  std::size_t offset = inTemplates ? 1 : 0;  // where `rest` starts in `path`
  std::size_t slash = rest.find('/');
  std::string_view segment = rest.substr(0, slash);
  std::vector<SceneObject*>& matches = lookup.matches;
  std::vector<SceneObject*>& next = lookup.next;
  matches.clear();
  lookup.Named(nullptr, inTemplates, segment, matches);
  if (matches.empty()) {
    error = std::string(inTemplates ? "no template " : "no object ") + Quote(segment) + " at the root (path " +
            Quote(path) + ")";
    return nullptr;
  }
  while (slash != std::string_view::npos) {
    std::string_view walked = path.substr(0, offset + slash);
    offset += slash + 1;
    rest.remove_prefix(slash + 1);
    slash = rest.find('/');
    segment = rest.substr(0, slash);
    next.clear();
    for (SceneObject* m : matches) lookup.Named(m, inTemplates, segment, next);
    if (next.empty()) {
      error = "no object " + Quote(segment) + " under " + Quote(walked) + " (path " + Quote(path) + ")";
      return nullptr;
    }
    matches.swap(next);
  }
  if (matches.size() > 1) {
    error = "ambiguous path " + Quote(path) + ": " + std::to_string(matches.size()) + " objects match";
    return nullptr;
  }
  return matches.front();
}

inline Component* FirstLiveComponent(const SceneObject& object, const ComponentType* type) {
  for (const auto& c : object.Components())
    if (c->IsAlive() && (!type || c->GetType().IsA(*type))) return c.get();
  return nullptr;
}

}  // namespace seeker::level_detail
