#pragma once
// A reusable component list that the scene lends for a scope (kernel-internal).

#include <cstddef>
#include <vector>

#include "core/kernel/scene.h"

namespace seeker {

// Borrows one of the scene's reusable component lists for a scope.
class ScratchList {
 public:
  explicit ScratchList(Scene& scene) : scene_(scene) {
    std::size_t depth = scene_.scratchDepth_++;
    if (scene_.scratchLists_.size() <= depth) scene_.scratchLists_.resize(depth + 1);
    list_ = &scene_.scratchLists_[depth];
    list_->clear();
  }
  ~ScratchList() {
    list_->clear();
    --scene_.scratchDepth_;
  }
  std::vector<Component*>& List() { return *list_; }

 private:
  Scene& scene_;
  std::vector<Component*>* list_;
};

}  // namespace seeker
