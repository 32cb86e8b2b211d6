/*
 * Turns JSON values from a level file into typed values for fields and parameters, with messages
 * for what does not fit. Plain values go through Written and then ConvertWritten; click bindings
 * take their own path, where each object is checked key by key and then resolved by ResolveCall
 * against scope_. Written cannot represent objects, so its callers test HoldsObject before using
 * it. A false return goes with text that says what is wrong.
 */
#include "host/level_parts.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "host/value_conversion.h"

namespace seeker::level_detail {

namespace {

// Null, booleans, numbers (an integer beyond 64 bits reads as a float), strings and
// arrays of them; the caller has made sure that no object is among them.
Value Written(const Json& j) {
  switch (j.GetKind()) {
    case Json::Kind::Null: return Value();
    case Json::Kind::Boolean: return Value(j.Bool());
    case Json::Kind::Integer: return Value(j.Integer());
    case Json::Kind::Unsigned:
      // 9223372036854775808, one past the signed maximum, becomes a double here; a cast to int64
      // would turn it negative.
      if (j.Unsigned() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Value(static_cast<double>(j.Unsigned()));
      return Value(static_cast<std::int64_t>(j.Unsigned()));
    case Json::Kind::Float: return Value(j.Number());
    case Json::Kind::String: return Value(std::string(j.String()));
    case Json::Kind::Array: {
      ValueList list;
      list.reserve(j.Size());
      for (const Json& e : j.Elements()) list.push_back(Written(e));
      return Value(std::move(list));
    }
    case Json::Kind::Object: break;
  }
  // Reached only for an object: a broken precondition, not bad input, since Convert and
  // ConvertBinding test for objects first.
  throw std::invalid_argument("JSON objects are not written values");
}

}  // namespace

// A file value for a field or parameter of `type`; on failure appends what is wrong.
bool LevelBuilder::Convert(const FieldType& type, const Json& j, Value& out, std::vector<std::string>& errors) {
  // Bindings come first because they are written as objects, which the next test would refuse.
  if (type.kind == ValueKind::Bindings) return ConvertBindings(j, out, errors);
  if (j.HoldsObject()) return Fail(errors, ExpectedFound(WrittenForm(type), j));
  std::optional<Value> v = ConvertWritten(type, Written(j), scope_, errors);
  if (!v) return false;
  out = std::move(*v);
  return true;
}

// Each faulty element adds its own message and the good ones are kept: of three bindings with the
// second faulty, `out` gets two, `errors` gets "binding 1: ..." and the result is false.
bool LevelBuilder::ConvertBindings(const Json& j, Value& out, std::vector<std::string>& errors) {
  // Null stands for no bindings, the same as an empty array.
  if (j.IsNull()) {
    out = Value(ClickBindings{});
    return true;
  }
  if (!j.IsArray()) {
    errors.push_back(ExpectedFound("an array of bindings", j));
    return false;
  }
  ClickBindings bindings;
  bool ok = true;
  for (std::size_t i = 0; i < j.Size(); ++i) {
    std::string error;
    ClickBinding b;
    if (ConvertBinding(j[i], b, error)) {
      bindings.push_back(std::move(b));
    } else {
      errors.push_back("binding " + std::to_string(i) + ": " + error);
      ok = false;
    }
  }
  out = Value(std::move(bindings));
  return ok;
}

// Stops at the first problem, unlike ConvertBindings, and fills `binding` only once the whole call
// has resolved.
bool LevelBuilder::ConvertBinding(const Json& j, ClickBinding& binding, std::string& error) {
  if (!j.IsObject()) {
    error = ExpectedFound("{\"target\": ..., \"operation\": ..., \"arguments\": [...]}", j);
    return false;
  }
  for (const auto& [key, value] : j.Members()) {
    if (key != "target" && key != "operation" && key != "arguments") {
      error = "unknown key " + Quote(key) + " (a binding has \"target\", \"operation\", \"arguments\")";
      return false;
    }
  }
  const Json* target = j.Find("target");
  const Json* operation = j.Find("operation");
  const Json* arguments = j.Find("arguments");
  if (!target || !target->IsString()) {
    error = "target: " + (!target ? std::string("missing") : ExpectedFound("\"PATH:Type\" or \"PATH\"", *target));
    return false;
  }
  if (!operation || !operation->IsString()) {
    error = "operation: " + (!operation ? std::string("missing") : ExpectedFound("a name", *operation));
    return false;
  }
  if (arguments && !arguments->IsArray()) {
    error = "arguments: " + ExpectedFound("an array", *arguments);
    return false;
  }
  // An object nested in the arguments must be caught here, or Written would throw in the loop
  // below.
  if (arguments && arguments->HoldsObject()) {
    error = "arguments: " + ExpectedFound("an array of values", *arguments);
    return false;
  }
  // Stays empty when "arguments" is left out, so the call resolves as one without arguments.
  std::vector<Value> written;
  if (arguments) {
    written.reserve(arguments->Size());
    for (const Json& a : arguments->Elements()) written.push_back(Written(a));
  }
  std::optional<ResolvedCall> call =
      ResolveCall(target->String(), operation->String(), written, scope_, error);
  if (!call) return false;
  binding.target = Handle<Component>(call->target);
  binding.operation = call->operation;
  binding.arguments = std::move(call->arguments);
  return true;
}

}  // namespace seeker::level_detail
