#pragma once
// The one path from written values to typed ones, for level files and scenario scripts
// alike. A written value is what JSON holds (null, true/false, numbers, strings and
// arrays of them); it becomes the value of a field's or a parameter's type, or is refused
// with the reason. A target, an operation's name and written arguments become the one
// overload they call. Every message about a written value comes from here, so that a
// designer reads the same words from the loader and from a script.
//
// References inside values ("A/B", "A/B:Type", "$T/C", "Folder/Name") resolve through a
// ValueScope: a level's among the objects that the level itself creates, a script's among
// the whole scene.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/services/asset_store.h"

namespace seeker {

class ValueScope {
 public:
  virtual ~ValueScope() = default;
  virtual const ComponentRegistry& Registry() const = 0;
  /// The one live object at `path`; null, with the reason in `error`, when there is none,
  /// more than one, or the path is malformed.
  virtual SceneObject* FindObject(std::string_view path, std::string& error) = 0;
  /// The loaded asset "Folder/Name", or null.
  virtual Asset* FindAsset(std::string_view name) = 0;
};

/// References among a whole scene (its objects and its templates) and a host's assets.
class SceneValueScope : public ValueScope {
 public:
  SceneValueScope(const Scene& scene, const ComponentRegistry& registry, IAssets* assets);
  const ComponentRegistry& Registry() const override { return registry_; }
  SceneObject* FindObject(std::string_view path, std::string& error) override;
  Asset* FindAsset(std::string_view name) override { return assets_ ? assets_->Find(name) : nullptr; }

 private:
  std::vector<SceneObject*> roots_;
  const ComponentRegistry& registry_;
  IAssets* assets_;
};

/// A component reference: "PATH:Type" names the first live component of that type on the
/// object; a bare "PATH" the first live one that is a `want` (the first at all when `want`
/// is null). The component found must be a `want`.
Component* FindComponentIn(ValueScope& scope, std::string_view reference, const ComponentType* want,
                           std::string& error);

/// JSON text as a written value; nothing, with the reason and the column (1-based, within
/// `text`; 0 when none applies) where it is not one.
std::optional<Value> ParseWrittenText(std::string_view text, std::string& why, std::size_t& column);

/// How a written value reads in a message: "null", "true", "the number 1.5",
/// "the string \"x\"", "an array of 3".
std::string DescribeWritten(const Value& written);
/// What a field of `type` takes, as a message says it: "an integer", "[x, y, z]",
/// "a Mode (Walk = 0, Run = 1)", ...
std::string WrittenForm(const FieldType& type);
/// A number a float field holds: finite and within the float range.
bool FitsFloat(double d, std::string& why);

/// The written value as a value of `type`; nothing when it does not convert, with every
/// reason appended to `errors` (one per refused entry of a list).
std::optional<Value> ConvertWritten(const FieldType& type, const Value& written, ValueScope& scope,
                                    std::vector<std::string>& errors);

struct ResolvedCall {
  Component* target = nullptr;
  const OperationInfo* operation = nullptr;
  std::vector<Value> arguments;
};

/// The overload that `target`, `operation` and the written arguments call. A target
/// "PATH:Type" names one component; a bare "PATH" stands for whichever component of the
/// object has an overload of that name that takes the arguments, and is refused as
/// ambiguous when more than one does. Nothing, with the reasons, when no overload fits.
std::optional<ResolvedCall> ResolveCall(std::string_view target, std::string_view operation,
                                        std::span<const Value> written, ValueScope& scope, std::string& error);

}  // namespace seeker
