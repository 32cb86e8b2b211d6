#include "host/level_parts.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace seeker::level_detail {

// A file value for a field or parameter of `type`; on failure appends what is wrong.
bool LevelBuilder::Convert(const FieldType& type, const Json& j, Value& out, std::vector<std::string>& errors) {
  auto wrong = [&](std::string_view expected) {
    errors.push_back(ExpectedFound(expected, j));
    return false;
  };
  switch (type.kind) {
    case ValueKind::Bool:
      if (!j.is_boolean()) return wrong("true or false");
      out = Value(j.get<bool>());
      return true;
    case ValueKind::Int: return ConvertInt(type, j, out, errors);
    case ValueKind::Float: {
      if (!j.is_number()) return wrong("a number");
      double d = j.get<double>();
      if (!(std::fabs(d) <= FLT_MAX)) return Fail(errors, j.dump() + " is out of range for a float");
      out = Value(d);
      return true;
    }
    case ValueKind::String:
      if (!j.is_string()) return wrong("a string");
      out = Value(j.get<std::string>());
      return true;
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Quaternion: {
      std::size_t n = type.kind == ValueKind::Vector2 ? 2 : type.kind == ValueKind::Vector3 ? 3 : 4;
      static constexpr std::string_view shapes[] = {"[x, y]", "[x, y, z]", "[x, y, z, w]"};
      if (!FloatArray(j, n)) return wrong(shapes[n - 2]);
      float f[4] = {};
      for (std::size_t i = 0; i < n; ++i) f[i] = j[i].get<float>();
      if (n == 2) out = Value(Vector2{f[0], f[1]});
      if (n == 3) out = Value(Vector3{f[0], f[1], f[2]});
      if (n == 4) out = Value(Quaternion{f[0], f[1], f[2], f[3]});
      return true;
    }
    case ValueKind::Object: {
      if (j.is_null()) {
        out = Value();
        return true;
      }
      if (!j.is_string()) return wrong("an object path or null");
      std::string error;
      SceneObject* o = FindObject(Index(), j.get_ref<const std::string&>(), error);
      if (!o) return Fail(errors, error);
      out = Value(o);
      return true;
    }
    case ValueKind::Component: {
      const ComponentType* want = type.component ? type.component() : nullptr;
      if (j.is_null()) {
        out = Value();
        return true;
      }
      if (!j.is_string())
        return wrong("\"PATH:" + (want ? want->Name() : std::string("Type")) + "\", \"PATH\" or null");
      std::string error;
      Component* c = FindComponent(Index(), registry_, j.get_ref<const std::string&>(), want, error);
      if (!c) return Fail(errors, error);
      out = Value(c);
      return true;
    }
    case ValueKind::Asset: {
      if (j.is_null()) {
        out = Value();
        return true;
      }
      if (!j.is_string()) return wrong("an asset \"Folder/Name\" or null");
      std::string name = j.get<std::string>();
      std::size_t slash = name.find('/');
      if (slash == std::string::npos || slash == 0 || slash + 1 == name.size())
        return Fail(errors, "asset " + Quote(name) + " is not written \"Folder/Name\"");
      Asset* a = assets_ ? assets_->Find(name) : nullptr;
      if (!a) return Fail(errors, "unknown asset " + Quote(name));
      if (!type.assetType.empty() && !a->IsA(type.assetType))
        return Fail(errors, "asset " + Quote(name) + " is of type " + std::string(a->AssetType()) +
                                           ", not " + std::string(type.assetType));
      out = Value(a);
      return true;
    }
    case ValueKind::List: {
      if (!j.is_array() || !type.element) return wrong("an array (" + TypeNameOf(type) + ")");
      ValueList list;
      list.reserve(j.size());
      bool ok = true;
      for (std::size_t i = 0; i < j.size(); ++i) {
        Value e;
        std::vector<std::string> inner;
        if (!Convert(*type.element, j[i], e, inner)) {
          for (auto& m : inner) errors.push_back("entry " + std::to_string(i) + ": " + m);
          ok = false;
        }
        list.push_back(std::move(e));
      }
      out = Value(std::move(list));
      return ok;
    }
    case ValueKind::Bindings: return ConvertBindings(j, out, errors);
    case ValueKind::Null: break;
  }
  errors.push_back("a field of this type cannot be set by a level");
  return false;
}

