#pragma once
// Assets on disk: assets/FOLDER/NAME.EXT. WAV files load as audio clips, PNG
// files as sprites (RGBA pictures) and glTF files (.glb, .gltf) as meshes, named
// after the file's stem; other files, and those that cannot be read, load as plain
// assets.

#include <filesystem>
#include <memory>

#include "core/components/audio_source.h"
#include "core/services/asset_store.h"

namespace seeker {

/// A loaded asset that is not of a kind the game plays or shows.
class FileAsset : public Asset {
 public:
  static constexpr std::string_view kAssetType = "File";
  using Asset::Asset;
  std::string_view AssetType() const override { return kAssetType; }
};

/// A clip loaded from a WAV file: its samples, for the audio output.
class WavClip : public AudioClip {
 public:
  WavClip(std::string name, float length, std::filesystem::path file, int channels, int sampleRate,
          std::vector<std::int16_t> samples)
      : AudioClip(std::move(name), length),
        file_(std::move(file)),
        channels_(channels),
        sampleRate_(sampleRate),
        samples_(std::move(samples)) {}
  const std::filesystem::path& File() const { return file_; }
  int Channels() const { return channels_; }
  int SampleRate() const { return sampleRate_; }
  /// Interleaved 16-bit samples.
  const std::vector<std::int16_t>& Samples() const { return samples_; }

 private:
  std::filesystem::path file_;
  int channels_;
  int sampleRate_;
  std::vector<std::int16_t> samples_;
};

/// Loads folders of `root` on first use and keeps them for the run. Safe to use from
/// several threads at once (a level load's worker checks a level against it).
std::unique_ptr<IAssets> CreateFileAssets(const std::filesystem::path& root);

}  // namespace seeker
