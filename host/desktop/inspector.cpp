/*
 * Draws the debug windows over the game with Dear ImGui and decides which input events they keep
 * from it. ProcessEvent feeds ImGui and tells by the window rectangles of the last Draw whether a
 * press belongs to a window. Draw opens one ImGui frame, runs the overlay drawer in its own
 * window, walks the scene through ObjectNode and ComponentFields, and stores the rectangles anew.
 * Edits go straight into the live components.
 */
#include "host/desktop/inspector.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "core/components/layout.h"
#include "core/kernel/reflect.h"
#include "core/services/overlay.h"

namespace seeker::desktop {

namespace {

// The components' overlay drawn with ImGui: a line of text per label, a button a row.
class ImGuiOverlay : public Overlay {
 public:
  // Call before each frame's overlay: numbering from 0 again gives the same button the same ID in
  // every frame, which ImGui needs to match a press with its release.
  void Begin(float scale) {
    scale_ = scale;
    next_ = 0;
  }
  void Label(std::string_view text) override { ImGui::TextUnformatted(text.data(), text.data() + text.size()); }
  bool Button(std::string_view text, float height) override {
    // ImGui wants a terminated label; buttons of the same text stay apart by their place.
    const std::size_t n = std::min(text.size(), sizeof label_ - 1);
    std::memcpy(label_, text.data(), n);
    // Text over 255 bytes is cut to fit the terminator.
    label_[n] = 0;
    ImGui::PushID(next_++);
    // A width of -1 reaches the window's right edge. A height of 60 at scale 0.5 asks for 30
    // pixels, raised to ImGui's own row height where that is larger.
    const bool pressed = ImGui::Button(label_, ImVec2(-1, std::max(height * scale_, ImGui::GetFrameHeight())));
    ImGui::PopID();
    return pressed;
  }

 private:
  char label_[256] = {};
  float scale_ = 1;
  int next_ = 0;
};

ImGuiOverlay imguiOverlay;

}  // namespace

// Must run inside an open ImGui frame and window, as Inspector::Draw calls it, and with a GL
// context current, since the size comes from that context's window.
void DrawSceneOverlay(Scene& scene) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
  // Heights are given on the phone's reference canvas: the same share of the screen here.
  imguiOverlay.Begin(CanvasScale(Vector2{static_cast<float>(w), static_cast<float>(h)}));
  scene.DrawOverlay(imguiOverlay);
}

// The ImGui context has to exist before either backend starts, as both keep their state in it.
Inspector::Inspector(SDL_Window* window, SDL_GLContext context) : window_(window) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the player's files
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, context);
#ifdef SEEKER_GLES
  ImGui_ImplOpenGL3_Init("#version 300 es");
#else
  ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
  editBuffer_.reserve(256);
}

// The reverse of the constructor: the backends shut down while the ImGui context still lives.
Inspector::~Inspector() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// Left and top edges count as inside, right and bottom do not: a window at x 8, 360 wide, covers 8
// to 367. A rectangle of zero size holds no point.
bool Inspector::OverInspector(int x, int y) const {
  const auto inside = [x, y](const float* r) { return x >= r[0] && y >= r[1] && x < r[0] + r[2] && y < r[1] + r[3]; };
  return (visible && inside(rect_)) || (overlay && inside(overlayRect_));
}

// Whoever gets a press also gets its release: pressInside_ remembers from button down to button up
// that a debug window holds the mouse, so the game never sees half a click.
bool Inspector::ProcessEvent(const SDL_Event& event) {
  if (!visible && !overlay) {
    pressInside_ = false;  // the window that held a press is gone: nothing holds it now
    return false;
  }
  // ImGui hears every event, also those the game will get, so that its picture of keys and mouse
  // stays current.
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEMOTION:
      mouseX_ = event.motion.x;
      mouseY_ = event.motion.y;
      // A drag begun on a window stays with it even after the pointer leaves the rectangle.
      return pressInside_ || (io.WantCaptureMouse && OverInspector(mouseX_, mouseY_));
    case SDL_MOUSEBUTTONDOWN:
      mouseX_ = event.button.x;
      mouseY_ = event.button.y;
      // Decided by where the press lands, not by last frame's hover: a scripted press jumps.
      pressInside_ = OverInspector(mouseX_, mouseY_);
      return pressInside_;
    case SDL_MOUSEBUTTONUP: {
      mouseX_ = event.button.x;
      mouseY_ = event.button.y;
      const bool inside = pressInside_;
      pressInside_ = false;
      return inside;
    }
    // Wheel and keys are taken only for the inspector; the overlay alone takes just the mouse.
    case SDL_MOUSEWHEEL: return visible && io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return visible && io.WantCaptureKeyboard;
    default: return false;
  }
}

