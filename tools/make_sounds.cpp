// Synthesises the game's sounds into assets/Sounds/ as 16-bit mono 44.1 kHz WAV files.
// Deterministic: the same program writes the same bytes. Run by hand (target make_sounds,
// or `cmake --build BUILD --target sounds`); the files are committed.
//
//   make_sounds [OUTPUT_DIR]

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Samples = std::vector<double>;

Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0); }

// Harmonic amplitudes, fundamental first.
using Timbre = std::vector<double>;
const Timbre kSine = {1};
const Timbre kBell = {1, 0.35, 0.12, 0.05};
const Timbre kSoftSquare = {1, 0, 0.3, 0, 0.15, 0, 0.07};
const Timbre kSoftTriangle = {1, 0, 0.11, 0, 0.04};
const Timbre kBuzz = {1, 0.55, 0.35, 0.25, 0.15, 0.1};

struct Note {
  double start = 0;      // seconds
  double length = 0.2;   // seconds
  double from = 440;     // Hz at the start
  double to = 0;         // Hz at the end (0: same as from); glides exponentially
  double amplitude = 0.5;
  double attack = 0.004;  // seconds of linear rise
  double decay = 0.15;    // time constant of the exponential fall, seconds
  double release = 0.01;  // seconds of fade to silence at the end
  double vibratoHz = 0;
  double vibratoDepth = 0;  // fraction of the frequency
  const Timbre* timbre = &kSine;
};

// Adds a note; the phase is integrated so that glides stay continuous.
void Add(Samples& out, const Note& n) {
  const auto first = static_cast<std::size_t>(std::lround(n.start * kRate));
  const auto count = static_cast<std::size_t>(std::lround(n.length * kRate));
  const double to = n.to > 0 ? n.to : n.from;
  double phase = 0;
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double along = t / n.length;
    double freq = n.from * std::pow(to / n.from, along);
    if (n.vibratoHz > 0) freq *= 1 + n.vibratoDepth * std::sin(kTwoPi * n.vibratoHz * t);
    double env = std::min(1.0, t / n.attack) * std::exp(-t / n.decay);
    double left = n.length - t;
    if (left < n.release) env *= left / n.release;
    double v = 0;
    for (std::size_t h = 0; h < n.timbre->size(); ++h) {
      double partial = freq * static_cast<double>(h + 1);
      if (partial < kRate / 2.2) v += (*n.timbre)[h] * std::sin(phase * static_cast<double>(h + 1));
    }
    out[first + i] += n.amplitude * env * v;
    phase += kTwoPi * freq / kRate;
  }
}

// A loop of `seconds`: `at(t)` must be periodic over the loop (every frequency a whole
// number of cycles per loop), so the last sample runs on into the first.
Samples Loop(double seconds, const std::function<double(double)>& at) {
  Samples out = Silence(seconds);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = at(static_cast<double>(i) / kRate);
  return out;
}

// Adds a decaying ping to a loop, wrapping its tail round to the loop's start.
void AddWrapped(Samples& loop, double start, double freq, double amplitude, double decay, const Timbre& timbre) {
  const std::size_t n = loop.size();
  const auto first = static_cast<std::size_t>(std::lround(start * kRate));
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / 0.003) * std::exp(-t / decay);
    double v = 0;
    for (std::size_t h = 0; h < timbre.size(); ++h)
      v += timbre[h] * std::sin(kTwoPi * freq * static_cast<double>(h + 1) * t);
    loop[(first + i) % n] += amplitude * env * v;
  }
}

// Deterministic noise in [-1, 1].
class Noise {
 public:
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 0x9e3779b9u;
};

void Normalize(Samples& s, double peak) {
  double max = 0;
  for (double v : s) max = std::max(max, std::abs(v));
  if (max > 0)
    for (double& v : s) v *= peak / max;
}

constexpr double C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.50, E6 = 1318.51, G6 = 1567.98;
constexpr double G4 = 392.00, B4 = 493.88, D5 = 587.33, B5 = 987.77, B6 = 1975.53;

// A tapped pickup: two quick rising notes.
Samples Pickup() {
  Samples s = Silence(0.3);
  Add(s, {.start = 0, .length = 0.12, .from = E6, .amplitude = 0.5, .decay = 0.06, .timbre = &kBell});
  Add(s, {.start = 0.07, .length = 0.23, .from = B6, .amplitude = 0.5, .decay = 0.08, .timbre = &kBell});
  return s;
}

