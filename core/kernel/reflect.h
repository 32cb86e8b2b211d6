#pragma once
// The one table per component type: its configurable fields and its public
// operations. The level loader, the scenario runner, copies of templates and
// any inspector all read it.
//
//   const ComponentType& RoyalGame::StaticType() {
//     static const ComponentType type = ComponentType::Builder<RoyalGame>("RoyalGame")
//         .Field("timeToGameOver", &RoyalGame::timeToGameOver)
//         .Private("timeInSeconds", &RoyalGame::timeInSeconds)
//         .Operation("Open", &RoyalGame::Open)
//         .Build();
//     return type;
//   }

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "core/kernel/component_pool.h"
#include "core/kernel/math.h"
#include "core/kernel/object.h"
#include "core/kernel/routine.h"

namespace seeker {

class Component;
class ComponentType;
class SceneObject;
class Overlay;
struct OperationInfo;

/// A loaded resource (an audio clip, a picture) found by its name.
class Asset : public Object {
 public:
  explicit Asset(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  virtual std::string_view AssetType() const = 0;
  /// Whether a field of this asset type may hold it (a type, or one it stands in for).
  virtual bool IsA(std::string_view type) const { return AssetType() == type; }

 private:
  std::string name_;
};

enum class ValueKind {
  Null,
  Bool,
  Int,
  Float,
  String,
  Vector2,
  Vector3,
  Quaternion,
  Object,     // a scene object
  Component,  // a component, of the field's component type
  Asset,      // an asset, of the field's asset type
  List,
  Bindings,   // a button's click bindings
};

std::string_view ValueKindName(ValueKind kind);

struct Value;
using ValueList = std::vector<Value>;

/// A button's click bound to a public operation of a component, by name.
struct ClickBinding {
  Handle<Component> target;
  const OperationInfo* operation = nullptr;
  std::vector<Value> arguments;
};
using ClickBindings = std::vector<ClickBinding>;

struct Value {
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2, Vector3, Quaternion,
               SceneObject*, Component*, Asset*, ValueList, ClickBindings>
      data;

  Value() = default;
  Value(bool b) : data(b) {}
  Value(int i) : data(std::int64_t{i}) {}
  Value(std::int64_t i) : data(i) {}
  Value(float f) : data(double{f}) {}
  Value(double d) : data(d) {}
  Value(const char* s) : data(std::string(s)) {}
  Value(std::string s) : data(std::move(s)) {}
  Value(Vector2 v) : data(v) {}
  Value(Vector3 v) : data(v) {}
  Value(Quaternion q) : data(q) {}
  Value(SceneObject* o) : data(o) {}
  Value(Component* c) : data(c) {}
  Value(Asset* a) : data(a) {}
  Value(ValueList l) : data(std::move(l)) {}
  Value(ClickBindings b) : data(std::move(b)) {}

  ValueKind Kind() const;
  bool IsNull() const { return Kind() == ValueKind::Null; }
  template <class T>
  const T* As() const {
    return std::get_if<T>(&data);
  }
};

/// Readable form of a value, for messages and scenario output.
std::string Describe(const Value& v);

/// What a copy of an object tree made of each object and component of the original:
/// references into the original are taken to their copies.
class CopyMap {
 public:
  CopyMap() = default;
  explicit CopyMap(std::span<const std::pair<const Object*, Object*>> pairs) : pairs_(pairs) {}
  /// The copy of `original`, or null when it lies outside the copied tree.
  Object* Find(const Object* original) const {
    if (!original) return nullptr;
    for (const auto& [from, to] : pairs_)
      if (from == original) return to;
    return nullptr;
  }

