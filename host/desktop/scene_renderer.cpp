/*
 * Draws a scene's renderers with instanced GL calls: opaque surfaces, then the sky, then blended
 * ones, lit by a sun with a shadow map. MainCameraView turns the scene's main camera into a
 * view-projection. Draw culls against it, gathers one item per shape, model primitive, sprite or
 * particle, sorts like items together and uploads one matrix per item; the batches and
 * DrawShadowMap then index that shared buffer, so the order gather, sort, upload, draw must hold.
 * Textures and models are uploaded on first sight and cached by address until ForgetTextures.
 */
#include "host/desktop/scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/components/particles.h"
#include "core/services/render_settings.h"

namespace seeker::desktop {

namespace {

// The side of a particle's square, in units of its renderer's scale.
constexpr float kParticleSize = 0.15f;

// Attributes 0 to 2 and 7 come from the shape's vertices, 3 to 6 from the instance buffer. For the
// normal, take a scale of (2, 1, 1): column 0 is (2, 0, 0) with length squared 4, so the normal's
// x becomes 2 * x / 4 = x / 2, as the inverse scale demands. The fragment shader normalises the
// result.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// One model matrix per instance: a batch of one material is one draw call.
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadow;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  // The inverse transpose of a rotation times a scale: each axis divided by its length squared.
  vec3 c0 = model[0].xyz, c1 = model[1].xyz, c2 = model[2].xyz;
  vec3 n = c0 * (aNormal.x / max(dot(c0, c0), 1e-8)) + c1 * (aNormal.y / max(dot(c1, c1), 1e-8)) +
           c2 * (aNormal.z / max(dot(c2, c2), 1e-8));
  vNormal = n;
  vUv = aUv * uTiling.xy + uTiling.zw;
  vColor = aColor;
  // Looked up a little off the surface, so that a face does not shadow itself.
  float len = length(n);
  vec3 offset = len > 0.0 ? n / len * 0.2 : vec3(0.0);
  vShadow = (uLightViewProj * vec4(world.xyz + offset, 1.0)).xyz * 0.5 + 0.5;
  gl_Position = uViewProj * world;
}
)";

// Lit by the sun (where the shadow map does not hide it) and by the ambient light of the
// sky above and the ground below; then exponential squared fog, as phones draw it:
// f = exp(-(density * distance)^2).
const char* kFragment = R"(
uniform vec4 uColor;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadow;
uniform vec3 uCamera;
uniform vec4 uFogColor;
uniform float uFogDensity;
uniform float uLit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vShadow;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * uColor * vColor;
  if (c.a < 0.01) discard;
  vec3 toEye = uCamera - vWorld;
  vec3 n = normalize(vNormal);
  // A face seen from behind is lit as the side that faces the eye.
  if (dot(n, toEye) < 0.0) n = -n;
  float sun = max(dot(n, uSunDir), 0.0);
  if (sun > 0.0 && all(greaterThan(vShadow, vec3(0.0))) && all(lessThan(vShadow, vec3(1.0))))
    sun *= texture(uShadow, vShadow);
  vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * sun;
  c.rgb *= mix(vec3(1.0), light, uLit);
  float d = uFogDensity * length(toEye);
  c.rgb = mix(uFogColor.rgb, c.rgb, clamp(exp(-d * d), 0.0, 1.0));
  fragColor = c;
}
)";

// The shadow map holds only depth.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0));
}
)";
// Depth is written without any help from the fragment stage, but ES needs that stage to link a
// program.
const char* kShadowFragment = R"(
void main() {}
)";

// One triangle over the whole screen at the far plane: drawn after the opaque surfaces,
// it paints only where none of them is. Its colour runs from the horizon's up to the
// zenith's, with a glow round the sun.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
out vec3 vDirection;
void main() {
  vDirection = uForward + aCorner.x * uRight + aCorner.y * uUp;
  gl_Position = vec4(aCorner, 1.0, 1.0);
}
)";
// The square root lifts the colour quickly off the horizon: at d.y = 0.25 the sky is already
// halfway to the zenith's colour. Directions below the horizon clamp to the horizon's colour. The
// power of 400 makes the small bright disc, the power of 8 the wide faint halo.
const char* kSkyFragment = R"(
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
in vec3 vDirection;
out vec4 fragColor;
void main() {
  vec3 d = normalize(vDirection);
  vec3 sky = mix(uHorizon, uZenith, sqrt(clamp(d.y, 0.0, 1.0)));
  float toSun = max(dot(d, uSunDir), 0.0);
  sky += uSunColor * (pow(toSun, 400.0) * 1.5 + pow(toSun, 8.0) * 0.2);
  fragColor = vec4(sky, 1.0);
}
)";

// The exact bytes in the vertex buffers: eight floats and four colour bytes, 36 bytes a vertex.
// SetVertexLayout finds the parts by offsetof, so a new member needs an attribute there and a
// value in each push_back. White leaves the material's colour as it is.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and anything above 1 gives
// 255.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The vertex layout of every vertex array: the shapes' and the models'.
void SetVertexLayout() {
  // Both the vertex array and its vertex buffer must be bound by now: each pointer call records
  // the buffer bound at that moment.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  // Normalised bytes: 255 reaches the shader as 1.0.
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
  // A divisor of 1 moves these four columns on once per instance, not per vertex. Their pointers
  // are left to SetInstances, as they lie in another buffer and change with each batch.
  for (GLuint column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(3 + column);
    glVertexAttribDivisor(3 + column, 1);
  }
}

// `right` and `up` are half edges, so the corners lie at the centre plus or minus each. Indices
// start at the vertices already there, which lets several shapes share one pair of buffers.
void AddQuad(std::vector<Vertex>& vs, std::vector<unsigned>& is, Vector3 center, Vector3 right, Vector3 up,
             Vector3 normal) {
  const auto base = static_cast<unsigned>(vs.size());
  const Vector3 corners[4] = {center - right - up, center + right - up, center + right + up, center - right + up};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    vs.push_back({corners[i].x, corners[i].y, corners[i].z, normal.x, normal.y, normal.z, uv[i][0], uv[i][1], 255, 255,
                  255, 255});
  for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) is.push_back(base + i);
}

