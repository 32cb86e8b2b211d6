#pragma once
// Draws what lies on the glass over the 3D scene: the 2D widgets where their rect
// layouts place them, in the theme's look (host/desktop/theme.h): panels, text labels in
// a real font, fill sprites, buttons with their enabled, focused and pressed looks, the
// on-screen joystick, and the test-mode ads as a player sees them. It also lists where
// the buttons are, for the input. Text and shapes share one texture, so a screen without
// pictures is a single draw call.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/components/layout.h"
#include "core/components/ui.h"
#include "core/components/widgets.h"
#include "host/desktop/font.h"
#include "host/desktop/gl.h"
#include "host/world.h"

namespace seeker::desktop {

/// A pressable place on the screen, as drawn in the last frame. The button may have gone
/// since (a scenario's or a test's line between frames): the handle then reads empty.
struct ButtonSpot {
  Handle<Button> button;
  ScreenRect rect;
};

/// The test ad on screen and the rect of its close button (empty when none).
struct AdOverlay {
  bool fullScreen = false;
  ScreenRect close;
  ScreenRect banner;
  bool bannerShown = false;
};

/// Seconds a test rewarded video plays before it counts as watched to the end.
constexpr double kRewardedVideoSeconds = 5;

/// What the input shows on the widgets.
struct ScreenInputState {
  const Button* focused = nullptr;
  const Button* pressed = nullptr;
  /// Let go a moment ago: still shown pressed, so that a quick tap is seen.
  const Button* released = nullptr;
  bool joystickHeld = false;
  Vector2 joystickCenter;  ///< screen pixels
  Vector2 joystickThumb;   ///< offset from the centre, in pixels
};

/// Whether `object` lies under a panel of style Overlay (itself included): drawn after every other widget.
bool InOverlay(const SceneObject& object);

class ScreenRenderer {
 public:
  /// Loads the fonts (TrueType files); throws std::runtime_error when it cannot.
  ScreenRenderer(const char* fontFile, const char* boldFontFile);
  ~ScreenRenderer();
  ScreenRenderer(const ScreenRenderer&) = delete;
  ScreenRenderer& operator=(const ScreenRenderer&) = delete;

  void Draw(World& world, Vector2 screenSize, const ScreenInputState& input);
  /// Forgets the uploaded pictures (their textures belong to a world that is going).
  void ForgetTextures();

  /// Interactable buttons of the last frame in drawing order (the last one is on top).
  const std::vector<ButtonSpot>& Buttons() const { return buttons_; }
  /// Every button of the last frame, interactable or not, in drawing order.
  const std::vector<ButtonSpot>& AllButtons() const { return allButtons_; }
  const AdOverlay& Ads() const { return ads_; }
  /// Whether the last frame showed the on-screen joystick, and where.
  bool JoystickShown() const { return joystickShown_; }
  ScreenRect JoystickRect() const { return joystickRect_; }
  float JoystickRadius() const { return joystickRadius_; }
  int DrawCalls() const { return drawCalls_; }

 private:
  struct Vertex {
    float x, y, u, v;
    std::uint32_t rgba;
  };
  struct FontInAtlas;
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, std::uint32_t rgba);
  void Rect(const ScreenRect& r, Color c);
  void Gradient(const ScreenRect& r, Color top, Color bottom);
  /// A rect with corners of `radius` pixels (at most half its shorter side); `soft` blurs its
  /// edge (shadows).
  void RoundRect(const ScreenRect& r, float radius, Color c, bool soft = false);
  void Disc(Vector2 center, float radius, Color c);
  /// Word-wrapped text in `r`, at most `pixelHeight` high, shrunk until it fits.
  void Text(std::string_view text, const ScreenRect& r, float pixelHeight, Color c, bool bold = false,
            TextAlignment alignment = TextAlignment::Center);
  void DrawPanel(const Panel& panel, float scale);
  void DrawWidget(Component& c, const ScreenInputState& input, float scale);
  void DrawButton(Button& button, const ScreenInputState& input, float scale);
  void DrawLabel(const TextLabel& label, const ScreenInputState& input, float scale);
  void DrawFill(const FillSprite& fill, float scale);
  /// The button whose face `object` lies on (its own or its parent's), or null.
  static const Button* ButtonUnder(const SceneObject& object);
  /// How far down a pressed button's face has gone, in pixels; 0 when `button` is not pressed.
  float PressDepth(const Button* button, const ScreenInputState& input, float scale) const;
  void UseTexture(GLuint texture);
  /// A texture widget's picture, tinted by its material, tiled and offset as the material says.
  void Picture(const ScreenRect& r, const Texture* texture, const Material& material);
  /// The GL texture of a picture: uploaded once, and again when a live texture has a new frame.
  GLuint PictureTexture(const Texture* texture);
  /// A widget's rect: its layout, moved and scaled by its own and its parents' tweeners.
  ScreenRect WidgetRect(const SceneObject& object, float scale) const;
  void Flush();
  void DrawAds(World& world, Vector2 screen, float scale);

  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint uScreen_ = -1, uTex_ = -1;
  GLuint atlas_ = 0, current_ = 0;
  std::vector<Vertex> vertices_;
  struct Upload {
    const Texture* texture = nullptr;
    GLuint name = 0;
    int width = 0, height = 0;
    std::int64_t frame = -1;  // a live texture's frame count when uploaded
  };
  std::vector<Upload> pictures_;
  Font regular_, bold_;
  Vector2 screen_;
  std::vector<ButtonSpot> buttons_;
  std::vector<ButtonSpot> allButtons_;
  AdOverlay ads_;
  bool joystickShown_ = false;
  ScreenRect joystickRect_;
  float joystickRadius_ = 0;
  int drawCalls_ = 0;
};

}  // namespace seeker::desktop
