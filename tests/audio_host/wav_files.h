#pragma once
// Small WAV helpers for the audio host tests: writing test files and measuring sound.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace seeker::test {

/// A 16-bit PCM WAV file with the given interleaved samples; `extensible` writes the
/// longer format chunk that devices and many editors write.
inline void WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate = 44100,
                     int channels = 1, bool extensible = false) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint32_t v) {
    f.put(static_cast<char>(v));
    f.put(static_cast<char>(v >> 8));
  };
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  const std::uint32_t formatBytes = extensible ? 40 : 16;
  f.write("RIFF", 4);
  u32(20 + formatBytes + bytes);
  f.write("WAVEfmt ", 8);
  u32(formatBytes);
  u16(extensible ? 0xFFFE : 1);
  u16(static_cast<std::uint32_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint32_t>(channels * 2));
  u16(16);
  if (extensible) {
    u16(22);                          // extension size
    u16(16);                          // valid bits
    u32(channels == 1 ? 0x4 : 0x3);   // speaker mask
    // The PCM sub-format GUID, 00000001-0000-0010-8000-00aa00389b71.
    const unsigned char pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
    f.write(reinterpret_cast<const char*>(pcm), 16);
  }
  f.write("data", 4);
  u32(bytes);
  for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
}

/// A sine tone with 5 ms fades at both ends.
inline std::vector<std::int16_t> Sine(double hz, double seconds, int rate = 44100, double amplitude = 0.5) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(std::lround(seconds * rate)));
  const double fade = 0.005 * rate;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double env = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(out.size() - i) / fade});
    out[i] = static_cast<std::int16_t>(
        std::lround(32767 * amplitude * env * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
  }
  return out;
}

/// The strength of `hz` in mono samples (Goertzel), as an amplitude in [0, 1].
inline double ToneStrength(const std::vector<std::int16_t>& samples, double hz, int rate) {
  const double w = 2 * std::numbers::pi * hz / rate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::int16_t x : samples) {
    double s = x / 32768.0 + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return samples.empty() ? 0 : 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(samples.size());
}

/// The strongest frequency between `low` and `high` Hz, in steps of `step` Hz.
inline double DominantFrequency(const std::vector<std::int16_t>& samples, int rate, double low = 50,
                                double high = 5000, double step = 5) {
  double best = low, bestStrength = -1;
  for (double hz = low; hz <= high; hz += step) {
    double s = ToneStrength(samples, hz, rate);
    if (s > bestStrength) {
      bestStrength = s;
      best = hz;
    }
  }
  return best;
}

/// The samples from the first to the last whose magnitude reaches `threshold` (of full scale).
inline std::vector<std::int16_t> Audible(const std::vector<std::int16_t>& samples, double threshold = 0.02) {
  const auto limit = static_cast<int>(threshold * 32768);
  std::size_t first = samples.size(), last = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(static_cast<int>(samples[i])) >= limit) {
      first = std::min(first, i);
      last = i;
    }
  }
  if (first > last) return {};
  return {samples.begin() + static_cast<std::ptrdiff_t>(first), samples.begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

}  // namespace seeker::test
