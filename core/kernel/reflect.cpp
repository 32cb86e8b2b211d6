/*
 * Turns dynamic Values into typed C++ fields and back, and answers lookups on component types by
 * name. A call travels from FindOperation to InvokeOperation, which tests each argument with
 * Accepts before the stored callable converts it through FromValue. Copies of an object tree go
 * through RemapForCopy or CopyField, which swap references into the original for their
 * counterparts in the copy. Accepts and FromValue have to agree on conversions, because argument
 * conversion ignores a FromValue failure. The registry behind the name lookup fills itself on
 * first use, under a lock.
 */
#include "core/kernel/reflect.h"

#include <cmath>
#include <cstdio>

#include "core/kernel/scene.h"

namespace seeker {

std::string_view ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Null: return "null";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Vector2: return "vector2";
    case ValueKind::Vector3: return "vector3";
    case ValueKind::Quaternion: return "quaternion";
    case ValueKind::Object: return "object";
    case ValueKind::Component: return "component";
    case ValueKind::Asset: return "asset";
    case ValueKind::List: return "list";
    case ValueKind::Bindings: return "bindings";
  }
  return "null";
}

// The case numbers are positions in the variant of Value::data, so reordering or inserting an
// alternative there means renumbering here. A null SceneObject, Component or Asset pointer reports
// Null, although As still finds that alternative and returns a pointer to the null pointer.
ValueKind Value::Kind() const {
  switch (data.index()) {
    case 0: return ValueKind::Null;
    case 1: return ValueKind::Bool;
    case 2: return ValueKind::Int;
    case 3: return ValueKind::Float;
    case 4: return ValueKind::String;
    case 5: return ValueKind::Vector2;
    case 6: return ValueKind::Vector3;
    case 7: return ValueKind::Quaternion;
    case 8: return *As<SceneObject*>() ? ValueKind::Object : ValueKind::Null;
    case 9: return *As<Component*>() ? ValueKind::Component : ValueKind::Null;
    case 10: return *As<Asset*>() ? ValueKind::Asset : ValueKind::Null;
    case 11: return ValueKind::List;
    case 12: return ValueKind::Bindings;
  }
  // Reached when the variant holds no value at all, as its index then matches no case.
  return ValueKind::Null;
}

namespace {
std::string Num(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", d);
  return buf;
}
}  // namespace

// Switching on Kind() rather than on the variant index is what permits the pointer dereferences
// below: a null reference has already become Null and prints as null.
std::string Describe(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Null: return "null";
    case ValueKind::Bool: return *v.As<bool>() ? "true" : "false";
    case ValueKind::Int: return std::to_string(*v.As<std::int64_t>());
    case ValueKind::Float: return Num(*v.As<double>());
    case ValueKind::String: return "\"" + *v.As<std::string>() + "\"";
    case ValueKind::Vector2: {
      auto p = *v.As<Vector2>();
      return "[" + Num(p.x) + ", " + Num(p.y) + "]";
    }
    case ValueKind::Vector3: {
      auto p = *v.As<Vector3>();
      return "[" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + "]";
    }
    case ValueKind::Quaternion: {
      auto q = *v.As<Quaternion>();
      return "[" + Num(q.x) + ", " + Num(q.y) + ", " + Num(q.z) + ", " + Num(q.w) + "]";
    }
    case ValueKind::Object: return "\"" + (*v.As<SceneObject*>())->Path() + "\"";
    case ValueKind::Component: {
      Component* c = *v.As<Component*>();
      return "\"" + c->Owner().Path() + ":" + c->GetType().Name() + "\"";
    }
    case ValueKind::Asset: return "\"" + (*v.As<Asset*>())->Name() + "\"";
    case ValueKind::List: {
      std::string s = "[";
      const auto& list = *v.As<ValueList>();
      for (std::size_t i = 0; i < list.size(); ++i) s += (i ? ", " : "") + Describe(list[i]);
      return s + "]";
    }
    case ValueKind::Bindings: return "\"<" + std::to_string(v.As<ClickBindings>()->size()) + " bindings>\"";
  }
  return "null";
}

