// Mistakes in a component's field table are caught when the type is built, not by a
// level that happens to use the field.

#include <gtest/gtest.h>

#include <stdexcept>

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

}  // namespace
}  // namespace seeker