// Six separate quads, because corners shared between faces could not hold each face's flat normal.
// For a = 0 and s = 1 the normal is (1, 0, 0), the half edges run along y and z, and the quad lies
// at x = 0.5.
void AddBox(std::vector<Vertex>& vs, std::vector<unsigned>& is) {
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float s : {-1.0f, 1.0f}) {
      const Vector3 n = axes[a] * s;
      const Vector3 r = axes[(a + 1) % 3] * 0.5f;
      const Vector3 u = axes[(a + 2) % 3] * 0.5f;
      AddQuad(vs, is, n * 0.5f, r, u, n);
    }
}

void AddCylinder(std::vector<Vertex>& vs, std::vector<unsigned>& is) {
  constexpr int kSides = 24;
  const auto base = static_cast<unsigned>(vs.size());
  // One column more than there are sides: the last stands where the first does, but with u = 1
  // instead of 0, so that the picture closes without running backwards over the last side.
  for (int i = 0; i <= kSides; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / kSides;
    const float c = std::cos(a), s = std::sin(a);
    const float u = static_cast<float>(i) / kSides;
    vs.push_back({0.5f * c, -0.5f, 0.5f * s, c, 0, s, u, 0, 255, 255, 255, 255});
    vs.push_back({0.5f * c, 0.5f, 0.5f * s, c, 0, s, u, 1, 255, 255, 255, 255});
  }
  for (unsigned i = 0; i < kSides; ++i) {
    // Each column holds a lower and an upper vertex, so a and a + 1 are this column and a + 2 and
    // a + 3 the next.
    const unsigned a = base + 2 * i;
    for (unsigned k : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) is.push_back(k);
  }
  // The caps have vertices of their own, since their normals point along y while the wall's point
  // outward; y * 2 turns -0.5 and 0.5 into -1 and 1. Each cap is a fan round its centre vertex.
  for (float y : {-0.5f, 0.5f}) {
    const auto center = static_cast<unsigned>(vs.size());
    vs.push_back({0, y, 0, 0, y * 2, 0, 0.5f, 0.5f, 255, 255, 255, 255});
    for (int i = 0; i <= kSides; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / kSides;
      vs.push_back({0.5f * std::cos(a), y, 0.5f * std::sin(a), 0, y * 2, 0, 0.5f + 0.5f * std::cos(a),
                    0.5f + 0.5f * std::sin(a), 255, 255, 255, 255});
    }
    for (unsigned i = 0; i < kSides; ++i)
      for (unsigned k : {center, center + 1 + i, center + 2 + i}) is.push_back(k);
  }
}

// Rows run from the top pole (r = 0, y = 0.5) to the bottom one, 17 rows of 25 vertices, the last
// of each row repeating the first for the picture's seam. On a unit sphere the position is the
// normal, halved here for a diameter of 1.
void AddSphere(std::vector<Vertex>& vs, std::vector<unsigned>& is) {
  constexpr int kRings = 16, kSegments = 24;
  const auto base = static_cast<unsigned>(vs.size());
  for (int r = 0; r <= kRings; ++r) {
    const float phi = kPi * static_cast<float>(r) / kRings;
    for (int s = 0; s <= kSegments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / kSegments;
      const Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      vs.push_back({n.x * 0.5f, n.y * 0.5f, n.z * 0.5f, n.x, n.y, n.z, static_cast<float>(s) / kSegments,
                    1 - static_cast<float>(r) / kRings, 255, 255, 255, 255});
    }
  }
  for (unsigned r = 0; r < kRings; ++r)
    for (unsigned s = 0; s < kSegments; ++s) {
      // b is the vertex right below a, one row of 25 further on. At the poles one triangle of each
      // pair shrinks to nothing.
      const unsigned a = base + r * (kSegments + 1) + s, b = a + kSegments + 1;
      for (unsigned k : {a, b, a + 1, a + 1, b, b + 1}) is.push_back(k);
    }
}

// Column-major rotation-scale-translation of a transform.
Mat4 ModelMatrix(Vector3 position, Quaternion rotation, Vector3 scale) {
  // The columns are the object's own axes, scaled and then turned. A scale of 2 along x without
  // rotation gives (2, 0, 0) as the first column.
  const Vector3 x = rotation * Vector3{scale.x, 0, 0};
  const Vector3 y = rotation * Vector3{0, scale.y, 0};
  const Vector3 z = rotation * Vector3{0, 0, scale.z};
  Mat4 m;
  const float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
  std::copy(v, v + 16, m.m);
  return m;
}

// Looks at the material's colour alone: alpha in a texture or in vertex colours does not move a
// surface among the blended ones.
bool IsTransparent(const Renderer& r) { return r.material.color.a < 0.999f; }

}  // namespace

// Neighbours after sorting that draw the same geometry with the same material share a draw call.
bool SceneRenderer::SameBatch(const Item& a, const Item& b) {
  // Must compare everything that Draw sets once per batch, because the whole batch is drawn with
  // the first item's texture and uniforms. The sorting order need not match: instances are drawn
  // in the order they stand in the buffer, which sorting has already fixed.
  const Material& ma = a.renderer->material;
  const Material& mb = b.renderer->material;
  return a.geometry == b.geometry && a.texture == b.texture && a.sprite == b.sprite &&
         a.transparent == b.transparent && ma.color == mb.color && ma.mainTextureScale == mb.mainTextureScale &&
         ma.mainTextureOffset == mb.mainTextureOffset;
}

