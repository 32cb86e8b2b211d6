#include "app/lib/registry.h"

#include "core/ui.h"

namespace seeker {

const ComponentRegistry& GameRegistry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    // Widgets.
    r.Add(TextLabel::StaticType());
    r.Add(FillSprite::StaticType());
    r.Add(Button::StaticType());
    return r;
  }();
  return registry;
}

}  // namespace seeker
