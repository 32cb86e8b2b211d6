#pragma once
// The services a host gives its components (preferences, device state, audio,
// the ad service, ...), found by interface type. A test can replace any of them.

#include <utility>
#include <vector>

namespace seeker {

namespace detail {
template <class T>
struct ServiceKey {
  static inline char key = 0;
};
}  // namespace detail

class Host {
 public:
  /// The service of interface T, or null when this host has none.
  template <class T>
  T* Find() const {
    for (const auto& [key, service] : services_)
      if (key == &detail::ServiceKey<T>::key) return static_cast<T*>(service);
    return nullptr;
  }
  /// Provides (or replaces, or with null removes) the service of interface T. Not owned.
  template <class T>
  void Provide(T* service) {
    for (auto& entry : services_) {
      if (entry.first == &detail::ServiceKey<T>::key) {
        entry.second = service;
        return;
      }
    }
    services_.emplace_back(&detail::ServiceKey<T>::key, service);
  }

 private:
  std::vector<std::pair<const void*, void*>> services_;
};

}  // namespace seeker