 private:
  std::span<const std::pair<const Object*, Object*>> pairs_;
};

/// A value as a copy of a tree takes it: objects and components of the copied tree
/// (in lists and click bindings too) are replaced by their copies.
Value RemapForCopy(Value v, const CopyMap& map);

struct EnumName {
  std::string_view name;
  std::int64_t value;
};

/// What a field (or an operation's parameter) holds.
struct FieldType {
  ValueKind kind = ValueKind::Null;
  const FieldType* element = nullptr;                 // List: the element type
  const ComponentType* (*component)() = nullptr;      // Component: the required type (null: any)
  std::string_view assetType;                         // Asset: the required asset type
  std::span<const EnumName> enumNames;                // Int: names of an enumeration, if any
  std::string_view typeName;                          // for messages: "int", "float[]", ...
};

/// The type's name for messages: "int", "TextLabel", "SceneObject[]", ...
std::string TypeNameOf(const FieldType& type);

/// Names of an enumeration's values, for level files that write them by name.
/// Specialise with `static constexpr EnumName names[] = {...};`.
template <class E>
struct EnumNames;

namespace detail {
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using type = T;
};
// Field types a copy takes as they are: no reference to remap into the copy.
template <class T, class Enable = void>
struct IsPlainField : std::false_type {};
template <class T>
struct IsPlainField<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> : std::true_type {};
template <>
struct IsPlainField<std::string> : std::true_type {};
template <>
struct IsPlainField<Vector2> : std::true_type {};
template <>
struct IsPlainField<Vector3> : std::true_type {};
template <>
struct IsPlainField<Quaternion> : std::true_type {};
template <class E, class A>
struct IsPlainField<std::vector<E, A>> : IsPlainField<E> {};

// How a copy of a tree takes a field's value, typed: as set(to, RemapForCopy(get(from)))
// would, without a Value in between. `kTyped` is false for types it does not know (their
// fields are copied through Values).
template <class T, class Enable = void>
struct CopyField {
  static constexpr bool kTyped = IsPlainField<T>::value;
  static void Copy(const T& from, T& to, const CopyMap&) { to = from; }
};
template <class C>
struct CopyField<Handle<C>> {
  static constexpr bool kTyped = true;
  static void Copy(const Handle<C>& from, Handle<C>& to, const CopyMap& map) {
    C* target = from.Get();
    if (!target) {
      to.Reset();  // gone, or never set: an empty reference either way
    } else if (Object* copy = map.Find(target)) {
      to = Handle<C>(static_cast<C*>(copy));  // a copy of the same type as its original
    } else {
      to = from;
    }
  }
};
template <class E, class A>
struct CopyField<std::vector<E, A>> {
  static constexpr bool kTyped = CopyField<E>::kTyped;
  static void Copy(const std::vector<E, A>& from, std::vector<E, A>& to, const CopyMap& map) {
    if constexpr (IsPlainField<E>::value) {
      to = from;
    } else {
      to.resize(from.size());
      for (std::size_t i = 0; i < from.size(); ++i) CopyField<E>::Copy(from[i], to[i], map);
    }
  }
};
template <>
struct CopyField<ClickBindings> {
  static constexpr bool kTyped = true;
  static void Copy(const ClickBindings& from, ClickBindings& to, const CopyMap& map);
};
}  // namespace detail

/// How a C++ type maps to a field: its FieldType and its conversions to and from Value.
/// FromValue trusts that the value's kind was checked against Type() already
/// (the loader does that); it leaves `out` alone on a mismatch and returns false.
template <class T, class Enable = void>
struct Reflect;

template <>
struct Reflect<bool> {
  static const FieldType& Type();
  static Value ToValue(bool v) { return Value(v); }
  static bool FromValue(const Value& v, bool& out);
};
template <>
struct Reflect<int> {
  static const FieldType& Type();
  static Value ToValue(int v) { return Value(v); }
  static bool FromValue(const Value& v, int& out);
};
template <>
struct Reflect<float> {
  static const FieldType& Type();
  static Value ToValue(float v) { return Value(v); }
  static bool FromValue(const Value& v, float& out);
};
template <>
struct Reflect<std::string> {
  static const FieldType& Type();
  static Value ToValue(const std::string& v) { return Value(v); }
  static bool FromValue(const Value& v, std::string& out);
};
template <>
struct Reflect<Vector2> {
  static const FieldType& Type();
  static Value ToValue(Vector2 v) { return Value(v); }
  static bool FromValue(const Value& v, Vector2& out);
};
template <>
struct Reflect<Vector3> {
  static const FieldType& Type();
  static Value ToValue(Vector3 v) { return Value(v); }
  static bool FromValue(const Value& v, Vector3& out);
};
template <>
struct Reflect<Quaternion> {
  static const FieldType& Type();
  static Value ToValue(Quaternion v) { return Value(v); }
  static bool FromValue(const Value& v, Quaternion& out);
};
template <>
struct Reflect<Handle<SceneObject>> {
  static const FieldType& Type();
  static Value ToValue(const Handle<SceneObject>& v);
  static bool FromValue(const Value& v, Handle<SceneObject>& out);
};
template <>
struct Reflect<ClickBindings> {
  static const FieldType& Type();
  static Value ToValue(const ClickBindings& v) { return Value(v); }
  static bool FromValue(const Value& v, ClickBindings& out);
};

template <class E>
struct Reflect<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const FieldType& Type() {
    static const FieldType type{.kind = ValueKind::Int,
                                .enumNames = std::span<const EnumName>(EnumNames<E>::names),
                                .typeName = EnumNames<E>::typeName};
    return type;
  }
  static Value ToValue(E v) { return Value(static_cast<std::int64_t>(v)); }
  static bool FromValue(const Value& v, E& out) {
    if (auto* i = v.As<std::int64_t>()) {
      out = static_cast<E>(*i);
      return true;
    }
    return false;
  }
};

