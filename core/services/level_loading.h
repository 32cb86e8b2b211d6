#pragma once
// Level loading, a host service: asynchronous level loads by name.

#include <memory>
#include <string_view>

#include "core/kernel/routine.h"

namespace seeker {

class ILevelLoading {
 public:
  virtual ~ILevelLoading() = default;
  /// Starts loading the level of that name; it replaces the current one (keeping the
  /// objects kept across levels) at a frame boundary once it is read and checked. A
  /// name the host does not know, or a level that fails its checks, is reported and
  /// leaves the current level running; the operation is done either way.
  virtual std::shared_ptr<const LoadOperation> LoadLevelAsync(std::string_view name) = 0;
  /// True from a request until the frame boundary at which it ends.
  virtual bool IsLoadingLevel() const = 0;
};

}  // namespace seeker