// The first living, active camera marked as main, in the scene's component order, gives the view.
// Without one the view keeps its default values and fromCamera stays false, which makes Draw leave
// out sky and shadows.
CameraView MainCameraView(Scene& scene, float aspect) {
  CameraView view;
  bool found = false;
  for (Component* c : scene.AllComponents()) {
    auto* camera = dynamic_cast<Camera*>(c);
    if (!camera || !camera->IsAlive()) continue;
    // Set before the tests below, so that inactive and secondary cameras also learn the window's
    // shape.
    camera->aspect = aspect;
    if (found || !camera->isMain || !camera->IsActiveAndEnabled()) continue;
    const Transform& t = camera->GetTransform();
    view.position = t.Position();
    view.rotation = t.Rotation();
    view.fieldOfView = camera->fieldOfView;
    view.nearClip = camera->nearClipPlane;
    view.farClip = camera->farClipPlane;
    found = true;  // later cameras only get their aspect
  }
  view.fromCamera = found;
  view.aspect = aspect;
  // The view turns the world into the camera's frame (forward = +z), then flips z,
  // since GL's clip space looks down -z.
  const Quaternion inv = Quaternion::Inverse(view.rotation);
  // The world's axes seen from the camera: these are the columns of the inverse rotation, and t is
  // the world's origin seen from the eye.
  const Vector3 r = inv * Vector3{1, 0, 0}, u = inv * Vector3{0, 1, 0}, f = inv * Vector3{0, 0, 1};
  const Vector3 t = inv * (-view.position);
  Mat4 viewM;
  // Negating the third row does the flip: a point 5 units ahead of the eye gets z = -5.
  const float v[16] = {r.x, r.y, -r.z, 0, u.x, u.y, -u.z, 0, f.x, f.y, -f.z, 0, t.x, t.y, -t.z, 1};
  std::copy(v, v + 16, viewM.m);
  // The near plane stays at least 0.001 away and the far plane at twice that distance or more, so
  // n - fa below can never be zero.
  const float n = std::max(view.nearClip, 1e-3f), fa = std::max(view.farClip, n * 2);
  const float k = 1.0f / std::tan(view.fieldOfView * kDeg2Rad * 0.5f);
  Mat4 proj;
  // Depth runs from -1 at the near plane to 1 at the far one. With n = 1 and fa = 3 the two terms
  // are -2 and -3: z = -1 gives 2 - 3 = -1 over w = 1, and z = -3 gives 6 - 3 = 3 over w = 3,
  // which is 1.
  const float p[16] = {k / std::max(aspect, 1e-3f), 0, 0, 0, 0, k, 0, 0, 0, 0, (fa + n) / (n - fa), -1,
                       0, 0, 2 * fa * n / (n - fa), 0};
  std::copy(p, p + 16, proj.m);
  view.viewProjection = Mat4::Multiply(proj, viewM);
  return view;
}

// Undoes the projection of MainCameraView for one pixel, so the ray runs through what is drawn
// there. On a 540 by 960 screen the pixel (270, 240) gives ndcX = 0 and ndcY = 0.5: straight
// ahead, and up by half the tangent of the half angle. Both sides of screenSize must be above
// zero.
void ScreenRay(const CameraView& view, Vector2 pixel, Vector2 screenSize, Vector3& origin, Vector3& direction) {
  const float ndcX = pixel.x / screenSize.x * 2 - 1;
  const float ndcY = 1 - pixel.y / screenSize.y * 2;
  const float k = std::tan(view.fieldOfView * kDeg2Rad * 0.5f);
  const Vector3 local{ndcX * k * view.aspect, ndcY * k, 1};
  origin = view.position;
  direction = (view.rotation * local).Normalized();
}

