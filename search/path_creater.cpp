#include "search/path_creater.h"

namespace seeker {

const ComponentType& PathCreater::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<PathCreater>("PathCreater").Field("steps", &PathCreater::steps).Build();
  return type;
}

void PathCreater::OnCreate() { Instance.Set(this); }

}  // namespace seeker