/// A handle to a component of type C (C declares `static const ComponentType& StaticType()`)
/// or to an asset of type A (A declares `static constexpr std::string_view kAssetType`).
template <class C>
struct Reflect<Handle<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static const FieldType& Type() {
    static const FieldType type{.kind = ValueKind::Component,
                                .component = [] { return &C::StaticType(); }};
    return type;
  }
  static Value ToValue(const Handle<C>& v) { return Value(static_cast<Component*>(v.Get())); }
  static bool FromValue(const Value& v, Handle<C>& out) {
    if (v.IsNull()) {
      out.Reset();
      return true;
    }
    if (auto* c = v.As<Component*>()) {
      C* typed = dynamic_cast<C*>(*c);
      if (*c && !typed) return false;
      out = Handle<C>(typed);
      return true;
    }
    return false;
  }
};
template <class A>
struct Reflect<Handle<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
  static const FieldType& Type() {
    static const FieldType type{.kind = ValueKind::Asset, .assetType = A::kAssetType, .typeName = A::kAssetType};
    return type;
  }
  static Value ToValue(const Handle<A>& v) { return Value(static_cast<Asset*>(v.Get())); }
  static bool FromValue(const Value& v, Handle<A>& out) {
    if (v.IsNull()) {
      out.Reset();
      return true;
    }
    if (auto* a = v.As<Asset*>()) {
      out = Handle<A>(dynamic_cast<A*>(*a));
      return true;
    }
    return false;
  }
};

template <class E>
struct Reflect<std::vector<E>> {
  static const FieldType& Type() {
    static const std::string name = std::string(Reflect<E>::Type().typeName) + "[]";
    static const FieldType type{.kind = ValueKind::List, .element = &Reflect<E>::Type(), .typeName = name};
    return type;
  }
  static Value ToValue(const std::vector<E>& v) {
    ValueList list;
    list.reserve(v.size());
    for (const auto& e : v) list.push_back(Reflect<E>::ToValue(e));
    return Value(std::move(list));
  }
  static bool FromValue(const Value& v, std::vector<E>& out) {
    auto* list = v.As<ValueList>();
    if (!list) return false;
    std::vector<E> result(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (!Reflect<E>::FromValue((*list)[i], result[i])) return false;
    }
    out = std::move(result);
    return true;
  }
};

struct FieldInfo {
  std::string name;
  const FieldType* type = nullptr;
  /// Private state: readable by the scenario runner and inspectors, not set by level files.
  bool isPrivate = false;
  /// A reference the component uses without checking: a level must set it (and, for a
  /// list, every entry), or the loader refuses the level.
  bool required = false;
  /// The component makes copies of the object this field names (a template, most
  /// often): the loader refuses a level whose copies would hold a field that copies
  /// them again, as that would make copies without end.
  bool copies = false;
  std::function<Value(const Component&)> get;
  std::function<bool(Component&, const Value&)> set;
  /// Copies the field from one component to another of the type, as a copy of a tree
  /// takes it: as set(to, RemapForCopy(get(from), map)) would, typed, without a Value
  /// or a std::function in between. Null for a field of a type it does not know.
  void (*copy)(const FieldInfo& field, const Component& from, Component& to, const CopyMap& map) = nullptr;
  /// What `copy` reads and writes: a pointer to data member, or a property's getter and
  /// setter, kept as their bytes.
  alignas(std::max_align_t) unsigned char member[32] = {};
};

struct OperationInfo {
  std::string name;
  std::vector<const FieldType*> parameters;
  /// Runs the operation; the arguments must match `parameters` (see Invoke).
  std::function<Value(Component&, std::span<const Value>)> invoke;
  /// For routines: makes the coroutine (the caller starts it on a host component).
  std::function<Routine(Component&, std::span<const Value>)> makeRoutine;
  bool IsRoutine() const { return static_cast<bool>(makeRoutine); }
};