// Needs a current GL context. Everything that does not depend on a scene is made here once:
// programs and their uniform locations, the built-in shapes, the sky's triangle, the shadow map
// and the white texture. A shader that fails ends construction with BuildProgram's exception.
SceneRenderer::SceneRenderer() {
  program_ = BuildProgram(kVertex, kFragment);
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uTiling_ = glGetUniformLocation(program_, "uTiling");
  uCamera_ = glGetUniformLocation(program_, "uCamera");
  uFogColor_ = glGetUniformLocation(program_, "uFogColor");
  uFogDensity_ = glGetUniformLocation(program_, "uFogDensity");
  uLit_ = glGetUniformLocation(program_, "uLit");
  uTex_ = glGetUniformLocation(program_, "uTex");
  uLightViewProj_ = glGetUniformLocation(program_, "uLightViewProj");
  uShadow_ = glGetUniformLocation(program_, "uShadow");
  uSunDir_ = glGetUniformLocation(program_, "uSunDir");
  uSunColor_ = glGetUniformLocation(program_, "uSunColor");
  uSkyAmbient_ = glGetUniformLocation(program_, "uSkyAmbient");
  uGroundAmbient_ = glGetUniformLocation(program_, "uGroundAmbient");
  shadowProgram_ = BuildProgram(kShadowVertex, kShadowFragment);
  uShadowViewProj_ = glGetUniformLocation(shadowProgram_, "uLightViewProj");
  skyProgram_ = BuildProgram(kSkyVertex, kSkyFragment);
  uSkyRight_ = glGetUniformLocation(skyProgram_, "uRight");
  uSkyUp_ = glGetUniformLocation(skyProgram_, "uUp");
  uSkyForward_ = glGetUniformLocation(skyProgram_, "uForward");
  uSkyZenith_ = glGetUniformLocation(skyProgram_, "uZenith");
  uSkyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
  uSkySunDir_ = glGetUniformLocation(skyProgram_, "uSunDir");
  uSkySunColor_ = glGetUniformLocation(skyProgram_, "uSunColor");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &instanceVbo_);
  std::vector<Vertex> vs;
  std::vector<unsigned> is;
  // The slots up to ShapeKind::Mesh are indexed by the shape's number; the geometries of models
  // follow after them. Draw tells built-in shapes from models by this border.
  geometries_.resize(static_cast<std::size_t>(ShapeKind::Mesh) + 1);
  auto shape = [&](ShapeKind kind, auto build) {
    const auto first = static_cast<GLsizei>(is.size());
    build();
    // The range of indices is what `build` added between the two sizes. The radius 0.87 is just
    // above 0.866, half the diagonal of a unit cube, so one sphere encloses each of the built-in
    // shapes for culling.
    geometries_[static_cast<int>(kind)] = {vao_, static_cast<GLsizei>(is.size()) - first, first, Color{}, nullptr,
                                           0.87f};
  };
  shape(ShapeKind::Box, [&] { AddBox(vs, is); });
  shape(ShapeKind::Plane, [&] { AddQuad(vs, is, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0}); });
  shape(ShapeKind::Cylinder, [&] { AddCylinder(vs, is); });
  shape(ShapeKind::Sphere, [&] { AddSphere(vs, is); });
  // Faces -z because the camera looks along +z: a sprite given the camera's rotation turns its
  // front to the eye.
  shape(ShapeKind::Quad, [&] { AddQuad(vs, is, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1}); });
  // A renderer of shape Mesh that names no mesh draws its bounding box.
  geometries_[static_cast<int>(ShapeKind::Mesh)] = geometries_[static_cast<int>(ShapeKind::Box)];

  // Bound before the buffers, since the index buffer's binding is stored in the bound vertex
  // array. Unbinding the array afterwards keeps later calls from changing it.
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vs.size() * sizeof(Vertex)), vs.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(is.size() * sizeof(unsigned)), is.data(),
               GL_STATIC_DRAW);
  SetVertexLayout();
  glBindVertexArray(0);

  // The triangle (-1, -1), (3, -1), (-1, 3) covers the whole screen square: its long edge passes
  // exactly through the corner (1, 1).
  const float corners[6] = {-1, -1, 3, -1, -1, 3};
  GLuint skyVbo = 0;
  glGenVertexArrays(1, &skyVao_);
  glBindVertexArray(skyVao_);
  glGenBuffers(1, &skyVbo);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);
  // The vertex array keeps its buffer alive.
  glDeleteBuffers(1, &skyVbo);

  glGenTextures(1, &shadowMap_);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Compared in the lookup, and the four nearest comparisons blended: soft-edged shadows.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  // The lookup gives 1, lit, where the surface is no further from the sun than the stored depth,
  // and 0 where something nearer was drawn.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  // The framebuffer has no colour attachment, so colour drawing and reading are switched off;
  // desktop GL 3.3 would otherwise count it as incomplete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  // Until a sun's view is drawn into it, the map shadows nothing.
  glClear(GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Stands in where there is no usable picture: multiplying by white changes nothing, so one
  // shader serves surfaces with and without a texture.
  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  items_.reserve(1024);
  casters_.reserve(1024);
  instances_.reserve(2048);
  textures_.reserve(64);
  meshes_.reserve(64);
  geometries_.reserve(256);
}

// The GL context must still be current. ForgetTextures goes first and frees what came from the
// world; the rest was made by the constructor.
SceneRenderer::~SceneRenderer() {
  ForgetTextures();
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &shadowMap_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteProgram(program_);
  glDeleteProgram(shadowProgram_);
  glDeleteProgram(skyProgram_);
}

// The caches know textures and meshes by address only. Once a world is gone, a new object may take
// an old address and would be drawn with the old picture, so this has to run before that. The
// built-in shapes stay.
void SceneRenderer::ForgetTextures() {
  for (auto& [texture, name] : textures_) glDeleteTextures(1, &name);
  textures_.clear();
  for (UploadedMesh& m : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }
  meshes_.clear();
  geometries_.resize(static_cast<std::size_t>(ShapeKind::Mesh) + 1);
  // Geometry numbers are given out anew: a kept shadow map could no longer be told apart.
  shadowDrawn_ = false;
}

// Gives the white texture for a null one, an empty one or one with too few pixels: 64 by 64 needs
// 64 * 64 * 4 = 16384 bytes. Any other is uploaded once and then found by address, so pixels
// changed later are not uploaded again.
GLuint SceneRenderer::TextureFor(const Texture* texture) {
  if (!texture || texture->Width() <= 0 || texture->Height() <= 0 ||
      texture->Pixels().size() < static_cast<std::size_t>(texture->Width()) * texture->Height() * 4)
    return white_;
  for (const auto& [t, name] : textures_)
    if (t == texture) return name;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->Pixels().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Tiling and scrolling offsets repeat the picture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  textures_.emplace_back(texture, name);
  return name;
}

// The first of a model's geometries (one per primitive, in order), uploaded on first sight.
int SceneRenderer::MeshGeometries(const Mesh& mesh) {
  // A mesh is found by its address. Callers keep the number, not a reference: geometries_ may grow
  // here and move its elements, and a model's primitives always have consecutive numbers.
  for (const UploadedMesh& m : meshes_)
    if (m.mesh == &mesh) return m.firstGeometry;
  UploadedMesh up{&mesh, static_cast<int>(geometries_.size()), 0, 0, 0, 0};
  const Bounds& b = mesh.LocalBounds();
  // Measured from the model's origin, not from the middle of its bounds, because culling puts the
  // sphere at the object's position. Bounds of x -1..3, y 0..2 and z -1..1 give (3, 2, 1), a
  // radius of about 3.74.
  const float radius = Vector3{std::max(std::fabs(b.min.x), std::fabs(b.max.x)), std::max(std::fabs(b.min.y), std::fabs(b.max.y)),
                               std::max(std::fabs(b.min.z), std::fabs(b.max.z))}
                           .Magnitude();
  std::vector<Vertex> vs;
  std::vector<unsigned> is;
  glGenVertexArrays(1, &up.vao);
  for (const Mesh::Primitive& p : mesh.Primitives()) {
    // All primitives share one pair of buffers: each one's indices are shifted by the vertices
    // before it, and its geometry keeps where its own indices begin.
    const auto base = static_cast<unsigned>(vs.size());
    const auto first = static_cast<GLsizei>(is.size());
    for (const Mesh::Vertex& v : p.vertices)
      vs.push_back({v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.uv.x, v.uv.y,
                    Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)});
    for (std::uint32_t i : p.indices) is.push_back(base + i);
    geometries_.push_back(
        {up.vao, static_cast<GLsizei>(is.size()) - first, first, p.baseColor, p.texture.get(), radius});
    ++up.geometries;
  }
  glBindVertexArray(up.vao);
  glGenBuffers(1, &up.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, up.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vs.size() * sizeof(Vertex)), vs.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &up.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, up.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(is.size() * sizeof(unsigned)), is.data(),
               GL_STATIC_DRAW);
  SetVertexLayout();
  glBindVertexArray(0);
  meshes_.push_back(up);
  return up.firstGeometry;
}

