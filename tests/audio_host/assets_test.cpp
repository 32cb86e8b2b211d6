/*
 * Checks the file-based assets against real files: listing and lookup, reading of WAV and PNG
 * files, files that cannot be read, and names that lead out of the root. Most tests write their
 * files into a temporary folder first, then create the assets and load; the GameSounds tests read
 * the committed sounds instead. A file that decodes becomes a WavClip or Sprite named without its
 * extension, while other regular files become a FileAsset that keeps the extension in its name.
 */
#include "host/assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_host/wav_files.h"
#include "core/components/render.h"
#include "core/kernel/log.h"
#include "support/make_fifo.h"

namespace seeker {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class AssetFolder : public ::testing::Test {
 protected:
  AssetFolder() {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');  // parameterised tests are named "Name/3"
    // The process id and the test name together keep test runs that go on at the same time out of
    // each other's folders.
    root = fs::temp_directory_path() / ("seeker_assets_" + std::to_string(::getpid()) + "_" + test);
    fs::create_directories(root / "Sounds");
  }
  ~AssetFolder() override {
    std::error_code ec;
    // The overload with an error code reports failure without throwing, which matters in a
    // destructor, where an escaping exception would end the program.
    fs::remove_all(root, ec);
  }
  fs::path Sound(const std::string& file) const { return root / "Sounds" / file; }
  void WriteBytes(const std::string& file, const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk before any load.
    std::ofstream(Sound(file), std::ios::binary) << bytes;
  }

  fs::path root;
};

Names NamesOf(const std::vector<Asset*>& assets) {
  Names names;
  for (const Asset* a : assets) names.push_back(a->Name());
  return names;
}

TEST_F(AssetFolder, ListsTheFolderByFileNameEveryTime) {
  test::WriteWav(Sound("zeta.wav"), test::Sine(440, 0.1));
  test::WriteWav(Sound("alpha.wav"), test::Sine(440, 0.1));
  test::WriteWav(Sound("Mid.WAV"), test::Sine(440, 0.1));
  WriteBytes("notes.txt", "not a sound");
  auto assets = CreateFileAssets(root);
  auto first = assets->LoadAll("Sounds");
  // The order is by character code, so the capital M comes before the small letters. The extension
  // is recognised in capitals too, and only the file that is not a sound keeps its extension.
  EXPECT_EQ(NamesOf(first), (Names{"Mid", "alpha", "notes.txt", "zeta"}));
  EXPECT_EQ(first[0]->AssetType(), AudioClip::kAssetType);
  EXPECT_EQ(first[2]->AssetType(), FileAsset::kAssetType);
  // Compares pointers: a second load hands out the same objects instead of reading the files into
  // new ones.
  EXPECT_EQ(assets->LoadAll("Sounds"), first);
  EXPECT_EQ(assets->Find("Sounds/zeta"), first[3]);
  EXPECT_TRUE(assets->LoadAll("Nothing").empty());
}

struct ClipCase {
  int frames;
  int rate;
  int channels;
};

class WavLengths : public AssetFolder, public ::testing::WithParamInterface<ClipCase> {};

// A frame holds one sample per channel, so the stereo case has 48000 samples but 24000 frames, and
// 24000 / 48000 gives 0.5 seconds. The case with zero frames must still load as a clip, with
// length 0 and no samples.
TEST_P(WavLengths, ClipLengthIsFramesOverRate) {
  const ClipCase& c = GetParam();
  std::vector<std::int16_t> samples(static_cast<std::size_t>(c.frames * c.channels));
  // Gives neighbouring samples different values, so that lost or swapped samples show. The sum is
  // unsigned and the cast keeps its low 16 bits: index 0 gives -1000 and index 1 gives -963.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 37 - 1000);
  test::WriteWav(Sound("clip.wav"), samples, c.rate, c.channels);
  auto assets = CreateFileAssets(root);
  auto* clip = dynamic_cast<WavClip*>(assets->Find("Sounds/clip"));
  ASSERT_NE(clip, nullptr);
  EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(c.frames) / static_cast<float>(c.rate));
  EXPECT_EQ(clip->Channels(), c.channels);
  EXPECT_EQ(clip->SampleRate(), c.rate);
  EXPECT_EQ(clip->Samples(), samples);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavLengths,
                         ::testing::Values(ClipCase{44100, 44100, 1}, ClipCase{11025, 44100, 1},
                                           ClipCase{24000, 48000, 2}, ClipCase{1, 22050, 1}, ClipCase{0, 44100, 1}));

TEST_F(AssetFolder, ReadsTheExtensibleFormatThatDevicesWrite) {
  test::WriteWav(Sound("ext.wav"), test::Sine(440, 0.05), 44100, 1, /*extensible=*/true);
  auto assets = CreateFileAssets(root);
  auto* clip = dynamic_cast<WavClip*>(assets->Find("Sounds/ext"));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Samples(), test::Sine(440, 0.05));
}

