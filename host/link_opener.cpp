/*
 * Checks links and hands accepted ones to the desktop's link handler in a process of its own.
 * OpenURL filters through MayOpenLink and IsOpenableLink first; a link that passes is either just
 * recorded or started, and then recorded only once the start has succeeded.
 */
#include "host/link_opener.h"

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cstring>
#include <string>
#include <thread>

#include "core/kernel/log.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace seeker {

bool IsOpenableLink(std::string_view url) {
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  std::size_t rest = 0;
  if (lower(url.substr(0, 7)) == "http://") rest = 7;
  else if (lower(url.substr(0, 8)) == "https://") rest = 8;
  else return false;
  if (url.size() == rest || url[rest] == '/') return false;
  // The cast keeps bytes of 0x80 and up from counting as negative where char is signed; they pass.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

bool MayOpenLink(std::string_view url) {
  if (!IsOpenableLink(url)) {
    Log::Warning("Link refused (only http and https links open): " + std::string(url));
    return false;
  }
  if (url.size() > kMaxLinkBytes) {
    Log::Warning("Link refused (longer than " + std::to_string(kMaxLinkBytes) + " bytes): " + std::string(url));
    return false;
  }
  return true;
}

void LinkOpener::OpenURL(std::string_view url) {
  if (!MayOpenLink(url)) return;
  if (!launch_) {
    opened_.emplace_back(url);
    return;
  }
#ifdef __EMSCRIPTEN__
  // A browser opens links through its own opener (host/web/); here there is nothing to start.
  Log::Warning("No link handler here to open a link");
#else
  // The argument list needs writable, null-terminated text, which a string_view does not promise.
  std::string link(url);
  char program[] = "xdg-open";
  char* argv[] = {program, link.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (const int failed = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); failed != 0) {
    Log::Warning("Could not start xdg-open to open a link: " + std::string(std::strerror(failed)));
    return;
  }
  opened_.emplace_back(url);
  // The handler exits on its own; a waiter reaps it so no zombie is left.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
#endif
}

}  // namespace seeker
