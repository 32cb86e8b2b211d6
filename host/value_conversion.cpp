/*
 * Turns values written as JSON into the typed values that fields and operations take, and finds
 * which component operation a written call means. ParseWrittenText checks and parses text, and
 * WrittenFromJson makes an untyped Value of it. ConvertWritten then holds that Value against a
 * FieldType, looking up objects, components and assets through the caller's ValueScope.
 * ResolveCall uses ConvertWritten on the arguments of each candidate overload to see which one
 * fits. A failure comes back as an empty optional or a null pointer with its reason in the
 * caller's string or list, whereas an optional holding an empty Value is an accepted null.
 */
#include "host/value_conversion.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/kernel/format.h"
#include "host/json_text.h"
#include "host/json_value.h"
#include "host/level_references.h"

namespace seeker {

using level_detail::Quote;

namespace {

// Cuts long text for messages, never inside a UTF-8 sequence.
std::string Shorten(std::string s) {
  constexpr std::size_t kMax = 60;
  if (s.size() <= kMax) return s;
  // A cut is only allowed in front of a byte that starts a character. If a two-byte character sits
  // at bytes 59 and 60, s[60] is a continuation byte, so the cut moves back to 59 and the whole
  // character is dropped.
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut) + "...";
}

// The shortest text that reads back as `d`.
std::string NumberText(double d) { return ShortestText(d); }

std::string ExpectedFound(std::string_view expected, const Value& written) {
  return "expected " + std::string(expected) + ", found " + DescribeWritten(written);
}

// Gives the names with their numbers, such as "Red = 0, Green = 1", since ConvertInt accepts
// either form.
std::string EnumList(const FieldType& type) {
  std::string list;
  for (const EnumName& e : type.enumNames)
    list += (list.empty() ? "" : ", ") + std::string(e.name) + " = " + std::to_string(e.value);
  return list;
}

// Lets a failing branch record its message and return in one statement. It appends, so messages
// already in the list stay.
std::optional<Value> Refuse(std::vector<std::string>& errors, std::string message) {
  errors.push_back(std::move(message));
  return std::nullopt;
}

// Accepts a whole number within 32 bits, also when it is written as a float: 3.0 becomes 3, 3.5 is
// refused. An enum also takes one of its names, and a number only if one of its names has that
// value.
std::optional<Value> ConvertInt(const FieldType& type, const Value& written, std::vector<std::string>& errors) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  const bool isEnum = !type.enumNames.empty();
  const std::string expected = WrittenForm(type);
  // Text for a plain int skips this block and ends in the last else below, with the same kind of
  // message.
  if (auto* text = written.As<std::string>(); text && isEnum) {
    for (const EnumName& e : type.enumNames)
      if (e.name == *text) return Value(e.value);
    return Refuse(errors, ExpectedFound(expected, written));
  }
  std::int64_t value = 0;
  if (auto* i = written.As<std::int64_t>()) {
    value = *i;
    if (value < lo || value > hi) return Refuse(errors, std::to_string(value) + " is out of range for an int");
  } else if (auto* d = written.As<double>()) {
    // NaN differs from itself, so it is refused here. An infinity equals its own floor and passes,
    // to be caught by the range test below.
    if (std::floor(*d) != *d) return Refuse(errors, ExpectedFound(expected, written));
    // Both limits are exact as doubles. This must come before the cast, which is undefined for a
    // double that the integer type cannot hold.
    if (*d < static_cast<double>(lo) || *d > static_cast<double>(hi))
      return Refuse(errors, NumberText(*d) + " is out of range for an int");
    value = static_cast<std::int64_t>(*d);
  } else {
    return Refuse(errors, ExpectedFound(expected, written));
  }
  if (isEnum && std::none_of(type.enumNames.begin(), type.enumNames.end(),
                             [&](const EnumName& e) { return e.value == value; }))
    return Refuse(errors, ExpectedFound(expected, written));
  return Value(value);
}

// Lets a float field take a number written without a decimal point. Integers beyond 2^53 may be
// rounded to the nearest double.
std::optional<double> Number(const Value& v) {
  if (auto* i = v.As<std::int64_t>()) return static_cast<double>(*i);
  if (auto* d = v.As<double>()) return *d;
  return std::nullopt;
}

