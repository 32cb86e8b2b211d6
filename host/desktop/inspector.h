#pragma once
// The debug inspector, drawn with Dear ImGui over the game: the scene's object tree
// with active flags, each component's fields from its field table (editable live),
// the frame time, and the counts of objects, components, routines and delayed calls.
//
// The immediate-mode overlays that components draw (the gyroscope debug view) go
// through the same ImGui frame: an OverlayDrawer set here draws them every frame.

#include <SDL2/SDL.h>

#include <string>

#include "core/kernel/scene.h"
#include "host/desktop/front_end.h"

namespace seeker::desktop {

class Inspector {
 public:
  Inspector(SDL_Window* window, SDL_GLContext context);
  ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  /// Returns true when ImGui takes the event (the game should not see it).
  bool ProcessEvent(const SDL_Event& event);
  /// Draws the inspector (when visible) and the overlays; call after the game's drawing.
  void Draw(Scene& scene, const FrameTimings& timings, float frameSeconds);

  bool visible = false;
  OverlayDrawer overlay = nullptr;

 private:
  void ObjectNode(SceneObject& object);
  void ComponentFields(Component& component);
  bool OverInspector(int x, int y) const;
  std::string editBuffer_;
  SDL_Window* window_ = nullptr;
  // The inspector window's place in the last frame, and the mouse as the events left it:
  // a window without the input focus (hidden, in tests) gets no mouse position from SDL.
  float rect_[4] = {};
  float overlayRect_[4] = {};
  int mouseX_ = -1, mouseY_ = -1;
  bool pressInside_ = false;
};

}  // namespace seeker::desktop
