/*
 * Carries values between script text, engine Values and JSON, and compares them. ParseValue reads
 * one argument, and the narrower parsers build on it, throwing ScenarioError when the kind or
 * range is wrong. Convert fits a parsed value to a field's type inside the current scene. ToJson
 * gives the readable form, with Tidy shortening its floats. ScenarioValuesMatch sets a written
 * expectation against a value found in the world.
 */
#include "app/lib/scenario_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/json_text.h"
#include "host/level_loader.h"
#include "host/value_conversion.h"

namespace seeker {

namespace scenario_detail {

// Finds the shortest decimal that reads back as the same float: 0.1f widens to 0.10000000149011612
// but comes out as 0.1. A value that is not finite or that a float cannot hold exactly is returned
// unchanged.
double Tidy(double d) {
  const float f = static_cast<float>(d);
  if (!std::isfinite(f) || static_cast<double>(f) != d) return d;
  char buf[32];
  // Nine significant digits are enough to round-trip a float, so the loop normally returns from
  // inside.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) return std::strtod(buf, nullptr);
  }
  return d;
}

std::string ComponentName(const Component& c) { return c.Owner().Path() + ":" + c.GetType().Name(); }

// `type` may be null; it only supplies enum names and the element type of lists.
Json ToJson(const Value& v, const FieldType* type) {
  switch (v.Kind()) {
    case ValueKind::Null: return nullptr;
    case ValueKind::Bool: return *v.As<bool>();
    case ValueKind::Int: {
      const std::int64_t i = *v.As<std::int64_t>();
      // An integer without a matching enum name still comes out, as a plain number.
      if (type)
        for (const EnumName& e : type->enumNames)
          if (e.value == i) return std::string(e.name);
      return i;
    }
    case ValueKind::Float: return Tidy(*v.As<double>());
    case ValueKind::String: return *v.As<std::string>();
    case ValueKind::Vector2: {
      const Vector2 p = *v.As<Vector2>();
      return Json::array({Tidy(p.x), Tidy(p.y)});
    }
    case ValueKind::Vector3: {
      const Vector3 p = *v.As<Vector3>();
      return Json::array({Tidy(p.x), Tidy(p.y), Tidy(p.z)});
    }
    case ValueKind::Quaternion: {
      const Quaternion q = *v.As<Quaternion>();
      return Json::array({Tidy(q.x), Tidy(q.y), Tidy(q.z), Tidy(q.w)});
    }
    case ValueKind::Object: return (*v.As<SceneObject*>())->Path();
    case ValueKind::Component: return ComponentName(**v.As<Component*>());
    case ValueKind::Asset: return (*v.As<Asset*>())->Name();
    case ValueKind::List: {
      Json list = Json::array();
      for (const Value& e : *v.As<ValueList>()) list.push_back(ToJson(e, type ? type->element : nullptr));
      return list;
    }
    case ValueKind::Bindings: {
      Json list = Json::array();
      for (const ClickBinding& b : *v.As<ClickBindings>()) {
        Component* target = b.target.Get();
        std::string s = (target ? ComponentName(*target) : std::string("(gone)")) + "." +
                        (b.operation ? b.operation->name : std::string("?"));
        list.push_back(std::move(s));
      }
      return list;
    }
  }
  return nullptr;
}

// Writes one line, and replaces invalid UTF-8 where the library would otherwise throw.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::optional<double> AsNumber(const Value& v) {
  if (auto* i = v.As<std::int64_t>()) return static_cast<double>(*i);
  if (auto* d = v.As<double>()) return *d;
  return std::nullopt;
}

}  // namespace scenario_detail

using namespace scenario_detail;

namespace {

// The tolerance is absolute up to 1 and relative above it: 1000 accepts 1000.05, since 0.05 is
// within 0.1, but 1 does not accept 1.05. Equality is tested first because the difference of two
// equal infinities is NaN.
bool NumbersClose(double expected, double found) {
  if (expected == found) return true;
  return std::fabs(expected - found) <= 1e-4 * std::max({1.0, std::fabs(expected), std::fabs(found)});
}

bool ComponentsMatch(const Value& expected, std::span<const float> found) {
  auto* list = expected.As<ValueList>();
  if (!list || list->size() != found.size()) return false;
  for (std::size_t i = 0; i < found.size(); ++i) {
    auto n = AsNumber((*list)[i]);
    if (!n || !NumbersClose(*n, found[i])) return false;
  }
  return true;
}

}  // namespace

