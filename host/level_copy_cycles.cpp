// A level whose copies hold a field that copies them again (a spawner inside the
// template it copies, or two templates that copy each other) would make copies
// without end once it runs. The loader finds such chains before anything runs.

#include <algorithm>

#include "host/level_parts.h"

namespace seeker::level_detail {

namespace {

bool Within(const SceneObject& object, const SceneObject& root) {
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (o == &root) return true;
  return false;
}

void Collect(const Value& v, std::vector<const SceneObject*>& out) {
  if (SceneObject* const* o = v.As<SceneObject*>()) {
    if (*o) out.push_back(*o);
  } else if (const ValueList* list = v.As<ValueList>()) {
    for (const Value& e : *list) Collect(e, out);
  }
}

}  // namespace

void LevelBuilder::CheckCopyCycles() {
  // One field that names objects to copy, with what it names.
  struct Copier {
    const Pending* pending;
    const FieldInfo* field;
    std::vector<const SceneObject*> targets;
  };
  std::vector<Copier> copiers;
  for (const Pending& p : pending_) {
    if (!p.clean) continue;
    for (const FieldInfo& f : p.type->Fields()) {
      if (!f.copies || !p.component->IsAlive()) continue;
      Copier c{&p, &f, {}};
      Collect(f.get(*p.component), c.targets);
      if (!c.targets.empty()) copiers.push_back(std::move(c));
    }
  }
  if (copiers.empty()) return;

  // next[i]: the copiers that a copy made by copier i holds copies of (their
  // components lie inside what i copies, so each copy has one of its own).
  const std::size_t n = copiers.size();
  std::vector<std::vector<std::size_t>> next(n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const SceneObject& owner = copiers[j].pending->component->Owner();
      for (const SceneObject* t : copiers[i].targets)
        if (Within(owner, *t)) {
          next[i].push_back(j);
          break;
        }
    }

  auto where = [&](std::size_t i) {
    const Copier& c = copiers[i];
    return c.pending->objectPath + ":" + c.pending->component->GetType().Name() + "." + c.field->name;
  };
  // What copier i copies that holds copier j.
  auto copied = [&](std::size_t i, std::size_t j) {
    const SceneObject& owner = copiers[j].pending->component->Owner();
    for (const SceneObject* t : copiers[i].targets)
      if (Within(owner, *t)) return t->Path();
    return std::string();
  };

  // Breadth first from each copier: the shortest chain back to it, if any.
  std::vector<std::size_t> from(n);
  std::vector<std::size_t> queue;
  constexpr std::size_t kUnseen = SIZE_MAX;
  for (std::size_t start = 0; start < n; ++start) {
    std::fill(from.begin(), from.end(), kUnseen);
    queue.assign(1, start);
    bool back = false;
    for (std::size_t head = 0; head < queue.size() && !back; ++head) {
      const std::size_t at = queue[head];
      for (std::size_t j : next[at]) {
        if (from[j] != kUnseen) continue;
        from[j] = at;
        if (j == start) {
          back = true;
          break;
        }
        queue.push_back(j);
      }
    }
    if (!back) continue;
    std::vector<std::size_t> chain;  // start, ..., the last copier before start again
    for (std::size_t at = from[start]; at != start; at = from[at]) chain.push_back(at);
    chain.push_back(start);
    std::reverse(chain.begin(), chain.end());
    std::string message = "its copies would copy themselves again without end: ";
    for (std::size_t k = 0; k < chain.size(); ++k) {
      const std::size_t i = chain[k], j = k + 1 < chain.size() ? chain[k + 1] : start;
      message += (k ? ", " : "") + where(i) + " copies " + copied(i, j);
    }
    const Copier& c = copiers[start];
    Problem(c.pending->objectPath, c.pending->component->GetType().Name(), c.field->name, std::move(message));
  }
}

}  // namespace seeker::level_detail
