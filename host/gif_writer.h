#pragma once
// Writes an animated GIF (GIF89a, looping) from RGBA frames of one size: one palette of
// up to 255 colours for the whole animation, chosen by median cut over every frame's
// pixels, and each frame after the first drawn over the one before, its unchanged
// pixels left transparent so that they cost next to nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace seeker {

class GifWriter {
 public:
  /// Frames of `width` x `height` pixels, shown `delayCentiseconds` each.
  GifWriter(int width, int height, int delayCentiseconds);

  /// RGBA rows from the top, width * height * 4 bytes (alpha is ignored).
  void AddFrame(std::span<const std::uint8_t> rgba);
  int Frames() const { return static_cast<int>(frames_.size()); }

  /// The whole file.
  std::vector<std::uint8_t> Encode() const;
  /// False when the file cannot be written.
  bool Write(const std::string& path) const;

 private:
  int width_, height_, delay_;
  std::vector<std::vector<std::uint8_t>> frames_;  // RGB, 3 bytes a pixel
};

}  // namespace seeker
