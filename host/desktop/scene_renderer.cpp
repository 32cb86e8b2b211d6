#include "host/desktop/scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "core/components/particles.h"
#include "core/services/render_settings.h"

namespace seeker::desktop {

namespace {

// The side of a particle's square, in units of its renderer's scale.
constexpr float kParticleSize = 0.15f;

const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// One model matrix per instance: a batch of one material is one draw call.
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
uniform vec4 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(model) * aNormal;
  vUv = aUv * uTiling.xy + uTiling.zw;
  gl_Position = uViewProj * world;
}
)";

// Exponential squared fog, as phones draw it: f = exp(-(density * distance)^2).
const char* kFragment = R"(
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uCamera;
uniform vec4 uFogColor;
uniform float uFogDensity;
uniform float uLit;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * uColor;
  if (c.a < 0.01) discard;
  vec3 n = normalize(vNormal);
  float diffuse = abs(dot(n, normalize(vec3(0.35, 0.85, -0.4))));
  c.rgb *= mix(1.0, 0.55 + 0.45 * diffuse, uLit);
  float d = uFogDensity * length(vWorld - uCamera);
  c.rgb = mix(uFogColor.rgb, c.rgb, clamp(exp(-d * d), 0.0, 1.0));
  fragColor = c;
}
)";

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

void AddQuad(std::vector<Vertex>& vs, std::vector<unsigned>& is, Vector3 center, Vector3 right, Vector3 up,
             Vector3 normal) {
  const auto base = static_cast<unsigned>(vs.size());
  const Vector3 corners[4] = {center - right - up, center + right - up, center + right + up, center - right + up};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    vs.push_back({corners[i].x, corners[i].y, corners[i].z, normal.x, normal.y, normal.z, uv[i][0], uv[i][1]});
  for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) is.push_back(base + i);
}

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
  for (int i = 0; i <= kSides; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / kSides;
    const float c = std::cos(a), s = std::sin(a);
    const float u = static_cast<float>(i) / kSides;
    vs.push_back({0.5f * c, -0.5f, 0.5f * s, c, 0, s, u, 0});
    vs.push_back({0.5f * c, 0.5f, 0.5f * s, c, 0, s, u, 1});
  }
  for (unsigned i = 0; i < kSides; ++i) {
    const unsigned a = base + 2 * i;
    for (unsigned k : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) is.push_back(k);
  }
  for (float y : {-0.5f, 0.5f}) {
    const auto center = static_cast<unsigned>(vs.size());
    vs.push_back({0, y, 0, 0, y * 2, 0, 0.5f, 0.5f});
    for (int i = 0; i <= kSides; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / kSides;
      vs.push_back({0.5f * std::cos(a), y, 0.5f * std::sin(a), 0, y * 2, 0, 0.5f + 0.5f * std::cos(a),
                    0.5f + 0.5f * std::sin(a)});
    }
    for (unsigned i = 0; i < kSides; ++i)
      for (unsigned k : {center, center + 1 + i, center + 2 + i}) is.push_back(k);
  }
}

void AddSphere(std::vector<Vertex>& vs, std::vector<unsigned>& is) {
  constexpr int kRings = 16, kSegments = 24;
  const auto base = static_cast<unsigned>(vs.size());
  for (int r = 0; r <= kRings; ++r) {
    const float phi = kPi * static_cast<float>(r) / kRings;
    for (int s = 0; s <= kSegments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / kSegments;
      const Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      vs.push_back({n.x * 0.5f, n.y * 0.5f, n.z * 0.5f, n.x, n.y, n.z, static_cast<float>(s) / kSegments,
                    1 - static_cast<float>(r) / kRings});
    }
  }
  for (unsigned r = 0; r < kRings; ++r)
    for (unsigned s = 0; s < kSegments; ++s) {
      const unsigned a = base + r * (kSegments + 1) + s, b = a + kSegments + 1;
      for (unsigned k : {a, b, a + 1, a + 1, b, b + 1}) is.push_back(k);
    }
}

// Column-major rotation-scale-translation of a transform.
Mat4 ModelMatrix(Vector3 position, Quaternion rotation, Vector3 scale) {
  const Vector3 x = rotation * Vector3{scale.x, 0, 0};
  const Vector3 y = rotation * Vector3{0, scale.y, 0};
  const Vector3 z = rotation * Vector3{0, 0, scale.z};
  Mat4 m;
  const float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
  std::copy(v, v + 16, m.m);
  return m;
}