// A found bot, one jingle per kind.
Samples Arpeggio(std::initializer_list<double> notes, double step, const Timbre& timbre) {
  Samples s = Silence(0.75);
  double start = 0;
  for (double f : notes) {
    Add(s, {.start = start,
            .length = 0.75 - start,
            .from = f,
            .amplitude = 0.4,
            .decay = 0.18,
            .release = 0.04,
            .vibratoHz = 6,
            .vibratoDepth = 0.004,
            .timbre = &timbre});
    start += step;
  }
  return s;
}
Samples BotFound() { return Arpeggio({C5, E5, G5, C6}, 0.09, kSoftSquare); }
Samples BotFound2() { return Arpeggio({G4, B4, D5, G5}, 0.1, kSoftTriangle); }
Samples BotFound3() {
  Samples s = Silence(0.6);
  Add(s, {.start = 0, .length = 0.18, .from = 300, .to = 900, .amplitude = 0.45, .decay = 0.5, .release = 0.03,
          .timbre = &kSoftSquare});
  Add(s, {.start = 0.2, .length = 0.4, .from = 900, .to = 600, .amplitude = 0.45, .decay = 0.2, .release = 0.05,
          .timbre = &kSoftSquare});
  return s;
}

// A resting bot: a soft robotic warble, 1 s loop.
Samples BotIdle() {
  return Loop(1.0, [](double t) {
    double carrier = kTwoPi * 220 * t + 0.8 * std::sin(kTwoPi * 4 * t);
    double v = std::sin(carrier) + 0.25 * std::sin(2 * carrier) + 0.1 * std::sin(3 * carrier);
    return v * (0.6 + 0.4 * std::sin(kTwoPi * 2 * t));
  });
}

// The scanner's radar: a low hum and a ping, 1.2 s loop (its pitch is raised in play).
Samples RadarLoop() {
  Samples s = Loop(1.2, [](double t) {
    // 55 and 110 Hz make whole cycles in 1.2 s.
    return 0.12 * std::sin(kTwoPi * 55 * t) + 0.06 * std::sin(kTwoPi * 110 * t + 0.3);
  });
  AddWrapped(s, 0.0, 1200, 0.5, 0.22, kBell);
  AddWrapped(s, 0.3, 1200, 0.15, 0.12, kSine);
  return s;
}

// An item popping up in the scanner.
Samples Item() {
  Samples s = Silence(0.3);
  Add(s, {.start = 0, .length = 0.3, .from = 350, .to = 1100, .amplitude = 0.6, .decay = 0.09, .timbre = &kBell});
  Add(s, {.start = 0.05, .length = 0.2, .from = G6, .amplitude = 0.15, .decay = 0.05});
  return s;
}

// An effect button's scan: a rising, trembling sweep with a breath of noise.
Samples Scanner() {
  Samples s = Silence(0.9);
  Add(s, {.start = 0, .length = 0.9, .from = 400, .to = 1600, .amplitude = 0.45, .attack = 0.05, .decay = 10,
          .release = 0.2, .vibratoHz = 18, .vibratoDepth = 0.02, .timbre = &kSoftTriangle});
  Noise noise;
  double low = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    low += 0.2 * (noise.Next() - low);  // soft low-pass
    double env = std::sin(std::numbers::pi * t / 0.9);
    double tremolo = 0.5 + 0.5 * std::sin(kTwoPi * 18 * t);
    s[i] = s[i] * (0.6 + 0.4 * tremolo) + 0.05 * env * low;
  }
  return s;
}

// A purchase or reward confirmed.
Samples Success() {
  Samples s = Silence(0.8);
  Add(s, {.start = 0.00, .length = 0.2, .from = C5, .amplitude = 0.35, .decay = 0.1, .timbre = &kBell});
  Add(s, {.start = 0.08, .length = 0.2, .from = E5, .amplitude = 0.35, .decay = 0.1, .timbre = &kBell});
  Add(s, {.start = 0.16, .length = 0.2, .from = G5, .amplitude = 0.35, .decay = 0.1, .timbre = &kBell});
  Add(s, {.start = 0.24, .length = 0.56, .from = C6, .amplitude = 0.45, .decay = 0.25, .release = 0.05,
          .timbre = &kBell});
  return s;
}

