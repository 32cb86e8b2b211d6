// `seeker types`: the listing is read from the field tables, so every registered type
// is in it with every field, its required fields and its operations.

#include <gtest/gtest.h>

#include <sstream>

#include "app/lib/registry.h"
#include "app/lib/types.h"

namespace seeker {
namespace {

TEST(Types, ListsEveryRegisteredTypeWithItsFieldsRequiredFieldsAndOperations) {
  std::ostringstream out;
  // An empty name asks for the types all at once; a name gives the entry of that type alone.
  ASSERT_TRUE(PrintComponentTypes(GameRegistry(), "", out));
  const std::string text = out.str();
  for (const ComponentType* type : GameRegistry().All()) {
    SCOPED_TRACE(type->Name());
    std::ostringstream one;
    ASSERT_TRUE(PrintComponentTypes(GameRegistry(), type->Name(), one));
    const std::string entry = one.str();
    EXPECT_NE(text.find(entry), std::string::npos) << "the full listing holds each type's entry";
    EXPECT_EQ(entry.rfind(type->Name(), 0), 0u);
    const std::size_t requiredAt = entry.find("\n  required:");
    // The length runs from the newline before the line to the one after it, so the piece keeps its
    // closing newline. The check below needs it to find the last name in the list.
    const std::string requiredLine =
        requiredAt == std::string::npos ? "" : entry.substr(requiredAt + 1, entry.find('\n', requiredAt + 1) - requiredAt) ;
    for (const FieldInfo& f : type->Fields()) {
      EXPECT_NE(entry.find("    " + f.name + ": " + TypeNameOf(*f.type)), std::string::npos) << f.name;
      // The name must have a space before it and a space or newline after it, so a longer name
      // containing it does not count. The comparison works both ways: an optional field must not
      // be listed.
      EXPECT_EQ(requiredLine.find(" " + f.name + " ") != std::string::npos ||
                    requiredLine.find(" " + f.name + "\n") != std::string::npos,
                f.required)
          << f.name << " in " << requiredLine;
    }
    for (const OperationInfo& op : type->Operations())
      EXPECT_NE(entry.find("    " + op.name + "("), std::string::npos) << op.name;
  }
}

TEST(Types, AnUnknownTypeListsNothing) {
  std::ostringstream out;
  // The false result is the only sign of an unknown name.
  EXPECT_FALSE(PrintComponentTypes(GameRegistry(), "Nope", out));
  EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace seeker