bool LevelBuilder::ConvertInt(const FieldType& type, const Json& j, Value& out, std::vector<std::string>& errors) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  bool isEnum = !type.enumNames.empty();
  std::string expected = isEnum ? "a " + TypeNameOf(type) + " (" + EnumList(type) + ")" : "an integer";
  std::int64_t value = 0;
  if (isEnum && j.is_string()) {
    std::string name = j.get<std::string>();
    for (const EnumName& e : type.enumNames) {
      if (e.name == name) {
        out = Value(e.value);
        return true;
      }
    }
    errors.push_back(ExpectedFound(expected, j));
    return false;
  }
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
      return Fail(errors, j.dump() + " is out of range for an int");
    value = static_cast<std::int64_t>(j.get<std::uint64_t>());
  } else if (j.is_number_integer()) {
    value = j.get<std::int64_t>();
    if (value < lo || value > hi) return Fail(errors, j.dump() + " is out of range for an int");
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::floor(d) != d) return Fail(errors, ExpectedFound(expected, j));
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi))
      return Fail(errors, j.dump() + " is out of range for an int");
    value = static_cast<std::int64_t>(d);
  } else {
    errors.push_back(ExpectedFound(expected, j));
    return false;
  }
  if (isEnum && std::none_of(type.enumNames.begin(), type.enumNames.end(),
                             [&](const EnumName& e) { return e.value == value; })) {
    errors.push_back(ExpectedFound(expected, j));
    return false;
  }
  out = Value(value);
  return true;
}

std::string LevelBuilder::EnumList(const FieldType& type) {
  std::string list;
  for (const EnumName& e : type.enumNames)
    list += (list.empty() ? "" : ", ") + std::string(e.name) + " = " + std::to_string(e.value);
  return list;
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
  std::string targetText = target->get<std::string>();
  std::string name = operation->get<std::string>();

  std::vector<Component*> candidates;
  bool named = targetText.find(':') != std::string::npos;
  if (named) {
    Component* c = FindComponent(Index(), registry_, targetText, nullptr, error);
    if (!c) return false;
    candidates.push_back(c);
  } else {
    SceneObject* o = FindObject(Index(), targetText, error);
    if (!o) return false;
    for (const auto& c : o->Components())
      if (c->IsAlive()) candidates.push_back(c.get());
  }

  std::string signatures;
  for (Component* c : candidates) {
    const ComponentType& type = c->GetType();
    for (const OperationInfo* op : type.OperationsNamed(name)) {
      signatures += (signatures.empty() ? "" : " or ") + type.Name() + "." + Signature(*op);
      if (op->parameters.size() != args.size()) continue;
      std::vector<Value> values(args.size());
      bool fits = true;
      for (std::size_t k = 0; k < args.size() && fits; ++k) {
        std::vector<std::string> ignored;
        fits = Convert(*op->parameters[k], args[k], values[k], ignored);
      }
      if (!fits) continue;
      const OperationInfo* found = type.FindOperation(name, values);
      if (!found) continue;
      binding.target = Handle<Component>(c);
      binding.operation = found;
      binding.arguments = std::move(values);
      return true;
    }
  }
  if (signatures.empty()) {
    error = named ? "unknown operation " + Quote(name) + " on " + candidates.front()->GetType().Name()
                  : "no component on " + Quote(targetText) + " has an operation " + Quote(name);
  } else {
    error = "arguments " + Shorten(args.dump()) + " do not fit " + signatures;
  }
  return false;
}

std::string LevelBuilder::Signature(const OperationInfo& op) {
  std::string s = op.name + "(";
  for (std::size_t i = 0; i < op.parameters.size(); ++i) s += (i ? ", " : "") + TypeNameOf(*op.parameters[i]);
  return s + ")";
}

}  // namespace seeker::level_detail
