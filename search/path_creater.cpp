#include "search/path_creater.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/kernel/log.h"
#include "search/bot.h"
#include "search/royal_game.h"
#include "search/royal_select.h"

namespace seeker {

namespace {
// How far from the navmesh a candidate point may lie (horizontally; twice that vertically).
constexpr float kOnMeshReach = 3;
// Trails too short to lay are planned anew this many times before the bot is placed anyway.
constexpr int kShortTrailRetries = 10;

int LevelCount(const Scene& scene) {
  for (const Component* c : scene.AllComponents())
    if (auto* select = dynamic_cast<const RoyalSelect*>(c)) return std::max<int>(1, select->items.size());
  return 1;
}
}  // namespace

const ComponentType& Steps::StaticType() {
  static const ComponentType type = ComponentType::Builder<Steps>("Steps")
                                        .Field("spriteRenderer", &Steps::spriteRenderer)
                                        .Required("spriteRenderer")
                                        .Build();
  return type;
}

const ComponentType& PathCreater::StaticType() {
  static const ComponentType type =
      ComponentType::Builder<PathCreater>("PathCreater")
          .Field("NMA", &PathCreater::NMA)
          .Field("target", &PathCreater::target)
          .Field("positions", &PathCreater::positions)
          .Field("isEndPath", &PathCreater::isEndPath)
          .Field("points", &PathCreater::points)
          .Private("countError", &PathCreater::countError)
          .Field("steps", &PathCreater::steps)
          .Field("stepPrefab", &PathCreater::stepPrefab)
          .Field("spriteSteps", &PathCreater::spriteSteps)
          .Field("layerRaycast", &PathCreater::layerRaycast)
          .Private("startInit", &PathCreater::startInit)
          .Field("botPrefab", &PathCreater::botPrefab)
          .Field("stepsParent", &PathCreater::stepsParent)
          .Required("NMA", "target", "positions", "stepPrefab", "spriteSteps", "botPrefab", "stepsParent")
          .Copies("stepPrefab", "botPrefab")
          .Validate([](const PathCreater& p, std::vector<std::string>& problems) {
            if (p.positions.size() < 2)
              problems.push_back("positions: needs at least 2 entries (one is used up as the start), has " +
                                 std::to_string(p.positions.size()));
            // Kinds 0..h-1 serve every level, h + level index one level each.
            const int h = static_cast<int>(p.spriteSteps.size()) / 2;
            const int needed = h + LevelCount(p.GetScene());
            if (static_cast<int>(p.spriteSteps.size()) < needed)
              problems.push_back("spriteSteps: needs " + std::to_string(needed) + " entries for " +
                                 std::to_string(LevelCount(p.GetScene())) + " levels, has " +
                                 std::to_string(p.spriteSteps.size()));
            if (const SceneObject* bot = p.botPrefab.Get()) {
              const Bot* b = bot->GetComponent<Bot>();
              if (!b)
                problems.push_back("botPrefab: " + bot->Path() + " has no Bot");
              else if (static_cast<int>(b->models.size()) < needed)
                problems.push_back("botPrefab: its Bot has " + std::to_string(b->models.size()) + " models, needs " +
                                   std::to_string(needed));
            }
            if (const SceneObject* step = p.stepPrefab.Get(); step && !step->GetComponent<Steps>())
              problems.push_back("stepPrefab: " + step->Path() + " has no Steps");
            // Checked once the level's navmesh is built.
            if (INavigation* nav = p.GetHost().Find<INavigation>(); nav && nav->Ready()) {
              for (std::size_t i = 0; i < p.positions.size(); ++i) {
                const SceneObject* o = p.positions[i].Get();
                Vector3 onMesh;
                if (o && !nav->NearestPoint(o->GetTransform().Position(), kOnMeshReach, onMesh))
                  problems.push_back("positions: entry " + std::to_string(i) + " (" + o->Path() +
                                     ") lies off the navmesh");
              }
            }
          })
          .Operation("Init", &PathCreater::Init)
          .Operation("Init_Cor", &PathCreater::Init_Cor)
          .Build();
  return type;
}

void PathCreater::OnCreate() {
  Instance.Set(this);
  steps.reserve(256);
  points.reserve(64);
  trail_.reserve(256);
  turns_.reserve(256);
  spareSteps_.reserve(256);
  spareBots_.reserve(4);
}

void PathCreater::OnBeforeFirstFrame() { StartRoutine("Init_Cor"); }

Routine PathCreater::Init_Cor() {
  co_await WaitSeconds{1};
  Init();
}

void PathCreater::PutAwaySteps() {
  // The footsteps lead the spares under their parent: together, in that order, they are
  // the spares for the next trail.
  for (Handle<SceneObject>& step : steps) {
    SceneObject* o = step.Get();
    step.Reset();
    if (!o) continue;
    o->SetActive(false);
    o->Reissue();  // a handle kept elsewhere (the arrow's) reads empty, as for a destroyed one
    step = Handle<SceneObject>(o);
  }
  steps.insert(steps.end(), spareSteps_.begin(), spareSteps_.end());
  std::erase_if(steps, [](const Handle<SceneObject>& h) { return !h; });
  spareSteps_.swap(steps);
  steps.clear();
}

SceneObject* PathCreater::NextStep(SceneObject& prefab, std::size_t& reused) {
  SceneObject* parent = stepsParent.Get();
  while (reused < spareSteps_.size()) {
    SceneObject* spare = spareSteps_[reused++].Get();
    if (!spare) continue;
    if (spare->Parent() == parent && GetScene().CopyInto(prefab, *spare)) return spare;
    GetScene().Destroy(*spare);  // under another parent, or changed: not laid again
  }
  return GetScene().Instantiate(prefab, parent);
}

SceneObject* PathCreater::NextBot(SceneObject& prefab) {
  while (!spareBots_.empty()) {
    SceneObject* spare = spareBots_.front().Get();
    spareBots_.erase(spareBots_.begin());
    if (spare && GetScene().CopyInto(prefab, *spare)) return spare;
    if (spare) GetScene().Destroy(*spare);
  }
  return GetScene().Instantiate(prefab);
}

void PathCreater::PutAwayBot(SceneObject& bot) {
  bot.SetActive(false);
  bot.Reissue();
  spareBots_.emplace_back(&bot);
}

void PathCreater::SetTarget(bool windowed) {
  SceneObject* t = target.Get();
  if (!t || positions.empty()) return;
  const Vector3 here = GetTransform().Position();
  for (int pick = 1; pick <= 100; ++pick) {
    const int i = GetRandom().Range(0, static_cast<int>(positions.size()));
    SceneObject* candidate = positions[static_cast<std::size_t>(i)].Get();
    if (!candidate) continue;
    t->GetTransform().SetPosition(candidate->GetTransform().Position());
    if (!windowed) return;
    const float d = Vector3::Distance(t->GetTransform().Position(), here);
    if (pick == 100 || (d > 80 && d < 300)) return;
  }
}

void PathCreater::Init() {
  isEndPath = false;
  points.clear();
  shortTrails = 0;
  PutAwaySteps();
  NavMeshAgent* agent = NMA.Get();
  if (agent) agent->SetEnabled(false);
  RoyalGame* game = RoyalGame::Instance.Get();
  SceneObject* player = game ? game->player.Get() : nullptr;
  if (startInit) {
    if (!positions.empty()) {
      const int i = GetRandom().Range(0, static_cast<int>(positions.size()));
      if (SceneObject* start = positions[static_cast<std::size_t>(i)].Get())
        GetTransform().SetPosition(start->GetTransform().Position() + Vector3{0, 2, 0});
      if (player) player->GetTransform().SetPosition(GetTransform().Position());
      positions.erase(positions.begin() + i);
    }
    startInit = false;
  } else if (player) {
    GetTransform().SetPosition(player->GetTransform().Position());
  }
  SetTarget(true);
  if (agent && target) {
    agent->SetEnabled(true);
    agent->Stop();
    agent->SetDestination(target->GetTransform().Position());
  }
}

void PathCreater::OnFrame() {
  if (isEndPath) return;
  NavMeshAgent* agent = NMA.Get();
  if (!agent || agent->PathStatus() != NavMeshPathStatus::PathComplete) return;
  const auto corners = agent->Corners();
  points.assign(corners.begin(), corners.end());
  if (points.size() < 2) {
    ++countError;
    if (countError >= 10 && target) {
      SetTarget(false);
      agent->Stop();
      agent->SetDestination(target->GetTransform().Position());
    }
    return;
  }
  // The trail is worked out on its points first and only the footsteps that stay are
  // made: the five trimmed at each end would be made and destroyed within this frame,
  // with nothing to show for it but the cost.
  trail_.clear();
  for (std::size_t k = 0; k + 1 < points.size(); ++k) PathCreate(points[k], points[k + 1]);
  // A trail needs ten footsteps (five go at each end, the bot takes the last one's place):
  // a shorter one is planned anew to another target, a few times, before the bot is
  // placed at the path's end with what trail there is.
  if (trail_.size() < 2 * kTrim && shortTrails < kShortTrailRetries && target) {
    ++shortTrails;
    SetTarget(true);
    agent->Stop();
    agent->SetDestination(target->GetTransform().Position());
    return;
  }
  FixSteps();
  // Each footstep faces the next; the last faces the one before it.
  turns_.assign(trail_.size(), Quaternion::Identity());
  for (std::size_t i = 0; i < trail_.size(); ++i) {
    const std::size_t other = i + 1 < trail_.size() ? i + 1 : (i > 0 ? i - 1 : i);
    const Vector3 dir = trail_[other] - trail_[i];
    if (dir.SqrMagnitude() >= 1e-12f) turns_[i] = Quaternion::LookRotation(dir, Vector3::Up());
  }
  const int h = static_cast<int>(spriteSteps.size()) / 2;
  int n = GetRandom().Range(0, h + 1);
  if (n == h) {
    if (RoyalSelect* select = RoyalSelect::Instance.Get()) n += select->levelIndex;
  }
  const Vector3 botPosition = trail_.empty() ? points.back() : trail_.back();
  const Quaternion botRotation = trail_.empty() ? Quaternion::Identity() : turns_.back();
  // A bot or footstep put away earlier is placed first and switched on after, so that
  // it comes on where it stands, as a new copy does.
  if (SceneObject* bot = botPrefab ? NextBot(*botPrefab) : nullptr) {
    bot->GetTransform().SetPosition(botPosition);
    bot->GetTransform().SetRotation(botRotation);
    bot->SetActive(botPrefab->ActiveSelf());
    if (Bot* b = bot->GetComponent<Bot>()) b->Init(n);
  }
  // The last five go; the rest become the footsteps.
  const std::size_t keep = trail_.size() - std::min<std::size_t>(kTrim, trail_.size());
  if (SceneObject* prefab = stepPrefab.Get()) {
    std::size_t reused = 0;
    for (std::size_t i = 0; i < keep; ++i) {
      SceneObject* step = NextStep(*prefab, reused);
      if (!step) break;
      step->GetTransform().SetPosition(trail_[i]);
      step->GetTransform().SetRotation(turns_[i]);
      step->SetActive(prefab->ActiveSelf());
      steps.emplace_back(step);
    }
    spareSteps_.erase(spareSteps_.begin(), spareSteps_.begin() + static_cast<std::ptrdiff_t>(reused));
  }
  UpdateSpriteSteps(n);
  isEndPath = true;
}

void PathCreater::PathCreate(Vector3 v1, Vector3 v2) {
  const float length = Vector3::Distance(v1, v2);
  const int count = static_cast<int>(length / kStepSpacing);
  const Vector3 direction = length > 0.00001f ? (v2 - v1) / length : Vector3::Zero();
  for (int i = 0; i < count; ++i) trail_.push_back(v1 + direction * kStepSpacing * static_cast<float>(i));
}

void PathCreater::FixSteps() {
  trail_.erase(trail_.begin(), trail_.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(kTrim, trail_.size())));
  IPhysics* physics = GetHost().Find<IPhysics>();
  for (Vector3& p : trail_) {
    if (physics && physics->Raycast(p + Vector3{0, 50, 0}, Vector3{0, -1, 0}, 100, hit,
                                    static_cast<std::uint32_t>(layerRaycast))) {
      p = hit.point;
    } else {
      Log::Error("err");
    }
  }
}

void PathCreater::UpdateSpriteSteps(int _index) {
  if (_index < 0 || static_cast<std::size_t>(_index) >= spriteSteps.size()) {
    Log::Error("PathCreater: no footprint sprite " + std::to_string(_index) + " (spriteSteps has " +
               std::to_string(spriteSteps.size()) + ")");
    return;
  }
  for (const Handle<SceneObject>& handle : steps) {
    SceneObject* step = handle.Get();
    Steps* s = step ? step->GetComponent<Steps>() : nullptr;
    if (SpriteRenderer* r = s ? s->spriteRenderer.Get() : nullptr) r->sprite = spriteSteps[static_cast<std::size_t>(_index)];
  }
}

}  // namespace seeker