/// A member of the class rather than of a component (the fog trigger in force, an
/// instance slot): readable by the scenario runner and inspectors.
struct StaticInfo {
  std::string name;
  const FieldType* type = nullptr;
  std::function<Value()> get;
};

class Event;
class Scene;

namespace detail {
// Steps entries [begin, end) of the scene's per-frame list, all of class T exactly,
// calling T's step directly (defined with the scene, core/kernel/scene.h).
template <class T>
void StepFrameRun(Scene& scene, std::size_t begin, std::size_t end);
}  // namespace detail

/// An event the class raises (static, of the class): others may subscribe to it.
struct EventInfo {
  std::string name;
  Event* event = nullptr;
};

class ComponentType {
 public:
  const std::string& Name() const { return name_; }
  const ComponentType* Base() const { return base_; }
  /// True when this type is `other` or derives from it.
  bool IsA(const ComponentType& other) const;
  /// Abstract types (provider bases) have no factory.
  bool IsAbstract() const { return !factory_; }
  std::unique_ptr<Component> Create() const;

  std::span<const FieldInfo> Fields() const { return fields_; }
  /// Checks that need the whole level (list lengths that must match, say); run by the
  /// loader after every field of the level is set and before any component runs.
  /// Each problem is appended as "field: message" or "message".
  void Validate(const Component& component, std::vector<std::string>& problems) const {
    for (const ComponentType* t = this; t; t = t->base_)
      if (t->validate_) t->validate_(component, problems);
  }
  std::span<const OperationInfo> Operations() const { return operations_; }
  std::span<const StaticInfo> Statics() const { return statics_; }
  std::span<const EventInfo> Events() const { return events_; }
  const EventInfo* FindEvent(std::string_view name) const;
  const StaticInfo* FindStatic(std::string_view name) const;
  const FieldInfo* FindField(std::string_view name) const;
  /// The first operation of that name (operations may be overloaded by parameter types).
  const OperationInfo* FindOperation(std::string_view name) const;
  /// The operation of that name whose parameters accept these arguments.
  const OperationInfo* FindOperation(std::string_view name, std::span<const Value> arguments) const;
  std::vector<const OperationInfo*> OperationsNamed(std::string_view name) const;

  /// Whether `component` has a per-frame (before-first-frame) step of its own: a type
  /// built for a class that does not override it has none, and the scene's frame
  /// loop never visits such components. A component of a class derived from the
  /// type's class without a type of its own is taken to have both.
  bool HasFrameStep(const Component& component) const;
  bool HasFirstFrameStep(const Component& component) const;
  /// Whether `component` draws on the immediate-mode overlay (the same rule).
  bool HasOverlayStep(const Component& component) const;
  /// Steps a run of the scene's per-frame list whose components are all of one class.
  using FrameRun = void (*)(Scene& scene, std::size_t begin, std::size_t end);
  /// The run stepper for `component` when its class is exactly this type's (its step is
  /// then called directly, not through the virtual table), or null.
  FrameRun FrameRunFor(const Component& component) const;

  template <class T>
  class Builder;

 private:
  std::string name_;
  const ComponentType* base_ = nullptr;
  const std::type_info* class_ = nullptr;
  bool frameStep_ = true;
  bool firstFrameStep_ = true;
  bool overlayStep_ = true;
  FrameRun frameRun_ = nullptr;
  std::unique_ptr<Component> (*factory_)() = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
  std::vector<StaticInfo> statics_;
  std::vector<EventInfo> events_;
  std::function<void(const Component&, std::vector<std::string>&)> validate_;
};

/// Whether `v` may be stored in a field of type `type` (kinds, element kinds, component types).
bool Accepts(const FieldType& type, const Value& v);

namespace detail {
template <class A>
decltype(auto) ArgAt(std::span<const Value> args, std::size_t i) {
  using D = std::remove_cvref_t<A>;
  D out{};
  Reflect<D>::FromValue(args[i], out);
  return out;
}

// Calls a (const or non-const) method with converted arguments; R and A are the
// method's result and parameter types.
template <class R, class... A, class Self, class Method, std::size_t... I>
Value CallWith(Self& self, Method method, [[maybe_unused]] std::span<const Value> args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    (self.*method)(ArgAt<A>(args, I)...);
    return Value();
  } else {
    return Reflect<std::remove_cvref_t<R>>::ToValue((self.*method)(ArgAt<A>(args, I)...));
  }
}
}  // namespace detail