// The kind of `found` picks the rule, and an expectation of an unsuitable kind is a mismatch, not
// an error.
bool ScenarioValuesMatch(const Value& expected, const Value& found, const FieldType* foundType) {
  const std::string* text = expected.As<std::string>();
  switch (found.Kind()) {
    case ValueKind::Null: return expected.IsNull();
    case ValueKind::Bool: return expected.As<bool>() && *expected.As<bool>() == *found.As<bool>();
    case ValueKind::Int: {
      const std::int64_t i = *found.As<std::int64_t>();
      // Text against a typed integer is looked up as an enum name; an unknown name is a mismatch.
      if (text && foundType) {
        for (const EnumName& e : foundType->enumNames)
          if (e.name == *text) return e.value == i;
        return false;
      }
      // Two integers must be equal, because the tolerance would take 100000 for 100001. An
      // expectation written as a fraction goes through NumbersClose.
      if (auto* e = expected.As<std::int64_t>()) return *e == i;
      auto n = AsNumber(expected);
      return n && NumbersClose(*n, static_cast<double>(i));
    }
    case ValueKind::Float: {
      auto n = AsNumber(expected);
      return n && NumbersClose(*n, *found.As<double>());
    }
    case ValueKind::String: return text && *text == *found.As<std::string>();
    case ValueKind::Vector2: {
      const Vector2 p = *found.As<Vector2>();
      const float c[] = {p.x, p.y};
      return ComponentsMatch(expected, c);
    }
    case ValueKind::Vector3: {
      const Vector3 p = *found.As<Vector3>();
      const float c[] = {p.x, p.y, p.z};
      return ComponentsMatch(expected, c);
    }
    case ValueKind::Quaternion: {
      const Quaternion q = *found.As<Quaternion>();
      const float c[] = {q.x, q.y, q.z, q.w};
      return ComponentsMatch(expected, c);
    }
    case ValueKind::Object: return text && *text == (*found.As<SceneObject*>())->Path();
    case ValueKind::Component: {
      const Component& c = **found.As<Component*>();
      // The owner's path alone is enough; adding :Type also pins down which component it is.
      return text && (*text == c.Owner().Path() || *text == ComponentName(c));
    }
    case ValueKind::Asset: {
      const std::string& name = (*found.As<Asset*>())->Name();
      // The expectation may have folders in front: "sounds/step" matches an asset named "step".
      // The slash in the comparison keeps "footstep" from matching it.
      return text && (*text == name || (text->size() > name.size() && text->ends_with("/" + name)));
    }
    case ValueKind::List: {
      auto* want = expected.As<ValueList>();
      const ValueList& got = *found.As<ValueList>();
      if (!want || want->size() != got.size()) return false;
      const FieldType* element = foundType ? foundType->element : nullptr;
      // Order counts. The element type is passed down so that enum names work inside lists as
      // well.
      for (std::size_t i = 0; i < got.size(); ++i)
        if (!ScenarioValuesMatch((*want)[i], got[i], element)) return false;
      return true;
    }
    // Bindings are compared in their printed form, so the expectation is a list of strings such as
    // "Path:Type.operation".
    case ValueKind::Bindings: return ToJson(expected) == ToJson(found);
  }
  return false;
}

Value ScenarioContext::ParseValue(std::string_view arg) const {
  std::string why;
  std::size_t column = 0;
  std::optional<Value> v = ParseWrittenText(arg, why, column);
  if (v) return std::move(*v);
  // A non-zero column is a place inside the argument. Both columns count from 1, hence the minus
  // one: an argument at column 7 with its problem at column 3 is reported at column 9.
  if (column) {
    const std::size_t at = state_.ColumnOf(arg);
    throw ScenarioError("not a JSON value" + (at ? " at column " + std::to_string(at + column - 1) : std::string()) +
                        ": " + why);
  }
  throw ScenarioError("not a JSON value: " + Echo(arg) + " (write strings in double quotes)");
}

std::string ScenarioContext::ParseText(std::string_view arg) const {
  // A bare word is taken literally, so quotes are needed only for text with spaces or escapes.
  if (arg.empty() || arg.front() != '"') return std::string(arg);
  Value v = ParseValue(arg);
  return *v.As<std::string>();
}

// Both bounds are inclusive. A value parsed as a float is refused, not rounded.
std::int64_t ScenarioContext::ParseInt(std::string_view arg, std::int64_t min, std::int64_t max) const {
  Value v = ParseValue(arg);
  auto* i = v.As<std::int64_t>();
  if (!i) throw ScenarioError("expected an integer, got " + Echo(arg));
  if (*i < min || *i > max)
    throw ScenarioError(Echo(arg) + " is out of range [" + std::to_string(min) + ", " + std::to_string(max) +
                        "]");
  return *i;
}

double ScenarioContext::ParseNumber(std::string_view arg) const {
  auto n = AsNumber(ParseValue(arg));
  if (!n) throw ScenarioError("expected a number, got " + Echo(arg));
  return *n;
}

// On failure the conversion errors are joined with "; " into `why`, which may be null. On success
// `why` is left untouched.
std::optional<Value> ScenarioContext::Convert(const FieldType& type, const Value& parsed, std::string* why) {
  SceneValueScope scope(GetScene(), Registry(), GetWorld().GetHost().Find<IAssets>());
  std::vector<std::string> errors;
  std::optional<Value> v = ConvertWritten(type, parsed, scope, errors);
  if (!v && why) {
    why->clear();
    for (const std::string& e : errors) *why += (why->empty() ? "" : "; ") + e;
  }
  return v;
}

float ScenarioContext::ParseFloat(std::string_view arg) const {
  const double d = ParseNumber(arg);
  // The range is checked before the cast, since converting a double beyond float's range is
  // undefined.
  if (std::string why; !FitsFloat(d, why)) throw ScenarioError(why);
  return static_cast<float>(d);
}

}  // namespace seeker
