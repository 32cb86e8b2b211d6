/*
 * Reads JSON text into a compact tree whose nodes, members and decoded strings lie in blocks owned
 * by the document, and converts to and from the JSON library's values. Read runs one
 * recursive-descent reader over the text, which allocates from the document as containers close;
 * Assign copies a library value node by node instead. Strings and keys without escapes still point
 * into the text given to Read, so that text must outlive the tree. Both calls first drop the
 * earlier contents, which ends the pointers and views taken from them.
 */
#include "host/json_document.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace seeker {

namespace {

constexpr std::size_t kFirstBlock = 16 * 1024;
// Sizes are kept in 32-bit fields, so the reader refuses longer strings, arrays and objects.
constexpr std::size_t kMaxCount = std::numeric_limits<std::uint32_t>::max();
// Objects of more members than this find repeated keys through a hash set rather than a scan.
constexpr std::size_t kScanMembers = 16;

bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lead byte carries the length and the top bits, each later byte six more: 0xE9 gives 0xC3
// 0xA9. Surrogates are not checked for here; the escape reader has already joined or refused them.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence of a non-ASCII lead byte at `p` (RFC 3629:
// no overlong forms, no surrogates, nothing past U+10FFFF), or 0.
std::size_t Utf8Sequence(const unsigned char* p, const unsigned char* end) {
  auto in = [&](std::size_t k, unsigned char lo, unsigned char hi) {
    return p + k < end && p[k] >= lo && p[k] <= hi;
  };
  // The second byte's range is narrowed where the lead byte is not enough: after E0 and F0 to keep
  // out overlong forms, after ED surrogates, after F4 code points past the limit. C0, C1, F5 and
  // above, and stray continuation bytes match no case.
  const unsigned char b = p[0];
  if (b >= 0xC2 && b <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (b == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
  if (b == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
  if (b == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  if (b >= 0xF1 && b <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  if (b == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  return 0;
}

// Copies the subtree recursively. The ordered type keeps members in their document order.
nlohmann::ordered_json ToLibrary(const JsonNode& n) {
  using J = nlohmann::ordered_json;
  switch (n.GetKind()) {
    case JsonNode::Kind::Null: return J(nullptr);
    case JsonNode::Kind::Boolean: return J(n.Bool());
    case JsonNode::Kind::Integer: return J(n.Integer());
    case JsonNode::Kind::Unsigned: return J(n.Unsigned());
    case JsonNode::Kind::Float: return J(n.Number());
    case JsonNode::Kind::String: return J(std::string(n.String()));
    case JsonNode::Kind::Array: {
      J a = J::array();
      for (const JsonNode& e : n.Elements()) a.push_back(ToLibrary(e));
      return a;
    }
    case JsonNode::Kind::Object: {
      J o = J::object();
      for (const JsonMember& m : n.Members()) o[std::string(m.key)] = ToLibrary(m.value);
      return o;
    }
  }
  return J();
}

}  // namespace

// A linear scan in document order, with null for an absent key. The pointer goes into the
// document's blocks and lasts only as long as they do.
const JsonNode* JsonNode::Find(std::string_view key) const {
  for (const JsonMember& m : Members())
    if (m.key == key) return &m.value;
  return nullptr;
}

std::string JsonNode::Dump() const { return ToLibrary(*this).dump(); }

// Searches nested arrays only, since the first object met already answers: [1, [{}]] holds one,
// [1, [2]] does not.
bool JsonNode::HoldsObject() const {
  if (IsObject()) return true;
  for (const JsonNode& e : Elements())
    if (e.HoldsObject()) return true;
  return false;
}

// Hands out raw memory from the current block; single pieces are never freed. Sizes round up to a
// multiple of 8 to keep the next piece aligned: 13 becomes 16. Zero bytes give null, which callers
// must not copy into.
void* JsonDocument::Allocate(std::size_t bytes) {
  bytes = (bytes + 7) & ~std::size_t{7};
  if (bytes == 0) return nullptr;
  // The rest of the old block is given up, while pieces already handed out stay where they are. A
  // request larger than the planned block gets one of its own size, and the next plan is double
  // that.
  if (bytes > left_) {
    const std::size_t size = std::max(bytes, nextBlock_ ? nextBlock_ : kFirstBlock);
    // Left uninitialised (what make_unique_for_overwrite does; not every library has it).
    blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size]));
    free_ = blocks_.back().get();
    left_ = size;
    nextBlock_ = size * 2;
  }
  void* at = free_;
  free_ += bytes;
  left_ -= bytes;
  return at;
}

// No terminator is added, so the length must travel with the pointer. An empty string gives null.
char* JsonDocument::CopyString(std::string_view s) {
  auto* at = static_cast<char*>(Allocate(s.size()));
  if (!s.empty()) std::memcpy(at, s.data(), s.size());
  return at;
}

// One pass of recursive descent. The elements of the open arrays and the members of
// the open objects wait on two stacks and move into the document, side by side, when
// their container closes. Any fault only stops the read: the caller lets the JSON
// library's parser say what is wrong.
struct JsonReader {
  JsonDocument& doc;
  // The read position. On success a reading method leaves it just past what it read; after a
  // failure nothing rewinds it, as the whole read ends.
  const char* p;
  const char* end;
  int maxNesting;
  std::vector<std::string>& duplicates;
  std::vector<JsonNode> elements;
  std::vector<JsonMember> members;
  struct Frame {
    bool array = false;
    std::size_t index = 0;  // an array's current element
    std::string_view key;   // an object's current key
  };
  // One entry for each open container, outermost first, used to name the place of a duplicate key.
  std::vector<Frame> frames;
  std::string scratch;

  void SkipSpace() {
    while (p < end && Space(*p)) ++p;
  }

  // What follows the word is not looked at: after "truex" the caller meets the x where it expects
  // a comma, a closing bracket or the end, and refuses it.
  bool Literal(std::string_view word) {
    if (static_cast<std::size_t>(end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0) return false;
    p += word.size();
    return true;
  }

  // The root has depth 0 and each container is one deeper than what holds it, so with maxNesting 2
  // [[1]] is read and [[[1]]] is refused. `out` may be partly set after a failure.
  bool Value(JsonNode& out, int depth) {
    if (p >= end) return false;
    switch (*p) {
      case '{': return Object(out, depth + 1);
      case '[': return Array(out, depth + 1);
      case '"': {
        std::string_view s;
        if (!String(s)) return false;
        out.kind_ = JsonNode::Kind::String;
        out.string_ = s.data();
        out.size_ = static_cast<std::uint32_t>(s.size());
        return true;
      }
      case 't':
        out.kind_ = JsonNode::Kind::Boolean;
        out.boolean_ = true;
        return Literal("true");
      case 'f':
        out.kind_ = JsonNode::Kind::Boolean;
        out.boolean_ = false;
        return Literal("false");
      case 'n':
        out.kind_ = JsonNode::Kind::Null;
        return Literal("null");
      default: return Number(out);
    }
  }

  // A string from its opening quote; `out` refers into the text when it holds no escape.
  bool String(std::string_view& out) {
    const char* start = ++p;
    while (true) {
      if (p >= end) return false;
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') break;
      if (c == '\\') return EscapedString(start, out);
      if (c < 0x20) return false;
      if (c < 0x80) {
        ++p;
        continue;
      }
      const std::size_t n = Utf8Sequence(reinterpret_cast<const unsigned char*>(p),
                                         reinterpret_cast<const unsigned char*>(end));
      if (n == 0) return false;
      p += n;
    }
    out = std::string_view(start, static_cast<std::size_t>(p - start));
    ++p;
    return out.size() <= kMaxCount;
  }

  bool Hex4(std::uint32_t& code) {
    if (end - p < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = HexValue(p[i]);
      if (h < 0) return false;
      code = code * 16 + static_cast<std::uint32_t>(h);
    }
    p += 4;
    return true;
  }

  // The rest of a string that holds an escape, from `start` (after the quote); `p` is at
  // the first backslash. Decoded into the document.
  bool EscapedString(const char* start, std::string_view& out) {
    scratch.assign(start, p);
    while (true) {
      if (p >= end) return false;
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t n = Utf8Sequence(reinterpret_cast<const unsigned char*>(p),
                                           reinterpret_cast<const unsigned char*>(end));
        if (n == 0) return false;
        scratch.append(p, n);
        p += n;
        continue;
      }
      if (c != '\\') {
        scratch += static_cast<char>(c);
        ++p;
        continue;
      }
      if (++p >= end) return false;
      const char e = *p++;
      switch (e) {
        case '"': scratch += '"'; break;
        case '\\': scratch += '\\'; break;
        case '/': scratch += '/'; break;
        case 'b': scratch += '\b'; break;
        case 'f': scratch += '\f'; break;
        case 'n': scratch += '\n'; break;
        case 'r': scratch += '\r'; break;
        case 't': scratch += '\t'; break;
        case 'u': {
          std::uint32_t code = 0;
          if (!Hex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate needs its low one next.
            std::uint32_t low = 0;
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
            p += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half gives ten bits: D83D and DE00 make 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
          }
          AppendUtf8(scratch, code);
          break;
        }
        default: return false;
      }
    }
    ++p;
    if (scratch.size() > kMaxCount) return false;
    // `scratch` is reused by the next string, so the result must be a view of the document's copy.
    out = std::string_view(doc.CopyString(scratch), scratch.size());
    return true;
  }

  // Checks the JSON grammar first, then converts. A whole number becomes Unsigned, or Integer when
  // it has a minus sign; a fraction or exponent makes it Float, even in 1.0.
  bool Number(JsonNode& out) {
    const char* start = p;
    bool integral = true;
    if (p < end && *p == '-') ++p;
    if (p >= end || !Digit(*p)) return false;
    // A leading 0 stands alone: in 012 the number ends after the 0 and the caller refuses the 1.
    if (*p == '0') {
      ++p;
    } else {
      while (p < end && Digit(*p)) ++p;
    }
    if (p < end && *p == '.') {
      integral = false;
      ++p;
      if (p >= end || !Digit(*p)) return false;
      while (p < end && Digit(*p)) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      integral = false;
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      if (p >= end || !Digit(*p)) return false;
      while (p < end && Digit(*p)) ++p;
    }
    if (integral) {
      // As the JSON library reads them: an integer beyond 64 bits becomes a float.
      if (*start == '-') {
        std::int64_t v = 0;
        if (std::from_chars(start, p, v).ec == std::errc()) {
          out.kind_ = JsonNode::Kind::Integer;
          out.integer_ = v;
          return true;
        }
      } else {
        std::uint64_t v = 0;
        if (std::from_chars(start, p, v).ec == std::errc()) {
          out.kind_ = JsonNode::Kind::Unsigned;
          out.unsigned_ = v;
          return true;
        }
      }
    }
    // strtod, as not every standard library reads doubles with from_chars; the token is a
    // JSON number checked above, so strtod reads all of it, in the C locale the game keeps.
    char small[64];
    std::string large;
    const std::size_t length = static_cast<std::size_t>(p - start);
    const char* text = small;
    // strtod needs a terminator, which the text does not have after the token. Up to 63 characters
    // fit the local buffer with theirs; longer tokens go to a string.
    if (length < sizeof small) {
      std::memcpy(small, start, length);
      small[length] = '\0';
    } else {
      large.assign(start, p);
      text = large.c_str();
    }
    // Too small rounds to zero or a denormal; too large is refused.
    const double v = std::strtod(text, nullptr);
    // 1e400, for example, becomes infinity and fails here.
    if (std::abs(v) > std::numeric_limits<double>::max()) return false;
    out.kind_ = JsonNode::Kind::Float;
    out.float_ = v;
    return true;
  }

  // Nested arrays share the `elements` stack, each owning what lies above its `base`. In [1, [2,
  // 3]] the inner array starts at base 1, moves 2 and 3 into the document and cuts the stack back
  // to 1; its own node then lands beside the first.
  bool Array(JsonNode& out, int depth) {
    if (depth > maxNesting) return false;
    ++p;
    const std::size_t base = elements.size();
    frames.push_back({true, 0, {}});
    SkipSpace();
    if (p < end && *p == ']') {
      ++p;
    } else {
      while (true) {
        SkipSpace();
        frames.back().index = elements.size() - base;
        // A local rather than a slot in `elements`, as reading a nested array may reallocate that
        // vector.
        JsonNode v;
        if (!Value(v, depth)) return false;
        elements.push_back(v);
        SkipSpace();
        if (p >= end) return false;
        if (*p == ',') {
          // The loop must now find another value, so a trailing comma fails.
          ++p;
          continue;
        }
        if (*p != ']') return false;
        ++p;
        break;
      }
    }
    frames.pop_back();
    const std::size_t n = elements.size() - base;
    if (n > kMaxCount) return false;
    auto* at = static_cast<JsonNode*>(doc.Allocate(n * sizeof(JsonNode)));
    // Nodes are copied as plain bytes, so JsonNode must stay trivially copyable. An empty array
    // has no first element to point at, hence the test.
    if (n) std::memcpy(static_cast<void*>(at), &elements[base], n * sizeof(JsonNode));
    elements.resize(base);
    out.kind_ = JsonNode::Kind::Array;
    out.elements_ = at;
    out.size_ = static_cast<std::uint32_t>(n);
    return true;
  }

  // The place of the innermost open object, as "objects[0].components[1]".
  std::string Where() const {
    std::string where;
    // The innermost frame is left out: it is the object being read, and its key names a member
    // rather than its place.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      const Frame& f = frames[i];
      if (f.array) {
        where += "[" + std::to_string(f.index) + "]";
      } else {
        if (!where.empty()) where += ".";
        where += f.key;
      }
    }
    return where.empty() ? "the level" : where;
  }

  // Works on the `members` stack as Array does on its own. {"a":1,"b":2,"a":3} yields a = 3, then
  // b = 2, and one message in `duplicates`.
  bool Object(JsonNode& out, int depth) {
    if (depth > maxNesting) return false;
    ++p;
    const std::size_t base = members.size();
    frames.push_back({false, 0, {}});
    std::unique_ptr<std::unordered_set<std::string_view>> keys;  // made for a large object only
    SkipSpace();
    if (p < end && *p == '}') {
      ++p;
    } else {
      while (true) {
        SkipSpace();
        if (p >= end || *p != '"') return false;
        std::string_view key;
        if (!String(key)) return false;
        SkipSpace();
        if (p >= end || *p != ':') return false;
        ++p;
        SkipSpace();
        // A repeated key keeps its first place and takes the last value.
        std::size_t repeated = SIZE_MAX;
        const std::size_t count = members.size() - base;
        if (keys) {
          // insert tells at once whether the key is new; only a repeat pays for the scan that
          // finds its index.
          if (!keys->insert(key).second) {
            for (std::size_t i = base; i < members.size(); ++i)
              if (members[i].key == key) repeated = i;
          }
        } else {
          for (std::size_t i = base; i < members.size(); ++i)
            if (members[i].key == key) repeated = i;
          // The 17th distinct key makes the set, which takes in the 16 before it and the key
          // itself. Keys are views into the text or the document's blocks, and neither moves
          // during the read.
          if (repeated == SIZE_MAX && count + 1 > kScanMembers) {
            keys = std::make_unique<std::unordered_set<std::string_view>>();
            keys->reserve(4 * kScanMembers);
            for (std::size_t i = base; i < members.size(); ++i) keys->insert(members[i].key);
            keys->insert(key);
          }
        }
        if (repeated != SIZE_MAX) duplicates.push_back("duplicate key \"" + std::string(key) + "\" in " + Where());
        frames.back().key = key;
        JsonNode v;
        if (!Value(v, depth)) return false;
        if (repeated != SIZE_MAX) {
          // The index still holds: nested objects push above it and cut back to where they began.
          members[repeated].value = v;
        } else {
          members.push_back({key, v});
        }
        SkipSpace();
        if (p >= end) return false;
        if (*p == ',') {
          ++p;
          continue;
        }
        if (*p != '}') return false;
        ++p;
        break;
      }
    }
    frames.pop_back();
    const std::size_t n = members.size() - base;
    if (n > kMaxCount) return false;
    auto* at = static_cast<JsonMember*>(doc.Allocate(n * sizeof(JsonMember)));
    if (n) std::memcpy(static_cast<void*>(at), &members[base], n * sizeof(JsonMember));
    members.resize(base);
    out.kind_ = JsonNode::Kind::Object;
    out.members_ = at;
    out.size_ = static_cast<std::uint32_t>(n);
    return true;
  }
};

// False on any fault, with the root left as in a fresh document. `duplicates` is added to, not
// cleared, and keeps its messages even when the read fails later.
bool JsonDocument::Read(std::string_view text, int maxNesting, std::vector<std::string>& duplicates) {
  *this = JsonDocument();
  // Room for the whole tree in the first block, most of the time.
  nextBlock_ = std::max(kFirstBlock, text.size());
  JsonReader reader{*this, text.data(), text.data() + text.size(), maxNesting, duplicates, {}, {}, {}, {}};
  // A byte order mark is skipped, as the JSON library does.
  if (text.starts_with("\xEF\xBB\xBF")) reader.p += 3;
  reader.SkipSpace();
  JsonNode root;
  if (!reader.Value(root, 0)) return false;
  reader.SkipSpace();
  // Anything but space after the root value is a fault.
  if (reader.p != reader.end) return false;
  root_ = root;
  return true;
}

// Strings and keys are copied, so the result does not depend on `j`. Slots for children are taken
// before the recursion, and blocks added during it do not move them.
JsonNode JsonDocument::Copy(const nlohmann::ordered_json& j) {
  using J = nlohmann::ordered_json;
  JsonNode n;
  switch (j.type()) {
    case J::value_t::boolean:
      n.kind_ = JsonNode::Kind::Boolean;
      n.boolean_ = j.get<bool>();
      break;
    case J::value_t::number_integer:
      n.kind_ = JsonNode::Kind::Integer;
      n.integer_ = j.get<std::int64_t>();
      break;
    case J::value_t::number_unsigned:
      n.kind_ = JsonNode::Kind::Unsigned;
      n.unsigned_ = j.get<std::uint64_t>();
      break;
    case J::value_t::number_float:
      n.kind_ = JsonNode::Kind::Float;
      n.float_ = j.get<double>();
      break;
    case J::value_t::string: {
      const std::string& s = j.get_ref<const std::string&>();
      n.kind_ = JsonNode::Kind::String;
      n.string_ = CopyString(s);
      n.size_ = static_cast<std::uint32_t>(s.size());
      break;
    }
    case J::value_t::array: {
      auto* at = static_cast<JsonNode*>(Allocate(j.size() * sizeof(JsonNode)));
      std::size_t i = 0;
      // The slots are raw memory, so each node is constructed in place.
      for (const J& e : j) new (&at[i++]) JsonNode(Copy(e));
      n.kind_ = JsonNode::Kind::Array;
      n.elements_ = at;
      n.size_ = static_cast<std::uint32_t>(j.size());
      break;
    }
    case J::value_t::object: {
      auto* at = static_cast<JsonMember*>(Allocate(j.size() * sizeof(JsonMember)));
      std::size_t i = 0;
      for (const auto& [key, value] : j.items()) {
        const char* k = CopyString(key);
        new (&at[i++]) JsonMember{std::string_view(k, key.size()), Copy(value)};
      }
      n.kind_ = JsonNode::Kind::Object;
      n.members_ = at;
      n.size_ = static_cast<std::uint32_t>(j.size());
      break;
    }
    // Null, and the library's binary and discarded kinds, keep the default node.
    default: break;
  }
  return n;
}

void JsonDocument::Assign(const nlohmann::ordered_json& j) {
  *this = JsonDocument();
  root_ = Copy(j);
}

}  // namespace seeker
