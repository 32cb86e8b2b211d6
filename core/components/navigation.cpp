/*
 * Records a destination and queues the agent with the host's navigation, which later calls PlanNow
 * to fill in the path. The pending flag links the two steps.
 */
#include "core/components/navigation.h"

namespace seeker {

const ComponentType& NavMeshAgent::StaticType() {
  static const ComponentType type = ComponentType::Builder<NavMeshAgent>("NavMeshAgent")
                                        .Field("isStopped", &NavMeshAgent::isStopped)
                                        .Operation("Stop", &NavMeshAgent::Stop)
                                        .Operation("SetDestination", &NavMeshAgent::SetDestination)
                                        .Build();
  return type;
}

bool NavMeshAgent::SetDestination(Vector3 destination) {
  if (!IsActiveAndEnabled()) return false;
  INavigation* navigation = GetHost().Find<INavigation>();
  if (!navigation) return false;
  destination_ = destination;
  // The old path is dropped at once, so no reader takes it for the way to the new destination.
  path_.status = NavMeshPathStatus::PathInvalid;
  path_.corners.clear();
  // Setting several destinations before planning makes one request; the last destination is the
  // one planned.
  if (!pending_) navigation->Request(*this);
  pending_ = true;
  return true;
}

void NavMeshAgent::PlanNow(INavigation& navigation) {
  if (!pending_) return;
  pending_ = false;
  if (!IsActiveAndEnabled()) return;
  navigation.Plan(GetTransform().Position(), destination_, path_);
}

void NavMeshAgent::OnDisable() {
  // A request still queued then finds nothing pending and PlanNow returns without planning.
  pending_ = false;
  path_.status = NavMeshPathStatus::PathInvalid;
  path_.corners.clear();
}

}  // namespace seeker
