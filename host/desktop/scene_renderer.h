#pragma once
// Draws the 3D scene: every enabled renderer on an active object, through the main
// camera (or a default view when the level has none), lit by the scene's sun and
// ambient light, with its shadows, its fog and its sky.
// Opaque surfaces are sorted by material so that state changes once per material;
// transparent ones and sprites follow, by sorting order and then back to front.

#include <cstdint>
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

  /// Draws into the bound framebuffer (already cleared by the caller): the sun's shadow
  /// map first, then the opaque surfaces lit by the sun and the ambient light, the sky
  /// behind them (when a main camera looks at the scene), then the transparent ones.
  void Draw(Scene& scene, const RenderSettings& settings, const CameraView& view);
  /// Forgets uploaded textures and models (their assets belong to a world that is going).
  void ForgetTextures();

  /// Draw calls (shadow map, surfaces and sky; one per run of a shape or a model's primitive
  /// in one material) and material changes of the last Draw. What lies outside the view
  /// (or, for the shadow map, outside the sun's) is left out.
  int DrawCalls() const { return drawCalls_; }
  int MaterialChanges() const { return materialChanges_; }
  /// Milliseconds of the last Draw spent gathering, sorting and batching (before any GL call).
  double BatchMs() const { return batchMs_; }

  /// The side of the sun's shadow map in texels, and the side of the square of ground
  /// around the view that it covers, in world units.
  static constexpr int kShadowSize = 1024;
  static constexpr float kShadowExtent = 100;

 private:
  // A run of triangles in one vertex array: a built-in shape, or one primitive of a model.
  struct Geometry {
    GLuint vao;
    GLsizei count;
    GLsizei first;
    Color baseColor;
    const Texture* texture;  // the primitive's own, or null
    float radius;            // of a ball round the origin that holds all of it
  };
  struct Item {
    const Renderer* renderer;
    int geometry;
    GLuint texture;
    bool transparent;
    bool sprite;
    float distance;
    // Where it is drawn: its object's place, or a particle's.
    Vector3 position;
    Vector3 scale;
    Quaternion rotation;
    bool spinning;
  };
  struct UploadedMesh {
    const Mesh* mesh;
    int firstGeometry;
    int geometries;
    GLuint vao, vbo, ibo;
  };
  GLuint TextureFor(const Texture* texture);
  int MeshGeometries(const Mesh& mesh);
  void SetInstances(std::size_t first) const;
  std::uint64_t ShadowKey(const Mat4& lightViewProj) const;
  void DrawShadowMap(const Mat4& lightViewProj, std::size_t firstInstance);
  void DrawSky(const RenderSettings& settings, const CameraView& view);
  static bool SameBatch(const Item& a, const Item& b);

  GLuint program_ = 0, shadowProgram_ = 0, skyProgram_ = 0;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, instanceVbo_ = 0, skyVao_ = 0;
  GLuint white_ = 0;
  GLuint shadowMap_ = 0, shadowFbo_ = 0;
  bool shadowDrawn_ = false;
  std::uint64_t shadowKey_ = 0;
  std::vector<Geometry> geometries_;
  std::vector<UploadedMesh> meshes_;
  GLint uViewProj_ = -1, uColor_ = -1, uTiling_ = -1, uCamera_ = -1, uFogColor_ = -1, uFogDensity_ = -1,
        uLit_ = -1, uTex_ = -1, uLightViewProj_ = -1, uShadow_ = -1, uSunDir_ = -1, uSunColor_ = -1,
        uSkyAmbient_ = -1, uGroundAmbient_ = -1;
  GLint uShadowViewProj_ = -1;
  GLint uSkyRight_ = -1, uSkyUp_ = -1, uSkyForward_ = -1, uSkyZenith_ = -1, uSkyHorizon_ = -1, uSkySunDir_ = -1,
        uSkySunColor_ = -1;
  std::vector<Item> items_;
  // The opaque surfaces inside the sun's view, which cast shadows.
  std::vector<Item> casters_;
  std::vector<Mat4> instances_;
  std::vector<std::pair<const Texture*, GLuint>> textures_;
  int drawCalls_ = 0;
  int materialChanges_ = 0;
  double batchMs_ = 0;
};

}  // namespace seeker::desktop