struct BadCase {
  const char* name;
  // A function and not a string, so that the bytes are made only when the case runs. GoodWav
  // writes to disk, which should not happen while the cases are being listed.
  std::string (*bytes)();
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

// Goes through a temporary file because WriteWav writes to a path. The bytes are returned in
// memory so that the cases below can cut or change them.
std::string GoodWav() {
  std::string path = (fs::temp_directory_path() / ("seeker_good_" + std::to_string(::getpid()) + ".wav")).string();
  test::WriteWav(path, test::Sine(440, 0.01));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(path);
  return bytes;
}

class BadWav : public AssetFolder, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadWav, LoadsAsAPlainAssetAndLogsAnError) {
  WriteBytes("broken.wav", GetParam().bytes());
  test::WriteWav(Sound("fine.wav"), test::Sine(440, 0.01));
  // Capturing starts before the assets are created, so the error is caught whether the file is
  // read at creation or on loading.
  Log::StartCapture();
  auto assets = CreateFileAssets(root);
  auto loaded = assets->LoadAll("Sounds");
  auto lines = Log::TakeCaptured();
  Log::StopCapture();
  ASSERT_EQ(loaded.size(), 2u);
  // The listing is sorted, so broken comes before fine. The sound after it must still load, as one
  // bad file does not end the listing here.
  EXPECT_EQ(loaded[0]->Name(), "broken.wav");
  EXPECT_EQ(loaded[0]->AssetType(), FileAsset::kAssetType);
  EXPECT_EQ(loaded[1]->AssetType(), AudioClip::kAssetType);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find("broken.wav"), std::string::npos) << lines[0].text;
}

// The offsets follow the plain WAV header of 44 bytes. Cutting at 100 keeps the header and 56
// bytes of samples, fewer than it announces; cutting at 36 ends just before the data chunk. Byte
// 34 begins the bits per sample and byte 20 the format tag, where 3 means floating point.
INSTANTIATE_TEST_SUITE_P(
    Files, BadWav,
    ::testing::Values(BadCase{"Garbage", [] { return std::string("this is not a sound at all, just text"); }},
                      BadCase{"Empty", [] { return std::string(); }},
                      BadCase{"DataCutShort", [] { return GoodWav().substr(0, 100); }},
                      BadCase{"EightBit",
                              [] {
                                std::string b = GoodWav();
                                b[34] = 8;
                                return b;
                              }},
                      BadCase{"FloatSamples",
                              [] {
                                std::string b = GoodWav();
                                b[20] = 3;
                                return b;
                              }},
                      BadCase{"NoDataChunk", [] { return GoodWav().substr(0, 36); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The committed sounds, as the game loads them.
TEST(GameSounds, AreMono44kClipsWhoseLengthsMatchTheirFiles) {
  const fs::path dir = fs::path(SEEKER_SOURCE_DIR) / "assets" / "Sounds";
  auto assets = CreateFileAssets(fs::path(SEEKER_SOURCE_DIR) / "assets");
  auto loaded = assets->LoadAll("Sounds");
  Names names = NamesOf(loaded);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const char* needed : {"pickup", "pickup_hum", "bot_found", "bot_idle", "radar_loop", "item", "scanner",
                             "success", "deny", "click", "reward"})
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
  std::uintmax_t total = 0;
  for (Asset* a : loaded) {
    auto* clip = dynamic_cast<WavClip*>(a);
    ASSERT_NE(clip, nullptr) << a->Name();
    EXPECT_EQ(clip->Channels(), 1) << a->Name();
    EXPECT_EQ(clip->SampleRate(), 44100) << a->Name();
    std::uintmax_t bytes = fs::file_size(clip->File());
    total += bytes;
    // Takes off the 44 header bytes and counts 2 bytes per mono sample, so a file of 88244 bytes
    // lasts 1 second. A file with further chunks would fail here.
    EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>((bytes - 44) / 2) / 44100.0f) << a->Name();
    EXPECT_GT(clip->Length(), 0.01f) << a->Name();
  }
  // Keeps all the committed sounds together under 2 MiB.
  EXPECT_LT(total, 2u * 1024 * 1024);
}

TEST(GameSounds, LoopsRunOnWithoutAClick) {
  auto assets = CreateFileAssets(fs::path(SEEKER_SOURCE_DIR) / "assets");
  for (const char* name : {"radar_loop", "bot_idle", "pickup_hum"}) {
    auto* clip = dynamic_cast<WavClip*>(assets->Find(std::string("Sounds/") + name));
    ASSERT_NE(clip, nullptr) << name;
    const auto& s = clip->Samples();
    // The lines below read the second and the second to last sample.
    ASSERT_GT(s.size(), 2u);
    // Across the seam the wave moves no more than it does on either side of it.
    int seam = std::abs(s.front() - s.back());
    // The larger of the first and the last step within the clip. If that is 100, the jump from the
    // end back to the start may be at most 216; the fixed 16 leaves some room where the wave is
    // nearly flat.
    int beside = std::max(std::abs(s[1] - s[0]), std::abs(s[s.size() - 1] - s[s.size() - 2]));
    EXPECT_LE(seam, 2 * beside + 16) << name;
  }
}

// A 2 x 1 RGBA picture: an opaque red pixel, then a half-transparent green one.
const std::string kTwoPixelPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0f\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x08\x1b\x00\x10\x79\x03\x7e\x7d\x63\xce\xd7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 72);

TEST_F(AssetFolder, PngFilesLoadAsSpritesThatTextureFieldsAccept) {
  fs::create_directories(root / "Sprites");
  std::ofstream(root / "Sprites" / "dot.png", std::ios::binary) << kTwoPixelPng;
  std::ofstream(root / "Sprites" / "broken.png", std::ios::binary) << "not a picture";
  Log::StartCapture();
  auto assets = CreateFileAssets(root);
  auto* dot = dynamic_cast<Sprite*>(assets->Find("Sprites/dot"));
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->Width(), 2);
  EXPECT_EQ(dot->Height(), 1);
  // Four bytes per pixel in the order red, green, blue, alpha, with the left pixel first.
  EXPECT_EQ(dot->Pixels(), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));
  EXPECT_TRUE(dot->IsA(Sprite::kAssetType));
  // A sprite also answers to the type Texture, which is what lets a field asking for a texture
  // accept it.
  EXPECT_TRUE(dot->IsA(Texture::kAssetType));
  EXPECT_FALSE(dot->IsA(AudioClip::kAssetType));
  // A file that is not a picture stays a plain asset, with the reason logged.
  EXPECT_EQ(assets->Find("Sprites/broken.png")->AssetType(), FileAsset::kAssetType);
  auto lines = Log::TakeCaptured();
  Log::StopCapture();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find("Picture not loaded"), std::string::npos) << lines[0].text;
}

