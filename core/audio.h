#pragma once
// Audio clips: loaded assets of the resource folder "Sounds".

#include <string>
#include <string_view>
#include <vector>

#include "core/reflect.h"

namespace seeker {

class AudioClip : public Asset {
 public:
  static constexpr std::string_view kAssetType = "AudioClip";
  AudioClip(std::string name, float lengthSeconds) : Asset(std::move(name)), length_(lengthSeconds) {}
  std::string_view AssetType() const override { return kAssetType; }
  /// Seconds.
  float Length() const { return length_; }

 private:
  float length_;
};

/// The loaded assets of the game, found by folder and name.
class IAssets {
 public:
  virtual ~IAssets() = default;
  /// Every asset of a resource folder ("Sounds"), in a stable order (by file name).
  virtual std::vector<Asset*> LoadAll(std::string_view folder) = 0;
  /// An asset by "Folder/Name", or null.
  virtual Asset* Find(std::string_view path) = 0;
};

}  // namespace seeker