// Points the bound vertex array's per-instance matrices at the batch that starts at `first`.
void SceneRenderer::SetInstances(std::size_t first) const {
  // Needs the batch's vertex array bound and instanceVbo_ as the array buffer. GL 3.3 and ES 3
  // have no draw call that starts at a later instance, so the pointers are moved instead: for
  // first = 10 the columns begin at bytes 640, 656, 672 and 688.
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>(first * sizeof(Mat4) + column * 4 * sizeof(float)));
}

namespace {

// A vector too short to have a direction gives the fallback. The limit is on the squared length,
// so it stands for a length of a millionth.
Vector3 Direction(Vector3 v, Vector3 fallback) { return v.SqrMagnitude() > 1e-12f ? v.Normalized() : fallback; }

// An orthographic view along the sunlight of a square of `extent` units round `centre`,
// `depth` units deep either way. The centre moves in steps of 32 whole texels: the shadows'
// edges stay put while the view walks, and the map need be drawn again only at a step.
Mat4 SunViewProjection(Vector3 toSun, Vector3 centre, float extent, float depth, int texels) {
  const Vector3 along = -Direction(toSun, Vector3{0, 1, 0});
  // World up serves as the helper unless the light falls almost straight down or up: then the
  // cross product would nearly vanish, and +z takes its place.
  const Vector3 helper = std::fabs(along.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
  const Vector3 right = Vector3::Cross(helper, along).Normalized();
  const Vector3 up = Vector3::Cross(along, right);
  const float half = extent / 2;
  // With an extent of 64 over 1024 texels a texel is 0.0625 units and a step 2 units: a centre at
  // 5.3 along `right` snaps down to 4. Floor, unlike a cast, also steps evenly below zero.
  const float step = extent / static_cast<float>(texels) * 32;
  const float cx = std::floor(Vector3::Dot(centre, right) / step) * step;
  const float cy = std::floor(Vector3::Dot(centre, up) / step) * step;
  const float cz = Vector3::Dot(centre, along);
  Mat4 m;
  // Maps the centre to 0 and `half` to either side to -1 and 1, likewise `depth` along the light.
  // Depth grows the way the light travels, so of two surfaces the one nearer the sun keeps the
  // smaller value in the map.
  const float v[16] = {right.x / half, up.x / half, along.x / depth, 0, right.y / half, up.y / half, along.y / depth, 0,
                       right.z / half, up.z / half, along.z / depth, 0, -cx / half,     -cy / half, -cz / depth,     1};
  std::copy(v, v + 16, m.m);
  return m;
}

// The four side planes and the far plane of a view-projection (near is left out: what is
// behind the eye lies outside a side plane), each as (a, b, c, d) with a point inside
// where a x + b y + c z + d >= 0, scaled so that (a, b, c) has length 1.
struct Planes {
  float p[5][4];
};

Planes FrustumPlanes(const Mat4& vp) {
  auto row = [&](int r, int k) { return vp.m[k * 4 + r]; };
  Planes out{};
  // In order left, right, bottom, top and far. A point is left of nothing hidden when -w <= x,
  // that is w + x >= 0, which is row 3 plus row 0 of the matrix applied to the point; the other
  // four follow with their own row and sign.
  const int rows[5] = {0, 0, 1, 1, 2};
  const float signs[5] = {1, -1, 1, -1, -1};
  for (int i = 0; i < 5; ++i) {
    float n[4];
    for (int k = 0; k < 4; ++k) n[k] = row(3, k) + signs[i] * row(rows[i], k);
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Dividing by the normal's length makes the planes give true distances, which Inside compares
    // with a radius. A plane without a direction becomes all zeros and rejects nothing.
    for (int k = 0; k < 4; ++k) out.p[i][k] = len > 0 ? n[k] / len : 0;
  }
  return out;
}

// Rejects a sphere only when it lies wholly behind one plane: at distance -2 a radius of 3 is
// kept, a radius of 1 is not. A sphere near a corner may be kept though unseen, which costs a
// little drawing but never loses a visible object.
bool Inside(const Planes& planes, Vector3 c, float radius) {
  for (const auto& p : planes.p)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
  return true;
}

// Taking the largest axis keeps the bounding sphere big enough under uneven scales, and the
// absolute value under mirrored ones.
float MaxAxis(Vector3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

}  // namespace

// A digest of what the shadow map shows: the sun's view and every caster's geometry and place.
std::uint64_t SceneRenderer::ShadowKey(const Mat4& lightViewProj) const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(lightViewProj.m, sizeof lightViewProj.m);
  // Only the fields that shape the shadow are mixed in, one by one: a whole Item also holds its
  // distance to the eye, which changes as the view moves without changing any shadow. The casters'
  // order counts too, so Draw sorts them first.
  for (const Item& c : casters_) {
    mix(&c.geometry, sizeof c.geometry);
    mix(&c.position, sizeof c.position);
    mix(&c.rotation, sizeof c.rotation);
    mix(&c.scale, sizeof c.scale);
  }
  return h;
}

// Expects casters_ sorted by geometry, their matrices in the bound instance buffer from
// `firstInstance` on, and the depth test already enabled by Draw.
void SceneRenderer::DrawShadowMap(const Mat4& lightViewProj, std::size_t firstInstance) {
  // The frame may be going to a framebuffer other than the window's, so the current one and its
  // viewport are remembered and put back at the end.
  GLint framebuffer = 0, viewport[4] = {};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Pushes the stored depths a little away from the sun, so that a lit surface does not fall
  // behind its own entry in the map.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(3, 8);
  glUseProgram(shadowProgram_);
  glUniformMatrix4fv(uShadowViewProj_, 1, GL_FALSE, lightViewProj.m);
  // Every opaque surface casts; only the geometry counts, so a run of one geometry in
  // several materials is one draw call.
  for (std::size_t i = 0; i < casters_.size();) {
    // Casters with the geometries 0, 0, 0, 3, 3 make two draw calls, of three and of two
    // instances.
    std::size_t end = i + 1;
    while (end < casters_.size() && casters_[end].geometry == casters_[i].geometry) ++end;
    const Geometry& g = geometries_[static_cast<std::size_t>(casters_[i].geometry)];
    glBindVertexArray(g.vao);
    // The visible items' matrices come first in the buffer: after 40 of them, caster 5 is instance
    // 45.
    SetInstances(firstInstance + i);
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::size_t>(g.first) * sizeof(unsigned)),
                            static_cast<GLsizei>(end - i));
    ++drawCalls_;
    i = end;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Paints the sky where the depth buffer still holds its far value. It leaves its own program and
// vertex array bound and depth writing on, so Draw has to set these again before going on.
void SceneRenderer::DrawSky(const RenderSettings& settings, const CameraView& view) {
  // The sky lies far off: thick fog hides it as it hides the far ground.
  constexpr float kSkyDistance = 150;
  // A density of 0.01 gives d = 1.5 and clear = exp(-2.25), about 0.11: the zenith is then nearly
  // the fog's colour. Without fog d is 0 and clear is 1.
  const float d = settings.fog ? settings.fogDensity * kSkyDistance : 0;
  const float clear = std::clamp(std::exp(-d * d), 0.0f, 1.0f);
  // With fog the horizon takes the fog's colour, so the far ground runs into it without an edge.
  // Without fog it lies halfway between the sky's colour and white: 0.4 becomes 0.7.
  const Color horizon = settings.fog ? settings.fogColor
                                     : Color{0.5f + 0.5f * settings.skyColor.r, 0.5f + 0.5f * settings.skyColor.g,
                                             0.5f + 0.5f * settings.skyColor.b, 1};
  auto mix = [&](const Color& a, const Color& b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
  };
  const Color zenith = mix(horizon, settings.skyColor, clear);
  // The same tangent and aspect as in the projection, so that the corners at -1 and 1 point along
  // the view's edges and the sky turns exactly with the scene.
  const float k = std::tan(view.fieldOfView * kDeg2Rad * 0.5f);
  const Vector3 right = view.rotation * Vector3{k * view.aspect, 0, 0};
  const Vector3 up = view.rotation * Vector3{0, k, 0};
  const Vector3 forward = view.rotation * Vector3{0, 0, 1};
  const Vector3 sun = Direction(settings.sunDirection, Vector3{0, 1, 0});
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram_);
  glUniform3f(uSkyRight_, right.x, right.y, right.z);
  glUniform3f(uSkyUp_, up.x, up.y, up.z);
  glUniform3f(uSkyForward_, forward.x, forward.y, forward.z);
  glUniform3f(uSkyZenith_, zenith.r, zenith.g, zenith.b);
  glUniform3f(uSkyHorizon_, horizon.r, horizon.g, horizon.b);
  glUniform3f(uSkySunDir_, sun.x, sun.y, sun.z);
  // The glow fades with the zenith, so thick fog hides the sun as well.
  glUniform3f(uSkySunColor_, settings.sunColor.r * clear, settings.sunColor.g * clear, settings.sunColor.b * clear);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls_;
  glDepthMask(GL_TRUE);
}

