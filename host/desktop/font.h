#pragma once
// A TrueType face baked once into a coverage bitmap, and the one text layout that the
// screen renderer draws with and the layout checks measure with: word-wrapped lines,
// shrunk until they fit their box. Needs no GL context.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace seeker::desktop {

/// How a text sits in its box once laid out.
struct FittedText {
  float pixelHeight = 0;  ///< the size drawn, at most the size asked for
  int lines = 0;
  bool fits = false;  ///< every line within the box's width, the lines within its height, no word split
};

class Font {
 public:
  static constexpr int kFirstGlyph = 32;
  static constexpr int kGlyphCount = 224;  // U+0020 .. U+00FF
  static constexpr int kBitmapSize = 1024;
  static constexpr float kBakedHeight = 64;
  /// Lines are this many pixel heights apart.
  static constexpr float kLineSpacing = 1.15f;

  struct Glyph {
    float x0, y0, x1, y1;  ///< in the coverage bitmap, pixels
    float xoff, yoff, xadvance;  ///< at kBakedHeight
  };

  /// Bakes the face of `file`; throws std::runtime_error when it cannot be read.
  explicit Font(const char* file);

  /// kBitmapSize x kBitmapSize bytes of coverage.
  const std::vector<std::uint8_t>& Coverage() const { return coverage_; }
  /// Rows of the bitmap that hold glyphs.
  int UsedRows() const { return usedRows_; }
  const Glyph& GlyphOf(std::uint32_t codePoint) const;
  /// Pixels from the top of a line to its baseline, at kBakedHeight.
  float Ascent() const { return ascent_; }

  /// Lays `text` out in a box of `width` x `height` pixels, at `pixelHeight` or smaller.
  FittedText Fit(std::string_view text, float width, float height, float pixelHeight) const;
  /// Where the line starting at `begin` ends, at `scale` (pixels per baked pixel).
  std::size_t NextBreak(std::string_view text, std::size_t begin, float maxWidth, float scale) const;
  float LineWidth(std::string_view text, std::size_t begin, std::size_t end, float scale) const;

  /// The next code point of UTF-8 text; bytes that do not form one read as '?'.
  static std::uint32_t NextCodePoint(std::string_view text, std::size_t& at);
  /// A line that ends at a space or a line break drops it; one that splits a word does not.
  static bool AtSpace(std::string_view text, std::size_t at) { return text[at] == ' ' || text[at] == '\n'; }

 private:
  std::vector<std::uint8_t> coverage_;
  std::vector<Glyph> glyphs_;
  float ascent_ = 0;
  int usedRows_ = 0;
};

}  // namespace seeker::desktop
