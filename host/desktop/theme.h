#pragma once
// The one look of every screen: a palette, and what each label, button and panel style
// is drawn with. Sizes are fractions of a widget's height or reference-canvas units
// (scaled with the canvas), so a screen looks the same at any window size.

#include "core/components/render.h"
#include "core/components/ui.h"
#include "core/kernel/math.h"

namespace seeker::desktop::theme {

// The palette: a deep night blue, a bright blue for actions, gold for coins and for what
// pays, and a soft white for text.
constexpr Color kBackgroundTop{0.09f, 0.11f, 0.20f, 1};
constexpr Color kBackgroundBottom{0.04f, 0.05f, 0.09f, 1};
constexpr Color kSurface{0.12f, 0.15f, 0.27f, 0.94f};
constexpr Color kSurfaceRaised{0.16f, 0.19f, 0.33f, 1};
constexpr Color kBadge{0.03f, 0.04f, 0.09f, 0.55f};
constexpr Color kShade{0.02f, 0.03f, 0.08f, 0.7f};
constexpr Color kDim{0.01f, 0.02f, 0.05f, 0.62f};
constexpr Color kShadow{0, 0, 0.02f, 0.45f};
constexpr Color kPrimary{0.16f, 0.45f, 0.85f, 1};
constexpr Color kSecondary{0.24f, 0.28f, 0.44f, 1};
constexpr Color kAccent{0.98f, 0.74f, 0.18f, 1};
constexpr Color kTile{0.20f, 0.24f, 0.42f, 1};
constexpr Color kDisabled{0.30f, 0.32f, 0.38f, 1};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kTextDim{0.70f, 0.75f, 0.88f, 1};
constexpr Color kTextDark{0.16f, 0.10f, 0.02f, 1};
constexpr Color kTextDisabled{0.66f, 0.68f, 0.74f, 1};
constexpr Color kGold{1.0f, 0.83f, 0.33f, 1};
constexpr Color kFocus{1, 0.85f, 0.2f, 1};
constexpr Color kMeterTrack{0.02f, 0.03f, 0.08f, 0.55f};
constexpr Color kMeter{0.35f, 0.85f, 1.0f, 0.95f};
constexpr Color kCooldown{0.02f, 0.03f, 0.08f, 0.55f};

// Reference units.
constexpr float kCornerRadius = 34;
constexpr float kButtonLip = 10;
constexpr float kShadowOffset = 10;
constexpr float kShadowBlur = 18;
constexpr float kFocusWidth = 9;

/// Seconds a press stays shown after its release, so that a quick tap is seen.
constexpr float kPressShownSeconds = 0.12f;

struct LabelLook {
  bool bold = false;
  float heightFraction = 0.6f;  ///< of the label's rect height
  Color color = kText;
};

constexpr LabelLook LookOf(LabelStyle style) {
  switch (style) {
    case LabelStyle::Title: return {true, 0.72f, kText};
    case LabelStyle::Heading: return {true, 0.6f, kText};
    case LabelStyle::Caption: return {false, 0.55f, kTextDim};
    case LabelStyle::Value: return {true, 0.66f, kGold};
    case LabelStyle::Note: return {false, 0.5f, kTextDim};
    case LabelStyle::Body: break;
  }
  return {false, 0.6f, kText};
}

/// A label on a button is bold, and dark on the gold face.
constexpr LabelLook LookOnButton(LabelStyle style, ButtonStyle button, bool enabled) {
  LabelLook look = LookOf(style);
  look.bold = true;
  if (style == LabelStyle::Body) look.heightFraction = 0.45f;
  look.color = !enabled ? kTextDisabled : button == ButtonStyle::Accent ? kTextDark : kText;
  return look;
}

constexpr Color FaceOf(ButtonStyle style) {
  switch (style) {
    case ButtonStyle::Secondary: return kSecondary;
    case ButtonStyle::Accent: return kAccent;
    case ButtonStyle::Tile: return kTile;
    case ButtonStyle::Primary: break;
  }
  return kPrimary;
}

constexpr Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace seeker::desktop::theme