std::string Signature(const OperationInfo& op) {
  std::string s = op.name + "(";
  for (std::size_t i = 0; i < op.parameters.size(); ++i) s += (i ? ", " : "") + TypeNameOf(*op.parameters[i]);
  return s + ")";
}

// The same PATH:Type form that FindComponentIn reads, so a name shown in a message can be written
// back as a target.
std::string ComponentName(const Component& c) { return c.Owner().Path() + ":" + c.GetType().Name(); }

}  // namespace

// Template roots are added behind the scene's own roots, so FindObject searches both through one
// list.
SceneValueScope::SceneValueScope(const Scene& scene, const ComponentRegistry& registry, IAssets* assets)
    : roots_(scene.Roots()), registry_(registry), assets_(assets) {
  for (SceneObject* t : scene.TemplateRoots()) roots_.push_back(t);
}

SceneObject* SceneValueScope::FindObject(std::string_view path, std::string& error) {
  level_detail::RootScan lookup(roots_);
  return level_detail::FindObject(lookup, path, error);
}

// Reads "PATH" or "PATH:Type", split at the first colon, and finds a live component. With a null
// `want` any component type will do. The object is looked up before the type is examined, so a
// wrong path is the error reported first.
Component* FindComponentIn(ValueScope& scope, std::string_view reference, const ComponentType* want,
                           std::string& error) {
  const std::size_t colon = reference.find(':');
  const std::string_view path = reference.substr(0, colon);
  SceneObject* object = scope.FindObject(path, error);
  if (!object) return nullptr;
  // Without a type name, `want` alone picks the component: the first live one that matches it.
  if (colon == std::string_view::npos) {
    Component* c = level_detail::FirstLiveComponent(*object, want);
    if (!c) error = "no " + (want ? want->Name() : std::string("component")) + " on " + Quote(path);
    return c;
  }
  const std::string_view typeName = reference.substr(colon + 1);
  if (typeName.empty()) {
    error = "malformed reference " + Quote(reference);
    return nullptr;
  }
  const ComponentType* type = scope.Registry().Find(typeName);
  if (!type) {
    error = "unknown component type " + Quote(typeName) + " in " + Quote(reference);
    return nullptr;
  }
  Component* c = level_detail::FirstLiveComponent(*object, type);
  if (!c) {
    error = "no " + type->Name() + " on " + Quote(path);
    return nullptr;
  }
  // The test is on the component found, not on the name written, so a reference may name a type
  // other than `want` as long as the component is one.
  if (want && !c->GetType().IsA(*want)) {
    error = "wrong component type: " + Quote(reference) + " is a " + c->GetType().Name() + ", not a " + want->Name();
    return nullptr;
  }
  return c;
}

// On failure `why` holds the reason. `column` stays 0 unless CheckJsonText supplied a position.
std::optional<Value> ParseWrittenText(std::string_view text, std::string& why, std::size_t& column) {
  column = 0;
  // Checked first: the parser would throw its own error for a huge number, and values nested
  // without bound would exhaust the stack when converted.
  if (std::optional<JsonTextProblem> bad = CheckJsonText(text)) {
    why = bad->message;
    column = bad->column;
    return std::nullopt;
  }
  try {
    // WrittenFromJson throws on a JSON object, so it has to stay inside the try block together
    // with the parser.
    return WrittenFromJson(nlohmann::ordered_json::parse(text));
  } catch (const std::exception&) {
    why = "not JSON";
    return std::nullopt;
  }
}

std::string DescribeWritten(const Value& v) {
  switch (v.Kind()) {
    case ValueKind::Null: return "null";
    case ValueKind::Bool: return *v.As<bool>() ? "true" : "false";
    case ValueKind::Int: return "the number " + std::to_string(*v.As<std::int64_t>());
    case ValueKind::Float: return "the number " + NumberText(*v.As<double>());
    // Dumping as JSON adds the quotes and escapes control characters. The replace handler matters
    // because the default one throws on invalid UTF-8, which would turn an error message into an
    // exception. Shortening comes last, so the limit counts quotes and escapes too.
    case ValueKind::String: return "the string " + Shorten(nlohmann::json(*v.As<std::string>()).dump(
                                                       -1, ' ', false, nlohmann::json::error_handler_t::replace));
    case ValueKind::List: return "an array of " + std::to_string(v.As<ValueList>()->size());
    // WrittenFromJson makes only the kinds handled above; a Value that came from elsewhere is left
    // to Describe.
    default: return Describe(v);
  }
}

