#pragma once
// What the scene shows: textures and sprites (assets), materials, the renderers
// that draw a shape or a sprite with a material, the cameras that look at them,
// and the scene's fog. Plain data: the headless front-end keeps it as it is (and
// still answers visibility questions from bounds), the desktop front-end draws it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/assets.h"
#include "core/kernel/math.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "core/services/physics.h"
#include "core/services/render_settings.h"

namespace seeker {

/// How a renderer paints its surface. Every renderer owns its own instance, so
/// changing one renderer's material never changes another's.
struct Material {
  Color color;
  /// The main texture; none paints the colour alone.
  Handle<Texture> mainTexture;
  /// How many times the texture repeats across the surface, per axis.
  Vector2 mainTextureScale{1, 1};
  /// Where the texture starts, in texture widths (scrolling moves this).
  Vector2 mainTextureOffset{0, 0};
};

/// World-space axis-aligned bounds.
struct Bounds {
  Vector3 min;
  Vector3 max;
};

/// A model: one or more primitives, each a list of triangles painted by its vertex
/// colours, its base colour and at most one texture. Positions are in the model's own
/// frame, which the renderer's transform places.
class Mesh : public Asset {
 public:
  static constexpr std::string_view kAssetType = "Mesh";
  struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color color;
  };
  struct Primitive {
    std::vector<Vertex> vertices;
    /// Three per triangle, counter-clockwise seen from outside.
    std::vector<std::uint32_t> indices;
    Color baseColor;
    /// The primitive's picture; none paints its colours alone.
    std::unique_ptr<Texture> texture;
  };
  Mesh(std::string name, std::vector<Primitive> primitives);
  std::string_view AssetType() const override { return kAssetType; }
  const std::vector<Primitive>& Primitives() const { return primitives_; }
  /// The bounds of every vertex, in the model's frame.
  const Bounds& LocalBounds() const { return bounds_; }

 private:
  std::vector<Primitive> primitives_;
  Bounds bounds_;
};

/// The base of every renderer: a material, a sorting order (higher draws later,
/// over lower ones among transparent surfaces) and the component's enabled flag,
/// which switches drawing on and off.
class Renderer : public Component {
 public:
  static const ComponentType& StaticType();

  Material material;
  int sortingOrder = 0;

  /// World-space bounds of what it draws, from the transform.
  virtual Bounds WorldBounds() const = 0;

 private:
  // The material, flattened into the fields that level files and inspectors set.
  Color GetColor() const { return material.color; }
  void SetColor(Color c) { material.color = c; }
  Handle<Texture> GetTexture() const { return material.mainTexture; }
  void SetTexture(Handle<Texture> t) { material.mainTexture = std::move(t); }
  Vector2 GetTiling() const { return material.mainTextureScale; }
  void SetTiling(Vector2 v) { material.mainTextureScale = v; }
  Vector2 GetOffset() const { return material.mainTextureOffset; }
  void SetOffset(Vector2 v) { material.mainTextureOffset = v; }
};

enum class ShapeKind { Box, Plane, Cylinder, Sphere, Quad, Mesh };
template <>
struct EnumNames<ShapeKind> {
  static constexpr std::string_view typeName = "ShapeKind";
  static constexpr EnumName names[] = {{"Box", 0},    {"Plane", 1}, {"Cylinder", 2},
                                       {"Sphere", 3}, {"Quad", 4},  {"Mesh", 5}};
};

/// Draws a unit shape scaled by the object's transform: a box of 1 x 1 x 1, a
/// plane of 1 x 1 on y = 0 facing +y, a cylinder and a sphere of diameter 1
/// (height 1), a quad of 1 x 1 on z = 0 facing -z (toward a camera that looks
/// along +z); or, when `mesh` names one, a mesh asset in its own units.
class MeshRenderer : public Renderer {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  Bounds WorldBounds() const override;

  ShapeKind shape = ShapeKind::Box;
  /// The model drawn instead of the shape ("Models/pine" in a level file). A level
  /// that names a mesh the assets lack does not load.
  Handle<Mesh> mesh;
  /// Degrees a second that the drawing turns about the object's up axis, by the scene's
  /// unscaled time: a show for the eye only, the transform stays as it is.
  float spin = 0;
};

/// Draws a sprite on a unit quad (as MeshRenderer's quad), tinted by the material's colour.
class SpriteRenderer : public Renderer {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  Bounds WorldBounds() const override;

  Handle<Sprite> sprite;
};

/// Level tooling: shows the model that stands for the sprite a sprite renderer shows
/// (`looks[i]` for `sprites[i]`) and hides the other looks, whenever that sprite
/// changes. The sprite renderer is then usually switched off: the model is what shows.
class SpriteLooks : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  void OnFrame() override;

  Handle<SpriteRenderer> source;
  std::vector<Handle<Sprite>> sprites;
  std::vector<Handle<SceneObject>> looks;

 private:
  const Sprite* shown_ = nullptr;
  bool started_ = false;
};

/// A camera looking along its object's forward (+z) axis.
class Camera : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }

  /// The main camera: the first enabled one (on an active object) with isMain, or null.
  static Camera* Main(const Host& host);
  /// The ray from the camera through a screen point (pixels from the bottom-left
  /// corner of a screen of `screenSize` pixels).
  Ray ScreenPointToRay(Vector2 screenPoint, Vector2 screenSize) const;
  /// Whether any part of the bounds lies inside the view frustum.
  bool Sees(const Bounds& bounds) const;

  void OnEnable() override;
  void OnDisable() override;

  /// Vertical field of view, in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  /// The camera that taps and the game's "main camera" use; the first enabled one wins.
  bool isMain = true;
  /// Width over height; the host sets it from the device's screen size.
  float aspect = 9.0f / 16.0f;
};

/// Level tooling: sets the scene's render settings (fog and light) at creation.
class SceneSettings : public Component {
 public:
  static const ComponentType& StaticType();
  const ComponentType& GetType() const override { return StaticType(); }
  void OnCreate() override;

  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
  Vector3 sunDirection = RenderSettings{}.sunDirection;
  Color sunColor = RenderSettings{}.sunColor;
  Color skyAmbient = RenderSettings{}.skyAmbient;
  Color groundAmbient = RenderSettings{}.groundAmbient;
  Color skyColor = RenderSettings{}.skyColor;
};

}  // namespace seeker
