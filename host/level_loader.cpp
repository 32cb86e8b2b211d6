#include "host/level_loader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "core/services/asset_store.h"
#include "host/json_text.h"

namespace seeker {

namespace {

// Ordered, so that fields are set and problems listed in file order.
using Json = nlohmann::ordered_json;

// Deeper trees are refused rather than risking the stack on a hostile file.
constexpr int kMaxObjectDepth = 100;

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Cuts long text for messages, never inside a UTF-8 sequence.
std::string Shorten(std::string s) {
  constexpr std::size_t kMax = 60;
  if (s.size() <= kMax) return s;
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut) + "...";
}

// What the file has where something else was expected.
std::string Found(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + j.dump();
    case Json::value_t::string: return "the string " + Shorten(j.dump());
    case Json::value_t::array: return "an array of " + std::to_string(j.size());
    case Json::value_t::object: return "an object";
    default: return "an unknown value";
  }
}

std::string ExpectedFound(std::string_view expected, const Json& j) {
  return "expected " + std::string(expected) + ", found " + Found(j);
}

bool Fail(std::vector<std::string>& errors, std::string message) {
  errors.push_back(std::move(message));
  return false;
}

// An array of `n` numbers that a float holds (n == 0: any length).
bool FloatArray(const Json& j, std::size_t n) {
  return j.is_array() && (n == 0 || j.size() == n) && std::all_of(j.begin(), j.end(), [](const Json& e) {
           return e.is_number() && std::fabs(e.get<double>()) <= FLT_MAX;
         });
}

// Builds the document from the parser's events and notes each repeated key with
// where it sits, as "objects[0].components[1]", so that a designer can find it.
// Its own builder rather than a parse callback: the library's callback parser
// scans the enclosing container at the end of every element, which makes a level
// of many objects cost the square of its size.
class DocumentBuilder {
 public:
  Json& Document() { return root_; }
  std::vector<std::string>& Duplicates() { return duplicates_; }

  bool null() { return Put(Json(nullptr)) != nullptr; }
  bool boolean(bool v) { return Put(Json(v)) != nullptr; }
  bool number_integer(Json::number_integer_t v) { return Put(Json(v)) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)) != nullptr; }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Put(Json(v)) != nullptr; }
  bool string(Json::string_t& v) { return Put(Json(std::move(v))) != nullptr; }
  bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))) != nullptr; }
  bool start_object(std::size_t) { return Open(Put(Json(Json::value_t::object))); }
  bool start_array(std::size_t) { return Open(Put(Json(Json::value_t::array))); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& key) {
    Frame& f = frames_[depth_ - 1];
    auto& members = f.value->get_ref<Json::object_t&>();
    if (members.capacity() == 0) members.reserve(kFirstCapacity);
    std::size_t before = members.size();
    // A repeated key keeps its first place and takes the last value, as the library's parser does.
    element_ = &members[key];
    if (members.size() == before) duplicates_.push_back("duplicate key " + Quote(key) + " in " + Where());
    f.key.assign(key);
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;
  }

 private:
  // Room for the first few members at once: most objects and arrays of a level are
  // small (a vector, a component's keys), and growing one by one costs a block each.
  static constexpr std::size_t kFirstCapacity = 4;
  struct Frame {
    Json* value = nullptr;
    std::string key;  // an object's current key (its buffer is reused from object to object)
  };
  Json* Put(Json&& v) {
    if (depth_ == 0) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *frames_[depth_ - 1].value;
    if (top.is_array()) {
      auto& elements = top.get_ref<Json::array_t&>();
      if (elements.capacity() == 0) elements.reserve(kFirstCapacity);
      elements.push_back(std::move(v));
      return &elements.back();
    }
    *element_ = std::move(v);
    return element_;
  }
  bool Open(Json* container) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    frames_[depth_++].value = container;
    return true;
  }
  bool Close() {
    if (depth_ > 0) --depth_;
    return true;
  }
  // The place of the innermost open object, from the containers around it.
  std::string Where() const {
    std::string where;
    for (std::size_t i = 0; i + 1 < depth_; ++i) {
      const Frame& f = frames_[i];
      if (f.value->is_array()) {
        where += "[" + std::to_string(f.value->size() - 1) + "]";
      } else {
        if (!where.empty()) where += ".";
        where += f.key;
      }
    }
    return where.empty() ? "the level" : where;
  }
  Json root_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;  // frames_[0, depth_) are the open containers
  Json* element_ = nullptr;  // where the value after the last key goes
  std::vector<std::string> duplicates_;
};

