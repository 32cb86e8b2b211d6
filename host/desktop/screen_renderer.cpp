#include "host/desktop/screen_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <stb/stb_truetype.h>

#include "core/components/input.h"
#include "core/services/camera.h"
#include "core/services/device_state.h"
#include "core/services/gyroscope.h"

namespace seeker::desktop {

namespace {

constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 224;  // U+0020 .. U+00FF
constexpr int kAtlasSize = 1024;
constexpr float kBakedHeight = 64;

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

// The next code point of UTF-8 text; bytes that do not form one read as '?'.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return '?';
  std::uint32_t cp = b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// A line that ends at a space or a line break drops it; one that splits a word does not.
bool AtSpace(std::string_view text, std::size_t at) { return text[at] == ' ' || text[at] == '\n'; }

int GlyphIndex(std::uint32_t cp) {
  if (cp < kFirstGlyph || cp >= kFirstGlyph + kGlyphCount) cp = '?';
  return static_cast<int>(cp) - kFirstGlyph;
}

// Colours of the widgets and of the test ads.
constexpr Color kAdBackground{0.10f, 0.10f, 0.14f, 1};
constexpr Color kBannerColor{0.98f, 0.80f, 0.20f, 1};
constexpr Color kButtonColor{0.16f, 0.45f, 0.85f, 1};
constexpr Color kButtonPressed{0.10f, 0.30f, 0.60f, 1};
constexpr Color kButtonDisabled{0.40f, 0.42f, 0.46f, 1};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kTextDisabled{0.75f, 0.75f, 0.78f, 1};
constexpr Color kFocus{1, 0.85f, 0.2f, 1};

}  // namespace

ScreenRenderer::ScreenRenderer(const char* fontFile) {
  std::ifstream in(fontFile, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("no font file ") + fontFile + " (Debian package fonts-dejavu-core)");
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<unsigned char> coverage(kAtlasSize * kAtlasSize);
  glyphs_.resize(sizeof(stbtt_bakedchar) * kGlyphCount);
  auto* baked = reinterpret_cast<stbtt_bakedchar*>(glyphs_.data());
  if (stbtt_BakeFontBitmap(ttf.data(), 0, kBakedHeight, coverage.data(), kAtlasSize, kAtlasSize, kFirstGlyph,
                           kGlyphCount, baked) == 0)
    throw std::runtime_error(std::string("cannot read the font ") + fontFile);
  stbtt_fontinfo info;
  stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  bakedHeight_ = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, kBakedHeight);

  std::vector<std::uint8_t> rgba(coverage.size() * 4);
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = coverage[i];
  }
  font_ = MakeTexture(kAtlasSize, kAtlasSize, rgba.data(), true);

  constexpr int kDisc = 128;
  std::vector<std::uint8_t> disc(kDisc * kDisc * 4);
  for (int y = 0; y < kDisc; ++y)
    for (int x = 0; x < kDisc; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - kDisc / 2.0f, dy = static_cast<float>(y) + 0.5f - kDisc / 2.0f;
      const float edge = std::clamp(kDisc / 2.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      std::uint8_t* p = &disc[(y * kDisc + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(edge * 255);
    }
  disc_ = MakeTexture(kDisc, kDisc, disc.data(), true);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  white_ = MakeTexture(1, 1, white, false);

  program_ = BuildProgram(kVertex, kFragment);
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  uTex_ = glGetUniformLocation(program_, "uTex");
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, rgba)));
  glBindVertexArray(0);
  vertices_.reserve(6 * 4096);
  buttons_.reserve(64);
  pictures_.reserve(64);
  allButtons_.reserve(64);
}

