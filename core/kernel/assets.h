#pragma once
// The asset types that components, host services and the game share: pictures
// (textures and sprites), sound clips, and the colour they are tinted with.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/kernel/math.h"
#include "core/kernel/reflect.h"

namespace seeker {

/// Red, green, blue and alpha as floats 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

/// Written in level files as [r, g, b, a].
template <>
struct Reflect<Color> {
  static const FieldType& Type();
  static Value ToValue(Color c) { return Value(Quaternion{c.r, c.g, c.b, c.a}); }
  static bool FromValue(const Value& v, Color& out);
};
/// A copy takes a colour as it is (it holds no reference).
template <>
struct detail::IsPlainField<Color> : std::true_type {};

/// A picture: RGBA pixels, 8 bits a channel, rows from the top.
class Texture : public Asset {
 public:
  static constexpr std::string_view kAssetType = "Texture";
  Texture(std::string name, int width, int height, std::vector<std::uint8_t> pixels)
      : Asset(std::move(name)), width_(width), height_(height), pixels_(std::move(pixels)) {}
  std::string_view AssetType() const override { return kAssetType; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// width * height * 4 bytes.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

 protected:
  // Live textures (a camera's) refresh these between frames.
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

/// A picture shown whole by a sprite renderer or a widget. Any field that takes a
/// texture takes a sprite too.
class Sprite : public Texture {
 public:
  static constexpr std::string_view kAssetType = "Sprite";
  using Texture::Texture;
  std::string_view AssetType() const override { return kAssetType; }
  bool IsA(std::string_view type) const override { return type == kAssetType || type == Texture::kAssetType; }
};

/// A sound (an asset of the resource folder "Sounds").
class AudioClip : public Asset {
 public:
  static constexpr std::string_view kAssetType = "AudioClip";
  AudioClip(std::string name, float lengthSeconds) : Asset(std::move(name)), length_(lengthSeconds) {}
  std::string_view AssetType() const override { return kAssetType; }
  /// Seconds.
  float Length() const { return length_; }

 private:
  float length_;
};

}  // namespace seeker
