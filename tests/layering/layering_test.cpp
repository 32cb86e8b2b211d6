// Every `#include "..."` of the source tree against the layering table of
// docs/architecture.md: a file may include its own folder and the folders its
// row allows. The table is the one place the allowed edges are written down;
// a new folder, or a new edge, is added there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one table row permits. A row without backticked names in its second cell leaves allowed
// empty, which means the folder may include only itself.
struct Row {
  bool subtree = false;         // "folder/**": the row covers every folder below it too
  bool anything = false;        // may include any folder
  std::set<std::string> allowed;
};

struct Table {
  std::map<std::string, Row> rows;
  // The row of a folder ("host/desktop"): its own, or that of the nearest folder above
  // it whose row covers its subtree.
  std::optional<std::string> RowOf(std::string folder) const {
    if (rows.count(folder)) return folder;
    while (true) {
      const std::size_t slash = folder.rfind('/');
      if (slash == std::string::npos) return std::nullopt;
      // Cuts off the last part and tries again: "tests/core/deep" becomes "tests/core", then
      // "tests". A row found on the way that does not cover its subtree is passed over, so
      // "host/replay" gets nothing from a plain "host" row.
      folder.resize(slash);
      auto it = rows.find(folder);
      if (it != rows.end() && it->second.subtree) return folder;
    }
  }
};

// Collects the text between each pair of backticks and ignores the rest of the cell, so remarks
// such as "(only itself)" may stand in the table freely.
std::vector<std::string> Backticked(const std::string& cell) {
  std::vector<std::string> out;
  static const std::regex word("`([^`]+)`");
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), word); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

// The rows of the table under the "## Layers" heading: | `folder` | `a`, `b` | why |.
Table ReadTable(const fs::path& doc, std::string& error) {
  std::ifstream in(doc);
  if (!in) {
    error = "cannot read " + doc.string();
    return {};
  }
  Table table;
  bool inLayers = false;
  for (std::string line; std::getline(in, line);) {
    // Each second-level heading switches this on or off, so tables in later sections are not read.
    if (line.rfind("## ", 0) == 0) inLayers = line == "## Layers";
    // Only rows whose first cell opens with a backtick pass, which drops the header row and the
    // line of dashes.
    if (!inLayers || line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    // Without the leading bar, the first piece is the folder cell; with it, the split would begin
    // with an empty cell.
    std::stringstream cols(line.substr(1));
    for (std::string cell; std::getline(cols, cell, '|');) cells.push_back(cell);
    if (cells.size() < 2) continue;
    const std::vector<std::string> names = Backticked(cells[0]);
    if (names.empty()) continue;
    Row row;
    std::string folder = names.front();
    if (folder.size() > 3 && folder.ends_with("/**")) {
      row.subtree = true;
      folder.resize(folder.size() - 3);
    }
    for (const std::string& a : Backticked(cells[1])) {
      if (a == "*") row.anything = true;
      else row.allowed.insert(a);
    }
    table.rows[folder] = row;
  }
  // A table that yields no rows is an error, since otherwise a renamed heading would show up as
  // every folder lacking a row.
  if (table.rows.empty()) error = doc.string() + " has no layering table under \"## Layers\"";
  return table;
}

bool IsSource(const fs::path& p) {
  static const std::set<std::string> exts = {".h", ".hpp", ".c", ".cc", ".cpp"};
  return exts.count(p.extension().string()) > 0;
}

// Matches hidden folders and any name that begins with "build", so "build-debug" is left out as
// well.
bool Skipped(const std::string& name) {
  return name.empty() || name.front() == '.' || name.rfind("build", 0) == 0 || name == "node_modules";
}

struct Include {
  std::string file;  // relative to the root
  int line = 0;
  std::string target;
};

// Fills files with every source file scanned, including those without includes, so that a folder
// can be reported even if nothing in it includes anything.
std::vector<Include> ReadIncludes(const fs::path& root, std::vector<std::string>& files) {
  std::vector<Include> out;
  // Matches the quoted form only; includes in angle brackets are not held against the table.
  static const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  for (const auto& top : fs::directory_iterator(root)) {
    // Only folders directly below the root are entered, so source files lying in the root itself
    // are not scanned.
    if (!top.is_directory() || Skipped(top.path().filename().string())) continue;
    for (auto it = fs::recursive_directory_iterator(top.path()); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && Skipped(it->path().filename().string())) {
        // Keeps the iterator from going down into the folder; continue alone would skip just the
        // folder's own entry.
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || !IsSource(it->path())) continue;
      // Relative and with forward slashes on every platform, the form in which FolderOf cuts paths
      // and the table names folders.
      const std::string rel = fs::relative(it->path(), root).generic_string();
      files.push_back(rel);
      std::ifstream in(it->path());
      int number = 0;
      for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch m;
        if (std::regex_search(line, m, include)) out.push_back({rel, number, m[1]});
      }
    }
  }
  return out;
}

