/*
 * Keeps the object tree and its component lists consistent while objects are switched, moved and
 * extended. An object counts as active only if it and its ancestors are switched on and none is a
 * template. SetActive and SetParent therefore share one sequence: read the effective state, make
 * the change, then let PropagateActive compare and refresh the components affected. Components
 * join through AddComponent, which links them to their object before the scene hears of them.
 */
#include "core/kernel/scene.h"

#include "core/kernel/log.h"
#include "core/kernel/scratch_list.h"

namespace seeker {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
  if (isTemplate_ || !activeSelf_) return false;
  return parent_ ? parent_->ActiveInHierarchy() : true;
}

namespace {
void CollectActiveSubtree(SceneObject& object, std::vector<Component*>& out) {
  // Switched-off children are skipped with their whole subtree: they were inactive before the
  // change and still are.
  for (const auto& c : object.Components()) out.push_back(c.get());
  for (auto* child : object.Children())
    if (child->ActiveSelf()) CollectActiveSubtree(*child, out);
}
}  // namespace

void SceneObject::PropagateActive(bool wasActiveInHierarchy) {
  // The caller must read the old state before changing a flag or parent, since only the new one
  // can be computed here. Switching on an object under an inactive parent ends here: false before,
  // false after.
  if (wasActiveInHierarchy == ActiveInHierarchy()) return;
  // Copy: enabled and disabled steps may add or remove components.
  ScratchList affected(*scene_);
  CollectActiveSubtree(*this, affected.List());
  for (Component* c : affected.List()) scene_->RefreshEnabled(*c);
}

void SceneObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  bool was = ActiveInHierarchy();
  activeSelf_ = active;
  PropagateActive(was);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Walks up from the new parent; meeting this object would close a loop and make the upward walks
  // endless. It also refuses the object as its own parent.
  for (SceneObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::Error("Cannot make \"" + Path() + "\" a child of its own descendant");
      return;
    }
  }
  // World values are derived through the parent chain, so they must be read before the link
  // changes.
  Vector3 worldPos = transform_.Position();
  Quaternion worldRot = transform_.Rotation();
  bool was = ActiveInHierarchy();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  transform_.Touch();
  // Only position and rotation are restored; the local scale stays, so the world scale can change
  // with the parent.
  if (worldPositionStays) {
    transform_.SetPosition(worldPos);
    transform_.SetRotation(worldRot);
  }
  PropagateActive(was);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (auto* c : children_)
    if (c->IsAlive() && c->name_ == name) return c;
  return nullptr;
}

Component* SceneObject::GetComponent(const ComponentType& type) const {
  for (const auto& c : components_)
    if (c->IsAlive() && c->GetType().IsA(type)) return c.get();
  return nullptr;
}

Component& SceneObject::AddComponent(const ComponentType& type) {
  std::unique_ptr<Component> c = type.Create();
  if (!c) throw SceneError("Component type " + type.Name() + " is abstract");
  return AddComponent(std::move(c));
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  // The reference outlives the move below, which transfers the pointer and not the component.
  Component& c = *component;
  c.owner_ = this;
  c.time_ = &scene_->GetTime();
  components_.push_back(std::move(component));
  scene_->RegisterComponent(c);
  return c;
}

void SceneObject::SetKeepAcrossLevels(bool keep) {
  // The flag goes on the root, whichever object of the tree is asked.
  SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  root->keepAcrossLevels_ = keep;
}

std::string SceneObject::Path() const {
  std::string path = name_;
  const SceneObject* o = this;
  while (o->parent_) {
    o = o->parent_;
    path = o->name_ + "/" + path;
  }
  // By now `o` is the root, so a template root A with child B gives "$A/B".
  return o->isTemplate_ ? "$" + path : path;
}

// ---------------------------------------------------------------- Component

Host& Component::GetHost() const { return owner_->GetScene().GetHost(); }
Random& Component::GetRandom() const { return owner_->GetScene().GetRandom(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->scene_->RefreshEnabled(*this);
}

}  // namespace seeker
