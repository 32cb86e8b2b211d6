/*
 * Runs coroutines and delayed operations on behalf of components. Starting a routine appends an
 * entry and resumes it at once; RunRoutines later resumes those whose wait is over. Invoke only
 * queues a call, which RunDelayedCalls makes when it falls due. Running code may start, stop or
 * cancel entries in the same lists, so entries are marked as ended and erased only after a pass.
 * Routine waits in seconds follow real time, while delayed calls follow `time_.time`.
 */
#include "core/kernel/scene.h"

#include "core/kernel/log.h"

namespace seeker {

void Component::StartRoutine(Routine routine, Component* methodOwner) {
  GetScene().StartRoutineEntry(*this, {}, std::move(routine), methodOwner);
}

void Component::StartRoutine(std::string_view name, Routine routine, Component* methodOwner) {
  GetScene().StartRoutineEntry(*this, name, std::move(routine), methodOwner);
}

namespace {
// The last parameterless operation (or routine) of that name. Walks the table in
// place: a repeating delayed call or routine chain must not allocate.
const OperationInfo* FindParameterless(const ComponentType& type, std::string_view name, bool routine) {
  const OperationInfo* op = nullptr;
  for (const OperationInfo& candidate : type.Operations())
    if (candidate.name == name && candidate.IsRoutine() == routine && candidate.parameters.empty()) op = &candidate;
  return op;
}
}  // namespace

bool Component::StartRoutine(std::string_view operationName) {
  const OperationInfo* op = FindParameterless(GetType(), operationName, true);
  if (!op) {
    Log::Error("No routine named \"" + std::string(operationName) + "\" on " + GetType().Name());
    return false;
  }
  // The entry keeps the operation's name, which is what StopRoutine(name) matches.
  GetScene().StartRoutineEntry(*this, operationName, op->makeRoutine(*this, {}), nullptr);
  return true;
}

void Component::StopRoutine(std::string_view name) {
  // Ending leaves the entry in the vector, so this is possible from inside a routine while
  // RunRoutines is walking it.
  for (auto& e : GetScene().routines_)
    if (!e.stopped && e.name == name && e.host.Get() == this) Scene::EndRoutine(e);
}

void Component::StopAllRoutines() {
  for (auto& e : GetScene().routines_)
    if (!e.stopped && e.host.Get() == this) Scene::EndRoutine(e);
}

void Component::Invoke(std::string_view operationName, float seconds) {
  const OperationInfo* op = FindParameterless(GetType(), operationName, false);
  if (!op) {
    Log::Error("No parameterless operation named \"" + std::string(operationName) + "\" on " + GetType().Name());
    return;
  }
  Scene& scene = GetScene();
  // The order number is unique to the call: it breaks ties between equal due times and finds the
  // entry again later.
  scene.delayedCalls_.push_back({Handle<Component>(this), op, scene.time_.time + seconds, scene.delayedOrder_++});
}

void Component::CancelInvoke(std::string_view operationName) {
  // Clearing the operation cancels the call even if RunDelayedCalls has already picked it for this
  // pass.
  for (auto& call : GetScene().delayedCalls_)
    if (call.operation && call.operation->name == operationName && call.target.Get() == this) call.operation = nullptr;
}

bool Component::IsInvoking(std::string_view operationName) const {
  for (const auto& call : GetScene().delayedCalls_)
    if (call.operation && call.operation->name == operationName && call.target.Get() == this) return true;
  return false;
}

// -------------------------------------------------------------------- Scene

void Scene::EndRoutine(RoutineEntry& e) {
  e.stopped = true;
  // A running routine is ended by Resume once its step returns.
  if (!e.running && e.coroutine) {
    // Destroying a coroutine is only allowed while it is suspended, hence the `running` check.
    e.coroutine.destroy();
    e.coroutine = {};
  }
}

void Scene::EndOrphanedRoutines() {
  for (auto& e : routines_)
    if (!e.stopped && e.Orphaned()) EndRoutine(e);
}

void Scene::StartRoutineEntry(Component& host, std::string_view name, Routine routine, Component* methodOwner) {
  // An invalid routine or a dead host is dropped without a message.
  if (!routine.Valid() || !host.IsAlive()) return;
  RoutineEntry e;
  e.host = Handle<Component>(&host);
  if (methodOwner) e.methodOwner = Handle<Component>(methodOwner);
  e.name = std::string(name);
  e.coroutine = routine.Release();
  routines_.push_back(std::move(e));
  Resume(routines_.size() - 1);
}

void Scene::Resume(std::size_t index) {
  {
    // This reference is confined to its own block because the step may start another routine, and
    // the push_back can move the entries. The handle is copied out for the same reason.
    RoutineEntry& e = routines_[index];
    e.running = true;
    Routine::HandleType h = e.coroutine;
    h.resume();
  }
  // The vector may have grown while the step ran.
  RoutineEntry& e = routines_[index];
  e.running = false;
  // `running` is already false here, so EndRoutine really destroys the frame, including when the
  // step stopped itself.
  if (e.coroutine.done() || e.stopped) {
    EndRoutine(e);
    return;
  }
  auto& p = e.coroutine.promise();
  if (p.wait == RoutineWait::Seconds) e.due = time_.realtime + p.seconds;
  // A wait begun inside the routine phase of frame 7 is ready in frame 8; begun elsewhere in frame
  // 7, it is ready in that frame's phase if that is still to come.
  if (p.wait == RoutineWait::EndOfFrame) e.readyFrame = inRoutinePhase_ ? time_.frameCount + 1 : time_.frameCount;
}

void Scene::RunRoutines() {
  inRoutinePhase_ = true;
  // The count is fixed first: routines started during the pass land behind it and have already had
  // their first step. Indices stay good because nothing is erased until the loop ends.
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.coroutine) continue;
    if (e.stopped || e.Orphaned()) {
      EndRoutine(e);
      continue;
    }
    auto& p = e.coroutine.promise();
    bool due = false;
    switch (p.wait) {
      case RoutineWait::Seconds: due = time_.realtime >= e.due; break;
      case RoutineWait::EndOfFrame: due = time_.frameCount >= e.readyFrame; break;
      // A wait without a load object counts as finished.
      case RoutineWait::LevelLoad: due = !p.load || p.load->IsDone(); break;
      case RoutineWait::None: due = true; break;
    }
    if (due) Resume(i);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.coroutine; }),
                  routines_.end());
  inRoutinePhase_ = false;
}