// Completes "expected ..." in messages, so each text should agree with what ConvertWritten accepts
// for that kind.
std::string WrittenForm(const FieldType& type) {
  switch (type.kind) {
    case ValueKind::Bool: return "true or false";
    case ValueKind::Int:
      return type.enumNames.empty() ? "an integer" : "a " + TypeNameOf(type) + " (" + EnumList(type) + ")";
    case ValueKind::Float: return "a number";
    case ValueKind::String: return "a string";
    case ValueKind::Vector2: return "[x, y]";
    case ValueKind::Vector3: return "[x, y, z]";
    case ValueKind::Quaternion: return "[x, y, z, w]";
    case ValueKind::Object: return "an object path or null";
    case ValueKind::Component: {
      // The component type is obtained by calling a function, which may be unset. Then the
      // placeholder "Type" is shown, as any component fits.
      const ComponentType* want = type.component ? type.component() : nullptr;
      return "\"PATH:" + (want ? want->Name() : std::string("Type")) + "\", \"PATH\" or null";
    }
    case ValueKind::Asset: return "an asset \"Folder/Name\" or null";
    case ValueKind::List: return "an array (" + TypeNameOf(type) + ")";
    case ValueKind::Bindings: return "an array of bindings";
    default: return TypeNameOf(type);
  }
}

bool FitsFloat(double d, std::string& why) {
  // Halfway between the largest float and the next power of two: anything below rounds to a
  // finite float, so the largest float as printed ("3.4028235e+38") is still accepted.
  constexpr double kBeyondFloat = 0x1.ffffffp+127;
  // NaN fails this comparison as well, so it is refused along with the infinities and needs no
  // test of its own.
  if (std::fabs(d) < kBeyondFloat) return true;
  why = (std::isnan(d) ? std::string("NaN") : NumberText(d)) + " is out of range for a float (largest " +
        ShortestText(FLT_MAX) + ")";
  return false;
}

