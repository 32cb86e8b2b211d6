#pragma once
// Draws the 3D scene: every enabled renderer on an active object, through the main
// camera (or a default view when the level has none), with the scene's fog.
// Opaque surfaces are sorted by material so that state changes once per material;
// transparent ones and sprites follow, by sorting order and then back to front.

#include <utility>
#include <vector>

#include "core/components/render.h"
#include "core/kernel/scene.h"
#include "core/services/render_settings.h"
#include "host/desktop/gl.h"

namespace seeker::desktop {

/// Where the scene is seen from.
struct CameraView {
  Vector3 position{0, 12, -12};
  Quaternion rotation = Quaternion::LookRotation(Vector3{0, -12, 12});
  float fieldOfView = 60;
  float nearClip = 0.3f;
  float farClip = 1000;
  float aspect = 9.0f / 16.0f;
  Mat4 viewProjection;
  /// A main camera gave it (without one, no 3D level is on show).
  bool fromCamera = false;
};

/// The main camera's view (the first enabled main camera on an active object), with its
/// aspect set to the screen's; the default view when there is none.
CameraView MainCameraView(Scene& scene, float aspect);

/// The world-space ray under a screen pixel (x right, y down from the top-left).
void ScreenRay(const CameraView& view, Vector2 pixel, Vector2 screenSize, Vector3& origin, Vector3& direction);

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Draws into the bound framebuffer (already cleared by the caller).
  void Draw(Scene& scene, const RenderSettings& settings, const CameraView& view);
  /// Forgets uploaded textures (their assets belong to a world that is going).
  void ForgetTextures();

  /// Draw calls (one per run of a shape in one material) and material changes of the last Draw.
  int DrawCalls() const { return drawCalls_; }
  int MaterialChanges() const { return materialChanges_; }
  /// Milliseconds of the last Draw spent gathering, sorting and batching (before any GL call).
  double BatchMs() const { return batchMs_; }

 private:
  struct Item {
    const Renderer* renderer;
    int shape;
    GLuint texture;
    bool transparent;
    bool sprite;
    float distance;
    // Where it is drawn: its object's place, or a particle's.
    Vector3 position;
    Vector3 scale;
  };
  GLuint TextureFor(const Texture* texture);
  static bool SameBatch(const Item& a, const Item& b);

  GLuint program_ = 0;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, instanceVbo_ = 0;
  GLuint white_ = 0;
  struct ShapeRange {
    GLsizei count;
    GLsizei first;
  };
  ShapeRange shapes_[6] = {};
  GLint uViewProj_ = -1, uColor_ = -1, uTiling_ = -1, uCamera_ = -1, uFogColor_ = -1,
        uFogDensity_ = -1, uLit_ = -1, uTex_ = -1;
  std::vector<Item> items_;
  std::vector<Mat4> instances_;
  std::vector<std::pair<const Texture*, GLuint>> textures_;
  int drawCalls_ = 0;
  int materialChanges_ = 0;
  double batchMs_ = 0;
};

}  // namespace seeker::desktop
