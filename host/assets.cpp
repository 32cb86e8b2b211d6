#include "host/assets.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>

#include "core/log.h"

namespace seeker {

namespace {

std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool IsWavFile(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".wav";
}

// The file's bytes in one read (empty when it cannot be read).
std::vector<unsigned char> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Reads a 16-bit PCM WAV file (plain or extensible format); null, with an error logged, when it is not one.
std::unique_ptr<WavClip> LoadWav(const std::filesystem::path& file) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<WavClip> {
    Log::Error("Audio clip not loaded, " + why + ": " + file.string());
    return nullptr;
  };
  std::vector<unsigned char> bytes = ReadWhole(file);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int channels = 0, rate = 0, bits = 0;
  bool haveFormat = false, haveData = false;
  std::vector<std::int16_t> samples;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    std::uint32_t size = U32(&bytes[pos + 4]);
    const unsigned char* body = &bytes[pos + 8];
    if (size > bytes.size() - pos - 8) return fail("chunk \"" + std::string(&bytes[pos], &bytes[pos] + 4) + "\" is cut short");
    if (std::memcmp(&bytes[pos], "fmt ", 4) == 0) {
      if (size < 16) return fail("format chunk too short");
      std::uint16_t tag = U16(body);
      // Extensible: the real format is the first two bytes of the sub-format GUID.
      constexpr std::uint16_t kPcm = 1, kExtensible = 0xFFFE;
      if (tag == kExtensible && size >= 40) tag = U16(body + 24);
      if (tag != kPcm) return fail("not PCM (format " + std::to_string(tag) + ")");
      channels = U16(body + 2);
      rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      haveFormat = true;
    } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
      samples.resize(size / 2);
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(samples.data(), body, samples.size() * sizeof(std::int16_t));
      } else {
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(U16(body + 2 * i));
      }
      haveData = true;
    }
    pos += 8 + size + (size & 1);
  }
  if (!haveFormat) return fail("no format chunk");
  if (!haveData) return fail("no data chunk");
  if (bits != 16) return fail(std::to_string(bits) + "-bit samples (16-bit expected)");
  if (channels <= 0 || rate <= 0) return fail("no channels or no sample rate");
  float length = static_cast<float>(samples.size() / static_cast<std::size_t>(channels)) / static_cast<float>(rate);
  return std::make_unique<WavClip>(file.stem().string(), length, file, channels, rate, std::move(samples));
}

class FileAssets : public IAssets {
 public:
  explicit FileAssets(std::filesystem::path root) : root_(std::move(root)) {}

  std::vector<Asset*> LoadAll(std::string_view folder) override {
    auto& loaded = Folder(folder);
    std::vector<Asset*> out;
    for (auto& a : loaded) out.push_back(a.get());
    return out;
  }

  Asset* Find(std::string_view path) override {
    auto slash = path.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view("Sounds") : path.substr(0, slash);
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (auto& a : Folder(folder))
      if (a->Name() == name) return a.get();
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<Asset>>& Folder(std::string_view folder) {
    auto it = folders_.find(std::string(folder));
    if (it != folders_.end()) return it->second;
    auto& list = folders_[std::string(folder)];
    std::filesystem::path dir = root_ / std::string(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return list;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.is_regular_file()) files.push_back(entry.path());
    // A stable order: by file name.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    for (const auto& f : files) {
      if (IsWavFile(f)) {
        if (auto clip = LoadWav(f)) {
          list.push_back(std::move(clip));
          continue;
        }
      }
      list.push_back(std::make_unique<FileAsset>(f.filename().string()));
    }
    return list;
  }

  std::filesystem::path root_;
  std::map<std::string, std::vector<std::unique_ptr<Asset>>, std::less<>> folders_;
};

}  // namespace

std::unique_ptr<IAssets> CreateFileAssets(const std::filesystem::path& root) {
  return std::make_unique<FileAssets>(root);
}

}  // namespace seeker
