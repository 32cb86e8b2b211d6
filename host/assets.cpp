#include "host/assets.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "core/components/render.h"
#include "core/kernel/log.h"
#include "core/services/asset_store.h"
#include "host/model_file.h"
#include "host/regular_file.h"

#include <stb/stb_image.h>

namespace seeker {

namespace {

std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::string LowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool IsWavFile(const std::filesystem::path& file) { return LowerExtension(file) == ".wav"; }
bool IsPngFile(const std::filesystem::path& file) { return LowerExtension(file) == ".png"; }
bool IsModelFile(const std::filesystem::path& file) {
  const std::string ext = LowerExtension(file);
  return ext == ".glb" || ext == ".gltf";
}

// Reads a PNG picture as RGBA; null, with an error logged, when it cannot be read.
std::unique_ptr<Sprite> LoadPng(const std::filesystem::path& file) {
  std::string bytes;
  if (std::string why; !ReadRegularFile(file, kMaxAssetFileBytes, bytes, why)) {
    Log::Error("Picture not loaded, " + why + ": " + file.string());
    return nullptr;
  }
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!pixels) {
    Log::Error("Picture not loaded, " + std::string(stbi_failure_reason()) + ": " + file.string());
    return nullptr;
  }
  std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return std::make_unique<Sprite>(file.stem().string(), width, height, std::move(rgba));
}

// Reads a 16-bit PCM WAV file (plain or extensible format); null, with an error logged, when it is not one.
// The file is read whole (up to the asset limit), then its chunks are taken from memory.
std::unique_ptr<WavClip> LoadWav(const std::filesystem::path& file) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<WavClip> {
    Log::Error("Audio clip not loaded, " + why + ": " + file.string());
    return nullptr;
  };
  std::string bytes;
  if (std::string why; !ReadRegularFile(file, kMaxAssetFileBytes, bytes, why)) return fail(why);
  const std::size_t total = bytes.size();
  unsigned char header[12] = {};
  auto readAt = [&](std::size_t pos, void* into, std::size_t n) {
    if (pos > total || n > total - pos) return false;
    std::memcpy(into, bytes.data() + pos, n);
    return true;
  };
  if (total < 12 || !readAt(0, header, 12) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int channels = 0, rate = 0, bits = 0;
  bool haveFormat = false, haveData = false;
  std::vector<std::int16_t> samples;
  std::size_t pos = 12;
  while (pos + 8 <= total) {
    unsigned char chunk[8];
    std::string id;
    if (!readAt(pos, chunk, 8)) return fail("not a WAV file");
    id.assign(reinterpret_cast<const char*>(chunk), 4);
    std::uint32_t size = U32(chunk + 4);
    if (size > total - pos - 8) return fail("chunk \"" + id + "\" is cut short");
    if (id == "fmt ") {
      if (size < 16) return fail("format chunk too short");
      unsigned char body[40] = {};
      if (!readAt(pos + 8, body, std::min<std::size_t>(size, sizeof body))) return fail("chunk \"" + id + "\" is cut short");
      std::uint16_t tag = U16(body);
      // Extensible: the real format is the first two bytes of the sub-format GUID.
      constexpr std::uint16_t kPcm = 1, kExtensible = 0xFFFE;
      if (tag == kExtensible && size >= 40) tag = U16(body + 24);
      if (tag != kPcm) return fail("not PCM (format " + std::to_string(tag) + ")");
      channels = U16(body + 2);
      rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      haveFormat = true;
    } else if (id == "data") {
      samples.resize(size / 2);
      if (!samples.empty() && !readAt(pos + 8, samples.data(), samples.size() * sizeof(std::int16_t)))
        return fail("chunk \"" + id + "\" is cut short");
      if constexpr (std::endian::native != std::endian::little) {
        for (std::int16_t& v : samples) {
          auto* b = reinterpret_cast<unsigned char*>(&v);
          v = static_cast<std::int16_t>(U16(b));
        }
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

// Why `folder` (a name a level gives) does not stay inside `root`, or empty when it does: the
// same rule as level names, so that a level file can never make the game read elsewhere.
std::string FolderOutsideReason(const std::filesystem::path& root, std::string_view folder) {
  for (char c : folder)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "it holds a control character";
  const std::filesystem::path relative{std::string(folder)};
  if (relative.has_root_path()) return "it is an absolute path";
  for (const auto& step : relative)
    if (step == "..") return "it holds a \"..\" step";
  // A symbolic link inside the assets folder may lead anywhere.
  std::error_code ec;
  std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
  if (ec) return {};
  if (base.filename().empty()) base = base.parent_path();
  const std::filesystem::path target = std::filesystem::weakly_canonical(root / relative, ec);
  if (ec) return {};
  auto b = base.begin(), t = target.begin();
  for (; b != base.end(); ++b, ++t)
    if (t == target.end() || *b != *t) return "it leads outside the assets folder";
  return {};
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
  // A folder once read is never changed, so its list is read without the lock.
  std::vector<std::unique_ptr<Asset>>& Folder(std::string_view folder) {
    {
      std::lock_guard lock(mutex_);
      if (auto it = folders_.find(folder); it != folders_.end()) return it->second;
    }
    // Read outside the lock, so that the main thread never waits while a level load's
    // worker reads a folder. Of a folder read twice at once, the first list stays.
    std::vector<std::unique_ptr<Asset>> list = Read(folder);
    std::lock_guard lock(mutex_);
    return folders_.try_emplace(std::string(folder), std::move(list)).first->second;
  }

  std::vector<std::unique_ptr<Asset>> Read(std::string_view folder) const {
    std::vector<std::unique_ptr<Asset>> list;
    if (std::string why = FolderOutsideReason(root_, folder); !why.empty()) {
      Log::Warning("Asset folder \"" + std::string(folder) + "\" is refused: " + why);
      return list;
    }
    std::filesystem::path dir = root_ / std::string(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return list;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      // By the file's own status, not the listing's kind: under node a listing shows a FIFO
      // as a regular file.
      if (std::error_code kind; std::filesystem::is_regular_file(entry.path(), kind)) files.push_back(entry.path());
    // A stable order: by file name.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    for (const auto& f : files) {
      if (IsWavFile(f)) {
        if (auto clip = LoadWav(f)) {
          list.push_back(std::move(clip));
          continue;
        }
      }
      if (IsPngFile(f)) {
        if (auto picture = LoadPng(f)) {
          list.push_back(std::move(picture));
          continue;
        }
      }
      if (IsModelFile(f)) {
        std::string error;
        if (auto model = LoadModelFile(f, error)) {
          list.push_back(std::move(model));
          continue;
        }
        Log::Error("Model not loaded, " + error + ": " + f.string());
      }
      list.push_back(std::make_unique<FileAsset>(f.filename().string()));
    }
    // Handles share the asset's liveness block, made on first use: made here, before any
    // other thread sees the asset, two threads setting handles to it only read it.
    for (const auto& asset : list) asset->Token();
    return list;
  }

  std::filesystem::path root_;
  std::mutex mutex_;
  std::map<std::string, std::vector<std::unique_ptr<Asset>>, std::less<>> folders_;
};

}  // namespace

std::unique_ptr<IAssets> CreateFileAssets(const std::filesystem::path& root) {
  return std::make_unique<FileAssets>(root);
}

}  // namespace seeker