// Dispatches on the kind the field wants, not on the kind that was written. Each refusal appends
// at least one message to `errors`, which the caller may already have begun to fill.
std::optional<Value> ConvertWritten(const FieldType& type, const Value& written, ValueScope& scope,
                                    std::vector<std::string>& errors) {
  auto wrong = [&] { return Refuse(errors, ExpectedFound(WrittenForm(type), written)); };
  const std::string* text = written.As<std::string>();
  switch (type.kind) {
    case ValueKind::Bool:
      if (!written.As<bool>()) return wrong();
      return written;
    case ValueKind::Int: return ConvertInt(type, written, errors);
    case ValueKind::Float: {
      auto d = Number(written);
      if (!d) return wrong();
      std::string why;
      if (!FitsFloat(*d, why)) return Refuse(errors, why);
      return Value(*d);
    }
    case ValueKind::String:
      if (!text) return wrong();
      return written;
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Quaternion: {
      const std::size_t n = type.kind == ValueKind::Vector2 ? 2 : type.kind == ValueKind::Vector3 ? 3 : 4;
      auto* list = written.As<ValueList>();
      // The length must match exactly: [1, 2, 3] is refused for a Vector2 rather than cut short.
      if (!list || list->size() != n) return wrong();
      float f[4] = {};
      for (std::size_t i = 0; i < n; ++i) {
        auto d = Number((*list)[i]);
        if (!d) return wrong();
        std::string why;
        // Entries are numbered from 0. The first bad one ends the conversion, unlike in a list,
        // where the remaining entries are still tried.
        if (!FitsFloat(*d, why)) return Refuse(errors, "entry " + std::to_string(i) + ": " + why);
        f[i] = static_cast<float>(*d);
      }
      if (n == 2) return Value(Vector2{f[0], f[1]});
      if (n == 3) return Value(Vector3{f[0], f[1], f[2]});
      return Value(Quaternion{f[0], f[1], f[2], f[3]});
    }
    case ValueKind::Object: {
      // Null is a valid way to write "no object". The returned optional is engaged and holds an
      // empty Value, so callers do not take it for a refusal.
      if (written.IsNull()) return Value();
      if (!text) return wrong();
      std::string error;
      SceneObject* o = scope.FindObject(*text, error);
      if (!o) return Refuse(errors, error);
      return Value(o);
    }
    case ValueKind::Component: {
      if (written.IsNull()) return Value();
      if (!text) return wrong();
      std::string error;
      Component* c = FindComponentIn(scope, *text, type.component ? type.component() : nullptr, error);
      if (!c) return Refuse(errors, error);
      return Value(c);
    }
    case ValueKind::Asset: {
      if (written.IsNull()) return Value();
      if (!text) return wrong();
      const std::size_t slash = text->find('/');
      // Needs text on both sides of the first slash: "Name", "/Name" and "Folder/" are refused
      // before any lookup.
      if (slash == std::string::npos || slash == 0 || slash + 1 == text->size())
        return Refuse(errors, "asset " + Quote(*text) + " is not written \"Folder/Name\"");
      Asset* a = scope.FindAsset(*text);
      if (!a) return Refuse(errors, "unknown asset " + Quote(*text));
      // A field with an empty asset type takes an asset of any type.
      if (!type.assetType.empty() && !a->IsA(type.assetType))
        return Refuse(errors, "asset " + Quote(*text) + " is of type " + std::string(a->AssetType()) + ", not " +
                                  std::string(type.assetType));
      return Value(a);
    }
    case ValueKind::List: {
      auto* list = written.As<ValueList>();
      if (!list || !type.element) return wrong();
      ValueList out;
      out.reserve(list->size());
      bool ok = true;
      for (std::size_t i = 0; i < list->size(); ++i) {
        // Errors are gathered per entry so that each gets its index in front. Nested lists add one
        // prefix per level, as in "entry 2: entry 0: expected a number, ...".
        std::vector<std::string> inner;
        auto e = ConvertWritten(*type.element, (*list)[i], scope, inner);
        if (!e) {
          for (auto& m : inner) errors.push_back("entry " + std::to_string(i) + ": " + m);
          // The loop goes on after a bad entry so that one pass reports them all. `out` is then
          // incomplete and is discarded below.
          ok = false;
          continue;
        }
        out.push_back(std::move(*e));
      }
      if (!ok) return std::nullopt;
      return Value(std::move(out));
    }
    case ValueKind::Bindings: return Refuse(errors, "click bindings are written in level files only");
    case ValueKind::Null: break;
  }
  return Refuse(errors, "a field of this type cannot be written");
}