// Draws one frame of the scene into the bound framebuffer, which it does not clear itself. The
// first half works on the CPU alone, apart from uploads of textures and models met for the first
// time; the second half issues the draw calls and counts them.
void SceneRenderer::Draw(Scene& scene, const RenderSettings& settings, const CameraView& view) {
  const auto start = std::chrono::steady_clock::now();
  // Without a main camera no 3D level is on show: nothing to shadow, no sky.
  const bool shadows = view.fromCamera;
  Mat4 lightViewProj;
  if (shadows) {
    // The square the shadows fall in lies mostly ahead of the eye, on the ground below it.
    Vector3 ahead = view.rotation * Vector3{0, 0, 1};
    // Flattened, so that looking up or down does not shift the square. Looking straight down
    // leaves a zero vector, and Direction falls back to +z.
    ahead.y = 0;
    ahead = Direction(ahead, Vector3{0, 0, 1});
    // With an extent of 100 the centre lies 30 units ahead: the square then reaches about 80 units
    // forward and 20 back along its own axis.
    const Vector3 centre = view.position + ahead * (kShadowExtent * 0.3f);
    lightViewProj = SunViewProjection(settings.sunDirection, centre, kShadowExtent, 300, kShadowSize);
  }
  const Planes seen = FrustumPlanes(view.viewProjection);
  // Without shadows this comes from an identity matrix and means nothing; `keep` reads it only
  // when `shadows` is true.
  const Planes lit = FrustumPlanes(lightViewProj);
  // Kept when in view (and, opaque, as a caster when in the sun's view). Floors and water,
  // slabs of a built-in shape no thicker than a unit and at least four times as wide, cast
  // nothing: no surface lies under them to be shadowed, and they would fill the whole map.
  const auto keep = [&](const Item& item) {
    const float radius = geometries_[static_cast<std::size_t>(item.geometry)].radius * MaxAxis(item.scale);
    if (Inside(seen, item.position, radius)) items_.push_back(item);
    // A shape scaled (20, 0.5, 20) is a slab: 0.5 is at most 1, and 20 is at least 2. It must also
    // lie nearly level, its up axis within about 8 degrees of the vertical, so a leaning wall of
    // the same size still casts.
    const float thickness = std::fabs(item.scale.y);
    const bool slab = item.geometry <= static_cast<int>(ShapeKind::Mesh) && thickness <= 1 &&
                      std::max(std::fabs(item.scale.x), std::fabs(item.scale.z)) >= 4 * thickness &&
                      std::fabs((item.rotation * Vector3{0, 1, 0}).y) > 0.99f;
    // Spinning models cast nothing either: their shadow would have to be drawn every frame.
    if (shadows && !item.transparent && !slab && !item.spinning && Inside(lit, item.position, radius))
      casters_.push_back(item);
  };
  items_.clear();
  casters_.clear();
  const double spinTime = scene.GetTime().unscaledTime;
  // Neighbours that share a model reuse the last answer and skip the search through the uploaded
  // meshes.
  const Mesh* lastMesh = nullptr;
  int lastGeometry = 0;
  for (Component* c : scene.AllComponents()) {
    if (!c->IsAlive() || !c->GetType().IsA(Renderer::StaticType())) continue;
    const auto& r = static_cast<const Renderer&>(*c);
    // The types are compared exactly: a type derived from MeshRenderer does not count as one here.
    const auto* mesh = &r.GetType() == &MeshRenderer::StaticType() ? static_cast<const MeshRenderer*>(&r) : nullptr;
    const Mesh* model = mesh ? mesh->mesh.Get() : nullptr;
    // Models are uploaded when first met, shown or not, so that showing one later costs nothing.
    if (model && model != lastMesh) {
      lastMesh = model;
      lastGeometry = MeshGeometries(*model);
    }
    if (!r.IsActiveAndEnabled()) continue;
    const Transform& t = r.GetTransform();
    Item item{&r, 0, white_, IsTransparent(r), false, 0, t.Position(), t.LossyScale(), t.Rotation(), false};
    if (mesh && mesh->spin != 0) {
      // The angle comes from the clock instead of being added up, so it does not drift. It is
      // reduced in double before the cast to float, which keeps turning smooth in long sessions: a
      // spin of 90 at 5 seconds gives 450, reduced to 90.
      item.rotation = item.rotation * Quaternion::Euler(0, static_cast<float>(std::fmod(mesh->spin * spinTime, 360.0)), 0);
      item.spinning = true;
    }
    if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(&r)) {
      item.geometry = static_cast<int>(ShapeKind::Quad);
      item.texture = TextureFor(sprite->sprite.Get());
      // Blended whatever the colour's alpha is, since a picture may have see-through parts of its
      // own.
      item.transparent = true;
      item.sprite = true;
    } else if (model) {
      // All primitives of a model share the object's distance and become one item each, so each
      // can have its own texture and batch. A primitive's own texture goes before the material's.
      item.distance = Vector3::SqrDistance(item.position, view.position);
      const auto primitives = static_cast<int>(model->Primitives().size());
      for (int p = 0; p < primitives; ++p) {
        item.geometry = lastGeometry + p;
        const Texture* own = geometries_[static_cast<std::size_t>(item.geometry)].texture;
        item.texture = TextureFor(own ? own : r.material.mainTexture.Get());
        keep(item);
      }
      continue;
    } else if (mesh) {
      // A shape written at run time may be any number: unknown ones draw as a box.
      const int shape = static_cast<int>(mesh->shape);
      item.geometry = shape >= 0 && shape <= static_cast<int>(ShapeKind::Mesh) ? shape : static_cast<int>(ShapeKind::Box);
      item.texture = TextureFor(r.material.mainTexture.Get());
    } else if (&r.GetType() == &ParticleSystemRenderer::StaticType()) {
      // Each particle a small square facing the camera, in the renderer's material and
      // sorting order among the transparent surfaces.
      const auto* system = r.Owner().GetComponent<ParticleSystem>();
      // Without a particle system on the same object there is nothing to place.
      if (!system) continue;
      item.geometry = static_cast<int>(ShapeKind::Quad);
      item.texture = TextureFor(r.material.mainTexture.Get());
      item.transparent = true;
      item.sprite = true;
      // A renderer scaled by 2 draws squares of 0.3 units. The scale is set once; inside the loop
      // only position and distance change from particle to particle.
      item.scale = item.scale * kParticleSize;
      for (const ParticleSystem::Particle& particle : system->Particles()) {
        item.position = particle.position;
        item.distance = Vector3::SqrDistance(particle.position, view.position);
        keep(item);
      }
      continue;
    } else {
      continue;  // a renderer this window does not know how to draw
    }
    // Squared distances sort the same way as true ones and save a square root per item.
    item.distance = Vector3::SqrDistance(item.position, view.position);
    keep(item);
  }
  // Opaque by geometry and material, then transparent by sorting order and back to front.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    // Blending depends on what is already drawn, so the far surfaces go first within one sorting
    // order. A lower sorting order is drawn earlier however near it is.
    if (a.transparent) {
      if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
      return a.distance > b.distance;
    }
    // Only here to bring equal items together; the depth test makes the order of opaque surfaces
    // free. The keys are those SameBatch compares, so items that may share a call end up side by
    // side.
    if (a.geometry != b.geometry) return a.geometry < b.geometry;
    if (a.texture != b.texture) return a.texture < b.texture;
    const Color& ca = a.renderer->material.color;
    const Color& cb = b.renderer->material.color;
    if (ca.r != cb.r) return ca.r < cb.r;
    if (ca.g != cb.g) return ca.g < cb.g;
    if (ca.b != cb.b) return ca.b < cb.b;
    if (ca.a != cb.a) return ca.a < cb.a;
    const Material& ma = a.renderer->material;
    const Material& mb = b.renderer->material;
    if (ma.mainTextureScale.x != mb.mainTextureScale.x) return ma.mainTextureScale.x < mb.mainTextureScale.x;
    if (ma.mainTextureScale.y != mb.mainTextureScale.y) return ma.mainTextureScale.y < mb.mainTextureScale.y;
    if (ma.mainTextureOffset.x != mb.mainTextureOffset.x) return ma.mainTextureOffset.x < mb.mainTextureOffset.x;
    return ma.mainTextureOffset.y < mb.mainTextureOffset.y;
  });
  std::sort(casters_.begin(), casters_.end(), [](const Item& a, const Item& b) { return a.geometry < b.geometry; });

  // Built after both sorts, so that the matrix at index i belongs to item i and the casters start
  // at items_.size(). Sorting either list later would pair matrices with the wrong geometry.
  instances_.clear();
  for (const Item& item : items_) {
    // Sprites and particles face the camera; shapes keep their own rotation.
    instances_.push_back(ModelMatrix(item.position, item.sprite ? view.rotation : item.rotation, item.scale));
  }
  // No caster is a sprite, as blended items are never kept as casters, so their own rotation
  // always holds.
  for (const Item& item : casters_) instances_.push_back(ModelMatrix(item.position, item.rotation, item.scale));
  batchMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  drawCalls_ = 0;
  materialChanges_ = 0;
  // Stays bound as the array buffer until the last batch, because SetInstances points into
  // whatever is bound. A call in between that binds another array buffer would break it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Mat4)), instances_.data(),
               GL_STREAM_DRAW);

  glEnable(GL_DEPTH_TEST);
  // Equal depth must pass: the sky is drawn exactly at the far plane, the value a cleared depth
  // buffer holds.
  glDepthFunc(GL_LEQUAL);
  // Both sides of a face are drawn: the built-in shapes are not all wound the same way, and a
  // mirrored scale turns the winding round. The fragment shader flips the normal to suit.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  if (shadows) {
    // The map stays while neither the sun's view nor anything that casts has moved.
    const std::uint64_t key = ShadowKey(lightViewProj);
    if (!shadowDrawn_ || key != shadowKey_) DrawShadowMap(lightViewProj, items_.size());
    shadowKey_ = key;
    shadowDrawn_ = true;
  } else if (shadowDrawn_) {
    // Left over from a level's sun, it would shadow a view that has none.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    shadowDrawn_ = false;
  }

  const Vector3 sun = Direction(settings.sunDirection, Vector3{0, 1, 0});
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, view.viewProjection.m);
  glUniformMatrix4fv(uLightViewProj_, 1, GL_FALSE, lightViewProj.m);
  glUniform3f(uCamera_, view.position.x, view.position.y, view.position.z);
  glUniform4f(uFogColor_, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b, 1);
  glUniform1f(uFogDensity_, settings.fog ? settings.fogDensity : 0.0f);
  glUniform3f(uSunDir_, sun.x, sun.y, sun.z);
  glUniform3f(uSunColor_, settings.sunColor.r, settings.sunColor.g, settings.sunColor.b);
  glUniform3f(uSkyAmbient_, settings.skyAmbient.r, settings.skyAmbient.g, settings.skyAmbient.b);
  glUniform3f(uGroundAmbient_, settings.groundAmbient.r, settings.groundAmbient.g, settings.groundAmbient.b);
  // Unit 0 holds each batch's picture, unit 1 the shadow map. Unit 0 is made active again below,
  // since TextureFor and the batch loop bind to the active unit.
  glUniform1i(uTex_, 0);
  glUniform1i(uShadow_, 1);
  glActiveTexture(GL_TEXTURE1);
  // Before the first shadow map the lookup finds depth 1 everywhere: nothing is shadowed.
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glActiveTexture(GL_TEXTURE0);

  bool blending = false;
  // Starting as drawn is how a view without a main camera goes without a sky.
  bool skyDrawn = !view.fromCamera;
  GLuint boundVao = 0;
  for (std::size_t i = 0; i < items_.size();) {
    const Item& first = items_[i];
    const Material& m = first.renderer->material;
    std::size_t end = i + 1;
    while (end < items_.size() && SameBatch(first, items_[end])) ++end;
    // Reached once at most, at the first blended item, since sorting puts all opaque ones before
    // it.
    if (first.transparent && !blending) {
      // The sky has to be there before the first blended surface, or glass would be mixed with the
      // bare background instead of the sky.
      if (!skyDrawn) {
        DrawSky(settings, view);
        skyDrawn = true;
        glUseProgram(program_);
        // DrawSky bound its own vertex array; forgetting ours forces the bind below.
        boundVao = 0;
      }
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Comes after DrawSky, which turns depth writing back on. Blended surfaces are still hidden
      // by opaque ones, but do not cut away each other.
      glDepthMask(GL_FALSE);
      blending = true;
    }
    const Geometry& g = geometries_[static_cast<std::size_t>(first.geometry)];
    if (g.vao != boundVao) {
      glBindVertexArray(g.vao);
      boundVao = g.vao;
    }
    glBindTexture(GL_TEXTURE_2D, first.texture);
    // The material tints the model primitive's own colour; for built-in shapes that second factor
    // is the default Color.
    glUniform4f(uColor_, m.color.r * g.baseColor.r, m.color.g * g.baseColor.g, m.color.b * g.baseColor.b,
                m.color.a * g.baseColor.a);
    glUniform4f(uTiling_, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
    // Sprites and particles keep their picture's colours, without sun or shadow, but the fog still
    // reaches them.
    glUniform1f(uLit_, first.sprite ? 0.0f : 1.0f);
    ++materialChanges_;
    // Has to follow the bind above, as the pointers are stored in the bound vertex array.
    SetInstances(i);
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::size_t>(g.first) * sizeof(unsigned)),
                            static_cast<GLsizei>(end - i));
    ++drawCalls_;
    i = end;
  }
  // With no blended item the loop never came to the sky, so it is drawn last.
  if (!skyDrawn) DrawSky(settings, view);
  // glClear obeys the depth mask: left off, the next frame's clear would not reset the depth
  // buffer.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace seeker::desktop
