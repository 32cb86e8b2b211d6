/*
 * Turns scenario text into checked command lines. ParseScript cuts the text at newlines, has
 * SplitWords break each one into words and columns, and checks the first word and the argument
 * count against the command FindCommand returns. A bad line is reported under s.line and left out
 * while parsing goes on, so one run can show several mistakes. A second pass checks that repeat
 * and end pair up, and BlockPartners later gives the index of each one's counterpart.
 */
#include "app/lib/scenario_parts.h"

#include "host/json_text.h"

namespace seeker::scenario_detail {

std::string Echo(std::string_view arg) { return EscapeForEcho(arg, 60); }

// A word that starts with a quote or [ runs to its matching close, spaces included, and keeps its
// delimiters: `place Bot [1, 2, 3]` gives three words at columns 1, 7 and 11. On failure, words
// found earlier on the line stay in `words`.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::vector<std::size_t>& columns,
                std::string& error) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && isSpace(line[i])) ++i;
    if (i >= line.size()) return true;
    const std::size_t start = i;
    if (line[i] == '"' || line[i] == '[') {
      int depth = 0;
      bool inString = false;
      bool closed = false;
      for (; i < line.size() && !closed; ++i) {
        const char c = line[i];
        if (inString) {
          // Steps over the escaped character so that \" does not end the string.
          if (c == '\\') ++i;
          else if (c == '"') inString = false;
          // Inside brackets a closing quote does not end the word: in ["a", "b"] the depth is
          // still 1, so the scan goes on to the ].
          if (!inString && depth == 0) closed = true;
        } else if (c == '"') {
          inString = true;
        } else if (c == '[') {
          ++depth;
        } else if (c == ']') {
          if (--depth == 0) closed = true;
        }
      }
      if (!closed) {
        error = std::string(line[start] == '"' ? "unterminated string" : "unclosed [") + " at column " +
                std::to_string(start + 1);
        return false;
      }
      // The loop's own ++i has already moved i one past the closing character.
      if (i < line.size() && !isSpace(line[i])) {
        error = "text right after the closing " + std::string(line[start] == '"' ? "quote" : "]") +
                " at column " + std::to_string(i + 1);
        return false;
      }
    } else {
      while (i < line.size() && !isSpace(line[i])) ++i;
    }
    words.emplace_back(line.substr(start, i - start));
    columns.push_back(start + 1);
  }
}

bool ParseScript(std::string_view text, ScenarioContext::State& s, std::vector<ScriptLine>& lines) {
  bool ok = true;
  int number = 0;
  std::size_t pos = 0;
  // With <= an empty text still gets one pass; after the last line pos is size + 1, which ends the
  // loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    const std::size_t first = raw.find_first_not_of(" \t\r");
    // Past this test the line has a non-space character, so SplitWords yields at least one word
    // and front() below has something to return.
    if (first == std::string_view::npos || raw[first] == '#') continue;

    ScriptLine line{number, {}};
    std::string problem;
    s.line = number;
    if (!SplitWords(raw, line.words, line.columns, problem)) {
      s.ReportError(problem);
      ok = false;
      continue;
    }
    const Command* c = FindCommand(line.words.front());
    const std::size_t n = line.words.size() - 1;
    if (!c) {
      s.ReportError("unknown command \"" + Echo(line.words.front()) + "\"");
      ok = false;
    } else if (n < c->minArgs || n > c->maxArgs) {
      s.ReportError("wrong number of arguments; usage: " + c->name + (c->usage.empty() ? "" : " ") + c->usage);
      ok = false;
    } else {
      lines.push_back(std::move(line));
    }
  }
  // Blocks: each `end` closes the innermost open `repeat`.
  std::vector<const ScriptLine*> open;
  // `open` keeps pointers into `lines`, so this must run after the last push_back. A repeat
  // rejected above is absent here, so its end is reported too.
  for (const ScriptLine& l : lines) {
    if (l.words.front() == "repeat") {
      open.push_back(&l);
    } else if (l.words.front() == "end") {
      if (open.empty()) {
        s.line = l.number;
        s.ReportError("end without a repeat before it");
        ok = false;
      } else {
        open.pop_back();
      }
    }
  }
  for (const ScriptLine* l : open) {
    s.line = l->number;
    s.ReportError("repeat without its end");
    ok = false;
  }
  return ok;
}

// For the lines repeat, place, end the result is {2, 0, 0}. Zero also fills lines that have no
// partner, so look at the line's word before using its entry.
std::vector<std::size_t> BlockPartners(const std::vector<ScriptLine>& lines) {
  std::vector<std::size_t> partner(lines.size(), 0), open;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].words.front() == "repeat") {
      open.push_back(i);
    } else if (lines[i].words.front() == "end" && !open.empty()) {
      partner[i] = open.back();
      partner[open.back()] = i;
      open.pop_back();
    }
  }
  return partner;
}

}  // namespace seeker::scenario_detail