void Inspector::Draw(Scene& scene, const FrameTimings& timings, float frameSeconds) {
  if (!visible && !overlay) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // Must stand between the SDL backend's frame and ImGui::NewFrame, which reads MousePos. A
  // mouseX_ of -1 means that no mouse event has come yet.
  if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) && mouseX_ >= 0)
    ImGui::GetIO().MousePos = ImVec2(static_cast<float>(mouseX_), static_cast<float>(mouseY_));
  ImGui::NewFrame();
  // A frame without an overlay leaves an empty rectangle behind, so no press can land on it.
  overlayRect_[2] = overlayRect_[3] = 0;
  if (overlay) {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImGui::GetIO().DisplaySize);
    if (ImGui::Begin("Overlay", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoFocusOnAppearing)) {
      ImGui::PushItemWidth(-1);
      overlay(scene);
      ImGui::PopItemWidth();
    }
    // Read before End, while the window is still the current one. End is owed even when Begin
    // returned false.
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    overlayRect_[0] = pos.x;
    overlayRect_[1] = pos.y;
    overlayRect_[2] = size.x;
    overlayRect_[3] = size.y;
    ImGui::End();
  }
  if (visible) {
    // Only a first placement: the player may move and size the window afterwards, unlike the
    // overlay, which is put back each frame.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 520), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.9f);
    const bool open = ImGui::Begin("Inspector");
    // Taken also when the window is collapsed, so that presses on its title bar stay out of the
    // game.
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    rect_[0] = pos.x;
    rect_[1] = pos.y;
    rect_[2] = size.x;
    rect_[3] = size.y;
    if (open) {
      ImGui::Text("frame %.2f ms (logic %.3f, draw %.3f, driver %.3f)", frameSeconds * 1000.0, timings.logicMs,
                  timings.submitMs, timings.driverMs);
      ImGui::Text("objects %zu  components %zu", scene.ObjectCount(), scene.AllComponents().size());
      ImGui::Text("routines %zu  delayed calls %zu", scene.PendingRoutineCount(), scene.PendingDelayedCallCount());
      ImGui::Separator();
      for (SceneObject* root : scene.Roots()) ObjectNode(*root);
    }
    ImGui::End();
  }
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Draws one object and, when its node is open, its living components and then its children by
// recursion. The object's address as ID keeps the equal "##active" and "##node" labels of
// different objects apart.
void Inspector::ObjectNode(SceneObject& object) {
  ImGui::PushID(&object);
  bool active = object.ActiveSelf();
  if (ImGui::Checkbox("##active", &active)) object.SetActive(active);
  ImGui::SameLine();
  // Grey follows the whole chain of parents: a ticked object under an inactive parent is dimmed
  // too. The flag is fixed here so that push and pop of the colour match.
  const bool dim = !object.ActiveInHierarchy();
  if (dim) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
  const bool open = ImGui::TreeNode("##node", "%s", object.Name().c_str());
  if (dim) ImGui::PopStyleColor();
  if (open) {
    for (const auto& component : object.Components())
      if (component->IsAlive()) ComponentFields(*component);
    for (SceneObject* child : object.Children()) ObjectNode(*child);
    ImGui::TreePop();
  }
  ImGui::PopID();
}

// Each field is read into a Value, edited in a local copy and written back through its setter only
// in a frame where the widget reports a change.
void Inspector::ComponentFields(Component& component) {
  ImGui::PushID(&component);
  bool enabled = component.Enabled();
  if (ImGui::Checkbox("##enabled", &enabled)) component.SetEnabled(enabled);
  ImGui::SameLine();
  if (ImGui::TreeNode("##component", "%s", component.GetType().Name().c_str())) {
    for (const FieldInfo& field : component.GetType().Fields()) {
      const Value value = field.get(component);
      const char* name = field.name.c_str();
      // Private state is shown, not edited: the component owns it.
      if (field.isPrivate) ImGui::BeginDisabled();
      switch (value.Kind()) {
        case ValueKind::Bool: {
          bool b = *value.As<bool>();
          if (ImGui::Checkbox(name, &b)) field.set(component, Value(b));
          break;
        }
        case ValueKind::Int: {
          int i = static_cast<int>(*value.As<std::int64_t>());
          const auto& names = field.type->enumNames;
          if (!names.empty()) {
            // Stays "?" when the number matches none of the enum's names.
            const char* current = "?";
            for (const EnumName& e : names)
              if (e.value == i) current = e.name.data();
            if (ImGui::BeginCombo(name, current)) {
              for (const EnumName& e : names)
                if (ImGui::Selectable(e.name.data(), e.value == i)) field.set(component, Value(e.value));
              ImGui::EndCombo();
            }
          } else if (ImGui::InputInt(name, &i)) {
            field.set(component, Value(i));
          }
          break;
        }
        case ValueKind::Float: {
          float f = static_cast<float>(*value.As<double>());
          if (ImGui::DragFloat(name, &f, 0.05f)) field.set(component, Value(f));
          break;
        }
        case ValueKind::String: {
          editBuffer_.assign(*value.As<std::string>());
          char buffer[256];
          std::snprintf(buffer, sizeof buffer, "%s", editBuffer_.c_str());
          if (ImGui::InputText(name, buffer, sizeof buffer)) field.set(component, Value(std::string(buffer)));
          break;
        }
        case ValueKind::Vector2: {
          Vector2 v = *value.As<Vector2>();
          float f[2] = {v.x, v.y};
          if (ImGui::DragFloat2(name, f, 0.05f)) field.set(component, Value(Vector2{f[0], f[1]}));
          break;
        }
        case ValueKind::Vector3: {
          Vector3 v = *value.As<Vector3>();
          float f[3] = {v.x, v.y, v.z};
          if (ImGui::DragFloat3(name, f, 0.05f)) field.set(component, Value(Vector3{f[0], f[1], f[2]}));
          break;
        }
        case ValueKind::Quaternion: {
          Quaternion q = *value.As<Quaternion>();
          float f[4] = {q.x, q.y, q.z, q.w};
          if (ImGui::DragFloat4(name, f, 0.01f)) field.set(component, Value(Quaternion{f[0], f[1], f[2], f[3]}));
          break;
        }
        // Kinds without an editor above are shown as text only.
        default: ImGui::Text("%s: %s", name, Describe(value).c_str()); break;
      }
      if (field.isPrivate) ImGui::EndDisabled();
    }
    ImGui::TreePop();
  }
  ImGui::PopID();
}

}  // namespace seeker::desktop
