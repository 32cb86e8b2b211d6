/*
 * Bakes a fixed range of glyphs from a font file into one coverage bitmap, then measures and wraps
 * text with their advances. Fit tries a size, cuts the text with NextBreak, measures each piece
 * with LineWidth and shrinks until all of it fits. Both decode through NextCodePoint and GlyphOf,
 * so wrapping and measuring agree on widths.
 */
#include "host/desktop/font.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stb/stb_truetype.h>

namespace seeker::desktop {

Font::Font(const char* file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("no font file ") + file + " (Debian package fonts-dejavu-core)");
  // Read whole, in one call: a byte at a time through the stream costs tens of milliseconds
  // at a start in a browser.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 on failure, which must not reach the cast to an unsigned size below.
  if (size <= 0) throw std::runtime_error(std::string("cannot read the font ") + file);
  std::vector<unsigned char> ttf(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(ttf.data()), size))
    throw std::runtime_error(std::string("cannot read the font ") + file);
  coverage_.resize(static_cast<std::size_t>(kBitmapSize) * kBitmapSize);
  std::vector<stbtt_bakedchar> baked(kGlyphCount);
  const int rows = stbtt_BakeFontBitmap(ttf.data(), 0, kBakedHeight, coverage_.data(), kBitmapSize, kBitmapSize,
                                        kFirstGlyph, kGlyphCount, baked.data());
  // stb returns a positive row count only when all the glyphs fitted the bitmap; zero or a
  // negative number means some did not.
  if (rows <= 0) throw std::runtime_error(std::string("cannot read the font ") + file);
  usedRows_ = rows;
  stbtt_fontinfo info;
  stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // The ascent comes in font units and is scaled to pixels at the baked height.
  ascent_ = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, kBakedHeight);
  glyphs_.reserve(kGlyphCount);
  for (const stbtt_bakedchar& b : baked)
    glyphs_.push_back({static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                       static_cast<float>(b.y1), b.xoff, b.yoff, b.xadvance});
}

const Font::Glyph& Font::GlyphOf(std::uint32_t cp) const {
  if (cp < kFirstGlyph || cp >= kFirstGlyph + kGlyphCount) cp = '?';
  return glyphs_[cp - kFirstGlyph];
}

// Decodes one UTF-8 sequence and moves i past it; i must be below s.size(). The bytes C3 A9 give 3
// << 6 | 0x29 = 0xE9.
std::uint32_t Font::NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return '?';
  std::uint32_t cp = b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    // A bad byte is not consumed but decoded next on its own. The lead byte already was, so
    // callers' loops still move on.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

float Font::LineWidth(std::string_view text, std::size_t begin, std::size_t end, float scale) const {
  float w = 0;
  for (std::size_t i = begin; i < end;) w += GlyphOf(NextCodePoint(text, i)).xadvance * scale;
  return w;
}

// Before the last space that keeps the line within `maxWidth` (a word longer than the
// line stands alone), or at a line break.
std::size_t Font::NextBreak(std::string_view text, std::size_t begin, float maxWidth, float scale) const {
  float w = 0;
  std::size_t lastSpace = std::string_view::npos;
  for (std::size_t i = begin; i < text.size();) {
    const std::size_t at = i;
    const std::uint32_t cp = NextCodePoint(text, i);
    if (cp == '\n') return at;
    if (cp == ' ') lastSpace = at;
    w += GlyphOf(cp).xadvance * scale;
    // With characters 10 wide and a limit of 50, "ab cdef" overflows at e and breaks at the space,
    // index 2. Requiring at > begin puts at least one character on a line, so Fit cannot loop
    // forever.
    if (w > maxWidth && at > begin) return lastSpace != std::string_view::npos && lastSpace > begin ? lastSpace : at;
  }
  return text.size();
}

FittedText Font::Fit(std::string_view text, float width, float height, float pixelHeight) const {
  FittedText fit;
  if (width <= 0 || height <= 0) return fit;
  fit.pixelHeight = std::min(pixelHeight, height);
  // Shrinks until the wrapped lines fit the box's height and every line its width.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const float scale = fit.pixelHeight / kBakedHeight;
    fit.lines = 0;
    float widest = 0;
    bool splitsAWord = false;
    // The <= lets an empty text count as one line.
    for (std::size_t begin = 0; begin <= text.size();) {
      const std::size_t end = NextBreak(text, begin, width, scale);
      widest = std::max(widest, LineWidth(text, begin, end, scale));
      ++fit.lines;
      if (end >= text.size()) break;
      // A cut inside a word fails this size, so the text shrinks until its words stay whole.
      splitsAWord = splitsAWord || !AtSpace(text, end);
      begin = AtSpace(text, end) ? end + 1 : end;
    }
    fit.fits = fit.lines * fit.pixelHeight * kLineSpacing <= height * 1.001f && widest <= width * 1.001f && !splitsAWord;
    if (fit.fits) break;
    // 20 becomes 17, then 14.45. After eight failures fits stays false and the height is about 27%
    // of the first.
    fit.pixelHeight *= 0.85f;
  }
  return fit;
}

}  // namespace seeker::desktop
