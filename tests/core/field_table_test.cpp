// Mistakes in a component's field table are caught when the type is built, not by a
// level that happens to use the field.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"

namespace seeker {
namespace {

class Holder : public Component {
 public:
  const ComponentType& GetType() const override {
    static const ComponentType type = ComponentType::Builder<Holder>("Holder").Build();
    return type;
  }
  Handle<SceneObject> target;
};

TEST(FieldTable, RequiredMarksTheNamedFieldAndRefusesANameThatIsNoField) {
  const ComponentType ok =
      ComponentType::Builder<Holder>("Holder").Field("target", &Holder::target).Required("target").Build();
  ASSERT_NE(ok.FindField("target"), nullptr);
  EXPECT_TRUE(ok.FindField("target")->required);

  try {
    ComponentType::Builder<Holder>("Holder").Field("target", &Holder::target).Required("tagret").Build();
    ADD_FAILURE() << "a misspelt required field was accepted";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("Holder.Required(\"tagret\"): no field of that name"), std::string::npos)
        << e.what();
  }
}

// A registry filled on first use: filled once, whichever thread asks first, and then
// the same as one filled by hand, copies and later additions included.
int fills = 0;
const ComponentType& HolderType() {
  static const ComponentType type = ComponentType::Builder<Holder>("Holder").Build();
  return type;
}
const ComponentType& OtherType() {
  static const ComponentType type = ComponentType::Builder<Holder>("Other").Build();
  return type;
}
void FillWithHolder(ComponentRegistry& r) {
  ++fills;
  r.Add(HolderType());
}

TEST(ComponentRegistry, AFillingRegistryIsFilledOnceWhenFirstAskedFromAnyThread) {
  fills = 0;
  const ComponentRegistry registry(&FillWithHolder);
  EXPECT_EQ(fills, 0);
  std::vector<std::thread> askers;
  std::atomic<int> found{0};
  for (int i = 0; i < 4; ++i)
    askers.emplace_back([&] { found += registry.Find("Holder") == &HolderType() ? 1 : 0; });
  for (std::thread& t : askers) t.join();
  EXPECT_EQ(found, 4);
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(registry.All().size(), 1u);
  EXPECT_EQ(registry.Find("Other"), nullptr);

  ComponentRegistry added(&FillWithHolder);
  added.Add(OtherType());
  ASSERT_EQ(added.All().size(), 2u);
  EXPECT_EQ(added.All()[0], &HolderType());
  const ComponentRegistry copy(added);
  EXPECT_EQ(copy.Find("Other"), &OtherType());
  ComponentRegistry assigned(&FillWithHolder);
  assigned = ComponentRegistry();
  EXPECT_TRUE(assigned.All().empty());
  EXPECT_EQ(fills, 3);
}

}  // namespace
}  // namespace seeker