// "host/desktop/a.h" gives "host/desktop", and a bare "gl.h" gives "".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

const fs::path kRoot = SEEKER_SOURCE_DIR;

TEST(Layering, EveryIncludeIsAnEdgeTheArchitectureTableAllows) {
  std::string error;
  const Table table = ReadTable(kRoot / "docs/architecture.md", error);
  ASSERT_TRUE(error.empty()) << error;
  std::vector<std::string> files;
  const std::vector<Include> includes = ReadIncludes(kRoot, files);
  // A wrong root would find nothing to object to and pass, so a minimum number of includes is
  // required first.
  ASSERT_GT(includes.size(), 100u) << "the scan found almost no includes: is the root right?";

  // A set, so a folder with many files is reported once.
  std::set<std::string> unknownFolders;
  for (const std::string& f : files)
    if (!table.RowOf(FolderOf(f))) unknownFolders.insert(FolderOf(f).empty() ? "(the root)" : FolderOf(f));
  for (const std::string& folder : unknownFolders)
    ADD_FAILURE() << "folder " << folder << "/ holds source files but has no row in the layering table of "
                  << "docs/architecture.md (\"## Layers\"): add it, with the folders it may include";

  for (const Include& inc : includes) {
    const std::optional<std::string> from = table.RowOf(FolderOf(inc.file));
    if (!from) continue;  // reported above
    // RowOf returns only names that are in the table, so at() finds the row.
    const Row& row = table.rows.at(*from);
    if (row.anything) continue;
    // An include next to the file ("gl.h") stays in its folder.
    if (fs::exists(kRoot / FolderOf(inc.file) / inc.target) && inc.target.find('/') == std::string::npos) continue;
    // A target without a slash that is not beside its file has the folder "", for which the table
    // normally has no row, so it is reported as being in no known folder.
    const std::optional<std::string> to = table.RowOf(FolderOf(inc.target));
    if (!to) {
      ADD_FAILURE() << inc.file << ":" << inc.line << ": includes \"" << inc.target
                    << "\", which is in no folder of the layering table of docs/architecture.md";
      continue;
    }
    if (*to == *from || row.allowed.count(*to)) continue;
    ADD_FAILURE() << inc.file << ":" << inc.line << ": " << *from << "/ may not include " << *to << "/ (\""
                  << inc.target << "\"); docs/architecture.md (\"## Layers\") lists what " << *from
                  << "/ may include. Move the code, or, if the edge is sound, add it to the table and say why.";
  }
}

// The table read from a small document: rows, subtrees, and what a folder with no row gets.
TEST(Layering, TheTableReadsRowsAndSubtrees) {
  const fs::path doc = fs::temp_directory_path() / "seeker_layering_table.md";
  {
    std::ofstream out(doc);
    out << "# x\n\n## Layers\n\n| Folder | May include | Why |\n|---|---|---|\n"
        << "| `core/kernel` | (only itself) | base |\n"
        << "| `host` | `core/kernel`, `core/services` | runtime |\n"
        << "| `tests/**` | `*` | anything |\n\n## Other\n\n| `ignored` | `x` | |\n";
  }
  std::string error;
  const Table t = ReadTable(doc, error);
  fs::remove(doc);
  ASSERT_TRUE(error.empty()) << error;
  // Three rows, because the header, the dashes and the row under "## Other" must not count.
  EXPECT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows.at("host").allowed, (std::set<std::string>{"core/kernel", "core/services"}));
  EXPECT_TRUE(t.rows.at("core/kernel").allowed.empty());
  EXPECT_EQ(t.RowOf("tests/core/deep"), "tests");
  EXPECT_TRUE(t.rows.at("tests").anything);
  EXPECT_EQ(t.RowOf("host/replay"), std::nullopt) << "a new folder under host/ needs its own row";
  EXPECT_EQ(t.RowOf("ignored"), std::nullopt) << "only the table under \"## Layers\" counts";
}

}  // namespace
