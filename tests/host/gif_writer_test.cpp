// The animated pictures that `make screenshots` writes: what the writer puts in a file reads
// back, through another decoder, as the frames it was given.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <stb/stb_image.h>

#include "host/gif_writer.h"

namespace seeker {
namespace {

// Every frame of a GIF, as RGBA, through stb's decoder.
std::vector<std::vector<std::uint8_t>> Decode(const std::vector<std::uint8_t>& file, int& w, int& h) {
  int* delays = nullptr;
  int frames = 0, channels = 0;
  stbi_uc* pixels = stbi_load_gif_from_memory(file.data(), static_cast<int>(file.size()), &delays, &w, &h, &frames,
                                              &channels, 4);
  std::vector<std::vector<std::uint8_t>> out;
  if (!pixels) return out;
  const std::size_t size = static_cast<std::size_t>(w) * h * 4;
  for (int f = 0; f < frames; ++f) out.emplace_back(pixels + size * f, pixels + size * (f + 1));
  stbi_image_free(pixels);
  stbi_image_free(delays);
  return out;
}

std::vector<std::uint8_t> Frame(int w, int h, const std::vector<std::array<std::uint8_t, 3>>& colours,
                                std::mt19937& random) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  std::uniform_int_distribution<std::size_t> pick(0, colours.size() - 1);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const auto& c = colours[pick(random)];
    rgba[i] = c[0];
    rgba[i + 1] = c[1];
    rgba[i + 2] = c[2];
    rgba[i + 3] = 255;
  }
  return rgba;
}

TEST(GifWriter, FramesOfFewColoursReadBackExactlyAcrossDictionaryResets) {
  // 200 colours apart in 5 bits a channel, in noise: the codes run through many dictionary resets.
  std::vector<std::array<std::uint8_t, 3>> colours;
  for (int i = 0; i < 200; ++i)
    colours.push_back({static_cast<std::uint8_t>((i % 8) * 32 + 8), static_cast<std::uint8_t>((i / 8 % 5) * 48 + 8),
                       static_cast<std::uint8_t>((i / 40) * 40 + 8)});
  std::mt19937 random(3);
  constexpr int w = 160, h = 120;
  GifWriter gif(w, h, 10);
  std::vector<std::vector<std::uint8_t>> given;
  for (int f = 0; f < 3; ++f) {
    given.push_back(Frame(w, h, colours, random));
    gif.AddFrame(given.back());
  }
  // The last frame again, but for one corner: the unchanged part goes as transparency.
  given.push_back(given.back());
  for (int i = 0; i < 10 * 4; i += 4) given.back()[static_cast<std::size_t>(i)] = 200;
  gif.AddFrame(given.back());
  int dw = 0, dh = 0;
  const auto decoded = Decode(gif.Encode(), dw, dh);
  ASSERT_EQ(decoded.size(), given.size());
  EXPECT_EQ(dw, w);
  EXPECT_EQ(dh, h);
  for (std::size_t f = 0; f < given.size(); ++f) {
    int wrong = 0;
    for (std::size_t i = 0; i < given[f].size(); i += 4)
      for (int c = 0; c < 3; ++c) wrong += given[f][i + c] != decoded[f][i + c];
    EXPECT_EQ(wrong, 0) << "frame " << f;
  }
}

TEST(GifWriter, ManyColoursComeBackCloseAndStillFramesCostLittle) {
  // A smooth gradient of thousands of colours: each comes back near itself.
  constexpr int w = 128, h = 96;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 2);
      p[1] = static_cast<std::uint8_t>(y * 2);
      p[2] = static_cast<std::uint8_t>(255 - x);
    }
  GifWriter one(w, h, 8);
  one.AddFrame(rgba);
  const std::size_t single = one.Encode().size();
  GifWriter still(w, h, 8);
  for (int f = 0; f < 10; ++f) still.AddFrame(rgba);
  const auto file = still.Encode();
  EXPECT_LT(file.size(), single + 10 * 400) << "an unchanged frame is transparent throughout";
  int dw = 0, dh = 0;
  const auto decoded = Decode(file, dw, dh);
  ASSERT_EQ(decoded.size(), 10u);
  int worst = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(rgba[i + c] - decoded[9][i + c]));
  EXPECT_LE(worst, 24);
}

}  // namespace
}  // namespace seeker
