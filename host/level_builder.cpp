/*
 * Turns a parsed level document into live scene objects, collecting problems as it goes so that
 * one load can report many of them. Build first creates objects and components recursively,
 * queueing each component in pending_ with its JSON fields. Only then does it set those fields,
 * validate the components that came through clean and look for endless copy chains. The scene
 * stays in a batch throughout. Any problem on the list at the end makes Build throw the whole
 * list, and a guard then destroys the roots built so far.
 */
#include "host/level_parts.h"

#include <cmath>
#include <filesystem>

namespace seeker::level_detail {

// `duplicates`: the parser's notes of repeated keys, reported first.
LevelInfo LevelBuilder::Build(const Json& doc, const std::vector<std::string>& duplicates, std::string defaultName) {
  LevelInfo info{std::move(defaultName), std::filesystem::path(file_)};
  // Each note already says where the key sits, so the path, component and field are left empty.
  for (const std::string& d : duplicates) Problem("", "", "", d);
  if (!doc.IsObject()) {
    Problem("", "", "", ExpectedFound("a level (a JSON object with \"objects\")", doc));
    // Thrown before BeginBatch, so there is nothing in the scene to undo yet.
    throw LevelError(std::move(problems_));
  }

  // Nothing runs until EndBatch; a refused level is destroyed before it ever does.
  scene_.BeginBatch();
  // Undoes the build on every exit that has not set committed: the throw for collected problems as
  // well as an exception from any step in between. Destroying must come before EndBatch, since
  // ending the batch is what lets components run.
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

  for (const auto& [key, value] : doc.Members()) {
    if (key == "name") {
      if (value.IsString() && !value.String().empty())
        info.name = std::string(value.String());
      else
        Problem("", "", "", "name: " + ExpectedFound("a non-empty string", value));
    } else if (key == "objects" || key == "templates") {
      bool templates = key == "templates";
      if (!value.IsArray()) {
        Problem("", "", "", std::string(key) + ": " + ExpectedFound("an array of objects", value));
        continue;
      }
      // Depth counts from 1 here, so objects nested exactly kMaxObjectDepth deep are still
      // accepted.
      for (std::size_t i = 0; i < value.Size(); ++i)
        BuildObject(value[i], nullptr, templates, "", std::string(key) + "[" + std::to_string(i) + "]", 1);
    } else {
      Problem("", "", "", "unknown key " + Quote(key) + " (a level has \"name\", \"objects\", \"templates\")");
    }
  }

  // Every object exists now, so references may point forward in the file.
  for (Pending& p : pending_) {
    // A growing problem count is how a failure in SetFields is noticed, as it returns nothing. A
    // component already marked unclean by AddComponent stays so.
    std::size_t before = problems_.size();
    SetFields(p);
    p.clean = p.clean && problems_.size() == before;
  }
  // A loop of its own, so that validation starts only when every component has had its fields set,
  // including those later in the file.
  for (const Pending& p : pending_)
    if (p.clean) Validate(p);
  CheckCopyCycles();

  if (!problems_.empty()) throw LevelError(std::move(problems_));
  // Set before EndBatch, so that the guard neither destroys the finished level nor ends the batch
  // a second time.
  abandon.committed = true;
  scene_.EndBatch();
  return info;
}

// Problems name an object by its path once its name is known good, and by its slot until then: the
// second child of "Ship" is "Ship/children[1]" first, then "Ship/Gun".
void LevelBuilder::BuildObject(const Json& j, SceneObject* parent, bool templateRoot, const std::string& parentPath,
                               const std::string& slot, int depth) {
  std::string slotPath = parentPath.empty() ? slot : parentPath + "/" + slot;
  if (!j.IsObject()) {
    Problem(slotPath, "", "", ExpectedFound("an object", j));
    return;
  }
  if (depth > kMaxObjectDepth) {
    Problem(slotPath, "", "", "objects are nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    return;
  }

  // A missing or bad name does not stop the build: the object is created with an empty name and
  // keeps its slot path, so problems further inside it are still found in the same load.
  std::string name;
  std::string path = slotPath;
  const Json* nameIt = j.Find("name");
  if (!nameIt) {
    Problem(slotPath, "", "", "an object needs a \"name\"");
  } else if (!nameIt->IsString()) {
    Problem(slotPath, "", "", "name: " + ExpectedFound("a string", *nameIt));
  } else if (!ValidName(nameIt->String())) {
    Problem(slotPath, "", "",
            "bad name " + Shorten(nameIt->Dump()) + ": names are non-empty, hold no '/' or ':', and do not start "
            "with '$'");
  } else {
    name = std::string(nameIt->String());
    // Only a template root adds the "$"; its children inherit it through parentPath, as in
    // "$Ship/Gun".
    path = parentPath.empty() ? (templateRoot ? "$" : "") + name : parentPath + "/" + name;
  }

  SceneObject& object = parent ? scene_.CreateObject(name, parent)
                               : (templateRoot ? scene_.CreateTemplate(name) : scene_.CreateObject(name));
  // Only roots are recorded for the guard in Build; children are created under their parent.
  if (!parent) roots_.push_back(&object);

  for (const auto& [key, value] : j.Members()) {
    // Components and children wait until after this loop, so that tag, active state and transform
    // are applied first wherever they stand in the file.
    if (key == "name" || key == "components" || key == "children") continue;
    if (key == "tag") {
      if (value.IsString())
        object.SetTag(std::string(value.String()));
      else
        Problem(path, "", "tag", ExpectedFound("a string", value));
    } else if (key == "active") {
      // Before any component is added, so that no enabled step is queued and taken back.
      if (value.IsBoolean())
        object.SetActive(value.Bool());
      else
        Problem(path, "", "active", ExpectedFound("true or false", value));
    } else if (key == "position" || key == "scale") {
      Value v;
      std::vector<std::string> errors;
      if (!Convert(Reflect<Vector3>::Type(), value, v, errors)) {
        for (auto& e : errors) Problem(path, "", std::string(key), e);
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

  if (const Json* it = j.Find("components")) {
    if (!it->IsArray()) {
      Problem(path, "", "", "components: " + ExpectedFound("an array", *it));
    } else {
      for (std::size_t i = 0; i < it->Size(); ++i) AddComponent(object, (*it)[i], path, i);
    }
  }
  if (const Json* it = j.Find("children")) {
    if (!it->IsArray()) {
      Problem(path, "", "", "children: " + ExpectedFound("an array of objects", *it));
    } else {
      for (std::size_t i = 0; i < it->Size(); ++i)
        BuildObject((*it)[i], &object, false, path, "children[" + std::to_string(i) + "]", depth + 1);
    }
  }
}

void LevelBuilder::ReadRotation(SceneObject& object, const Json& value, const std::string& path) {
  if (!FloatArray(value, 3) && !FloatArray(value, 4)) {
    Problem(path, "", "rotation", ExpectedFound("[x, y, z, w] (a quaternion) or [x, y, z] (degrees)", value));
    return;
  }
  auto at = [&](std::size_t i) { return static_cast<float>(value[i].Number()); };
  if (value.Size() == 3) {
    object.GetTransform().SetLocalRotation(Quaternion::Euler(at(0), at(1), at(2)));
    return;
  }
  // Four numbers are taken in the order x, y, z, w. The norm is the squared length, so the limit
  // of 1e-12 means a length of about 1e-6, and a component of 1e20 overflows a float to infinity
  // when squared. The negated comparison also refuses NaN. An accepted value need not be of unit
  // length: [0, 0, 0, 2] is stored as [0, 0, 0, 1].
  Quaternion q{at(0), at(1), at(2), at(3)};
  float norm = Quaternion::Dot(q, q);
  if (!(norm > 1e-12f) || !std::isfinite(norm)) {
    Problem(path, "", "rotation", "a quaternion needs a length that is neither zero nor huge");
    return;
  }
  object.GetTransform().SetLocalRotation(q.Normalized());
}

// Until the type is known, problems name the component by its index, as "components[2]";
// afterwards by its type name.
void LevelBuilder::AddComponent(SceneObject& object, const Json& j, const std::string& path, std::size_t index) {
  std::string slot = "components[" + std::to_string(index) + "]";
  if (!j.IsObject()) {
    Problem(path, slot, "", ExpectedFound("an object with a \"type\"", j));
    return;
  }
  const Json* typeIt = j.Find("type");
  if (!typeIt || !typeIt->IsString()) {
    Problem(path, slot, "",
            !typeIt ? "a component needs a \"type\"" : "type: " + ExpectedFound("a string", *typeIt));
    return;
  }
  std::string typeName(typeIt->String());
  // Becomes the pending entry's clean flag. Only a malformed "fields" clears it; an unknown key or
  // a bad "enabled" is reported but leaves the component open to validation.
  bool ok = true;
  for (const auto& [key, value] : j.Members()) {
    if (key == "type" || key == "fields") continue;
    if (key == "enabled") {
      if (!value.IsBoolean()) Problem(path, typeName, "enabled", ExpectedFound("true or false", value));
      continue;
    }
    Problem(path, typeName, "", "unknown key " + Quote(key) + " (a component has \"type\", \"enabled\", \"fields\")");
  }
  const Json* fields = nullptr;
  if (const Json* it = j.Find("fields")) {
    if (it->IsObject()) {
      fields = it;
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
  if (const Json* it = j.Find("enabled"); it && it->IsBoolean()) c.SetEnabled(it->Bool());
  // The entry keeps a pointer into the document, so the document must stay alive until SetFields
  // has run. With no usable "fields" the pointer is null, and the required fields are still
  // checked.
  pending_.push_back({&c, &c.GetType(), fields, path, ok});
}

void LevelBuilder::SetFields(Pending& p) {
  Component& c = *p.component;
  const ComponentType& type = *p.type;
  // Reused from component to component.
  std::vector<const FieldInfo*>& written = written_;  // set by the file
  std::vector<const FieldInfo*>& refused = refused_;  // their required check would only repeat the problem
  written.clear();
  refused.clear();
  if (p.fields) {
    for (const auto& [keyView, value] : p.fields->Members()) {
      const std::string key(keyView);
      const FieldInfo* f = type.FindField(key);
      if (!f) {
        Problem(p.objectPath, type.Name(), key, "unknown field" + FieldList(type));
        continue;
      }
      if (f->isPrivate) {
        Problem(p.objectPath, type.Name(), key, "private state, which a level cannot set");
        continue;
      }
      // Noted before conversion, so written means the file named the field, not that its value was
      // taken.
      written.push_back(f);
      Value v;
      std::vector<std::string> errors;
      if (!Convert(*f->type, value, v, errors)) {
        for (auto& e : errors) Problem(p.objectPath, type.Name(), key, std::move(e));
        refused.push_back(f);
        continue;
      }
      // The setter runs only for a value that Accepts lets through, and may still refuse it.
      if (!Accepts(*f->type, v) || !f->set(c, v)) {
        Problem(p.objectPath, type.Name(), key, "a " + TypeNameOf(*f->type) + " cannot hold " + Describe(v));
        refused.push_back(f);
      }
    }
  }
  // Fields are matched by address, so FindField and Fields() must refer to the same FieldInfo
  // objects.
  auto has = [](const std::vector<const FieldInfo*>& list, const FieldInfo& f) {
    return std::find(list.begin(), list.end(), &f) != list.end();
  };
  for (const FieldInfo& f : type.Fields()) {
    if (!f.required || has(refused, f)) continue;
    Value v = f.get(c);
    // A required field must be named in the file, whatever value the component already holds, and
    // must not read back as null. In a list each entry counts, numbered from 0: a null in second
    // place is reported as entry 1.
    if (!has(written, f) || v.IsNull()) {
      Problem(p.objectPath, type.Name(), f.name, "required, but not set");
    } else if (const ValueList* list = v.As<ValueList>()) {
      for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].IsNull())
          Problem(p.objectPath, type.Name(), f.name, "required, but entry " + std::to_string(i) + " is null");
    }
  }
}

void LevelBuilder::Validate(const Pending& p) {
  const ComponentType& type = *p.type;
  std::vector<std::string> found;
  type.Validate(*p.component, found);
  for (std::string& message : found) {
    std::string field;
    // A message such as "speed: must be positive" is split at its first ": " into field "speed"
    // and text "must be positive", but only if the type has that field; otherwise it stays whole.
    // The head is a view into the message, so it is copied out before the erase.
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

std::string LevelBuilder::FieldList(const ComponentType& type) {
  std::string list;
  for (const FieldInfo& f : type.Fields()) {
    // Private fields are left out because SetFields refuses them anyway.
    if (f.isPrivate) continue;
    list += (list.empty() ? "" : ", ") + f.name;
  }
  return list.empty() ? " (" + type.Name() + " has no fields a level sets)" : " (" + type.Name() + " has " + list + ")";
}

}  // namespace seeker::level_detail
