#pragma once
// The loaded assets of the game, a host service.

#include <string_view>
#include <vector>

#include "core/kernel/reflect.h"

namespace seeker {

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