// A component's name is asked of its ComponentType because Reflect leaves typeName empty for
// component handles. Lists recurse for the same reason: the stored name of a list of TextLabel
// handles is just "[]", while the recursion gives "TextLabel[]".
std::string TypeNameOf(const FieldType& type) {
  if (type.kind == ValueKind::Component) {
    const ComponentType* c = type.component ? type.component() : nullptr;
    return c ? c->Name() : "Component";
  }
  if (type.kind == ValueKind::List && type.element) return TypeNameOf(*type.element) + "[]";
  if (!type.typeName.empty()) return std::string(type.typeName);
  return std::string(ValueKindName(type.kind));
}

// Each expansion keeps one function-local static, so the address of a type's FieldType stays valid
// for the pointers held in FieldInfo, in parameter lists and in list element types.
#define SEEKER_SIMPLE_TYPE(T, KIND, NAME)                                      \
  const FieldType& Reflect<T>::Type() {                                        \
    static const FieldType type{.kind = ValueKind::KIND, .typeName = NAME};    \
    return type;                                                               \
  }
SEEKER_SIMPLE_TYPE(bool, Bool, "bool")
SEEKER_SIMPLE_TYPE(int, Int, "int")
SEEKER_SIMPLE_TYPE(float, Float, "float")
SEEKER_SIMPLE_TYPE(std::string, String, "string")
SEEKER_SIMPLE_TYPE(Vector2, Vector2, "vector2")
SEEKER_SIMPLE_TYPE(Vector3, Vector3, "vector3")
SEEKER_SIMPLE_TYPE(Quaternion, Quaternion, "quaternion")
SEEKER_SIMPLE_TYPE(Handle<SceneObject>, Object, "SceneObject")
SEEKER_SIMPLE_TYPE(ClickBindings, Bindings, "bindings")
#undef SEEKER_SIMPLE_TYPE

bool Reflect<bool>::FromValue(const Value& v, bool& out) {
  // The comma operator assigns first and then returns true, so the result reports the match and
  // not the value: a stored false still returns true. The conversions below use the same form.
  if (auto* b = v.As<bool>()) return out = *b, true;
  return false;
}
// A double is cut toward zero, 2.7 to 2 and -2.7 to -2. Accepts refuses fractions for an Int, so
// arguments checked by InvokeOperation have nothing to cut.
bool Reflect<int>::FromValue(const Value& v, int& out) {
  if (auto* i = v.As<std::int64_t>()) return out = static_cast<int>(*i), true;
  if (auto* d = v.As<double>()) return out = static_cast<int>(*d), true;
  return false;
}
// Integers are taken too, as a whole number may be written for a float. Large ones round to the
// nearest float: 16777217 becomes 16777216.
bool Reflect<float>::FromValue(const Value& v, float& out) {
  if (auto* d = v.As<double>()) return out = static_cast<float>(*d), true;
  if (auto* i = v.As<std::int64_t>()) return out = static_cast<float>(*i), true;
  return false;
}
bool Reflect<std::string>::FromValue(const Value& v, std::string& out) {
  if (auto* s = v.As<std::string>()) return out = *s, true;
  return false;
}
bool Reflect<Vector2>::FromValue(const Value& v, Vector2& out) {
  if (auto* p = v.As<Vector2>()) return out = *p, true;
  return false;
}
bool Reflect<Vector3>::FromValue(const Value& v, Vector3& out) {
  if (auto* p = v.As<Vector3>()) return out = *p, true;
  return false;
}
bool Reflect<Quaternion>::FromValue(const Value& v, Quaternion& out) {
  if (auto* p = v.As<Quaternion>()) return out = *p, true;
  return false;
}
Value Reflect<Handle<SceneObject>>::ToValue(const Handle<SceneObject>& v) { return Value(v.Get()); }
bool Reflect<Handle<SceneObject>>::FromValue(const Value& v, Handle<SceneObject>& out) {
  // Tested before the pointer, so an empty Value and a null SceneObject pointer both clear the
  // handle.
  if (v.IsNull()) return out.Reset(), true;
  if (auto* o = v.As<SceneObject*>()) return out = Handle<SceneObject>(*o), true;
  return false;
}
bool Reflect<ClickBindings>::FromValue(const Value& v, ClickBindings& out) {
  if (auto* b = v.As<ClickBindings>()) return out = *b, true;
  if (v.IsNull()) return out.clear(), true;
  return false;
}

