#pragma once
// Links in a browser: opened in a new tab with window.open (no opener, no referrer),
// http and https links only, as on the desktop.

#include <string>
#include <string_view>
#include <vector>

#include "core/services/level_loading.h"
#include "core/services/link_opener.h"

namespace seeker::web {

class BrowserLinkOpener : public ILinkOpener {
 public:
  void OpenURL(std::string_view url) override;
  /// Every link handed to the browser, in order.
  const std::vector<std::string>& Opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

}  // namespace seeker::web
