/*
 * Level components that mostly react to a collider tagged "Player" entering their volume: one
 * eases the scene's fog, one swaps two groups of objects, one moves the player to a respawn point.
 * The fog triggers share the scene's RenderSettings and the static activeTrigger, through which a
 * newly entered trigger stops the one before it. The waypoint classes work apart from the player:
 * WaypointParent holds a group and its direction, and CustomWaypoints turns the groups into one
 * numbered list of copies.
 */
#include "search/area_triggers.h"

#include <algorithm>
#include <string>

#include "core/kernel/log.h"
#include "core/kernel/program_state.h"
#include "core/services/render_settings.h"

namespace seeker {

const ComponentType& FogTrigger::StaticType() {
  static const ComponentType type = ComponentType::Builder<FogTrigger>("FogTrigger")
                                        .Field("fogColor", &FogTrigger::fogColor)
                                        .Field("targetDensity", &FogTrigger::targetDensity)
                                        .Field("changeTimeSpeed", &FogTrigger::changeTimeSpeed)
                                        .Field("isColorChange", &FogTrigger::isColorChange)
                                        .Operation("StopUpdateFog", &FogTrigger::StopUpdateFog)
                                        .Static("activeTrigger", [] { return FogTrigger::activeTrigger; })
                                        .Build();
  return type;
}

void FogTrigger::OnBeforeFirstFrame() {
  // The volume is not drawn.
  if (auto* renderer = Owner().GetComponent<Renderer>()) renderer->SetEnabled(false);
}

// Entering makes this trigger the one in charge. The previous one is stopped because both would
// otherwise pull the same fog toward different values each frame. The test against this keeps a
// second entry into the same volume from switching off the flag set just above.
void FogTrigger::OnTriggerEnter(Collider& other) {
  if (!other.Owner().CompareTag("Player")) return;
  isColorChange = true;
  if (FogTrigger* active = activeTrigger.Get(); active && active != this) active->isColorChange = false;
  activeTrigger = Handle<FogTrigger>(this);
}

void FogTrigger::OnFrame() { UpdateFog(); }

void FogTrigger::StopUpdateFog() { isColorChange = false; }

void FogTrigger::UpdateFog() {
  if (!isColorChange) return;
  RenderSettings* fog = GetHost().Find<RenderSettings>();
  if (!fog) return;
  // The share of the remaining difference covered this frame. With a deltaTime of 0.02 and a speed
  // of 1 it is 0.02, so a density of 0 heading for 0.01 becomes 0.0002. The upper limit of 1 keeps
  // a long frame from overshooting the target.
  const float t = std::clamp(GetTime().deltaTime * changeTimeSpeed, 0.0f, 1.0f);
  Color& c = fog->fogColor;
  c = Color{c.r + (fogColor.r - c.r) * t, c.g + (fogColor.g - c.g) * t, c.b + (fogColor.b - c.b) * t,
            c.a + (fogColor.a - c.a) * t};
  const float density = fog->fogDensity + (targetDensity - fog->fogDensity) * t;
  fog->fogDensity = density;
  // Steps that shrink with the distance approach the target ever more slowly, so easing ends
  // within 5 percent of it. For a target of 0.01 that is from 0.0095 when rising and from 0.0105
  // when falling. Density alone decides this; the colour stays wherever it has got to by then.
  if ((density < targetDensity && density >= targetDensity * 0.95f) ||
      (density > targetDensity && density <= targetDensity * 1.05f))
    isColorChange = false;
}

const ComponentType& SubwayTrigger::StaticType() {
  static const ComponentType type = ComponentType::Builder<SubwayTrigger>("SubwayTrigger")
                                        .Field("activeState", &SubwayTrigger::activeState)
                                        .Field("subwayObjects", &SubwayTrigger::subwayObjects)
                                        .Field("deactivateObjects", &SubwayTrigger::deactivateObjects)
                                        .Required("subwayObjects", "deactivateObjects")
                                        .Build();
  return type;
}

void SubwayTrigger::OnTriggerEnter(Collider& other) {
  if (other.Owner().CompareTag("Player")) Activate(activeState);
}

// The two lists get opposite states: with flag true, subwayObjects go on and deactivateObjects go
// off. An object in both lists ends up with the state of the second loop. Leaving the volume does
// not undo the switch, and entering again sets the same states.
void SubwayTrigger::Activate(bool flag) {
  for (const Handle<SceneObject>& o : subwayObjects) SetActive(o, flag);
  for (const Handle<SceneObject>& o : deactivateObjects) SetActive(o, !flag);
}

const ComponentType& Respawner::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<Respawner>("Respawner").Private("location", &Respawner::location).Build();
  return type;
}

namespace {
// The "Respawn" point of the respawner's own place: the nearest one among the children of
// its ancestors, so that places kept side by side in one scene each respawn at their own;
// else the first active one of the scene.
SceneObject* FindRespawn(const Component& c) {
  // The walk starts at the parent, so children of the respawner's own object are not looked at on
  // the way up. A "Respawn" child that is inactive in the hierarchy does not end the walk; the
  // search goes on with the next ancestor.
  for (const SceneObject* o = c.Owner().Parent(); o; o = o->Parent())
    if (SceneObject* point = o->FindChild("Respawn"); point && point->ActiveInHierarchy()) return point;
  return c.GetScene().Find("Respawn");
}
}  // namespace