// Takes the value by copy and edits that copy in place, leaving the caller's original as it was.
// References the map does not know, including null ones, come back unchanged, so a copy goes on
// sharing objects outside the copied tree.
Value RemapForCopy(Value v, const CopyMap& map) {
  if (auto* o = v.As<SceneObject*>()) {
    // The cast is unchecked and relies on the map pairing each original with a copy of the same
    // type.
    if (Object* m = map.Find(*o)) return Value(static_cast<SceneObject*>(m));
    return v;
  }
  if (auto* c = v.As<Component*>()) {
    if (Object* m = map.Find(*c)) return Value(static_cast<Component*>(m));
    return v;
  }
  // Uses get_if on the data directly because As gives only const access.
  if (auto* list = std::get_if<ValueList>(&v.data)) {
    for (auto& e : *list) e = RemapForCopy(std::move(e), map);
    return v;
  }
  if (auto* bindings = std::get_if<ClickBindings>(&v.data)) {
    for (auto& b : *bindings) {
      if (Object* m = map.Find(b.target.Get())) b.target = Handle<Component>(static_cast<Component*>(m));
      // Arguments can hold references or lists of their own, so they need the same treatment as
      // the target.
      for (auto& a : b.arguments) a = RemapForCopy(std::move(a), map);
    }
    return v;
  }
  return v;
}

// Assigns everything first, which also carries over the operation pointers, then remaps only the
// entries of `to`. The result matches RemapForCopy without wrapping the bindings in a Value.
void detail::CopyField<ClickBindings>::Copy(const ClickBindings& from, ClickBindings& to, const CopyMap& map) {
  to = from;
  for (ClickBinding& b : to) {
    if (Object* m = map.Find(b.target.Get())) b.target = Handle<Component>(static_cast<Component*>(m));
    for (Value& a : b.arguments) a = RemapForCopy(std::move(a), map);
  }
}

// Int takes a Float only when it is whole: 3.0 passes, 2.5 does not. Float takes any Int. Object,
// Component, Asset and Bindings also take Null, meaning an empty reference or no bindings; the
// remaining kinds must match exactly.
bool Accepts(const FieldType& type, const Value& v) {
  ValueKind k = v.Kind();
  switch (type.kind) {
    case ValueKind::Int:
      if (k == ValueKind::Int) return true;
      if (k == ValueKind::Float) {
        double d = *v.As<double>();
        return std::floor(d) == d;
      }
      return false;
    case ValueKind::Float: return k == ValueKind::Float || k == ValueKind::Int;
    case ValueKind::Object: return k == ValueKind::Object || k == ValueKind::Null;
    case ValueKind::Component: {
      if (k == ValueKind::Null) return true;
      if (k != ValueKind::Component) return false;
      // Without a required type any component passes; otherwise a derived type passes through IsA.
      const ComponentType* want = type.component ? type.component() : nullptr;
      return !want || (*v.As<Component*>())->GetType().IsA(*want);
    }
    case ValueKind::Asset:
      if (k == ValueKind::Null) return true;
      return k == ValueKind::Asset && (type.assetType.empty() || (*v.As<Asset*>())->IsA(type.assetType));
    case ValueKind::List: {
      if (k != ValueKind::List) return false;
      // One unfit entry refuses the whole list, while an empty list fits whatever the element
      // type.
      for (const auto& e : *v.As<ValueList>())
        if (!type.element || !Accepts(*type.element, e)) return false;
      return true;
    }
    case ValueKind::Bindings: return k == ValueKind::Bindings || k == ValueKind::Null;
    default: return k == type.kind;
  }
}

std::unique_ptr<Component> ComponentType::Create() const { return factory_ ? factory_() : nullptr; }

// Answers false only when the type was built for a class without its own step and the component is
// exactly that class. A more derived class may override the step unknown to this table, so it
// counts as having one. The null test on class_ must precede the dereference.
bool ComponentType::HasFrameStep(const Component& component) const {
  return frameStep_ || !class_ || typeid(component) != *class_;
}

// Builder sets class_ before frameRun_, so a non-null frameRun_ implies class_ can be
// dereferenced. The match must be exact because the run stepper calls the class's step directly,
// bypassing a derived override.
ComponentType::FrameRun ComponentType::FrameRunFor(const Component& component) const {
  return frameRun_ && typeid(component) == *class_ ? frameRun_ : nullptr;
}

bool ComponentType::HasFirstFrameStep(const Component& component) const {
  return firstFrameStep_ || !class_ || typeid(component) != *class_;
}

bool ComponentType::HasOverlayStep(const Component& component) const {
  return overlayStep_ || !class_ || typeid(component) != *class_;
}

