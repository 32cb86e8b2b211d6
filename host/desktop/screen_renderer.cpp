/*
 * Turns the active widgets and the test ads into a stream of tinted, textured triangles in screen
 * pixels. Draw sets the GL state, then DrawWidget picks a routine by component type, which finds
 * its place with WidgetRect and queues vertices for shapes, text or pictures. Vertices gather
 * under one current texture, and Flush sends them when another texture is needed or the frame
 * ends, so later widgets land on top of earlier ones. On the way the places of buttons, joystick
 * and ads are recorded, and they stand until the next Draw. Construction, drawing and destruction
 * all need a current GL context.
 */
#include "host/desktop/screen_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "core/components/input.h"
#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"
#include "host/desktop/theme.h"

namespace seeker::desktop {

namespace {

// The atlas: the regular face's glyphs, the bold face's below them, then the shapes.
constexpr int kAtlasWidth = Font::kBitmapSize;
constexpr int kBoldTop = Font::kBitmapSize;
constexpr int kShapesTop = 2 * Font::kBitmapSize;
constexpr int kAtlasHeight = kShapesTop + 160;
constexpr int kDiscSize = 128;
// In the shapes band: a white block, a disc with a crisp edge, and one with a blurred edge.
constexpr float kWhiteX = 4, kWhiteY = kShapesTop + 4;
// The discs span columns 16 to 144 and 160 to 288, so the atlas must be at least 288 wide. The
// empty columns between the shapes keep linear filtering from mixing neighbours.
constexpr int kSharpDiscX = 16, kSoftDiscX = 16 + kDiscSize + 16;

// Positions arrive in pixels with y down, while clip space has y up, hence the flip. On a 1080 x
// 1920 screen (0, 0) becomes (-1, 1) and (540, 960) becomes (0, 0).
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Red goes in the lowest byte, so on a little-endian machine the bytes lie in memory as r, g, b,
// a, the order the colour attribute reads. Opaque red packs to 0xFF0000FF. Channels outside 0 to 1
// are clamped first, since an overflow would spill into the next channel.
std::uint32_t Pack(Color c) {
  auto byte = [](float f) { return static_cast<std::uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
  return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

GLuint MakeTexture(int w, int h, const std::uint8_t* rgba, bool smooth) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Coverage of a disc of the atlas at (x, y) from its centre: 1 inside, falling to 0 at the rim,
// over a pixel (crisp) or over the outer half of the radius (soft).
float DiscCoverage(float distance, bool soft) {
  // The rim is at 64 texels. The crisp disc gives 0.5 at distance 63.5; the soft one is still 1 at
  // 32, 0.5 at 48 and 0 at 64, eased by a smoothstep so that neither end of the blur shows a line.
  const float rim = kDiscSize / 2.0f;
  if (!soft) return std::clamp(rim - distance, 0.0f, 1.0f);
  const float t = std::clamp((rim - distance) / (rim * 0.5f), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The test ads' own colours, kept apart from the game's look.
constexpr Color kAdGround{0.10f, 0.10f, 0.14f, 1};
constexpr Color kBanner{0.98f, 0.80f, 0.20f, 1};
constexpr Color kText{1, 1, 1, 1};

// U and V turn atlas texels into texture coordinates. Row 0 is the first row uploaded, so v grows
// downwards, as screen y does.
constexpr float U(float x) { return x / kAtlasWidth; }
constexpr float V(float y) { return y / kAtlasHeight; }

}  // namespace

ScreenRenderer::ScreenRenderer(const char* fontFile, const char* boldFontFile)
    : regular_(fontFile), bold_(boldFontFile) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight * 4, 0);
  // Each texel written is white with its coverage in alpha. The shader multiplies by the vertex
  // colour, so one atlas serves every tint, and filtering along an edge fades the alpha without
  // darkening the colour.
  auto put = [&](int x, int y, float alpha) {
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kAtlasWidth + x) * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
  };
  for (const auto& [font, top] : {std::pair<const Font*, int>{&regular_, 0}, {&bold_, kBoldTop}}) {
    const std::vector<std::uint8_t>& coverage = font->Coverage();
    for (int y = 0; y < Font::kBitmapSize; ++y)
      for (int x = 0; x < Font::kBitmapSize; ++x)
        put(x, top + y, coverage[static_cast<std::size_t>(y) * Font::kBitmapSize + x] / 255.0f);
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) put(x, kShapesTop + y, 1);
  for (const auto& [left, soft] : {std::pair<int, bool>{kSharpDiscX, false}, {kSoftDiscX, true}})
    for (int y = 0; y < kDiscSize; ++y)
      for (int x = 0; x < kDiscSize; ++x) {
        // Distances are measured from texel centres, hence the half. The disc's centre falls on
        // the corner shared by its four middle texels, which makes its quarters mirror images, as
        // RoundRect needs.
        const float dx = static_cast<float>(x) + 0.5f - kDiscSize / 2.0f;
        const float dy = static_cast<float>(y) + 0.5f - kDiscSize / 2.0f;
        put(left + x, kShapesTop + y, DiscCoverage(std::sqrt(dx * dx + dy * dy), soft));
      }
  atlas_ = MakeTexture(kAtlasWidth, kAtlasHeight, rgba.data(), true);

  program_ = BuildProgram(kVertex, kFragment);
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  uTex_ = glGetUniformLocation(program_, "uTex");
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  // The buffer must be bound before the attribute pointers are set: each pointer records the
  // buffer bound at that moment in the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised, so the shader sees the four packed bytes as 0 to 1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, rgba)));
  glBindVertexArray(0);
  // Room for 16384 quads, six vertices each. Clearing a vector keeps its capacity, so ordinary
  // frames do not allocate here.
  vertices_.reserve(6 * 16384);
  buttons_.reserve(64);
  pictures_.reserve(64);
  allButtons_.reserve(64);
}

ScreenRenderer::~ScreenRenderer() {
  ForgetTextures();
  glDeleteTextures(1, &atlas_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

// Queued vertices may still refer to a picture, so they are sent before the names are deleted.
// Draw ends with a flush, so between frames nothing is left to send. Uploads are found by the
// texture's address, so this must run before the textures go: a new one at an old address would be
// taken for the old.
void ScreenRenderer::ForgetTextures() {
  Flush();
  for (const Upload& u : pictures_) glDeleteTextures(1, &u.name);
  pictures_.clear();
  // The current name may just have been deleted, and GL can hand it out again. Zero makes the next
  // UseTexture start afresh.
  current_ = 0;
}

GLuint ScreenRenderer::PictureTexture(const Texture* texture) {
  const int w = texture->Width(), h = texture->Height();
  // A picture without a size, or with fewer than four bytes per pixel, gives 0, and Picture then
  // falls back to a plain colour. The upload below reads w * h * 4 bytes, so it relies on this
  // check.
  if (w <= 0 || h <= 0 || texture->Pixels().size() < static_cast<std::size_t>(w) * h * 4) return 0;
  const auto* live = dynamic_cast<const CameraTexture*>(texture);
  // Textures other than live cameras stay at frame 0, so they are uploaded once and again only if
  // their size changes. A camera is uploaded whenever its frame count differs from the stored one.
  const std::int64_t frame = live ? live->FrameCount() : 0;
  Upload* upload = nullptr;
  for (Upload& u : pictures_)
    if (u.texture == texture) upload = &u;
  if (upload && upload->frame == frame && upload->width == w && upload->height == h) return upload->name;
  // A frame drawn before this one may still use the texture: send what was queued first.
  Flush();
  if (!upload) {
    // Size 0 x 0 and frame -1 match no real picture, so the first pass always takes the path that
    // allocates storage.
    pictures_.push_back({texture, 0, 0, 0, -1});
    upload = &pictures_.back();
    glGenTextures(1, &upload->name);
    glBindTexture(GL_TEXTURE_2D, upload->name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeats rather than clamps, because a material's tiling can take the coordinates beyond 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  glBindTexture(GL_TEXTURE_2D, upload->name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A live camera refreshes its pixels in place every frame: the storage stays, the pixels move.
  if (upload->width == w && upload->height == h)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texture->Pixels().data());
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture->Pixels().data());
  upload->width = w;
  upload->height = h;
  upload->frame = frame;
  glBindTexture(GL_TEXTURE_2D, current_);
  return upload->name;
}

void ScreenRenderer::Picture(const ScreenRect& r, const Texture* texture, const Material& material) {
  const GLuint name = texture ? PictureTexture(texture) : 0;
  // No picture (yet): the material's colour alone.
  if (!name) {
    Rect(r, material.color);
    return;
  }
  // This comes after PictureTexture, which may flush what was queued under the previous texture.
  // The new vertices must be queued only once the picture is current.
  UseTexture(name);
  const std::uint32_t rgba = Pack(material.color);
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  // The offset is the coordinate at the top-left corner and the scale is how many times the
  // picture repeats across the rect. Offset 0 with scale 2 runs from 0 to 2 and shows it twice
  // each way.
  const float u0 = material.mainTextureOffset.x, v0 = material.mainTextureOffset.y;
  const float u1 = u0 + material.mainTextureScale.x, v1 = v0 + material.mainTextureScale.y;
  for (const Vertex& v : {Vertex{x0, y0, u0, v0, rgba}, Vertex{x1, y0, u1, v0, rgba}, Vertex{x1, y1, u1, v1, rgba},
                          Vertex{x0, y0, u0, v0, rgba}, Vertex{x1, y1, u1, v1, rgba}, Vertex{x0, y1, u0, v1, rgba}})
    vertices_.push_back(v);
}

// Works from the root down by recursion: each object is placed in its parent's final rect, so a
// parent's tween carries its children along. The root's parent is the whole screen, taken from
// screen_, which Draw must have set. An object without a layout passes its parent's rect on
// unchanged.
ScreenRect ScreenRenderer::WidgetRect(const SceneObject& object, float scale) const {
  const ScreenRect parent =
      object.Parent() ? WidgetRect(*object.Parent(), scale) : ScreenRect{0, 0, screen_.x, screen_.y};
  const RectLayout* layout = object.GetComponent<RectLayout>();
  ScreenRect r = layout ? layout->Place(parent, scale) : parent;
  // A tweened widget sits where its tweener has taken it: its local position in reference
  // units (y up, as the tweens are written), its local scale about the layout's pivot.
  if (object.GetComponent<TweenPosition>()) {
    const Vector3 p = object.GetTransform().LocalPosition();
    r.x += p.x * scale;
    r.y -= p.y * scale;
  }
  if (object.GetComponent<TweenScale>()) {
    const Vector3 k = object.GetTransform().LocalScale();
    const Vector2 pivot = layout ? layout->pivot : Vector2{0.5f, 0.5f};
    const float w = r.width * k.x, h = r.height * k.y;
    // Moves the corner so that the pivot stays put. A width of 100 at scale 0.5 becomes 50, and
    // with the pivot at 0.5 the left edge moves in by 25.
    r.x += (r.width - w) * pivot.x;
    r.y += (r.height - h) * pivot.y;
    r.width = std::max(0.0f, w);
    // A tween that swings below zero gives an empty rect here, not one turned inside out.
    r.height = std::max(0.0f, h);
  }
  return r;
}

// Must be called before vertices are queued, since a batch has a single texture. Asking for the
// one already in use costs nothing, which is how consecutive atlas shapes and text share a draw
// call.
void ScreenRenderer::UseTexture(GLuint texture) {
  if (texture != current_) {
    Flush();
    current_ = texture;
  }
}

// Relies on Draw having bound the program, the vertex array and the vertex buffer. An empty queue
// makes no draw call and is not counted.
void ScreenRenderer::Flush() {
  if (vertices_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, current_);
  // Fresh storage for each batch lets the driver keep the previous one until its draw has
  // finished, without waiting.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  ++drawCalls_;
  vertices_.clear();
}

// Two triangles sharing the diagonal from top-left to bottom-right. It only queues them; the
// caller has already chosen the texture.
void ScreenRenderer::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                          std::uint32_t rgba) {
  for (const Vertex& v : {Vertex{x0, y0, u0, v0, rgba}, Vertex{x1, y0, u1, v0, rgba}, Vertex{x1, y1, u1, v1, rgba},
                          Vertex{x0, y0, u0, v0, rgba}, Vertex{x1, y1, u1, v1, rgba}, Vertex{x0, y1, u0, v1, rgba}})
    vertices_.push_back(v);
}

void ScreenRenderer::Rect(const ScreenRect& r, Color c) {
  UseTexture(atlas_);
  // All four corners sample the middle of the 8 x 8 white block, where filtering can reach only
  // white texels, so the result is exactly the given colour.
  const float u = U(kWhiteX), v = V(kWhiteY);
  Quad(r.x, r.y, r.x + r.width, r.y + r.height, u, v, u, v, Pack(c));
}

void ScreenRenderer::Gradient(const ScreenRect& r, Color top, Color bottom) {
  UseTexture(atlas_);
  const float u = U(kWhiteX), v = V(kWhiteY);
  const std::uint32_t a = Pack(top), b = Pack(bottom);
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  // The upper corners carry one colour and the lower ones the other, and the rasteriser blends
  // between them.
  for (const Vertex& p : {Vertex{x0, y0, u, v, a}, Vertex{x1, y0, u, v, a}, Vertex{x1, y1, u, v, b},
                          Vertex{x0, y0, u, v, a}, Vertex{x1, y1, u, v, b}, Vertex{x0, y1, u, v, b}})
    vertices_.push_back(p);
}

// Nine pieces of a disc of the atlas: its quarters at the corners, its middle stretched
// along the edges and over the inside.
void ScreenRenderer::RoundRect(const ScreenRect& r, float radius, Color c, bool soft) {
  if (r.width <= 0 || r.height <= 0) return;
  UseTexture(atlas_);
  // Held to half the shorter side so that opposite corners cannot overlap. A 200 x 60 rect with
  // radius 100 gets 30: columns at 0, 30, 170 and 200, rows at 0, 30, 30 and 60. The empty middle
  // row is skipped below, leaving a pill.
  const float k = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
  const float left = static_cast<float>(soft ? kSoftDiscX : kSharpDiscX), top = kShapesTop;
  const float xs[4] = {r.x, r.x + k, r.x + r.width - k, r.x + r.width};
  const float ys[4] = {r.y, r.y + k, r.y + r.height - k, r.y + r.height};
  const float half = kDiscSize / 2.0f;
  // The two middle coordinates are equal, so the centre pieces stretch a single line of the disc
  // instead of scaling its curve.
  const float us[4] = {U(left), U(left + half), U(left + half), U(left + kDiscSize)};
  const float vs[4] = {V(top), V(top + half), V(top + half), V(top + kDiscSize)};
  const std::uint32_t rgba = Pack(c);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
        Quad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], rgba);
}

void ScreenRenderer::Disc(Vector2 center, float radius, Color c) {
  RoundRect({center.x - radius, center.y - radius, 2 * radius, 2 * radius}, radius, c);
}

void ScreenRenderer::Text(std::string_view text, const ScreenRect& r, float pixelHeight, Color c, bool bold,
                          TextAlignment alignment) {
  if (text.empty() || r.width <= 0 || r.height <= 0) return;
  const Font& font = bold ? bold_ : regular_;
  const float top = bold ? kBoldTop : 0;
  // Fit settles the height and the number of lines first. The loop below must break lines with the
  // same width and scale, or the centring would be wrong.
  const FittedText fit = font.Fit(text, r.width, r.height, pixelHeight);
  UseTexture(atlas_);
  const float height = fit.pixelHeight;
  const float scale = height / Font::kBakedHeight;
  const float lineHeight = height * Font::kLineSpacing;
  const std::uint32_t rgba = Pack(c);
  // Centres the block of lines in the rect, then the letters in their line, then goes down by the
  // ascent to the baseline. With a rect 100 high, letters of 40 and one line of 50, the letters
  // start 25 + 5 = 30 below the top.
  float baseline = r.y + (r.height - fit.lines * lineHeight) * 0.5f + (lineHeight - height) * 0.5f + font.Ascent() * scale;
  for (std::size_t begin = 0; begin <= text.size();) {
    const std::size_t end = font.NextBreak(text, begin, r.width, scale);
    const float slack = r.width - font.LineWidth(text, begin, end, scale);
    float x = r.x + (alignment == TextAlignment::Left ? 0 : alignment == TextAlignment::Right ? slack : slack * 0.5f);
    for (std::size_t i = begin; i < end;) {
      // NextCodePoint moves i past the bytes it reads, so the loop has no step of its own and a
      // multi-byte character counts as one glyph.
      const Font::Glyph& g = font.GlyphOf(Font::NextCodePoint(text, i));
      const float x0 = x + g.xoff * scale, y0 = baseline + g.yoff * scale;
      Quad(x0, y0, x0 + (g.x1 - g.x0) * scale, y0 + (g.y1 - g.y0) * scale, U(g.x0), V(g.y0 + top), U(g.x1),
           V(g.y1 + top), rgba);
      x += g.xadvance * scale;
    }
    baseline += lineHeight;
    if (end >= text.size()) break;
    // A space at the break is swallowed so that the next line does not start with it. A break
    // inside a word drops nothing.
    begin = Font::AtSpace(text, end) ? end + 1 : end;
  }
}

// Looks no further than the direct parent, so a widget nested deeper does not move with the
// button.
const Button* ScreenRenderer::ButtonUnder(const SceneObject& object) {
  if (const Button* b = object.GetComponent<Button>()) return b;
  return object.Parent() ? object.Parent()->GetComponent<Button>() : nullptr;
}

// All or nothing: a disabled or untouched button gives 0, a pressed or just released one the full
// lip. Face, label and icon all use this value, which keeps them together.
float ScreenRenderer::PressDepth(const Button* button, const ScreenInputState& input, float scale) const {
  if (!button || !button->Interactable() || (button != input.pressed && button != input.released)) return 0;
  return theme::kButtonLip * scale;
}

void ScreenRenderer::DrawPanel(const Panel& panel, float scale) {
  const ScreenRect r = WidgetRect(panel.Owner(), scale);
  const float radius = theme::kCornerRadius * scale;
  const float blur = theme::kShadowBlur * scale;
  // Grown by the blur on each side and moved down. Its corner radius grows by the same amount, so
  // the soft edge follows the panel's own corners.
  const ScreenRect shadow{r.x - blur, r.y - blur + theme::kShadowOffset * scale, r.width + 2 * blur, r.height + 2 * blur};
  switch (panel.style) {
    case PanelStyle::Overlay:
      // Buttons drawn so far lie beneath and stop taking presses; those drawn afterwards, the
      // panel's own among them, are added again. allButtons_ is left alone, so it still lists the
      // covered ones.
      buttons_.clear();
      joystickShown_ = false;
      Gradient(r, theme::kBackgroundTop, theme::kBackgroundBottom);
      break;
    case PanelStyle::Screen: Gradient(r, theme::kBackgroundTop, theme::kBackgroundBottom); break;
    case PanelStyle::Dialog:
      // What lies beneath stays in sight, dimmed, and takes no presses while the dialog shows.
      Rect({0, 0, screen_.x, screen_.y}, theme::kDim);
      buttons_.clear();
      joystickShown_ = false;
      RoundRect(shadow, radius + blur, theme::kShadow, true);
      RoundRect(r, radius, theme::kSurfaceRaised);
      break;
    case PanelStyle::Badge: RoundRect(r, r.height * 0.5f, theme::kBadge); break;
    case PanelStyle::Shade: RoundRect(r, radius, theme::kShade); break;
    case PanelStyle::Card:
      RoundRect(shadow, radius + blur, theme::kShadow, true);
      RoundRect(r, radius, theme::kSurface);
      break;
  }
}

void ScreenRenderer::DrawButton(Button& button, const ScreenInputState& input, float scale) {
  const ScreenRect r = WidgetRect(button.Owner(), scale);
  const bool enabled = button.Interactable();
  const float radius = theme::kCornerRadius * scale;
  const float lip = theme::kButtonLip * scale;
  const float depth = PressDepth(&button, input, scale);
  const Color face = enabled ? theme::FaceOf(button.style) : theme::kDisabled;
  // Only a raised button casts a shadow; a pressed or disabled one lies flat.
  if (enabled && depth == 0) {
    const float blur = theme::kShadowBlur * scale * 0.6f;
    RoundRect({r.x - blur, r.y - blur + lip, r.width + 2 * blur, r.height + 2 * blur}, radius + blur, theme::kShadow,
              true);
  }
  if (&button == input.focused) {
    const float w = theme::kFocusWidth * scale;
    // Painted before the lip and face, which cover its middle and leave just a border showing.
    RoundRect({r.x - w, r.y - w, r.width + 2 * w, r.height + 2 * w}, radius + w, theme::kFocus);
  }
  // The face stands on its lip; pressed, it sinks onto it.
  RoundRect({r.x, r.y + lip, r.width, r.height - lip}, radius, theme::Shade(face, 0.62f));
  // Lip and face are both shorter than the rect by the lip. With height 100 and lip 8, the face
  // covers 0 to 92 and the lip 8 to 100; pressed, the face covers 8 to 100 and hides the lip
  // exactly.
  RoundRect({r.x, r.y + depth, r.width, r.height - lip}, radius, depth > 0 ? theme::Shade(face, 0.85f) : face);
  // The recorded rect is the full one and does not move with the press, so the area that takes a
  // press stays the same while the face sinks.
  allButtons_.push_back({Handle<Button>(&button), r});
  if (enabled) buttons_.push_back({Handle<Button>(&button), r});
}

void ScreenRenderer::DrawLabel(const TextLabel& label, const ScreenInputState& input, float scale) {
  ScreenRect r = WidgetRect(label.Owner(), scale);
  const Button* button = ButtonUnder(label.Owner());
  theme::LabelLook look = theme::LookOf(label.style);
  if (button) {
    look = theme::LookOnButton(label.style, button->style, button->Interactable());
    // On the face, above its lip; down with it when pressed.
    r.y += PressDepth(button, input, scale);
    // Text is centred in its rect, so leaving out the lip centres it on the face.
    r.height -= theme::kButtonLip * scale;
  }
  std::string_view text = label.Text();
  // While a counter has something to show, it replaces the label's own text; the style and the
  // fitting stay the same.
  if (const CountUp* count = label.Owner().GetComponent<CountUp>(); count && !count->Shown().empty())
    text = count->Shown();
  Text(text, r, r.height * look.heightFraction, look.color, look.bold, label.alignment);
}

void ScreenRenderer::DrawFill(const FillSprite& fill, float scale) {
  const ScreenRect r = WidgetRect(fill.Owner(), scale);
  if (fill.Owner().GetComponent<Button>()) {
    // A button's own meter (an effect's cooldown): the part still recharging is shaded.
    const float lip = theme::kButtonLip * scale;
    // With a width of 200 and a fill of 0.25, the shade starts at 50 and is 150 wide. At 1 nothing
    // is drawn.
    const float filled = r.width * fill.FillAmount();
    if (fill.FillAmount() < 1)
      RoundRect({r.x + filled, r.y, r.width - filled, r.height - lip}, theme::kCornerRadius * scale, theme::kCooldown);
    return;
  }
  const float radius = r.height * 0.5f;
  RoundRect(r, radius, theme::kMeterTrack);
  // A nearly empty meter stays inside its track, because RoundRect reduces the radius to half the
  // narrow width, and at 0 it draws nothing.
  RoundRect({r.x, r.y, r.width * fill.FillAmount(), r.height}, radius, theme::kMeter);
}

// Types are compared by address, so only a component that reports exactly one of these types is
// drawn, and the casts rely on that match. Other components pass through without effect.
void ScreenRenderer::DrawWidget(Component& c, const ScreenInputState& input, float scale) {
  const ComponentType& type = c.GetType();
  if (&type == &TextLabel::StaticType()) {
    DrawLabel(static_cast<const TextLabel&>(c), input, scale);
  } else if (&type == &FillSprite::StaticType()) {
    DrawFill(static_cast<const FillSprite&>(c), scale);
  } else if (&type == &Button::StaticType()) {
    DrawButton(static_cast<Button&>(c), input, scale);
  } else if (&type == &Panel::StaticType()) {
    DrawPanel(static_cast<const Panel&>(c), scale);
  } else if (&type == &TextureWidget::StaticType()) {
    const auto& widget = static_cast<const TextureWidget&>(c);
    const Texture* picture = widget.mainTexture.Get();
    // The widget's own texture wins; the material's is used when it has none.
    if (!picture) picture = widget.material.mainTexture.Get();
    ScreenRect r = WidgetRect(widget.Owner(), scale);
    // An icon on a button goes down with its face.
    if (const Button* button = widget.Owner().Parent() ? widget.Owner().Parent()->GetComponent<Button>() : nullptr)
      r.y += PressDepth(button, input, scale);
    Picture(r, picture, widget.material);
  } else if (&type == &OnScreenJoystick::StaticType()) {
    const auto& stick = static_cast<const OnScreenJoystick&>(c);
    joystickShown_ = true;
    joystickRect_ = WidgetRect(stick.Owner(), scale);
    joystickRadius_ = stick.radius * scale;
    // At rest the stick sits in the middle of its rect. While held, it is drawn round the centre
    // given by the input.
    const Vector2 center = input.joystickHeld ? input.joystickCenter : joystickRect_.Center();
    Disc(center, joystickRadius_, Color{1, 1, 1, 0.18f});
    const Vector2 thumb = center + input.joystickThumb;
    Disc({thumb.x, thumb.y + 6 * scale}, joystickRadius_ * 0.47f, theme::kShadow);
    Disc(thumb, joystickRadius_ * 0.45f, Color{1, 1, 1, input.joystickHeld ? 0.8f : 0.55f});
  }
}

// Walks up to the root, so a panel of another style in between does not hide an overlay further
// up.
bool InOverlay(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (const Panel* panel = o->GetComponent<Panel>(); panel && panel->style == PanelStyle::Overlay) return true;
  return false;
}

void ScreenRenderer::Draw(World& world, Vector2 screen, const ScreenInputState& input) {
  screen_ = screen;
  buttons_.clear();
  allButtons_.clear();
  joystickShown_ = false;
  // Counts this renderer's own batches for the frame, ads included.
  drawCalls_ = 0;
  // Widgets cover each other by drawing order alone. The depth test is still off when Draw
  // returns, so code that needs it must turn it on again.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(uScreen_, screen.x, screen.y);
  glUniform1i(uTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  // The array buffer binding is not part of the vertex array's state, and Flush uploads into
  // whatever is bound here.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);

  const float scale = CanvasScale(screen);
  // Creation order is the level's tree order: a parent's widget lies under its children's.
  // What lies under an overlay panel comes after everything else, over it.
  for (const bool overlays : {false, true})
    for (Component* c : world.GetScene().AllComponents())
      if (c->IsAlive() && c->IsActiveAndEnabled() && InOverlay(c->Owner()) == overlays) DrawWidget(*c, input, scale);
  // Ads come after both passes, so they cover even the overlays.
  DrawAds(world, screen, scale);
  Flush();
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void ScreenRenderer::DrawAds(World& world, Vector2 screen, float scale) {
  const TestMediationService& ads = world.AdService();
  // Reset each frame, so an ad that has gone leaves no close button or banner rect behind.
  ads_ = AdOverlay{};
  const TestBannerState& banner = ads.Banner();
  // A standard banner of 320 x 50 points; the 1080-unit reference width is 360 points.
  const float point = scale * 3;
  if (banner.created && banner.loaded && banner.visible) {
    // At scale 1 a point is 3 pixels, so the banner is 960 x 150, centred at the bottom of a
    // screen 1080 wide. On a narrower shape the width is cut to the screen's.
    const float w = std::min(screen.x, 320 * point), h = 50 * point;
    ads_.banner = {(screen.x - w) * 0.5f, screen.y - h, w, h};
    ads_.bannerShown = true;
    const MediationColor& bg = banner.background;
    // The background strip spans the full width, so it shows on both sides of the banner.
    Rect({0, screen.y - h, screen.x, h}, Color{bg.r, bg.g, bg.b, bg.a});
    Rect(ads_.banner, kBanner);
    Text("Test ad: banner", ads_.banner, h * 0.45f, Color{0.1f, 0.1f, 0.1f, 1});
  }
  const auto& shown = ads.Shown();
  if (!shown) return;
  ads_.fullScreen = true;
  Rect({0, 0, screen.x, screen.y}, kAdGround);
  const float side = 140 * scale;
  // In the top right corner, 30 units from both edges: at scale 1 on a width of 1080 it starts at
  // x = 910 and is 140 wide.
  ads_.close = {screen.x - side - 30 * scale, 30 * scale, side, side};
  char line[64];
  if (shown->format == MediationAdFormat::Rewarded) {
    Text("Test ad: rewarded video", {0, screen.y * 0.3f, screen.x, 150 * scale}, 90 * scale, kText);
    // Rounded up below, so the countdown does not show 0 while time remains: 1.2 s into the 5 s
    // video, 3.8 s are left and it reads 4.
    const double left = kRewardedVideoSeconds - (ads.Now() - shown->since);
    if (left > 0)
      std::snprintf(line, sizeof line, "Reward in %d s", static_cast<int>(std::ceil(left)));
    else
      std::snprintf(line, sizeof line, "Reward earned");
    Text(line, {0, screen.y * 0.45f, screen.x, 120 * scale}, 80 * scale, kBanner);
  } else {
    Text("Test ad: interstitial", {0, screen.y * 0.4f, screen.x, 150 * scale}, 90 * scale, kText);
  }
  RoundRect(ads_.close, side * 0.5f, Color{0.3f, 0.3f, 0.34f, 1});
  Text("X", ads_.close, side * 0.6f, theme::kText, true);
}

}  // namespace seeker::desktop