// Finds the one component and overload that accept the written arguments, and returns them with
// the arguments converted. "PATH:Type" considers a single component; a bare path considers each
// live component of the object that has an operation of this name. Exactly one component must fit,
// otherwise `error` says why.
std::optional<ResolvedCall> ResolveCall(std::string_view target, std::string_view operation,
                                        std::span<const Value> written, ValueScope& scope, std::string& error) {
  const std::string name(operation);
  std::vector<Component*> candidates;
  const bool named = target.find(':') != std::string_view::npos;
  SceneObject* object = nullptr;
  if (named) {
    Component* c = FindComponentIn(scope, target, nullptr, error);
    if (!c) return std::nullopt;
    if (c->GetType().OperationsNamed(name).empty()) {
      std::string ops;
      for (const OperationInfo& o : c->GetType().Operations())
        if (ops.find(o.name) == std::string::npos) ops += (ops.empty() ? "" : ", ") + o.name;
      error = "unknown operation " + Quote(name) + " on " + c->GetType().Name() + " (operations: " +
              (ops.empty() ? "none" : ops) + ")";
      return std::nullopt;
    }
    // This is the only candidate for a named target, and `object` stays null on this path.
    candidates.push_back(c);
  } else {
    object = scope.FindObject(target, error);
    if (!object) return std::nullopt;
    for (const auto& c : object->Components())
      if (c->IsAlive() && !c->GetType().OperationsNamed(name).empty()) candidates.push_back(c.get());
    if (candidates.empty()) {
      error = "no component of " + object->Path() + " has an operation " + Quote(name);
      return std::nullopt;
    }
  }

  // Holds at most one entry per component, because the overload loop stops at its first fit.
  std::vector<ResolvedCall> fits;
  std::string reasons;
  for (Component* c : candidates) {
    for (const OperationInfo* op : c->GetType().OperationsNamed(name)) {
      const std::string signature = c->GetType().Name() + "." + Signature(*op);
      // Checked before conversion, which also keeps the index into `parameters` below within
      // range.
      if (op->parameters.size() != written.size()) {
        reasons += "; " + signature + " takes " + std::to_string(op->parameters.size()) + " argument(s)";
        continue;
      }
      ResolvedCall call{c, op, {}};
      std::string why;
      for (std::size_t k = 0; k < written.size(); ++k) {
        std::vector<std::string> errors;
        auto v = ConvertWritten(*op->parameters[k], written[k], scope, errors);
        if (!v) {
          // Arguments are counted from 1 here, while list entries are counted from 0. Only the
          // first message is kept, to hold each overload's reason to one phrase.
          why = "argument " + std::to_string(k + 1) + ": " + (errors.empty() ? std::string() : errors.front());
          break;
        }
        call.arguments.push_back(std::move(*v));
      }
      // A failed conversion left the loop early, so a short argument list marks an overload that
      // did not fit.
      if (call.arguments.size() != written.size()) {
        reasons += "; " + signature + " " + why;
        continue;
      }
      fits.push_back(std::move(call));
      break;  // the first overload of a component that fits is the one it calls
    }
  }
  if (fits.size() == 1) return std::move(fits.front());
  // Two fits need two candidates, which only a bare path can give, so `object` is set here.
  // Choosing one silently would make the call depend on component order.
  if (fits.size() > 1) {
    std::string names;
    for (const ResolvedCall& f : fits) names += (names.empty() ? "" : ", ") + ComponentName(*f.target);
    error = "several components of " + object->Path() + " have an operation " + Quote(name) +
            " that takes these arguments: " + names + "; name one as PATH:Type";
    return std::nullopt;
  }
  // The component type is named when just one was considered; with several, the object's path
  // stands alone and the reasons carry the types. substr(2) drops the "; " in front of the first
  // reason.
  error = "no overload of " +
          (named ? ComponentName(*candidates.front()) : object->Path() + (candidates.size() == 1
                                                                               ? ":" + candidates.front()->GetType().Name()
                                                                               : std::string())) +
          "." + name + " accepts these arguments" + (reasons.empty() ? "" : ": " + reasons.substr(2));
  return std::nullopt;
}

}  // namespace seeker

namespace seeker {

// Converts by JSON type alone, knowing nothing of the field. It recurses once per array level, so
// the depth must be bounded beforehand, as ParseWrittenText does through CheckJsonText.
Value WrittenFromJson(const nlohmann::ordered_json& j) {
  using Json = nlohmann::ordered_json;
  switch (j.type()) {
    case Json::value_t::null: return Value();
    case Json::value_t::boolean: return Value(j.get<bool>());
    case Json::value_t::number_integer: return Value(j.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      // The parser gives non-negative integers as unsigned. One above the int64 maximum, such as
      // 9223372036854775808, becomes a double instead of wrapping to a negative number; a float
      // field can still take it, and ConvertInt refuses it as out of range.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Value(static_cast<double>(u));
      return Value(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return Value(j.get<double>());
    case Json::value_t::string: return Value(j.get<std::string>());
    case Json::value_t::array: {
      ValueList list;
      list.reserve(j.size());
      for (const Json& e : j) list.push_back(WrittenFromJson(e));
      return Value(std::move(list));
    }
    default: throw std::invalid_argument("JSON objects are not written values");
  }
}

// Looks through nested arrays, so [1, [{}]] gives true. A caller can use it to spot a value on
// which WrittenFromJson would throw because of an object.
bool HoldsJsonObject(const nlohmann::ordered_json& j) {
  if (j.is_object()) return true;
  if (j.is_array())
    for (const auto& e : j)
      if (HoldsJsonObject(e)) return true;
  return false;
}

}  // namespace seeker