bool IsTransparent(const Renderer& r) { return r.material.color.a < 0.999f; }

}  // namespace

// Neighbours after sorting that draw the same shape with the same material share a draw call.
bool SceneRenderer::SameBatch(const Item& a, const Item& b) {
  const Material& ma = a.renderer->material;
  const Material& mb = b.renderer->material;
  return a.shape == b.shape && a.texture == b.texture && a.sprite == b.sprite && a.transparent == b.transparent &&
         ma.color == mb.color && ma.mainTextureScale == mb.mainTextureScale &&
         ma.mainTextureOffset == mb.mainTextureOffset;
}

namespace {

}  // namespace

CameraView MainCameraView(Scene& scene, float aspect) {
  CameraView view;
  bool found = false;
  for (Component* c : scene.AllComponents()) {
    auto* camera = dynamic_cast<Camera*>(c);
    if (!camera || !camera->IsAlive()) continue;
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
  const Vector3 r = inv * Vector3{1, 0, 0}, u = inv * Vector3{0, 1, 0}, f = inv * Vector3{0, 0, 1};
  const Vector3 t = inv * (-view.position);
  Mat4 viewM;
  const float v[16] = {r.x, r.y, -r.z, 0, u.x, u.y, -u.z, 0, f.x, f.y, -f.z, 0, t.x, t.y, -t.z, 1};
  std::copy(v, v + 16, viewM.m);
  const float n = std::max(view.nearClip, 1e-3f), fa = std::max(view.farClip, n * 2);
  const float k = 1.0f / std::tan(view.fieldOfView * kDeg2Rad * 0.5f);
  Mat4 proj;
  const float p[16] = {k / std::max(aspect, 1e-3f), 0, 0, 0, 0, k, 0, 0, 0, 0, (fa + n) / (n - fa), -1,
                       0, 0, 2 * fa * n / (n - fa), 0};
  std::copy(p, p + 16, proj.m);
  view.viewProjection = Mat4::Multiply(proj, viewM);
  return view;
}

void ScreenRay(const CameraView& view, Vector2 pixel, Vector2 screenSize, Vector3& origin, Vector3& direction) {
  const float ndcX = pixel.x / screenSize.x * 2 - 1;
  const float ndcY = 1 - pixel.y / screenSize.y * 2;
  const float k = std::tan(view.fieldOfView * kDeg2Rad * 0.5f);
  const Vector3 local{ndcX * k * view.aspect, ndcY * k, 1};
  origin = view.position;
  direction = (view.rotation * local).Normalized();
}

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

  std::vector<Vertex> vs;
  std::vector<unsigned> is;
  auto shape = [&](ShapeKind kind, auto build) {
    const auto first = static_cast<GLsizei>(is.size());
    build();
    shapes_[static_cast<int>(kind)] = {static_cast<GLsizei>(is.size()) - first, first};
  };
  shape(ShapeKind::Box, [&] { AddBox(vs, is); });
  shape(ShapeKind::Plane, [&] { AddQuad(vs, is, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0}); });
  shape(ShapeKind::Cylinder, [&] { AddCylinder(vs, is); });
  shape(ShapeKind::Sphere, [&] { AddSphere(vs, is); });
  shape(ShapeKind::Quad, [&] { AddQuad(vs, is, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1}); });
  // No mesh assets are loaded yet: a mesh draws as its bounding box.
  shapes_[static_cast<int>(ShapeKind::Mesh)] = shapes_[static_cast<int>(ShapeKind::Box)];

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vs.size() * sizeof(Vertex)), vs.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(is.size() * sizeof(unsigned)), is.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  glGenBuffers(1, &instanceVbo_);
  for (GLuint column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(3 + column);
    glVertexAttribDivisor(3 + column, 1);
  }
  glBindVertexArray(0);

  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  items_.reserve(1024);
  instances_.reserve(1024);
  textures_.reserve(64);
}

