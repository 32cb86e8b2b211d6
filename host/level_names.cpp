/*
 * Maps a level name to a file below the levels folder, or throws LevelError. Checks on the name's
 * text come first and need no disk access. Then folder and file are made canonical, so that links
 * are resolved before the two are compared.
 */
#include "host/level_names.h"

#include <string>
#include <system_error>

#include "host/json_text.h"
#include "host/level_loader.h"

namespace seeker {

namespace {

constexpr std::string_view kExtension = ".json";

[[noreturn]] void Refuse(std::string_view name, const std::string& why) {
  throw LevelError({LevelProblem{"", "", "", "", "level \"" + EscapeForEcho(name) + "\": " + why}});
}

// Whether `path` is `dir` or lies below it; both canonical.
bool Inside(const std::filesystem::path& dir, const std::filesystem::path& path) {
  // Compares whole path steps, not characters: "/a/levels2/x" is not inside "/a/levels", because
  // "levels2" differs from "levels".
  auto d = dir.begin();
  auto p = path.begin();
  for (; d != dir.end(); ++d, ++p)
    if (p == path.end() || *d != *p) return false;
  return true;
}

}  // namespace

std::filesystem::path ResolveLevelName(const std::filesystem::path& levelsDir, std::string_view name) {
  if (name.empty()) Refuse(name, "refused: a level name is empty");
  // Without the cast, bytes of UTF-8 names would be negative where char is signed, and be refused
  // as control characters.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Refuse(name, "refused: a level name holds no control characters");
  const std::filesystem::path relative(name.ends_with(kExtension) ? std::string(name) : std::string(name) + ".json");
  // Joining a path that has a root can replace `levelsDir` instead of extending it.
  if (relative.has_root_path())
    Refuse(name, "refused: a level is named from the levels folder, not by an absolute path");
  for (const std::filesystem::path& step : relative)
    if (step == "..") Refuse(name, "refused: a level name cannot step out of the levels folder with \"..\"");

  const std::filesystem::path file = levelsDir / relative;
  std::error_code ec;
  const std::filesystem::path realDir = std::filesystem::canonical(levelsDir, ec);
  if (ec) Refuse(name, "no levels folder " + levelsDir.string() + " (" + ec.message() + ")");
  const std::filesystem::path real = std::filesystem::canonical(file, ec);
  if (ec) Refuse(name, "no such level (no file " + file.string() + ")");
  // Links are followed, but only as far as the folder goes.
  if (!Inside(realDir, real))
    Refuse(name, "refused: " + file.string() + " leads outside the levels folder (to " + real.string() + ")");
  if (!std::filesystem::is_regular_file(real, ec)) Refuse(name, file.string() + " is not a level file");
  // Returns the path as named, not a link's target, so a default level name taken from its stem
  // matches the request.
  return file;
}

}  // namespace seeker