template <class T>
class ComponentType::Builder {
 public:
  explicit Builder(std::string name) {
    type_.name_ = std::move(name);
    type_.class_ = &typeid(T);
    // A class that does not override a step names it as Component's own.
    type_.frameStep_ = !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
    type_.firstFrameStep_ = !std::is_same_v<decltype(&T::OnBeforeFirstFrame), void (Component::*)()>;
    type_.overlayStep_ = !std::is_same_v<decltype(&T::OnOverlay), void (Component::*)(Overlay&)>;
    if constexpr (!std::is_abstract_v<T> && requires(T& t) { t.T::OnFrame(); }) {
      if (type_.frameStep_) type_.frameRun_ = &detail::StepFrameRun<T>;
    }
    if constexpr (!std::is_abstract_v<T>) {
      type_.factory_ = [] { return std::unique_ptr<Component>(new (ComponentPool::Of<T>()) T()); };
    }
  }
  /// Inherits the base type's fields and operations (a provider derived from an abstract base).
  Builder& Base(const ComponentType& base) {
    type_.base_ = &base;
    for (const auto& f : base.fields_) type_.fields_.push_back(f);
    for (const auto& o : base.operations_) type_.operations_.push_back(o);
    return *this;
  }
  template <class M>
  Builder& Field(std::string name, M T::*member) {
    return AddField(std::move(name), member, false);
  }
  template <class M>
  Builder& Private(std::string name, M T::*member) {
    return AddField(std::move(name), member, true);
  }
  /// A member of the class, read through `getter` (a function of no arguments).
  template <class F>
  Builder& Static(std::string name, F getter) {
    using D = std::remove_cvref_t<decltype(getter())>;
    StaticInfo info;
    info.name = std::move(name);
    info.type = &Reflect<D>::Type();
    info.get = [getter] { return Reflect<D>::ToValue(getter()); };
    type_.statics_.push_back(std::move(info));
    return *this;
  }
  /// An event of the class that others subscribe to.
  Builder& Raises(std::string name, Event& event) {
    type_.events_.push_back({std::move(name), &event});
    return *this;
  }
  /// A field read and written through functions (widget properties with clamping, say).
  template <class V>
  Builder& Property(std::string name, V (T::*getter)() const, void (T::*setter)(V)) {
    using D = std::remove_cvref_t<V>;
    FieldInfo f;
    f.name = std::move(name);
    f.type = &Reflect<D>::Type();
    f.get = [getter](const Component& c) { return Reflect<D>::ToValue((static_cast<const T&>(c).*getter)()); };
    f.set = [setter](Component& c, const Value& v) {
      D out{};
      if (!Reflect<D>::FromValue(v, out)) return false;
      (static_cast<T&>(c).*setter)(out);
      return true;
    };
    if constexpr (detail::CopyField<D>::kTyped) {
      struct Accessors {
        V (T::*getter)() const;
        void (T::*setter)(V);
      };
      static_assert(sizeof(Accessors) <= sizeof(f.member));
      const Accessors accessors{getter, setter};
      std::memcpy(f.member, &accessors, sizeof(accessors));
      f.copy = [](const FieldInfo& field, const Component& from, Component& to, const CopyMap& map) {
        Accessors a;
        std::memcpy(&a, field.member, sizeof(a));
        D value{};
        detail::CopyField<D>::Copy((static_cast<const T&>(from).*a.getter)(), value, map);
        (static_cast<T&>(to).*a.setter)(value);
      };
    }
    type_.fields_.push_back(std::move(f));
    return *this;
  }
  template <class R, class... A>
  Builder& Operation(std::string name, R (T::*method)(A...)) {
    OperationInfo& op = AddOperation<A...>(std::move(name));
    if constexpr (std::is_same_v<R, Routine>) {
      op.makeRoutine = [method](Component& c, std::span<const Value> args) {
        return MakeRoutine(static_cast<T&>(c), method, args, std::index_sequence_for<A...>{});
      };
      op.invoke = [](Component&, std::span<const Value>) { return Value(); };
    } else {
      op.invoke = [method](Component& c, std::span<const Value> args) {
        return detail::CallWith<R, A...>(static_cast<T&>(c), method, args, std::index_sequence_for<A...>{});
      };
    }
    return *this;
  }
  template <class R, class... A>
  Builder& Operation(std::string name, R (T::*method)(A...) const) {
    AddOperation<A...>(std::move(name)).invoke = [method](Component& c, std::span<const Value> args) {
      return detail::CallWith<R, A...>(static_cast<const T&>(c), method, args, std::index_sequence_for<A...>{});
    };
    return *this;
  }
  /// Marks the fields of these names (added before) as required references. A name that
  /// is no field of the type is a mistake in the table, caught when the type is built.
  template <class... Names>
  Builder& Required(Names... names) {
    for (std::string_view n : {std::string_view(names)...}) NamedField("Required", n).required = true;
    return *this;
  }
  /// Marks the object fields (or lists of objects) of these names, added before, as
  /// naming what the component copies.
  template <class... Names>
  Builder& Copies(Names... names) {
    for (std::string_view n : {std::string_view(names)...}) {
      FieldInfo& f = NamedField("Copies", n);
      const FieldType* t = f.type->kind == ValueKind::List ? f.type->element : f.type;
      if (!t || t->kind != ValueKind::Object)
        throw std::logic_error(type_.name_ + ".Copies(\"" + std::string(n) + "\"): not an object field");
      f.copies = true;
    }
    return *this;
  }
  Builder& Validate(std::function<void(const T&, std::vector<std::string>&)> check) {
    type_.validate_ = [check](const Component& c, std::vector<std::string>& problems) {
      check(static_cast<const T&>(c), problems);
    };
    return *this;
  }
  ComponentType Build() { return std::move(type_); }