SceneRenderer::~SceneRenderer() {
  ForgetTextures();
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

void SceneRenderer::ForgetTextures() {
  for (auto& [texture, name] : textures_) glDeleteTextures(1, &name);
  textures_.clear();
}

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

void SceneRenderer::Draw(Scene& scene, const RenderSettings& settings, const CameraView& view) {
  const auto start = std::chrono::steady_clock::now();
  items_.clear();
  for (Component* c : scene.AllComponents()) {
    if (!c->IsAlive() || !c->IsActiveAndEnabled() || !c->GetType().IsA(Renderer::StaticType())) continue;
    const auto& r = static_cast<const Renderer&>(*c);
    const Transform& t = r.GetTransform();
    Item item{&r, 0, white_, IsTransparent(r), false, 0, t.Position(), t.LossyScale()};
    if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(&r)) {
      item.shape = static_cast<int>(ShapeKind::Quad);
      item.texture = TextureFor(sprite->sprite.Get());
      item.transparent = true;
      item.sprite = true;
    } else if (const auto* mesh = dynamic_cast<const MeshRenderer*>(&r)) {
      // A shape written at run time may be any number: unknown ones draw as a box.
      const int shape = static_cast<int>(mesh->shape);
      item.shape = shape >= 0 && shape < static_cast<int>(std::size(shapes_)) ? shape : static_cast<int>(ShapeKind::Box);
      item.texture = TextureFor(r.material.mainTexture.Get());
    } else if (dynamic_cast<const ParticleSystemRenderer*>(&r)) {
      // Each particle a small square facing the camera, in the renderer's material and
      // sorting order among the transparent surfaces.
      const auto* system = r.Owner().GetComponent<ParticleSystem>();
      if (!system) continue;
      item.shape = static_cast<int>(ShapeKind::Quad);
      item.texture = TextureFor(r.material.mainTexture.Get());
      item.transparent = true;
      item.sprite = true;
      item.scale = item.scale * kParticleSize;
      for (const ParticleSystem::Particle& particle : system->Particles()) {
        item.position = particle.position;
        item.distance = Vector3::SqrDistance(particle.position, view.position);
        items_.push_back(item);
      }
      continue;
    } else {
      continue;  // a renderer this window does not know how to draw
    }
    item.distance = Vector3::SqrDistance(item.position, view.position);
    items_.push_back(item);
  }
  // Opaque by material, then transparent by sorting order and back to front.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.transparent) {
      if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
      return a.distance > b.distance;
    }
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
    if (ma.mainTextureOffset.y != mb.mainTextureOffset.y) return ma.mainTextureOffset.y < mb.mainTextureOffset.y;
    return a.shape < b.shape;
  });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(program_);
  glBindVertexArray(vao_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, view.viewProjection.m);
  glUniform3f(uCamera_, view.position.x, view.position.y, view.position.z);
  glUniform4f(uFogColor_, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b, 1);
  glUniform1f(uFogDensity_, settings.fog ? settings.fogDensity : 0.0f);
  glUniform1i(uTex_, 0);
  glActiveTexture(GL_TEXTURE0);

  instances_.clear();
  for (const Item& item : items_) {
    // Sprites and particles face the camera; shapes keep their own rotation.
    instances_.push_back(
        ModelMatrix(item.position, item.sprite ? view.rotation : item.renderer->GetTransform().Rotation(), item.scale));
  }
  batchMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Mat4)), instances_.data(),
               GL_STREAM_DRAW);

  drawCalls_ = 0;
  materialChanges_ = 0;
  bool blending = false;
  for (std::size_t i = 0; i < items_.size();) {
    const Item& first = items_[i];
    const Material& m = first.renderer->material;
    std::size_t end = i + 1;
    while (end < items_.size() && SameBatch(first, items_[end])) ++end;
    if (first.transparent && !blending) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      blending = true;
    }
    glBindTexture(GL_TEXTURE_2D, first.texture);
    glUniform4f(uColor_, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform4f(uTiling_, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
    glUniform1f(uLit_, first.sprite ? 0.0f : 1.0f);
    ++materialChanges_;
    for (GLuint column = 0; column < 4; ++column)
      glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                            reinterpret_cast<void*>(i * sizeof(Mat4) + column * 4 * sizeof(float)));
    const ShapeRange& range = shapes_[first.shape];
    glDrawElementsInstanced(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::size_t>(range.first) * sizeof(unsigned)),
                            static_cast<GLsizei>(end - i));
    ++drawCalls_;
    i = end;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace seeker::desktop
