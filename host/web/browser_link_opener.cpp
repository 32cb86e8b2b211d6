/*
 * Opens the links that MayOpenLink accepts and records them; a refused link is not recorded.
 */
#include "host/web/browser_link_opener.h"

#include <emscripten/emscripten.h>

#include <string>

#include "host/link_opener.h"

// clang-format off
EM_JS(void, seeker_open_window, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
});
// clang-format on

namespace seeker::web {

void BrowserLinkOpener::OpenURL(std::string_view url) {
  if (!MayOpenLink(url)) return;
  opened_.emplace_back(url);
  // The stored copy ends in a zero, which a string_view need not.
  seeker_open_window(opened_.back().c_str());
}

}  // namespace seeker::web
