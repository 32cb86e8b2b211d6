#include "host/level_parts.h"

#include <optional>

#include "host/json_value.h"
#include "host/value_conversion.h"

namespace seeker::level_detail {

// A file value for a field or parameter of `type`; on failure appends what is wrong.
bool LevelBuilder::Convert(const FieldType& type, const Json& j, Value& out, std::vector<std::string>& errors) {
  if (type.kind == ValueKind::Bindings) return ConvertBindings(j, out, errors);
  if (HoldsJsonObject(j)) return Fail(errors, ExpectedFound(WrittenForm(type), j));
  std::optional<Value> v = ConvertWritten(type, WrittenFromJson(j), scope_, errors);
  if (!v) return false;
  out = std::move(*v);
  return true;
}

bool LevelBuilder::ConvertBindings(const Json& j, Value& out, std::vector<std::string>& errors) {
  if (j.is_null()) {
    out = Value(ClickBindings{});
    return true;
  }
  if (!j.is_array()) {
    errors.push_back(ExpectedFound("an array of bindings", j));
    return false;
  }
  ClickBindings bindings;
  bool ok = true;
  for (std::size_t i = 0; i < j.size(); ++i) {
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

bool LevelBuilder::ConvertBinding(const Json& j, ClickBinding& binding, std::string& error) {
  if (!j.is_object()) {
    error = ExpectedFound("{\"target\": ..., \"operation\": ..., \"arguments\": [...]}", j);
    return false;
  }
  for (const auto& [key, value] : j.items()) {
    if (key != "target" && key != "operation" && key != "arguments") {
      error = "unknown key " + Quote(key) + " (a binding has \"target\", \"operation\", \"arguments\")";
      return false;
    }
  }
  auto target = j.find("target");
  auto operation = j.find("operation");
  auto arguments = j.find("arguments");
  if (target == j.end() || !target->is_string()) {
    error = "target: " + (target == j.end() ? std::string("missing") : ExpectedFound("\"PATH:Type\" or \"PATH\"", *target));
    return false;
  }
  if (operation == j.end() || !operation->is_string()) {
    error = "operation: " + (operation == j.end() ? std::string("missing") : ExpectedFound("a name", *operation));
    return false;
  }
  static const Json noArguments = Json::array();
  if (arguments != j.end() && !arguments->is_array()) {
    error = "arguments: " + ExpectedFound("an array", *arguments);
    return false;
  }
  const Json& args = arguments == j.end() ? noArguments : *arguments;
  if (HoldsJsonObject(args)) {
    error = "arguments: " + ExpectedFound("an array of values", args);
    return false;
  }
  std::vector<Value> written;
  for (const Json& a : args) written.push_back(WrittenFromJson(a));
  std::optional<ResolvedCall> call =
      ResolveCall(target->get_ref<const std::string&>(), operation->get_ref<const std::string&>(), written, scope_, error);
  if (!call) return false;
  binding.target = Handle<Component>(call->target);
  binding.operation = call->operation;
  binding.arguments = std::move(call->arguments);
  return true;
}

}  // namespace seeker::level_detail
