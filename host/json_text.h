#pragma once
// What the JSON parser leaves to its caller: how deep values nest and whether a
// number fits a double. Checked on the text before it is parsed, so that a
// hostile file is refused with a position instead of exhausting the stack
// (copying, printing and converting parsed values recurse) or escaping as the
// parser's own exception.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace seeker {

/// How many arrays and objects may enclose a value, in level files and scenario arguments.
inline constexpr int kMaxJsonNesting = 256;

struct JsonTextProblem {
  std::size_t line = 1;    // 1-based
  std::size_t column = 1;  // 1-based, in bytes of that line
  std::string message;     // "values are nested deeper than 256 levels", "the number 1e400 is ..."
};

/// The first place where `text` nests deeper than `maxNesting` or holds a number too
/// large for a double; nothing when there is none. Syntax is left to the parser.
std::optional<JsonTextProblem> CheckJsonText(std::string_view text, int maxNesting = kMaxJsonNesting);

/// About `maxBytes` of `text`, with control bytes and bytes that are not UTF-8 written as
/// escapes ("\n", "\x01") and "... (N bytes)" when cut: safe to echo on a terminal or in a
/// message.
std::string EscapeForEcho(std::string_view text, std::size_t maxBytes = 80);

/// Reads the whole of `file` into `text`; false, with the reason in `why` ("it is a folder",
/// "it is a FIFO, not a regular file", "it is larger than the limit of 16 MiB", "No such
/// file or directory"), when it cannot. Level and scenario files: kMaxTextFileBytes.
bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& why);

}  // namespace seeker
