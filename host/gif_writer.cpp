/*
 * Turns equally sized RGB frames into the bytes of one looping GIF. Encoding goes over the frames
 * twice: the first pass sums all pixels into coarse colour bins, from which one shared palette is
 * cut and each occupied bin gets its nearest entry; the second maps every pixel through its bin to
 * an index and compresses each frame. An index equal to the previous frame's becomes the
 * transparent one, so the palette must stay within 255 entries. Encoding leaves the stored frames
 * unchanged and can be repeated.
 */
#include "host/gif_writer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>

namespace seeker {

namespace {

constexpr int kBins = 1 << 15;  // colours reduced to 5 bits a channel while choosing the palette
constexpr int kColours = 255;   // index 255 is "unchanged since the frame before"
constexpr std::uint8_t kTransparent = 255;

// Packs the top five bits of each channel, red highest: (255, 128, 7) gives 31, 16 and 0, so bin
// 31 * 1024 + 16 * 32 = 32256.
int Bin(const std::uint8_t* rgb) { return (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | (rgb[2] >> 3); }

struct Bin3 {
  std::uint64_t count = 0, r = 0, g = 0, b = 0;
};

// Median cut over the occupied bins: the box with the widest spread of pixels is split at its
// weighted median along that channel, until there are enough boxes; each box's colour is the
// mean of its pixels.
std::vector<std::array<std::uint8_t, 3>> ChoosePalette(const std::vector<Bin3>& bins) {
  std::vector<int> occupied;
  for (int i = 0; i < kBins; ++i)
    if (bins[static_cast<std::size_t>(i)].count) occupied.push_back(i);
  struct Box {
    std::size_t begin, end;
  };
  auto channel = [](int bin, int c) { return (bin >> (10 - 5 * c)) & 31; };
  // Boxes are ranges of `occupied` that never overlap and together cover it, so sorting inside one
  // leaves the others untouched.
  std::vector<Box> boxes{{0, occupied.size()}};
  auto spread = [&](const Box& box, int& widest) {
    int best = -1;
    for (int c = 0; c < 3; ++c) {
      int lo = 31, hi = 0;
      for (std::size_t i = box.begin; i < box.end; ++i) {
        lo = std::min(lo, channel(occupied[i], c));
        hi = std::max(hi, channel(occupied[i], c));
      }
      if (hi - lo > best) {
        best = hi - lo;
        widest = c;
      }
    }
    return best;
  };
  while (boxes.size() < static_cast<std::size_t>(kColours)) {
    std::size_t pick = boxes.size();
    int pickChannel = 0;
    double pickScore = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].end - boxes[b].begin < 2) continue;
      int c = 0;
      const int s = spread(boxes[b], c);
      std::uint64_t pixels = 0;
      for (std::size_t i = boxes[b].begin; i < boxes[b].end; ++i) pixels += bins[static_cast<std::size_t>(occupied[i])].count;
      const double score = static_cast<double>(s) * static_cast<double>(pixels);
      if (s > 0 && score > pickScore) {
        pickScore = score;
        pick = b;
        pickChannel = c;
      }
    }
    // Distinct bins differ in some channel, so a box of two or more can be split. Getting here
    // means that each box holds at most one bin, and the palette ends with fewer than 255 colours.
    if (pick == boxes.size()) break;
    // Copied, since the split overwrites this entry and push_back may move the vector.
    Box box = boxes[pick];
    std::sort(occupied.begin() + static_cast<std::ptrdiff_t>(box.begin), occupied.begin() + static_cast<std::ptrdiff_t>(box.end),
              [&](int a, int b) { return channel(a, pickChannel) < channel(b, pickChannel); });
    std::uint64_t total = 0, half = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) total += bins[static_cast<std::size_t>(occupied[i])].count;
    // The loop stops one short of the end, so both halves keep a bin. Counts 5, 1, 2 cut after the
    // first, as 5 * 2 >= 8; counts 1, 1, 6 never reach half and cut before the last.
    std::size_t cut = box.begin + 1;
    for (std::size_t i = box.begin; i < box.end - 1; ++i) {
      half += bins[static_cast<std::size_t>(occupied[i])].count;
      cut = i + 1;
      if (half * 2 >= total) break;
    }
    boxes[pick] = {box.begin, cut};
    boxes.push_back({cut, box.end});
  }
  std::vector<std::array<std::uint8_t, 3>> palette;
  for (const Box& box : boxes) {
    Bin3 sum;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      const Bin3& b = bins[static_cast<std::size_t>(occupied[i])];
      sum.count += b.count;
      sum.r += b.r;
      sum.g += b.g;
      sum.b += b.b;
    }
    if (!sum.count) continue;
    palette.push_back({static_cast<std::uint8_t>(sum.r / sum.count), static_cast<std::uint8_t>(sum.g / sum.count),
                       static_cast<std::uint8_t>(sum.b / sum.count)});
  }
  if (palette.empty()) palette.push_back({0, 0, 0});
  return palette;
}