// A refusal: two low, buzzy falling notes.
Samples Deny() {
  Samples s = Silence(0.4);
  Add(s, {.start = 0, .length = 0.16, .from = 233.08, .amplitude = 0.4, .attack = 0.006, .decay = 0.3,
          .release = 0.03, .timbre = &kBuzz});
  Add(s, {.start = 0.18, .length = 0.22, .from = 196.0, .amplitude = 0.4, .attack = 0.006, .decay = 0.3,
          .release = 0.05, .timbre = &kBuzz});
  return s;
}

// A button press.
Samples Click() {
  Samples s = Silence(0.03);
  Add(s, {.start = 0, .length = 0.03, .from = 2000, .amplitude = 0.6, .attack = 0.0005, .decay = 0.004,
          .release = 0.005});
  Noise noise;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    s[i] += 0.08 * noise.Next() * std::min(1.0, t / 0.0005) * std::exp(-t / 0.002);
  }
  return s;
}

// Currency paid: a coin and a shimmer.
Samples Reward() {
  Samples s = Silence(0.75);
  Add(s, {.start = 0, .length = 0.09, .from = B5, .amplitude = 0.45, .decay = 0.2, .release = 0.01,
          .timbre = &kSoftSquare});
  Add(s, {.start = 0.08, .length = 0.67, .from = E6, .amplitude = 0.45, .decay = 0.22, .release = 0.05,
          .timbre = &kSoftSquare});
  Add(s, {.start = 0.12, .length = 0.6, .from = 2 * E6, .amplitude = 0.12, .decay = 0.2, .release = 0.05,
          .vibratoHz = 11, .vibratoDepth = 0.01});
  return s;
}

// A pickup's own sound while it waits to be found: a quiet shimmering chord, 1 s loop.
Samples PickupHum() {
  return Loop(1.0, [](double t) {
    double v = std::sin(kTwoPi * 440 * t) * (0.6 + 0.4 * std::sin(kTwoPi * 2 * t)) +
               0.6 * std::sin(kTwoPi * 660 * t) * (0.6 + 0.4 * std::sin(kTwoPi * 3 * t + 1)) +
               0.4 * std::sin(kTwoPi * 880 * t) * (0.6 + 0.4 * std::sin(kTwoPi * 1 * t + 2));
    return v;
  });
}

bool WriteWav(const std::filesystem::path& file, const Samples& samples) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    f.put(static_cast<char>(v));
    f.put(static_cast<char>(v >> 8));
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + dataBytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(dataBytes);
  for (double v : samples) {
    auto pcm = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    u16(static_cast<std::uint16_t>(pcm));
  }
  return static_cast<bool>(f);
}

struct Sound {
  const char* name;
  Samples (*make)();
  bool loop;
};

const Sound kSounds[] = {
    {"pickup", Pickup, false},       {"pickup_hum", PickupHum, true}, {"bot_found", BotFound, false},
    {"bot_found_2", BotFound2, false}, {"bot_found_3", BotFound3, false}, {"bot_idle", BotIdle, true},
    {"radar_loop", RadarLoop, true}, {"item", Item, false},           {"scanner", Scanner, false},
    {"success", Success, false},     {"deny", Deny, false},           {"click", Click, false},
    {"reward", Reward, false},
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1])
                                       : std::filesystem::path(SEEKER_SOURCE_DIR) / "assets" / "Sounds";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::uintmax_t total = 0;
  for (const Sound& sound : kSounds) {
    Samples s = sound.make();
    Normalize(s, sound.loop ? 0.5 : 0.7);
    std::filesystem::path file = dir / (std::string(sound.name) + ".wav");
    if (!WriteWav(file, s)) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", file.c_str());
      return 1;
    }
    total += std::filesystem::file_size(file);
    std::printf("%-14s %6.3f s%s\n", sound.name, static_cast<double>(s.size()) / kRate, sound.loop ? "  loop" : "");
  }
  std::printf("%zu sounds, %ju bytes in %s\n", std::size(kSounds), total, dir.c_str());
  return 0;
}
