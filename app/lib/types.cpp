/*
 * Prints component types as indented text from the registry's reflection tables.
 * PrintComponentTypes sorts the types by name, picks one or all, and passes each to PrintType,
 * which writes the heading, fields and operations and asks Values for the names an enum field
 * accepts.
 */
#include "app/lib/types.h"

#include <algorithm>
#include <string>
#include <vector>

namespace seeker {

namespace {

// Looks through a list to its element type, so a list of enums shows the same names as a single
// one. The result is empty for a type without enum names, and PrintType then leaves out the
// parentheses.
std::string Values(const FieldType& type) {
  const FieldType* t = type.kind == ValueKind::List && type.element ? type.element : &type;
  std::string names;
  for (const EnumName& e : t->enumNames) names += (names.empty() ? "" : ", ") + std::string(e.name);
  return names;
}

void PrintType(const ComponentType& type, std::ostream& out) {
  out << type.Name();
  if (type.Base()) out << " : " << type.Base()->Name();
  if (type.IsAbstract()) out << " (abstract: a level names a type derived from it)";
  out << "\n";
  // Gathered while the fields are printed, so the required names can be repeated together on one
  // line below them.
  std::vector<std::string> required;
  bool anyField = false;
  for (const FieldInfo& f : type.Fields()) {
    if (!anyField) out << "  fields:\n";
    anyField = true;
    out << "    " << f.name << ": " << TypeNameOf(*f.type);
    if (std::string names = Values(*f.type); !names.empty()) out << " (" << names << ")";
    if (f.isPrivate) out << " [private: read by scripts, not set by levels]";
    if (f.required) out << " [required]";
    out << "\n";
    if (f.required) required.push_back(f.name);
  }
  if (!required.empty()) {
    out << "  required:";
    for (const std::string& r : required) out << " " << r;
    out << "\n";
  }
  bool anyOperation = false;
  for (const OperationInfo& op : type.Operations()) {
    if (!anyOperation) out << "  operations:\n";
    anyOperation = true;
    out << "    " << op.name << "(";
    for (std::size_t i = 0; i < op.parameters.size(); ++i) out << (i ? ", " : "") << TypeNameOf(*op.parameters[i]);
    out << ")" << (op.IsRoutine() ? " [routine]" : "") << "\n";
  }
}

}  // namespace

bool PrintComponentTypes(const ComponentRegistry& registry, std::string_view only, std::ostream& out) {
  // Sorts a copy of the pointers, which leaves the registry's own order alone.
  std::vector<const ComponentType*> types(registry.All().begin(), registry.All().end());
  std::sort(types.begin(), types.end(), [](const ComponentType* a, const ComponentType* b) { return a->Name() < b->Name(); });
  if (!only.empty()) {
    auto it = std::find_if(types.begin(), types.end(), [&](const ComponentType* t) { return t->Name() == only; });
    // Leaves before anything is written, so the caller can report the unknown name with no partial
    // listing in the output.
    if (it == types.end()) return false;
    PrintType(**it, out);
    return true;
  }
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i) out << "\n";
    PrintType(*types[i], out);
  }
  return true;
}

}  // namespace seeker
