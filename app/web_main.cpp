// The game in a browser page (`make web`): the page's query gives the arguments
// (?level=NAME&seed=N&mute), the rest is host/web's.

#include <cstdlib>
#include <string_view>

#include "app/lib/registry.h"
#include "core/kernel/log.h"
#include "host/web/web_game.h"

int main(int argc, char** argv) {
  seeker::web::WebGameOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--level" && i + 1 < argc) {
      options.level = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--mute") {
      options.mute = true;
    } else {
      seeker::Log::Warning("Browser: unknown argument " + std::string(arg) + " (ignored)");
    }
  }
  return seeker::web::RunWebGame(seeker::GameRegistry(), options);
}