ScreenRenderer::~ScreenRenderer() {
  ForgetTextures();
  const GLuint textures[] = {white_, font_, disc_};
  glDeleteTextures(3, textures);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

void ScreenRenderer::ForgetTextures() {
  Flush();
  for (const Upload& u : pictures_) glDeleteTextures(1, &u.name);
  pictures_.clear();
  current_ = 0;
}

GLuint ScreenRenderer::PictureTexture(const Texture* texture) {
  const int w = texture->Width(), h = texture->Height();
  if (w <= 0 || h <= 0 || texture->Pixels().size() < static_cast<std::size_t>(w) * h * 4) return white_;
  const auto* live = dynamic_cast<const CameraTexture*>(texture);
  const std::int64_t frame = live ? live->FrameCount() : 0;
  Upload* upload = nullptr;
  for (Upload& u : pictures_)
    if (u.texture == texture) upload = &u;
  if (upload && upload->frame == frame && upload->width == w && upload->height == h) return upload->name;
  // A frame drawn before this one may still use the texture: send what was queued first.
  Flush();
  if (!upload) {
    pictures_.push_back({texture, 0, 0, 0, -1});
    upload = &pictures_.back();
    glGenTextures(1, &upload->name);
    glBindTexture(GL_TEXTURE_2D, upload->name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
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
  UseTexture(texture ? PictureTexture(texture) : white_);
  const std::uint32_t rgba = Pack(material.color);
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  const float u0 = material.mainTextureOffset.x, v0 = material.mainTextureOffset.y;
  const float u1 = u0 + material.mainTextureScale.x, v1 = v0 + material.mainTextureScale.y;
  for (const Vertex& v : {Vertex{x0, y0, u0, v0, rgba}, Vertex{x1, y0, u1, v0, rgba}, Vertex{x1, y1, u1, v1, rgba},
                          Vertex{x0, y0, u0, v0, rgba}, Vertex{x1, y1, u1, v1, rgba}, Vertex{x0, y1, u0, v1, rgba}})
    vertices_.push_back(v);
}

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
    r.x += (r.width - w) * pivot.x;
    r.y += (r.height - h) * pivot.y;
    r.width = std::max(0.0f, w);
    r.height = std::max(0.0f, h);
  }
  return r;
}

void ScreenRenderer::UseTexture(GLuint texture) {
  if (texture != current_) {
    Flush();
    current_ = texture;
  }
}

void ScreenRenderer::Flush() {
  if (vertices_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, current_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  ++drawCalls_;
  vertices_.clear();
}

void ScreenRenderer::Rect(const ScreenRect& r, Color c) {
  UseTexture(white_);
  const std::uint32_t rgba = Pack(c);
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  for (const Vertex& v : {Vertex{x0, y0, 0, 0, rgba}, Vertex{x1, y0, 1, 0, rgba}, Vertex{x1, y1, 1, 1, rgba},
                          Vertex{x0, y0, 0, 0, rgba}, Vertex{x1, y1, 1, 1, rgba}, Vertex{x0, y1, 0, 1, rgba}})
    vertices_.push_back(v);
}

void ScreenRenderer::Outline(const ScreenRect& r, float w, Color c) {
  Rect({r.x - w, r.y - w, r.width + 2 * w, w}, c);
  Rect({r.x - w, r.y + r.height, r.width + 2 * w, w}, c);
  Rect({r.x - w, r.y, w, r.height}, c);
  Rect({r.x + r.width, r.y, w, r.height}, c);
}

void ScreenRenderer::Disc(Vector2 center, float radius, Color c) {
  UseTexture(disc_);
  const std::uint32_t rgba = Pack(c);
  const float x0 = center.x - radius, y0 = center.y - radius, x1 = center.x + radius, y1 = center.y + radius;
  for (const Vertex& v : {Vertex{x0, y0, 0, 0, rgba}, Vertex{x1, y0, 1, 0, rgba}, Vertex{x1, y1, 1, 1, rgba},
                          Vertex{x0, y0, 0, 0, rgba}, Vertex{x1, y1, 1, 1, rgba}, Vertex{x0, y1, 0, 1, rgba}})
    vertices_.push_back(v);
}

float ScreenRenderer::LineWidth(std::string_view text, std::size_t begin, std::size_t end, float scale) const {
  const auto* baked = reinterpret_cast<const stbtt_bakedchar*>(glyphs_.data());
  float w = 0;
  for (std::size_t i = begin; i < end;) w += baked[GlyphIndex(NextCodePoint(text, i))].xadvance * scale;
  return w;
}

// Where the line starting at `begin` ends: before the last space that keeps it within
// `maxWidth` (a word longer than the line stands alone), or at a line break.
std::size_t ScreenRenderer::NextBreak(std::string_view text, std::size_t begin, float maxWidth, float scale) const {
  const auto* baked = reinterpret_cast<const stbtt_bakedchar*>(glyphs_.data());
  float w = 0;
  std::size_t lastSpace = std::string_view::npos;
  for (std::size_t i = begin; i < text.size();) {
    const std::size_t at = i;
    const std::uint32_t cp = NextCodePoint(text, i);
    if (cp == '\n') return at;
    if (cp == ' ') lastSpace = at;
    w += baked[GlyphIndex(cp)].xadvance * scale;
    if (w > maxWidth && at > begin) return lastSpace != std::string_view::npos && lastSpace > begin ? lastSpace : at;
  }
  return text.size();
}

void ScreenRenderer::Text(std::string_view text, const ScreenRect& r, float pixelHeight, Color c) {
  if (text.empty() || r.width <= 0 || r.height <= 0) return;
  float height = std::min(pixelHeight, r.height);
  int lines = 0;
  float widest = 0;
  // Shrinks until the wrapped lines fit the rect's height and every line its width.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const float scale = height / kBakedHeight;
    lines = 0;
    widest = 0;
    bool splitsAWord = false;
    for (std::size_t begin = 0; begin <= text.size();) {
      const std::size_t end = NextBreak(text, begin, r.width, scale);
      widest = std::max(widest, LineWidth(text, begin, end, scale));
      ++lines;
      if (end >= text.size()) break;
      splitsAWord = splitsAWord || !AtSpace(text, end);
      begin = AtSpace(text, end) ? end + 1 : end;
    }
    if (lines * height * 1.15f <= r.height && widest <= r.width * 1.001f && !splitsAWord) break;
    height *= 0.85f;
  }
  UseTexture(font_);
  const auto* baked = reinterpret_cast<const stbtt_bakedchar*>(glyphs_.data());
  const float scale = height / kBakedHeight;
  const float lineHeight = height * 1.15f;
  const std::uint32_t rgba = Pack(c);
  float baseline = r.y + (r.height - lines * lineHeight) * 0.5f + (lineHeight - height) * 0.5f + bakedHeight_ * scale;
  for (std::size_t begin = 0; begin <= text.size();) {
    const std::size_t end = NextBreak(text, begin, r.width, scale);
    float x = r.x + (r.width - LineWidth(text, begin, end, scale)) * 0.5f;
    for (std::size_t i = begin; i < end;) {
      const stbtt_bakedchar& g = baked[GlyphIndex(NextCodePoint(text, i))];
      const float x0 = x + g.xoff * scale, y0 = baseline + g.yoff * scale;
      const float x1 = x0 + static_cast<float>(g.x1 - g.x0) * scale, y1 = y0 + static_cast<float>(g.y1 - g.y0) * scale;
      const float u0 = g.x0 / static_cast<float>(kAtlasSize), v0 = g.y0 / static_cast<float>(kAtlasSize);
      const float u1 = g.x1 / static_cast<float>(kAtlasSize), v1 = g.y1 / static_cast<float>(kAtlasSize);
      for (const Vertex& v : {Vertex{x0, y0, u0, v0, rgba}, Vertex{x1, y0, u1, v0, rgba}, Vertex{x1, y1, u1, v1, rgba},
                              Vertex{x0, y0, u0, v0, rgba}, Vertex{x1, y1, u1, v1, rgba}, Vertex{x0, y1, u0, v1, rgba}})
        vertices_.push_back(v);
      x += g.xadvance * scale;
    }
    baseline += lineHeight;
    if (end >= text.size()) break;
    begin = AtSpace(text, end) ? end + 1 : end;
  }
}

void ScreenRenderer::Draw(World& world, Vector2 screen, const ScreenInputState& input) {
  screen_ = screen;
  buttons_.clear();
  allButtons_.clear();
  joystickShown_ = false;
  drawCalls_ = 0;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(uScreen_, screen.x, screen.y);
  glUniform1i(uTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);

  const float scale = CanvasScale(screen);
  // Creation order is the level's tree order: a parent's widget lies under its children's.
  for (Component* c : world.GetScene().AllComponents()) {
    if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
    const ComponentType& type = c->GetType();
    if (&type == &TextLabel::StaticType()) {
      const auto& label = static_cast<const TextLabel&>(*c);
      const ScreenRect r = WidgetRect(label.Owner(), scale);
      const Button* onButton = label.Owner().GetComponent<Button>();
      Text(label.Text(), r, r.height * 0.6f, onButton && !onButton->Interactable() ? kTextDisabled : kText);
    } else if (&type == &FillSprite::StaticType()) {
      const auto& fill = static_cast<const FillSprite&>(*c);
      ScreenRect r = WidgetRect(fill.Owner(), scale);
      Rect(r, Color{0, 0, 0, 0.45f});
      const ScreenRect whole = r;
      r.width *= fill.FillAmount();
      Rect(r, Color{0.35f, 0.85f, 1.0f, 0.95f});
      // A button filled by its own meter (an effect's cooldown) keeps its name readable over it.
      if (const Button* b = fill.Owner().GetComponent<Button>(); b && !fill.Owner().GetComponentInChildren<TextLabel>())
        Text(fill.Owner().Name(), whole, whole.height * 0.45f, Color{0.05f, 0.1f, 0.2f, 1});
    } else if (&type == &Button::StaticType()) {
      auto& button = static_cast<Button&>(*c);
      const ScreenRect r = WidgetRect(button.Owner(), scale);
      const bool enabled = button.Interactable();
      Rect(r, !enabled ? kButtonDisabled : &button == input.pressed ? kButtonPressed : kButtonColor);
      if (&button == input.focused) Outline(r, std::max(2.0f, 8 * scale), kFocus);
      // A button without a label of its own shows its object's name.
      if (!button.Owner().GetComponentInChildren<TextLabel>())
        Text(button.Owner().Name(), r, r.height * 0.45f, enabled ? kText : kTextDisabled);
      allButtons_.push_back({Handle<Button>(&button), r});
      if (enabled) buttons_.push_back({Handle<Button>(&button), r});
    } else if (&type == &TextureWidget::StaticType()) {
      const auto& widget = static_cast<const TextureWidget&>(*c);
      const Texture* picture = widget.mainTexture.Get();
      if (!picture) picture = widget.material.mainTexture.Get();
      Picture(WidgetRect(widget.Owner(), scale), picture, widget.material);
    } else if (&type == &OnScreenJoystick::StaticType()) {
      const auto& stick = static_cast<const OnScreenJoystick&>(*c);
      joystickShown_ = true;
      joystickRect_ = WidgetRect(stick.Owner(), scale);
      joystickRadius_ = stick.radius * scale;
      const Vector2 center = input.joystickHeld ? input.joystickCenter : joystickRect_.Center();
      Disc(center, joystickRadius_, Color{1, 1, 1, 0.18f});
      Disc(center + input.joystickThumb, joystickRadius_ * 0.45f, Color{1, 1, 1, input.joystickHeld ? 0.7f : 0.45f});
    }
  }
  DrawAds(world, screen, scale);
  Flush();
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void ScreenRenderer::DrawAds(World& world, Vector2 screen, float scale) {
  const TestMediationService& ads = world.AdService();
  ads_ = AdOverlay{};
  const TestBannerState& banner = ads.Banner();
  // A standard banner of 320 x 50 points; the 1080-unit reference width is 360 points.
  const float point = scale * 3;
  if (banner.created && banner.loaded && banner.visible) {
    const float w = std::min(screen.x, 320 * point), h = 50 * point;
    ads_.banner = {(screen.x - w) * 0.5f, screen.y - h, w, h};
    ads_.bannerShown = true;
    const MediationColor& bg = banner.background;
    Rect({0, screen.y - h, screen.x, h}, Color{bg.r, bg.g, bg.b, bg.a});
    Rect(ads_.banner, kBannerColor);
    Text("Test ad: banner", ads_.banner, h * 0.45f, Color{0.1f, 0.1f, 0.1f, 1});
  }
  const auto& shown = ads.Shown();
  if (!shown) return;
  ads_.fullScreen = true;
  Rect({0, 0, screen.x, screen.y}, kAdBackground);
  const float side = 140 * scale;
  ads_.close = {screen.x - side - 30 * scale, 30 * scale, side, side};
  char line[64];
  if (shown->format == MediationAdFormat::Rewarded) {
    Text("Test ad: rewarded video", {0, screen.y * 0.3f, screen.x, 150 * scale}, 90 * scale, kText);
    const double left = kRewardedVideoSeconds - (ads.Now() - shown->since);
    if (left > 0)
      std::snprintf(line, sizeof line, "Reward in %d s", static_cast<int>(std::ceil(left)));
    else
      std::snprintf(line, sizeof line, "Reward earned");
    Text(line, {0, screen.y * 0.45f, screen.x, 120 * scale}, 80 * scale, kBannerColor);
  } else {
    Text("Test ad: interstitial", {0, screen.y * 0.4f, screen.x, 150 * scale}, 90 * scale, kText);
  }
  Rect(ads_.close, Color{0.3f, 0.3f, 0.34f, 1});
  Text("X", ads_.close, side * 0.6f, kText);
}

}  // namespace seeker::desktop
