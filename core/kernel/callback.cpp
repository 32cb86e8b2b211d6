#include "core/kernel/callback.h"

namespace seeker {

Callback Callback::FromFunction(std::function<void()> fn, const void* key) {
  Callback c;
  // The closure is shared between copies, so copying the callback (as every
  // raise does) never copies a large closure onto the heap.
  auto shared = std::make_shared<std::function<void()>>(std::move(fn));
  c.key_ = key ? key : shared.get();
  c.fn_ = [shared] { (*shared)(); };
  return c;
}

bool Callback::IsEmpty() const {
  if (!fn_) return true;
  if (bound_ && (!token_ || !token_->alive || !token_->object)) return true;
  return false;
}

void Callback::operator()() const {
  if (IsEmpty()) return;
  fn_();
}

bool Event::Unsubscribe(const Callback& c) {
  for (std::size_t i = list_.size(); i-- > 0;) {
    if (list_[i] == c) {
      list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

std::size_t Event::CountOf(const Callback& c) const {
  std::size_t n = 0;
  for (const auto& e : list_) n += (e == c) ? 1 : 0;
  return n;
}

void Event::Raise() {
  if (list_.empty()) return;
  if (scratch_.size() <= depth_) scratch_.resize(depth_ + 1);
  // Copy the list: handlers may subscribe and unsubscribe while it runs.
  std::vector<Callback>& copy = scratch_[depth_];
  copy.assign(list_.begin(), list_.end());
  ++depth_;
  struct Leave {
    Event* e;
    std::vector<Callback>* copy;
    ~Leave() {
      copy->clear();
      --e->depth_;
    }
  } leave{this, &copy};
  for (std::size_t i = 0; i < copy.size(); ++i) copy[i]();
}

}  // namespace seeker