// GIF's variable-width LZW, packed into sub-blocks of at most 255 bytes.
class LzwOut {
 public:
  explicit LzwOut(std::vector<std::uint8_t>& out) : out_(out) {}
  // Bits fill from the low end. Fewer than 8 wait between calls and a code has at most 12, so 32
  // bits suffice. Code 256 at nine bits writes byte 0 and leaves a 1; code 5 after it makes 1 | 5
  // << 1 = 11, the next byte.
  void Code(int code, int width) {
    bits_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(static_cast<std::uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  // Zero bits pad the last byte. An empty block is not flushed, as its zero length would already
  // read as the terminator pushed below.
  void Finish() {
    if (count_ > 0) Byte(static_cast<std::uint8_t>(bits_ & 0xFF));
    if (!block_.empty()) Flush();
    out_.push_back(0);
  }

 private:
  void Byte(std::uint8_t b) {
    block_.push_back(b);
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out_.push_back(static_cast<std::uint8_t>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  std::vector<std::uint8_t>& out_;
  std::vector<std::uint8_t> block_;
  std::uint32_t bits_ = 0;
  int count_ = 0;
};

// Emits the code of the longest known string, then records that string plus the next byte. Indices
// 7, 7, 7, 7 give 256 (clear), 7, 258, 7, 257 (end): the pair 7, 7 becomes 258 once the first 7 is
// written, and is used at once.
void Compress(const std::vector<std::uint8_t>& indices, std::vector<std::uint8_t>& out) {
  constexpr int kMinCodeSize = 8, kClear = 256, kEnd = 257, kMaxCode = 4095;
  out.push_back(kMinCodeSize);
  LzwOut lzw(out);
  // The dictionary as a trie: next[code * 256 + byte] is the code of that string plus the byte.
  std::vector<std::uint16_t> next(static_cast<std::size_t>(kMaxCode + 1) * 256, 0);
  int width = kMinCodeSize + 1, nextCode = kEnd + 1;
  lzw.Code(kClear, width);
  if (indices.empty()) {
    lzw.Code(kEnd, width);
    lzw.Finish();
    return;
  }
  int current = indices[0];
  for (std::size_t i = 1; i < indices.size(); ++i) {
    const std::uint8_t k = indices[i];
    const std::size_t slot = static_cast<std::size_t>(current) * 256 + k;
    // 0 can mark a missing entry because added codes start at 258.
    if (next[slot]) {
      current = next[slot];
      continue;
    }
    lzw.Code(current, width);
    if (nextCode <= kMaxCode) {
      next[slot] = static_cast<std::uint16_t>(nextCode);
      // The decoder widens its codes one code later than the encoder adds them.
      if (nextCode == (1 << width) && width < 12) ++width;
      ++nextCode;
    } else {
      // All codes up to 4095 are taken. The decoder is told to drop its table too; the clear
      // itself still goes out at the old width.
      lzw.Code(kClear, width);
      std::fill(next.begin(), next.end(), 0);
      width = kMinCodeSize + 1;
      nextCode = kEnd + 1;
    }
    current = k;
  }
  lzw.Code(current, width);
  lzw.Code(kEnd, width);
  lzw.Finish();
}

// Low byte first, as GIF wants: 320 becomes 0x40, 0x01.
void Word(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}

}  // namespace

GifWriter::GifWriter(int width, int height, int delayCentiseconds)
    : width_(width), height_(height), delay_(delayCentiseconds) {}

// A short buffer leaves the missing pixels black. The stored frame still has width * height
// pixels, which Encode relies on when it indexes.
void GifWriter::AddFrame(std::span<const std::uint8_t> rgba) {
  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (std::size_t i = 0; i < pixels && i * 4 + 2 < rgba.size(); ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
  frames_.push_back(std::move(rgb));
}

std::vector<std::uint8_t> GifWriter::Encode() const {
  std::vector<Bin3> bins(kBins);
  for (const auto& frame : frames_)
    for (std::size_t i = 0; i + 2 < frame.size(); i += 3) {
      Bin3& b = bins[static_cast<std::size_t>(Bin(&frame[i]))];
      ++b.count;
      b.r += frame[i];
      b.g += frame[i + 1];
      b.b += frame[i + 2];
    }
  const auto palette = ChoosePalette(bins);
  // Each bin to its nearest palette colour, measured from the bin's own mean.
  std::vector<std::uint8_t> nearest(kBins);
  for (int i = 0; i < kBins; ++i) {
    const Bin3& b = bins[static_cast<std::size_t>(i)];
    // An empty bin is never looked up later, as every pixel to be mapped was counted above.
    if (!b.count) continue;
    const int r = static_cast<int>(b.r / b.count), g = static_cast<int>(b.g / b.count), bl = static_cast<int>(b.b / b.count);
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (std::size_t p = 0; p < palette.size(); ++p) {
      const int dr = r - palette[p][0], dg = g - palette[p][1], db = bl - palette[p][2];
      // Green differences weigh most and red least.
      const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(p);
      }
    }
    nearest[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(best);
  }

  std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
  Word(out, width_);
  Word(out, height_);
  out.push_back(0xF7);  // a global palette of 256 entries
  out.push_back(0);
  out.push_back(0);
  for (int p = 0; p < 256; ++p)
    for (int c = 0; c < 3; ++c)
      out.push_back(p < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(p)][static_cast<std::size_t>(c)] : 0);
  // Loops for ever.
  const std::uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  out.insert(out.end(), std::begin(loop), std::end(loop));

  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
  std::vector<std::uint8_t> previous, indices(pixels);
  for (const auto& frame : frames_) {
    std::vector<std::uint8_t> shown(pixels);
    for (std::size_t i = 0; i < pixels; ++i) shown[i] = nearest[static_cast<std::size_t>(Bin(&frame[i * 3]))];
    for (std::size_t i = 0; i < pixels; ++i)
      indices[i] = !previous.empty() && previous[i] == shown[i] ? kTransparent : shown[i];
    // Drawn over the frame before it; its transparent pixels keep what is there.
    out.insert(out.end(), {0x21, 0xF9, 4, 0x05});
    Word(out, delay_);
    out.push_back(kTransparent);
    out.push_back(0);
    out.push_back(0x2C);
    Word(out, 0);
    Word(out, 0);
    Word(out, width_);
    Word(out, height_);
    out.push_back(0);
    Compress(indices, out);
    // Keeps the real palette indices, not `indices`, whose transparent entries do not say which
    // colour is on screen.
    previous = std::move(shown);
  }
  out.push_back(0x3B);
  return out;
}

bool GifWriter::Write(const std::string& path) const {
  const std::vector<std::uint8_t> bytes = Encode();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace seeker