// Compares addresses, not names, so it depends on there being one ComponentType object per type.
bool ComponentType::IsA(const ComponentType& other) const {
  for (const ComponentType* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

// Walks the base chain because Builder::Base does not copy statics or events. The nearest type
// wins when a name repeats.
const StaticInfo* ComponentType::FindStatic(std::string_view name) const {
  for (const ComponentType* t = this; t; t = t->base_)
    for (const auto& s : t->statics_)
      if (s.name == name) return &s;
  return nullptr;
}

const EventInfo* ComponentType::FindEvent(std::string_view name) const {
  for (const ComponentType* t = this; t; t = t->base_)
    for (const auto& e : t->events_)
      if (e.name == name) return &e;
  return nullptr;
}

// No walk is needed: Builder::Base has already copied the base's fields, and its operations, into
// this type.
const FieldInfo* ComponentType::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view name) const {
  for (const auto& o : operations_)
    if (o.name == name) return &o;
  return nullptr;
}

// The first fitting overload in table order wins, not the closest. With (int) added before
// (float), an argument of 3 picks (int), while 2.5 fails there and picks (float).
const OperationInfo* ComponentType::FindOperation(std::string_view name, std::span<const Value> arguments) const {
  for (const auto& o : operations_) {
    if (o.name != name || o.parameters.size() != arguments.size()) continue;
    bool fits = true;
    for (std::size_t i = 0; i < arguments.size() && fits; ++i) fits = Accepts(*o.parameters[i], arguments[i]);
    if (fits) return &o;
  }
  return nullptr;
}

std::vector<const OperationInfo*> ComponentType::OperationsNamed(std::string_view name) const {
  std::vector<const OperationInfo*> out;
  for (const auto& o : operations_)
    if (o.name == name) out.push_back(&o);
  return out;
}

// Copies the list of types but not the fill function, so the source is filled first by asking for
// its types.
ComponentRegistry& ComponentRegistry::operator=(const ComponentRegistry& other) {
  if (this != &other) {
    std::vector<const ComponentType*> types = other.Types();
    Types();  // a fill still to come would otherwise add to the copy later
    types_ = std::move(types);
  }
  return *this;
}

// Double-checked fill: the acquire load pairs with the release store, so a thread that sees
// filled_ set also sees the finished list. If the fill throws, filled_ stays false and the next
// call tries again.
const std::vector<const ComponentType*>& ComponentRegistry::Types() const {
  if (fill_ && !filled_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(filling_);
    // Another thread may have finished the fill while this one waited for the lock.
    if (!filled_.load(std::memory_order_relaxed)) {
      // Filling a local registry matters: Add calls Types(), which on this object would lock
      // filling_ a second time. The local one has no fill function and returns at once.
      ComponentRegistry filled;
      fill_(filled);
      types_ = std::move(filled.types_);
      filled_.store(true, std::memory_order_release);
    }
  }
  return types_;
}

void ComponentRegistry::Add(const ComponentType& type) {
  // Forces a pending fill first, as the fill replaces types_ and would drop a type added earlier.
  Types();
  for (const auto* t : types_)
    if (t == &type) return;
  types_.push_back(&type);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  for (const auto* t : Types())
    if (t->Name() == name) return t;
  return nullptr;
}

// On failure nothing runs, `result` is left untouched and the reason is written if `error` is
// given.
bool InvokeOperation(Component& target, const OperationInfo& op, std::span<const Value> arguments, Value* result,
                     std::string* error) {
  if (arguments.size() != op.parameters.size()) {
    if (error)
      *error = op.name + " takes " + std::to_string(op.parameters.size()) + " argument(s), got " +
               std::to_string(arguments.size());
    return false;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!Accepts(*op.parameters[i], arguments[i])) {
      if (error)
        *error = op.name + ": argument " + std::to_string(i + 1) + " must be " + TypeNameOf(*op.parameters[i]) +
                 ", got " + Describe(arguments[i]);
      return false;
    }
  }
  // Must come before the plain call, because a routine's invoke is a stub that only returns null.
  // The routine is handed to the target, so the caller gets a null result rather than its outcome.
  if (op.IsRoutine()) {
    target.StartRoutine(op.name, op.makeRoutine(target, arguments));
    if (result) *result = Value();
    return true;
  }
  Value r = op.invoke(target, arguments);
  if (result) *result = std::move(r);
  return true;
}

}  // namespace seeker