// "line 3, column 7: syntax error while parsing ..." from the parser's message.
std::string SyntaxMessage(const nlohmann::json::parse_error& e) {
  std::string what = e.what();
  std::size_t at = what.find("line ");
  if (at != std::string::npos) return "JSON syntax error at " + what.substr(at);
  return "JSON syntax error at byte " + std::to_string(e.byte) + ": " + what;
}

// ------------------------------------------------------------- references

// Finds live objects by name below a parent (among the roots when the parent is
// null), by scanning: for a lookup now and then, in a scene the loader did not build.
class RootScan {
 public:
  explicit RootScan(std::span<SceneObject* const> roots) : roots_(roots) {}
  void Named(const SceneObject* parent, bool inTemplates, std::string_view name,
             std::vector<SceneObject*>& out) const {
    if (!parent) {
      for (SceneObject* root : roots_)
        if (root->IsAlive() && root->IsTemplate() == inTemplates && root->Name() == name) out.push_back(root);
      return;
    }
    for (SceneObject* c : parent->Children())
      if (c->IsAlive() && c->Name() == name) out.push_back(c);
  }
  std::vector<SceneObject*> matches, next;

 private:
  std::span<SceneObject* const> roots_;
};

// The same lookup through a hash table of every object below the roots, built
// once: a level's references then cost the same whatever the level's size.
class ObjectIndex {
 public:
  void Build(std::span<SceneObject* const> roots) {
    std::size_t count = 0;
    for (SceneObject* root : roots) count += CountTree(*root);
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    for (SceneObject* root : roots) AddTree(*root, nullptr);
  }
  void Named(const SceneObject* parent, bool inTemplates, std::string_view name,
             std::vector<SceneObject*>& out) const {
    if (slots_.empty()) return;
    for (std::size_t i = Hash(parent, name) & mask_; slots_[i].object; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      SceneObject* o = s.object;
      if (s.parent == parent && o->Name() == name && o->IsAlive() && (parent || o->IsTemplate() == inTemplates))
        out.push_back(o);
    }
  }
  std::vector<SceneObject*> matches, next;

