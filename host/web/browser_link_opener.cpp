#include "host/web/browser_link_opener.h"

#include <emscripten/emscripten.h>

#include <string>

#include "core/kernel/log.h"
#include "host/link_opener.h"

// clang-format off
EM_JS(void, seeker_open_window, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
});
// clang-format on

namespace seeker::web {

void BrowserLinkOpener::OpenURL(std::string_view url) {
  if (!IsOpenableLink(url)) {
    Log::Warning("Link refused (only http and https links open): " + std::string(url));
    return;
  }
  if (url.size() > kMaxLinkBytes) {
    Log::Warning("Link refused (longer than " + std::to_string(kMaxLinkBytes) + " bytes): " + std::string(url));
    return;
  }
  opened_.emplace_back(url);
  seeker_open_window(opened_.back().c_str());
}

}  // namespace seeker::web