// Asset names come from level files: like level names, they must not reach outside.
TEST_F(AssetFolder, NamesThatLeadOutsideTheAssetsFolderFindNothing) {
  test::WriteWav(Sound("inside.wav"), test::Sine(440, 0.1));
  // A sibling folder whose path begins with the whole path of the root. Comparing the paths as
  // plain text would take it for a folder inside.
  const fs::path outside = root.parent_path() / (root.filename().string() + "_outside");
  fs::create_directories(outside);
  test::WriteWav(outside / "secret.wav", test::Sine(440, 0.1));
  // This link lies inside the root but points out of it, so its name alone gives nothing away.
  fs::create_directory_symlink(outside, root / "Linked");
  Log::StartCapture();
  auto assets = CreateFileAssets(root);
  const std::string away = "../" + outside.filename().string();
  // Covers climbing out from a real folder and from the root itself, a system file, an absolute
  // path and the link.
  for (const std::string& name : {"Sounds/../" + away + "/secret", away + "/secret", std::string("Sounds/../../etc/passwd"),
                                  outside.string() + "/secret", std::string("Linked/secret")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(assets->Find(name), nullptr);
  }
  EXPECT_TRUE(assets->LoadAll("Sounds/..").empty());
  EXPECT_TRUE(assets->LoadAll("Linked").empty());
  EXPECT_NE(assets->Find("Sounds/inside"), nullptr);
  // A dot in the path is allowed as long as the result stays inside the root.
  EXPECT_NE(assets->Find("Sounds/./inside"), nullptr);
  std::vector<std::string> warnings;
  for (const LogLine& line : Log::TakeCaptured())
    if (line.level == LogLevel::Warning) warnings.push_back(line.text);
  Log::StopCapture();
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.front().find("is refused"), std::string::npos) << warnings.front();
  std::error_code ec;
  // The fixture's destructor removes only the root, and deleting a link leaves its target in
  // place, so this folder has to be removed here.
  fs::remove_all(outside, ec);
}

// A sound file that is a FIFO would block the load forever.
TEST_F(AssetFolder, AFifoInTheFolderIsListedNotRead) {
  // The pipe carries a sound's extension, so the name cannot tell it apart. It is left out of the
  // result entirely and does not even appear as a plain asset.
  ASSERT_EQ(testing::MakeFifo(Sound("pipe.wav").c_str()), 0);
  auto assets = CreateFileAssets(root);
  EXPECT_TRUE(assets->LoadAll("Sounds").empty());
}

}  // namespace
}  // namespace seeker
