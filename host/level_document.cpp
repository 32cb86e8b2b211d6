#include "host/level_parts.h"

#include <optional>

#include "host/json_text.h"

namespace seeker::level_detail {

namespace {

using Json = nlohmann::ordered_json;

// Builds the document from the parser's events and notes each repeated key with
// where it sits, as "objects[0].components[1]", so that a designer can find it.
// Its own builder rather than a parse callback: the library's callback parser
// scans the enclosing container at the end of every element, which makes a level
// of many objects cost the square of its size.
class DocumentBuilder {
 public:
  Json& Document() { return root_; }
  std::vector<std::string>& Duplicates() { return duplicates_; }

  bool null() { return Put(Json(nullptr)) != nullptr; }
  bool boolean(bool v) { return Put(Json(v)) != nullptr; }
  bool number_integer(Json::number_integer_t v) { return Put(Json(v)) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)) != nullptr; }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Put(Json(v)) != nullptr; }
  bool string(Json::string_t& v) { return Put(Json(std::move(v))) != nullptr; }
  bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))) != nullptr; }
  bool start_object(std::size_t) { return Open(Put(Json(Json::value_t::object))); }
  bool start_array(std::size_t) { return Open(Put(Json(Json::value_t::array))); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& key) {
    Frame& f = frames_[depth_ - 1];
    auto& members = f.value->get_ref<Json::object_t&>();
    if (members.capacity() == 0) members.reserve(kFirstCapacity);
    std::size_t before = members.size();
    // A repeated key keeps its first place and takes the last value, as the library's parser does.
    element_ = &members[key];
    if (members.size() == before) duplicates_.push_back("duplicate key " + Quote(key) + " in " + Where());
    f.key.assign(key);
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;
  }

 private:
  // Room for the first few members at once: most objects and arrays of a level are
  // small (a vector, a component's keys), and growing one by one costs a block each.
  static constexpr std::size_t kFirstCapacity = 4;
  struct Frame {
    Json* value = nullptr;
    std::string key;  // an object's current key (its buffer is reused from object to object)
  };
  Json* Put(Json&& v) {
    if (depth_ == 0) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *frames_[depth_ - 1].value;
    if (top.is_array()) {
      auto& elements = top.get_ref<Json::array_t&>();
      if (elements.capacity() == 0) elements.reserve(kFirstCapacity);
      elements.push_back(std::move(v));
      return &elements.back();
    }
    *element_ = std::move(v);
    return element_;
  }
  bool Open(Json* container) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    frames_[depth_++].value = container;
    return true;
  }
  bool Close() {
    if (depth_ > 0) --depth_;
    return true;
  }
  // The place of the innermost open object, from the containers around it.
  std::string Where() const {
    std::string where;
    for (std::size_t i = 0; i + 1 < depth_; ++i) {
      const Frame& f = frames_[i];
      if (f.value->is_array()) {
        where += "[" + std::to_string(f.value->size() - 1) + "]";
      } else {
        if (!where.empty()) where += ".";
        where += f.key;
      }
    }
    return where.empty() ? "the level" : where;
  }
  Json root_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;  // frames_[0, depth_) are the open containers
  Json* element_ = nullptr;  // where the value after the last key goes
  std::vector<std::string> duplicates_;
};

// "line 3, column 7: syntax error while parsing ..." from the parser's message.
std::string SyntaxMessage(const nlohmann::json::parse_error& e) {
  std::string what = e.what();
  std::size_t at = what.find("line ");
  if (at != std::string::npos) return "JSON syntax error at " + what.substr(at);
  return "JSON syntax error at byte " + std::to_string(e.byte) + ": " + what;
}

}  // namespace

LevelError JsonError(const std::string& file, const nlohmann::json::exception& e) {
  return LevelError({LevelProblem{file, "", "", "", std::string("JSON error: ") + e.what()}});
}

ParsedLevel ParseChecked(std::string_view text, std::string file, std::string defaultName) {
  ParsedLevel level{{}, {}, std::move(file), std::move(defaultName)};
  // The common case, in one pass. Whatever that pass refuses goes through the checks
  // and the library's parser below, which say what is wrong and where.
  if (level.doc.Read(text, kMaxJsonNesting, level.duplicates)) return level;
  level.duplicates.clear();
  if (std::optional<JsonTextProblem> bad = CheckJsonText(text)) {
    throw LevelError({LevelProblem{level.file, "", "", "",
                                   "JSON error at line " + std::to_string(bad->line) + ", column " +
                                       std::to_string(bad->column) + ": " + bad->message}});
  }
  try {
    DocumentBuilder builder;
    try {
      nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::parse_error& e) {
      throw LevelError({LevelProblem{level.file, "", "", "", SyntaxMessage(e)}});
    }
    // Should the library take a text the one pass refused, its reading holds.
    level.doc.Assign(builder.Document());
    level.duplicates = std::move(builder.Duplicates());
    return level;
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(level.file, e);
  }
}

}  // namespace seeker::level_detail