 private:
  struct Slot {
    const SceneObject* parent = nullptr;
    SceneObject* object = nullptr;  // null: an empty slot
  };
  static std::size_t Hash(const SceneObject* parent, std::string_view name) {
    std::size_t h = std::hash<std::string_view>{}(name);
    return h ^ (std::hash<const void*>{}(parent) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
  static std::size_t CountTree(const SceneObject& o) {
    std::size_t n = 1;
    for (SceneObject* c : o.Children()) n += CountTree(*c);
    return n;
  }
  void AddTree(SceneObject& o, const SceneObject* parent) {
    std::size_t i = Hash(parent, o.Name()) & mask_;
    while (slots_[i].object) i = (i + 1) & mask_;
    slots_[i] = {parent, &o};
    for (SceneObject* c : o.Children()) AddTree(*c, &o);
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// The one live object at `path` (found through `lookup`, a RootScan or an
// ObjectIndex); sets `error` when there is none, more than one, or the path is malformed.
template <class Lookup>
SceneObject* FindObject(Lookup& lookup, std::string_view path, std::string& error) {
  std::string_view rest = path;
  bool inTemplates = !rest.empty() && rest.front() == '$';
  if (inTemplates) rest.remove_prefix(1);
  if (rest.empty() || rest.front() == '/' || rest.back() == '/' || rest.find("//") != std::string_view::npos) {
    error = "malformed path " + Quote(path);
    return nullptr;
  }
  std::size_t offset = inTemplates ? 1 : 0;  // where `rest` starts in `path`
  std::size_t slash = rest.find('/');
  std::string_view segment = rest.substr(0, slash);
  std::vector<SceneObject*>& matches = lookup.matches;
  std::vector<SceneObject*>& next = lookup.next;
  matches.clear();
  lookup.Named(nullptr, inTemplates, segment, matches);
  if (matches.empty()) {
    error = std::string(inTemplates ? "no template " : "no object ") + Quote(segment) + " at the root (path " +
            Quote(path) + ")";
    return nullptr;
  }
  while (slash != std::string_view::npos) {
    std::string_view walked = path.substr(0, offset + slash);
    offset += slash + 1;
    rest.remove_prefix(slash + 1);
    slash = rest.find('/');
    segment = rest.substr(0, slash);
    next.clear();
    for (SceneObject* m : matches) lookup.Named(m, inTemplates, segment, next);
    if (next.empty()) {
      error = "no object " + Quote(segment) + " under " + Quote(walked) + " (path " + Quote(path) + ")";
      return nullptr;
    }
    matches.swap(next);
  }
  if (matches.size() > 1) {
    error = "ambiguous path " + Quote(path) + ": " + std::to_string(matches.size()) + " objects match";
    return nullptr;
  }
  return matches.front();
}

Component* FirstLiveComponent(const SceneObject& object, const ComponentType* type) {
  for (const auto& c : object.Components())
    if (c->IsAlive() && (!type || c->GetType().IsA(*type))) return c.get();
  return nullptr;
}

// "PATH:Type" or "PATH" (the first component of `want` on it, or the first at all
// when `want` is null); the component found must be a `want`.
template <class Lookup>
Component* FindComponent(Lookup& lookup, const ComponentRegistry& registry, std::string_view reference,
                         const ComponentType* want, std::string& error) {
  std::size_t colon = reference.find(':');
  std::string_view path = reference.substr(0, colon);
  SceneObject* object = FindObject(lookup, path, error);
  if (!object) return nullptr;
  if (colon == std::string_view::npos) {
    Component* c = FirstLiveComponent(*object, want);
    if (!c) error = "no " + (want ? want->Name() : std::string("component")) + " on " + Quote(path);
    return c;
  }
  std::string_view typeName = reference.substr(colon + 1);
  if (typeName.empty()) {
    error = "malformed reference " + Quote(reference);
    return nullptr;
  }
  const ComponentType* type = registry.Find(typeName);
  if (!type) {
    error = "unknown component type " + Quote(typeName) + " in " + Quote(reference);
    return nullptr;
  }
  Component* c = FirstLiveComponent(*object, type);
  if (!c) {
    error = "no " + type->Name() + " on " + Quote(path);
    return nullptr;
  }
  if (want && !c->GetType().IsA(*want)) {
    error = "wrong component type: " + Quote(reference) + " is a " + c->GetType().Name() + ", not a " + want->Name();
    return nullptr;
  }
  return c;
}

// ------------------------------------------------------------- the loader

bool ValidName(std::string_view name) {
  return !name.empty() && name.front() != '$' && name.find_first_of("/:") == std::string_view::npos;
}

class LevelBuilder {
 public:
  LevelBuilder(Scene& scene, const ComponentRegistry& registry, IAssets* assets, std::string file)
      : scene_(scene), registry_(registry), assets_(assets), file_(std::move(file)) {}

  // `duplicates`: the parser's notes of repeated keys, reported first.
  LevelInfo Build(const Json& doc, const std::vector<std::string>& duplicates, std::string defaultName) {
    LevelInfo info{std::move(defaultName), std::filesystem::path(file_)};
    for (const std::string& d : duplicates) Problem("", "", "", d);
    if (!doc.is_object()) {
      Problem("", "", "", ExpectedFound("a level (a JSON object with \"objects\")", doc));
      throw LevelError(std::move(problems_));
    }

    // Nothing runs until EndBatch; a refused level is destroyed before it ever does.
    scene_.BeginBatch();
    struct Abandon {
      LevelBuilder& self;
      bool committed = false;
      ~Abandon() {
        if (committed) return;
        for (SceneObject* root : self.roots_) self.scene_.Destroy(*root);
        // EndBatch skips the destroyed components, so none of them runs.
        self.scene_.EndBatch();
      }
    } abandon{*this};

    for (const auto& [key, value] : doc.items()) {
      if (key == "name") {
        if (value.is_string() && !value.get<std::string>().empty())
          info.name = value.get<std::string>();
        else
          Problem("", "", "", "name: " + ExpectedFound("a non-empty string", value));
      } else if (key == "objects" || key == "templates") {
        bool templates = key == "templates";
        if (!value.is_array()) {
          Problem("", "", "", key + ": " + ExpectedFound("an array of objects", value));
          continue;
        }
        for (std::size_t i = 0; i < value.size(); ++i)
          BuildObject(value[i], nullptr, templates, "", key + "[" + std::to_string(i) + "]", 1);
      } else {
        Problem("", "", "", "unknown key " + Quote(key) + " (a level has \"name\", \"objects\", \"templates\")");
      }
    }

    // Every object exists now, so references may point forward in the file.
    for (Pending& p : pending_) {
      std::size_t before = problems_.size();
      SetFields(p);
      p.clean = p.clean && problems_.size() == before;
    }
    for (const Pending& p : pending_)
      if (p.clean) Validate(p);

    if (!problems_.empty()) throw LevelError(std::move(problems_));
    abandon.committed = true;
    scene_.EndBatch();
    return info;
  }

 private:
  struct Pending {
    Component* component;
    const Json* fields;  // null when the file sets none
    std::string objectPath;
    bool clean = true;
  };

  void Problem(std::string objectPath, std::string component, std::string field, std::string message) {
    problems_.push_back({file_, std::move(objectPath), std::move(component), std::move(field), std::move(message)});
  }

  void BuildObject(const Json& j, SceneObject* parent, bool templateRoot, const std::string& parentPath,
                   const std::string& slot, int depth) {
    std::string slotPath = parentPath.empty() ? slot : parentPath + "/" + slot;
    if (!j.is_object()) {
      Problem(slotPath, "", "", ExpectedFound("an object", j));
      return;
    }
    if (depth > kMaxObjectDepth) {
      Problem(slotPath, "", "", "objects are nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      return;
    }

    std::string name;
    std::string path = slotPath;
    auto nameIt = j.find("name");
    if (nameIt == j.end()) {
      Problem(slotPath, "", "", "an object needs a \"name\"");
    } else if (!nameIt->is_string()) {
      Problem(slotPath, "", "", "name: " + ExpectedFound("a string", *nameIt));
    } else if (!ValidName(nameIt->get<std::string>())) {
      Problem(slotPath, "", "",
              "bad name " + Shorten(nameIt->dump()) + ": names are non-empty, hold no '/' or ':', and do not start "
              "with '$'");
    } else {
      name = nameIt->get<std::string>();
      path = parentPath.empty() ? (templateRoot ? "$" : "") + name : parentPath + "/" + name;
    }

    SceneObject& object = parent ? scene_.CreateObject(name, parent)
                                 : (templateRoot ? scene_.CreateTemplate(name) : scene_.CreateObject(name));
    if (!parent) roots_.push_back(&object);

    for (const auto& [key, value] : j.items()) {
      if (key == "name" || key == "components" || key == "children") continue;
      if (key == "tag") {
        if (value.is_string())
          object.SetTag(value.get<std::string>());
        else
          Problem(path, "", "tag", ExpectedFound("a string", value));
      } else if (key == "active") {
        // Before any component is added, so that no enabled step is queued and taken back.
        if (value.is_boolean())
          object.SetActive(value.get<bool>());
        else
          Problem(path, "", "active", ExpectedFound("true or false", value));
      } else if (key == "position" || key == "scale") {
        Value v;
        std::vector<std::string> errors;
        if (!Convert(Reflect<Vector3>::Type(), value, v, errors)) {
          for (auto& e : errors) Problem(path, "", key, e);
        } else if (key == "position") {
          object.GetTransform().SetLocalPosition(*v.As<Vector3>());
        } else {
          object.GetTransform().SetLocalScale(*v.As<Vector3>());
        }
      } else if (key == "rotation") {
        ReadRotation(object, value, path);
      } else {
        Problem(path, "", "",
                "unknown key " + Quote(key) +
                    " (an object has \"name\", \"tag\", \"active\", \"position\", \"rotation\", \"scale\", "
                    "\"components\", \"children\")");
      }
    }

    if (auto it = j.find("components"); it != j.end()) {
      if (!it->is_array()) {
        Problem(path, "", "", "components: " + ExpectedFound("an array", *it));
      } else {
        for (std::size_t i = 0; i < it->size(); ++i) AddComponent(object, (*it)[i], path, i);
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        Problem(path, "", "", "children: " + ExpectedFound("an array of objects", *it));
      } else {
        for (std::size_t i = 0; i < it->size(); ++i)
          BuildObject((*it)[i], &object, false, path, "children[" + std::to_string(i) + "]", depth + 1);
      }
    }
  }

  void ReadRotation(SceneObject& object, const Json& value, const std::string& path) {
    if (!FloatArray(value, 3) && !FloatArray(value, 4)) {
      Problem(path, "", "rotation", ExpectedFound("[x, y, z, w] (a quaternion) or [x, y, z] (degrees)", value));
      return;
    }
    if (value.size() == 3) {
      object.GetTransform().SetLocalRotation(
          Quaternion::Euler(value[0].get<float>(), value[1].get<float>(), value[2].get<float>()));
      return;
    }
    Quaternion q{value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()};
    float norm = Quaternion::Dot(q, q);
    if (!(norm > 1e-12f) || !std::isfinite(norm)) {
      Problem(path, "", "rotation", "a quaternion needs a length that is neither zero nor huge");
      return;
    }
    object.GetTransform().SetLocalRotation(q.Normalized());
  }

  void AddComponent(SceneObject& object, const Json& j, const std::string& path, std::size_t index) {
    std::string slot = "components[" + std::to_string(index) + "]";
    if (!j.is_object()) {
      Problem(path, slot, "", ExpectedFound("an object with a \"type\"", j));
      return;
    }
    auto typeIt = j.find("type");
    if (typeIt == j.end() || !typeIt->is_string()) {
      Problem(path, slot, "",
              typeIt == j.end() ? "a component needs a \"type\"" : "type: " + ExpectedFound("a string", *typeIt));
      return;
    }
    std::string typeName = typeIt->get<std::string>();
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
      if (key == "type" || key == "fields") continue;
      if (key == "enabled") {
        if (!value.is_boolean()) Problem(path, typeName, "enabled", ExpectedFound("true or false", value));
        continue;
      }
      Problem(path, typeName, "", "unknown key " + Quote(key) + " (a component has \"type\", \"enabled\", \"fields\")");
    }
    const Json* fields = nullptr;
    if (auto it = j.find("fields"); it != j.end()) {
      if (it->is_object()) {
        fields = &*it;
      } else {
        Problem(path, typeName, "", "fields: " + ExpectedFound("an object of field values", *it));
        ok = false;
      }
    }
    const ComponentType* type = registry_.Find(typeName);
    if (!type) {
      Problem(path, typeName, "", "unknown component type " + Quote(typeName));
      return;
    }
    if (type->IsAbstract()) {
      Problem(path, typeName, "", typeName + " is an abstract type; name one of the types derived from it");
      return;
    }
    Component& c = object.AddComponent(*type);
    if (auto it = j.find("enabled"); it != j.end() && it->is_boolean()) c.SetEnabled(it->get<bool>());
    pending_.push_back({&c, fields, path, ok});
  }

  void SetFields(Pending& p) {
    Component& c = *p.component;
    const ComponentType& type = c.GetType();
    // Reused from component to component.
    std::vector<const FieldInfo*>& written = written_;  // set by the file
    std::vector<const FieldInfo*>& refused = refused_;  // their required check would only repeat the problem
    written.clear();
    refused.clear();
    if (p.fields) {
      for (const auto& [key, value] : p.fields->items()) {
        const FieldInfo* f = type.FindField(key);
        if (!f) {
          Problem(p.objectPath, type.Name(), key, "unknown field" + FieldList(type));
          continue;
        }
        if (f->isPrivate) {
          Problem(p.objectPath, type.Name(), key, "private state, which a level cannot set");
          continue;
        }
        written.push_back(f);
        Value v;
        std::vector<std::string> errors;
        if (!Convert(*f->type, value, v, errors)) {
          for (auto& e : errors) Problem(p.objectPath, type.Name(), key, std::move(e));
          refused.push_back(f);
          continue;
        }
        if (!Accepts(*f->type, v) || !f->set(c, v)) {
          Problem(p.objectPath, type.Name(), key, "a " + TypeNameOf(*f->type) + " cannot hold " + Describe(v));
          refused.push_back(f);
        }
      }
    }
    auto has = [](const std::vector<const FieldInfo*>& list, const FieldInfo& f) {
      return std::find(list.begin(), list.end(), &f) != list.end();
    };
    for (const FieldInfo& f : type.Fields()) {
      if (!f.required || has(refused, f)) continue;
      Value v = f.get(c);
      if (!has(written, f) || v.IsNull()) {
        Problem(p.objectPath, type.Name(), f.name, "required, but not set");
      } else if (const ValueList* list = v.As<ValueList>()) {
        for (std::size_t i = 0; i < list->size(); ++i)
          if ((*list)[i].IsNull())
            Problem(p.objectPath, type.Name(), f.name, "required, but entry " + std::to_string(i) + " is null");
      }
    }
  }

  void Validate(const Pending& p) {
    const ComponentType& type = p.component->GetType();
    std::vector<std::string> found;
    type.Validate(*p.component, found);
    for (std::string& message : found) {
      std::string field;
      if (std::size_t colon = message.find(": "); colon != std::string::npos) {
        std::string_view head(message.data(), colon);
        if (type.FindField(head)) {
          field = std::string(head);
          message.erase(0, colon + 2);
        }
      }
      Problem(p.objectPath, type.Name(), std::move(field), std::move(message));
    }
  }

  static std::string FieldList(const ComponentType& type) {
    std::string list;
    for (const FieldInfo& f : type.Fields()) {
      if (f.isPrivate) continue;
      list += (list.empty() ? "" : ", ") + f.name;
    }
    return list.empty() ? " (" + type.Name() + " has no fields a level sets)" : " (" + type.Name() + " has " + list + ")";
  }

  // A file value for a field or parameter of `type`; on failure appends what is wrong.
  bool Convert(const FieldType& type, const Json& j, Value& out, std::vector<std::string>& errors) {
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

  bool ConvertInt(const FieldType& type, const Json& j, Value& out, std::vector<std::string>& errors) {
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

  static std::string EnumList(const FieldType& type) {
    std::string list;
    for (const EnumName& e : type.enumNames)
      list += (list.empty() ? "" : ", ") + std::string(e.name) + " = " + std::to_string(e.value);
    return list;
  }

  bool ConvertBindings(const Json& j, Value& out, std::vector<std::string>& errors) {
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

  bool ConvertBinding(const Json& j, ClickBinding& binding, std::string& error) {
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

  ObjectIndex& Index() {
    if (!indexed_) {
      index_.Build(roots_);
      indexed_ = true;
    }
    return index_;
  }

  static std::string Signature(const OperationInfo& op) {
    std::string s = op.name + "(";
    for (std::size_t i = 0; i < op.parameters.size(); ++i) s += (i ? ", " : "") + TypeNameOf(*op.parameters[i]);
    return s + ")";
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
};

std::string JoinProblems(const std::vector<LevelProblem>& problems) {
  if (problems.empty()) return "level error";
  std::string s;
  for (const auto& p : problems) s += (s.empty() ? "" : "\n") + p.ToString();
  return s;
}

}  // namespace

LevelError::LevelError(std::vector<LevelProblem> problems)
    : std::runtime_error(JoinProblems(problems)), problems_(std::move(problems)) {}

std::string LevelProblem::ToString() const {
  std::string s;
  auto part = [&](const std::string& p) {
    if (p.empty()) return;
    if (!s.empty()) s += ": ";
    s += p;
  };
  part(file);
  part(objectPath);
  part(component.empty() || field.empty() ? component + field : component + "." + field);
  part(message);
  return s;
}

namespace {

// A level's text, parsed and checked, not yet built.
struct ParsedLevel {
  Json doc;
  std::vector<std::string> duplicates;
  std::string file;
  std::string defaultName;
};

LevelError JsonError(const std::string& file, const nlohmann::json::exception& e) {
  return LevelError({LevelProblem{file, "", "", "", std::string("JSON error: ") + e.what()}});
}

// The text is checked before the parser sees it: a number too large for a double would escape
// as the parser's own exception, and values nested without bound would exhaust the stack
// when copied or printed later. Should the library still throw, it is a load problem too.
ParsedLevel ParseChecked(std::string_view text, std::string file, std::string defaultName) {
  if (std::optional<JsonTextProblem> bad = CheckJsonText(text)) {
    throw LevelError({LevelProblem{file, "", "", "",
                                   "JSON error at line " + std::to_string(bad->line) + ", column " +
                                       std::to_string(bad->column) + ": " + bad->message}});
  }
  try {
    DocumentBuilder builder;
    try {
      Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::parse_error& e) {
      throw LevelError({LevelProblem{file, "", "", "", SyntaxMessage(e)}});
    }
    return ParsedLevel{std::move(builder.Document()), std::move(builder.Duplicates()), std::move(file),
                       std::move(defaultName)};
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(file, e);
  }
}

LevelInfo BuildLevel(Scene& scene, const ComponentRegistry& registry, IAssets* assets, const ParsedLevel& p) {
  try {
    return LevelBuilder(scene, registry, assets, p.file).Build(p.doc, p.duplicates, p.defaultName);
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(p.file, e);
  }
}

}  // namespace

LevelInfo LoadLevelFile(Scene& scene, const ComponentRegistry& registry, IAssets* assets,
                        const std::filesystem::path& file) {
  std::string text;
  if (std::string why; !ReadTextFile(file, text, why))
    throw LevelError({LevelProblem{file.string(), "", "", "", "cannot open the level file: " + why}});
  LevelInfo info = BuildLevel(scene, registry, assets, ParseChecked(text, file.string(), file.stem().string()));
  info.file = file;
  return info;
}

LevelInfo LoadLevelText(Scene& scene, const ComponentRegistry& registry, IAssets* assets, std::string_view text,
                        std::string_view fileName) {
  return BuildLevel(scene, registry, assets,
                    ParseChecked(text, std::string(fileName), std::filesystem::path(fileName).stem().string()));
}

Value ResolveReference(const Scene& scene, const ComponentRegistry& registry, std::string_view path,
                       std::string* error) {
  std::vector<SceneObject*> roots = scene.Roots();
  for (SceneObject* t : scene.TemplateRoots()) roots.push_back(t);
  std::string why;
  Value result;
  RootScan lookup(roots);
  if (path.find(':') != std::string_view::npos) {
    if (Component* c = FindComponent(lookup, registry, path, nullptr, why)) result = Value(c);
  } else {
    if (SceneObject* o = FindObject(lookup, path, why)) result = Value(o);
  }
  if (result.IsNull() && error) *error = why;
  return result;
}

}  // namespace seeker