void Scene::RunDelayedCalls() {
  dueScratch_.clear();
  for (auto& call : delayedCalls_) {
    if (!call.operation) continue;
    if (!call.target) {
      call.operation = nullptr;
      continue;
    }
    // Copies keys instead of pointers, since an invoked operation may queue more calls and move
    // the entries.
    if (call.due <= time_.time) dueScratch_.emplace_back(call.due, call.order);
  }
  // Sorts by due time, then by queueing order: (1.5, 7) runs before (2.0, 5), and that before
  // (2.0, 9).
  std::sort(dueScratch_.begin(), dueScratch_.end());
  for (const auto& [due, order] : dueScratch_) {
    for (auto& call : delayedCalls_) {
      if (call.order != order || !call.operation) continue;
      const OperationInfo* op = call.operation;
      Component* target = call.target.Get();
      // Cleared before the call, so IsInvoking no longer counts it and the operation can queue
      // itself again. That new entry waits for a later pass, even with a delay of 0.
      call.operation = nullptr;
      if (target) op->invoke(*target, {});
      break;
    }
  }
  delayedCalls_.erase(std::remove_if(delayedCalls_.begin(), delayedCalls_.end(),
                                     [](const DelayedCall& c) { return !c.operation; }),
                      delayedCalls_.end());
}

}  // namespace seeker