void Respawner::OnBeforeFirstFrame() {
  location = Handle<SceneObject>(FindRespawn(*this));
  if (!location) Log::Warning("Respawner: the level has no object named \"Respawn\"; entering does nothing");
}

void Respawner::OnTriggerEnter(Collider& other) {
  if (!other.Owner().CompareTag("Player")) return;
  // Looked for again, in case the point was switched on after the first frame.
  if (!location) location = Handle<SceneObject>(FindRespawn(*this));
  // Position alone is taken from the point; the player's rotation is not set here. With no point
  // found, entering leaves the player where it is.
  if (SceneObject* point = location.Get()) other.GetTransform().SetPosition(point->GetTransform().Position());
}

const ComponentType& WaypointParent::StaticType() {
  static const ComponentType type = ComponentType::Builder<WaypointParent>("WaypointParent")
                                        .Field("waypoints", &WaypointParent::waypoints)
                                        .Field("inverse", &WaypointParent::inverse)
                                        .Required("waypoints")
                                        .Build();
  return type;
}

const ComponentType& CustomWaypoints::StaticType() {
  static const ComponentType type = ComponentType::Builder<CustomWaypoints>("CustomWaypoints")
                                        .Field("listWaypointParents", &CustomWaypoints::listWaypointParents)
                                        .Field("listWaypoints", &CustomWaypoints::listWaypoints)
                                        .Required("listWaypointParents")
                                        .Validate([](const CustomWaypoints& w, std::vector<std::string>& problems) {
                                          for (std::size_t i = 0; i < w.listWaypointParents.size(); ++i) {
                                            const SceneObject* o = w.listWaypointParents[i].Get();
                                            // An empty entry is not reported here, and the
                                            // collecting methods skip it as well. An entry that is
                                            // set but lacks a WaypointParent is reported with its
                                            // index, counted from 0, and its path.
                                            if (o && !o->GetComponent<WaypointParent>())
                                              problems.push_back("listWaypointParents: entry " + std::to_string(i) +
                                                                 " (" + o->Path() + ") has no WaypointParent");
                                          }
                                        })
                                        .Operation("CollectWaypoints", &CustomWaypoints::CollectWaypoints)
                                        .Operation("ShowWaypoints", &CustomWaypoints::ShowWaypoints)
                                        .Operation("ClearWaypoints", &CustomWaypoints::ClearWaypoints)
                                        .Build();
  return type;
}

void CustomWaypoints::ShowWaypoints() {
  for (const Handle<SceneObject>& group : listWaypointParents) {
    const WaypointParent* parent = group ? group->GetComponent<WaypointParent>() : nullptr;
    if (!parent) continue;
    for (const Handle<SceneObject>& w : parent->waypoints) SetActive(w, true);
  }
}

// Destroys the copies made by an earlier collection; copies that are already gone are skipped. The
// originals are not touched, so they stay switched off until ShowWaypoints runs.
void CustomWaypoints::ClearWaypoints() {
  for (const Handle<SceneObject>& copy : listWaypoints)
    if (SceneObject* o = copy.Get()) GetScene().Destroy(*o);
  listWaypoints.clear();
}

// Rebuilds the list from scratch, so it can be run repeatedly. The originals that an earlier run
// switched off are turned on before they are copied, and the old copies are removed first so that
// they do not pile up beside the new ones.
void CustomWaypoints::CollectWaypoints() {
  ShowWaypoints();
  ClearWaypoints();
  // Numbering runs on across the groups. A reversed group of a, b, c followed by a plain group
  // holding d gives c, b, a, d the names 1, 2, 3, 4. Missing waypoints use up no number, so the
  // names stay without gaps.
  int counter = 0;
  for (const Handle<SceneObject>& group : listWaypointParents) {
    const WaypointParent* parent = group ? group->GetComponent<WaypointParent>() : nullptr;
    if (!parent) continue;
    const std::size_t n = parent->waypoints.size();
    for (std::size_t k = 0; k < n; ++k) {
      // For a reversed group of three, k values of 0, 1, 2 read the indices 2, 1, 0.
      SceneObject* w = parent->waypoints[parent->inverse ? n - 1 - k : k].Get();
      if (!w) continue;
      SceneObject* made = GetScene().Instantiate(*w);
      if (!made) continue;
      SceneObject& copy = *made;
      copy.GetTransform().SetPosition(w->GetTransform().Position());
      // Copies take the position of their original but not its rotation.
      copy.GetTransform().SetRotation(Quaternion::Identity());
      copy.SetName(std::to_string(++counter));
      copy.SetParent(&Owner(), true);
      listWaypoints.emplace_back(&copy);
      // Switched off after the copy is made, so that the numbered copy takes the place of the
      // original in the level.
      w->SetActive(false);
    }
  }
}

const ComponentType& BotVisibility::StaticType() {
  static const ComponentType type = ComponentType::Builder<BotVisibility>("BotVisibility").Build();
  return type;
}

}  // namespace seeker
