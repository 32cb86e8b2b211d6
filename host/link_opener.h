#pragma once
// Opening links with the desktop's link handler (xdg-open), started with a fixed
// argument list and never through a shell; http and https links only. Headless,
// links are only recorded.

#include <string>
#include <string_view>
#include <vector>

#include "core/services/level_loading.h"
#include "core/services/link_opener.h"

namespace seeker {

/// The longest link opened, in bytes; browsers and link handlers take no more.
inline constexpr std::size_t kMaxLinkBytes = 8192;

class LinkOpener : public ILinkOpener {
 public:
  /// With `launch` false (headless), links are recorded and not opened.
  explicit LinkOpener(bool launch) : launch_(launch) {}
  void OpenURL(std::string_view url) override;
  /// Every link opened (headless: recorded), in order; a link whose handler did not start is not.
  const std::vector<std::string>& Opened() const { return opened_; }
  void Clear() { opened_.clear(); }

 private:
  bool launch_;
  std::vector<std::string> opened_;
};

/// True for an http:// or https:// link with a host and no spaces or control characters.
bool IsOpenableLink(std::string_view url);

/// Whether a link may be handed to a link handler (the desktop's or a browser's): an
/// openable link of at most kMaxLinkBytes. A refused one is logged with the reason.
bool MayOpenLink(std::string_view url);

}  // namespace seeker
