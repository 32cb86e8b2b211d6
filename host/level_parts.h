#pragma once
// What the parts of the level loader share: the JSON document, the words of its
// messages, and the builder that turns a checked document into scene objects.
// Only the host/level_*.cpp files include it.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/json_document.h"
#include "host/level_loader.h"
#include "host/level_references.h"
#include "host/value_conversion.h"

namespace seeker::level_detail {

// A level's values, in file order, so that fields are set and problems listed in that order.
using Json = JsonNode;

// Deeper trees are refused rather than risking the stack on a hostile file.
constexpr int kMaxObjectDepth = 100;

// Cuts long text for messages, never inside a UTF-8 sequence.
inline std::string Shorten(std::string s) {
  constexpr std::size_t kMax = 60;
  if (s.size() <= kMax) return s;
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut) + "...";
}

// What the file has where something else was expected.
inline std::string Found(const Json& j) {
  switch (j.GetKind()) {
    case Json::Kind::Null: return "null";
    case Json::Kind::Boolean: return j.Bool() ? "true" : "false";
    case Json::Kind::Integer:
    case Json::Kind::Unsigned:
    case Json::Kind::Float: return "the number " + j.Dump();
    case Json::Kind::String: return "the string " + Shorten(j.Dump());
    case Json::Kind::Array: return "an array of " + std::to_string(j.Size());
    case Json::Kind::Object: return "an object";
  }
  return "an unknown value";
}

inline std::string ExpectedFound(std::string_view expected, const Json& j) {
  return "expected " + std::string(expected) + ", found " + Found(j);
}

inline bool Fail(std::vector<std::string>& errors, std::string message) {
  errors.push_back(std::move(message));
  return false;
}

// An array of `n` numbers that a float holds (n == 0: any length).
inline bool FloatArray(const Json& j, std::size_t n) {
  const auto elements = j.Elements();
  return j.IsArray() && (n == 0 || j.Size() == n) && std::all_of(elements.begin(), elements.end(), [](const Json& e) {
           return e.IsNumber() && std::fabs(e.Number()) <= FLT_MAX;
         });
}

// A level's text, parsed and checked, not yet built. Its strings may refer into the
// text, which outlives it.
struct ParsedLevel {
  JsonDocument doc;
  std::vector<std::string> duplicates;
  std::string file;
  std::string defaultName;
};

LevelError JsonError(const std::string& file, const nlohmann::json::exception& e);
// Read in one pass, which refuses nesting deeper than kMaxJsonNesting and numbers too large
// for a double. A text it refuses is checked and parsed again by the JSON library, which says
// what is wrong: the check first, since a number too large for a double would escape as the
// parser's own exception and values nested without bound would exhaust its stack. Should the
// library still throw, it is a load problem too.
ParsedLevel ParseChecked(std::string_view text, std::string file, std::string defaultName);

inline bool ValidName(std::string_view name) {
  return !name.empty() && name.front() != '$' && name.find_first_of("/:") == std::string_view::npos;
}

// Builds a level's objects from its checked document (level_builder.cpp) and turns
// the document's values into field values (level_values.cpp).
class LevelBuilder {
 public:
  LevelBuilder(Scene& scene, const ComponentRegistry& registry, IAssets* assets, std::string file)
      : scene_(scene), registry_(registry), assets_(assets), file_(std::move(file)), scope_(*this) {}

  // `duplicates`: the parser's notes of repeated keys, reported first.
  LevelInfo Build(const Json& doc, const std::vector<std::string>& duplicates, std::string defaultName);

 private:
  struct Pending {
    Component* component;
    // The component's type, noted while the component is at hand: the passes over every
    // component then read only the types, which are few, until a type has work to do.
    const ComponentType* type;
    const Json* fields;  // null when the file sets none
    std::string objectPath;
    bool clean = true;
  };

  void Problem(std::string objectPath, std::string component, std::string field, std::string message) {
    problems_.push_back({file_, std::move(objectPath), std::move(component), std::move(field), std::move(message)});
  }

  void BuildObject(const Json& j, SceneObject* parent, bool templateRoot, const std::string& parentPath,
                   const std::string& slot, int depth);
  void ReadRotation(SceneObject& object, const Json& value, const std::string& path);
  void AddComponent(SceneObject& object, const Json& j, const std::string& path, std::size_t index);
  void SetFields(Pending& p);
  void Validate(const Pending& p);
  // Refuses fields that copy objects whose copies would copy them again.
  void CheckCopyCycles();
  static std::string FieldList(const ComponentType& type);

  // A file value for a field or parameter of `type`; on failure appends what is wrong.
  bool Convert(const FieldType& type, const Json& j, Value& out, std::vector<std::string>& errors);
  bool ConvertBindings(const Json& j, Value& out, std::vector<std::string>& errors);
  bool ConvertBinding(const Json& j, ClickBinding& binding, std::string& error);

  // References resolve among the objects this load creates.
  class Scope : public ValueScope {
   public:
    explicit Scope(LevelBuilder& builder) : builder_(builder) {}
    const ComponentRegistry& Registry() const override { return builder_.registry_; }
    SceneObject* FindObject(std::string_view path, std::string& error) override {
      return level_detail::FindObject(builder_.Index(), path, error);
    }
    Asset* FindAsset(std::string_view name) override {
      return builder_.assets_ ? builder_.assets_->Find(name) : nullptr;
    }

   private:
    LevelBuilder& builder_;
  };

  ObjectIndex& Index() {
    if (!indexed_) {
      index_.Build(roots_);
      indexed_ = true;
    }
    return index_;
  }

  Scene& scene_;
  const ComponentRegistry& registry_;
  IAssets* assets_;
  std::string file_;
  // Every root this load created, scene and template. References resolve among these only,
  // so that objects kept from an earlier level neither satisfy nor confuse them.
  std::vector<SceneObject*> roots_;
  // Built at the first reference, when every object of the level exists.
  ObjectIndex index_;
  bool indexed_ = false;
  std::vector<const FieldInfo*> written_, refused_;  // SetFields' lists
  std::vector<Pending> pending_;     // every component created, in file order
  std::vector<LevelProblem> problems_;
  Scope scope_;
};

}  // namespace seeker::level_detail
