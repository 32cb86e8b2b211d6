#include "host/web/web_game.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/components/layout.h"
#include "core/kernel/log.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "host/desktop/front_end.h"
#include "host/level_loader.h"
#include "host/preferences.h"
#include "host/web/browser_camera.h"
#include "host/web/browser_gyroscope.h"
#include "host/web/browser_link_opener.h"
#include "host/web/browser_wall_clock.h"
#include "host/web/synced_preferences.h"
#include "host/world.h"

// clang-format off
// What the page (and its tests) learn of each frame: the first one drawn, and the game
// logic's share, kept by the page runtime without allocating here.
EM_JS(void, seeker_frame_shown, (double logicMs, double allocations), {
  Module.seeker.frameShown(logicMs, allocations);
});
EM_JS(void, seeker_mark, (const char* name), { Module.seeker.mark(UTF8ToString(name)); });
EM_JS(void, seeker_start_failed, (const char* why), { Module.seeker.startFailed(UTF8ToString(why)); });
EM_JS(void, seeker_page_paused, (int paused), { Module.seeker.pagePaused(!!paused); });
// clang-format on

// Heap allocations, counted by the global operator new (which stays malloc's, as libc++'s
// is), so that the page can say how many each frame makes.
namespace {
std::uint64_t heapAllocations = 0;
void* CountedNew(std::size_t size) {
  ++heapAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace seeker::web {

namespace {

struct WebGame {
  std::unique_ptr<desktop::DesktopFrontEnd> window;
  BrowserGyroscope gyroscope;
  BrowserCamera camera;
  BrowserLinkOpener links;
  BrowserWallClock clock;
  std::unique_ptr<World> world;
  std::unique_ptr<SyncedPreferences> preferences;
  double lastMs = 0;
  bool restart = true;  // the next frame is the first after a start or a pause: no time passed
  std::string started;  // the start's log line, written after the first frame
};

// The page owns the game from the first frame on; it lives until the page goes.
WebGame* game = nullptr;

std::filesystem::path LevelFile(const WebGameOptions& options) {
  const std::filesystem::path root = options.dataRoot;
  if (options.level.empty()) return root / "levels" / "menu.json";
  std::filesystem::path p = options.level;
  if (p.extension().empty() && p.parent_path().empty()) return root / "levels" / (options.level + ".json");
  return p.is_absolute() ? p : root / p;
}

void Frame(void*) {
  WebGame& g = *game;
  const double now = emscripten_get_now();
  // Real time, held under a tenth of a second so that a stall does not jump the game.
  const float dt = g.restart ? 0.0f : static_cast<float>(std::min((now - g.lastMs) / 1000.0, 0.1));
  g.restart = false;
  g.lastMs = now;
  const std::uint64_t allocationsBefore = heapAllocations;
  g.gyroscope.Advance();
  g.camera.Advance();
  g.window->Step(*g.world, dt);
  seeker_frame_shown(g.window->Timings().logicMs, static_cast<double>(heapAllocations - allocationsBefore));
  if (!g.started.empty()) {
    // Once the first frame is on the screen: the browser's zone rules take a while to load.
    Log::Info(g.started + " (zone " + BrowserZoneName() + ")");
    g.started.clear();
    g.started.shrink_to_fit();
  }
}

EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (event->hidden) {
    emscripten_pause_main_loop();
  } else {
    game->restart = true;
    emscripten_resume_main_loop();
  }
  seeker_page_paused(event->hidden ? 1 : 0);
  return EM_FALSE;
}

// Said on the log and on the page, where a player sees it in place of the game.
int CannotStart(const std::string& why) {
  Log::Error(why);
  seeker_start_failed(why.c_str());
  return 1;
}

}  // namespace

int RunWebGame(const ComponentRegistry& registry, const WebGameOptions& options) {
  seeker_mark("main");
  auto g = std::make_unique<WebGame>();
  desktop::DesktopOptions windowOptions;
  // The page's frames pace the game; the canvas's size is the page's (SDL follows it).
  windowOptions.vsync = false;
  std::string error;
  g->window = desktop::DesktopFrontEnd::Open(windowOptions, error);
  if (!g->window) {
    return CannotStart("The game does not start: " + error);
  }
  seeker_mark("window");
  // The phone's own gyroscope turns the view; the desktop's virtual phone has no place here.
  g->window->SetGyroscopeSink(nullptr);
  WorldOptions worldOptions;
  worldOptions.prefsPath = kPreferencesFile;
  worldOptions.seed = options.seed;
  worldOptions.dataRoot = options.dataRoot;
  worldOptions.audio = options.mute ? AudioChoice::Silent : AudioChoice::Automatic;
  worldOptions.headless = false;
  worldOptions.levelReset = [camera = &g->camera] { camera->ReleaseAll(); };
  try {
    g->world = std::make_unique<World>(registry, worldOptions);
  } catch (const std::exception& e) {
    return CannotStart(std::string("The saves do not open: ") + e.what());
  }
  seeker_mark("world");
  g->preferences = std::make_unique<SyncedPreferences>(g->world->Preferences());
  Host& host = g->world->GetHost();
  host.Provide<IPreferences>(g->preferences.get());
  host.Provide<IGyroscope>(&g->gyroscope);
  host.Provide<ICamera>(&g->camera);
  host.Provide<ILinkOpener>(&g->links);
  host.Provide<IWallClock>(&g->clock);
  const std::filesystem::path level = LevelFile(options);
  try {
    g->world->LoadLevel(level);
  } catch (const std::exception& e) {
    return CannotStart(std::string("The level does not load: ") + e.what());
  }
  seeker_mark("level");
  g->started = "Browser: playing " + level.filename().string();
  game = g.release();
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
  // Paced by the page's animation frames; never returns.
  emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
  return 0;
}

}  // namespace seeker::web

// What a page's script may ask of the running game (its tests do): a link handed to the
// game's link opener, as a link button hands it, and a value of the saves.
extern "C" {

EMSCRIPTEN_KEEPALIVE void seeker_open_link(const char* url) {
  if (seeker::web::game) seeker::web::game->world->GetHost().Find<seeker::ILinkOpener>()->OpenURL(url);
}

// "PATH.active", "PATH.position", "PATH.rotation", "PATH:Type.field" or "PATH.field" (the first
// component with that field), as text (the form of the scenario runner's messages); "" when
// there is no such object, component or field.
EMSCRIPTEN_KEEPALIVE const char* seeker_read(const char* reference) {
  static std::string text;
  text.clear();
  if (!seeker::web::game) return text.c_str();
  const std::string_view ref(reference);
  const std::size_t dot = ref.rfind('.');
  if (dot == std::string_view::npos) return text.c_str();
  const std::string_view target = ref.substr(0, dot), member = ref.substr(dot + 1);
  const std::size_t colon = target.find(':');
  seeker::Scene& scene = seeker::web::game->world->GetScene();
  seeker::SceneObject* object = scene.FindPath(target.substr(0, colon));
  if (!object) return text.c_str();
  if (colon == std::string_view::npos) {
    const seeker::Transform& t = object->GetTransform();
    if (member == "active") text = object->ActiveSelf() ? "true" : "false";
    if (member == "position") text = seeker::Describe(seeker::Value(t.Position()));
    if (member == "rotation") text = seeker::Describe(seeker::Value(t.Rotation()));
    if (!text.empty()) return text.c_str();
  }
  // Without a type, the first component that has the field.
  const std::string_view type = colon == std::string_view::npos ? "" : target.substr(colon + 1);
  for (const auto& component : object->Components()) {
    bool typeFits = type.empty();
    for (const seeker::ComponentType* t = &component->GetType(); t && !typeFits; t = t->Base())
      typeFits = t->Name() == type;
    if (!typeFits) continue;
    if (const seeker::FieldInfo* field = component->GetType().FindField(member)) {
      text = seeker::Describe(field->get(*component));
      return text.c_str();
    }
  }
  return text.c_str();
}

// The object's rect on the screen, in the canvas's pixels: "X Y WIDTH HEIGHT" ("" when
// there is no such object), so that a page's script can touch a button where it is drawn.
EMSCRIPTEN_KEEPALIVE const char* seeker_screen_rect(const char* path) {
  static std::string text;
  text.clear();
  if (!seeker::web::game) return text.c_str();
  const seeker::SceneObject* object = seeker::web::game->world->GetScene().FindPath(path);
  if (!object) return text.c_str();
  const seeker::ScreenRect r = seeker::LayoutRectOf(*object, seeker::web::game->window->ScreenSize());
  for (const float v : {r.x, r.y, r.width, r.height}) {
    if (!text.empty()) text += ' ';
    text += std::to_string(v);
  }
  return text.c_str();
}

// The offset from UTC, in minutes east, of the zone the game keeps local time in, now.
EMSCRIPTEN_KEEPALIVE int seeker_local_offset_minutes() {
  if (!seeker::web::game) return 0;
  seeker::IWallClock& clock = *seeker::web::game->world->GetHost().Find<seeker::IWallClock>();
  return static_cast<int>(clock.UtcOffsetSeconds(clock.UtcNowTicks()) / 60);
}

EMSCRIPTEN_KEEPALIVE int seeker_preference_int(const char* key, int defaultValue) {
  if (!seeker::web::game) return defaultValue;
  return seeker::web::game->world->GetHost().Find<seeker::IPreferences>()->GetInt(key, defaultValue);
}

}  // extern "C"