 private:
  FieldInfo& NamedField(std::string_view mark, std::string_view n) {
    auto f = std::find_if(type_.fields_.begin(), type_.fields_.end(), [&](const FieldInfo& x) { return x.name == n; });
    if (f == type_.fields_.end())
      throw std::logic_error(type_.name_ + "." + std::string(mark) + "(\"" + std::string(n) + "\"): no field of that name");
    return *f;
  }
  template <class... A>
  OperationInfo& AddOperation(std::string name) {
    OperationInfo& op = type_.operations_.emplace_back();
    op.name = std::move(name);
    op.parameters = {&Reflect<std::remove_cvref_t<A>>::Type()...};
    return op;
  }
  template <class M>
  Builder& AddField(std::string name, M T::*member, bool isPrivate) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = &Reflect<M>::Type();
    f.isPrivate = isPrivate;
    f.get = [member](const Component& c) { return Reflect<M>::ToValue(static_cast<const T&>(c).*member); };
    f.set = [member](Component& c, const Value& v) { return Reflect<M>::FromValue(v, static_cast<T&>(c).*member); };
    if constexpr (detail::CopyField<M>::kTyped) {
      static_assert(sizeof(member) <= sizeof(f.member));
      std::memcpy(f.member, &member, sizeof(member));
      f.copy = [](const FieldInfo& field, const Component& from, Component& to, const CopyMap& map) {
        M T::*m;
        std::memcpy(&m, field.member, sizeof(m));
        detail::CopyField<M>::Copy(static_cast<const T&>(from).*m, static_cast<T&>(to).*m, map);
      };
    }
    type_.fields_.push_back(std::move(f));
    return *this;
  }
  template <class... A, std::size_t... I>
  static Routine MakeRoutine(T& self, Routine (T::*method)(A...), [[maybe_unused]] std::span<const Value> args,
                             std::index_sequence<I...>) {
    return (self.*method)(detail::ArgAt<A>(args, I)...);
  }

  ComponentType type_;
};

/// Every component type the program knows, by name.
class ComponentRegistry {
 public:
  ComponentRegistry() = default;
  /// A registry whose types `fill` adds when one is first asked for (from any thread): a
  /// process that never looks a type up never builds the types' tables.
  explicit ComponentRegistry(void (*fill)(ComponentRegistry&)) : fill_(fill) {}
  ComponentRegistry(const ComponentRegistry& other) : types_(other.Types()) {}
  ComponentRegistry& operator=(const ComponentRegistry& other);

  void Add(const ComponentType& type);
  const ComponentType* Find(std::string_view name) const;
  std::span<const ComponentType* const> All() const { return Types(); }

 private:
  const std::vector<const ComponentType*>& Types() const;

  mutable std::vector<const ComponentType*> types_;
  void (*fill_)(ComponentRegistry&) = nullptr;
  mutable std::atomic<bool> filled_{false};
  mutable std::mutex filling_;
};

/// Runs an operation with arguments, converting numbers between int and float as
/// a button or a script line would. Returns false (and leaves a reason) when the
/// arguments do not fit.
bool InvokeOperation(Component& target, const OperationInfo& op, std::span<const Value> arguments,
                     Value* result, std::string* error);

}  // namespace seeker
