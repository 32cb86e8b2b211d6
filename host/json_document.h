#pragma once
// A read-only JSON document for level files, read in one pass over the text into
// nodes laid side by side in a few large blocks: a level of many objects costs
// one allocation per block instead of one per key, string and container, and
// letting it go frees a handful of blocks. Objects keep their members in file
// order; a repeated key keeps its first place and takes the last value, and is
// noted with where it sits. Host-internal.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace seeker {

struct JsonMember;

class JsonNode {
 public:
  enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

  JsonNode() = default;

  Kind GetKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBoolean() const { return kind_ == Kind::Boolean; }
  bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Float; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  bool Bool() const { return boolean_; }
  std::int64_t Integer() const { return integer_; }
  std::uint64_t Unsigned() const { return unsigned_; }
  /// Any number as a double (0 for what is no number).
  double Number() const {
    switch (kind_) {
      case Kind::Integer: return static_cast<double>(integer_);
      case Kind::Unsigned: return static_cast<double>(unsigned_);
      case Kind::Float: return float_;
      default: return 0;
    }
  }
  std::string_view String() const { return kind_ == Kind::String ? std::string_view(string_, size_) : std::string_view(); }

  /// Elements of an array or members of an object; 0 for anything else.
  std::size_t Size() const { return kind_ == Kind::Array || kind_ == Kind::Object ? size_ : 0; }
  std::span<const JsonNode> Elements() const {
    return kind_ == Kind::Array ? std::span<const JsonNode>(elements_, size_) : std::span<const JsonNode>();
  }
  std::span<const JsonMember> Members() const;
  const JsonNode& operator[](std::size_t i) const { return elements_[i]; }
  /// The value of `key` in an object; null when there is none (or this is no object).
  const JsonNode* Find(std::string_view key) const;

  /// The value as JSON text, as the JSON library writes it (for messages).
  std::string Dump() const;

  /// True when this is an object or an array holding one anywhere.
  bool HoldsObject() const;

 private:
  friend class JsonDocument;
  friend struct JsonReader;
  Kind kind_ = Kind::Null;
  std::uint32_t size_ = 0;  // a string's bytes, an array's elements, an object's members
  union {
    bool boolean_;
    std::int64_t integer_;
    std::uint64_t unsigned_ = 0;
    double float_;
    const char* string_;
    const JsonNode* elements_;
    const JsonMember* members_;
  };
};

struct JsonMember {
  std::string_view key;
  JsonNode value;
};

inline std::span<const JsonMember> JsonNode::Members() const {
  return kind_ == Kind::Object ? std::span<const JsonMember>(members_, size_) : std::span<const JsonMember>();
}

class JsonDocument {
 public:
  JsonDocument() = default;
  JsonDocument(JsonDocument&&) noexcept = default;
  JsonDocument& operator=(JsonDocument&&) noexcept = default;

  /// Reads `text` as one JSON value; false when it is not valid JSON, nests deeper than
  /// `maxNesting` or holds a number too large for a double (the reasons are left to the JSON
  /// library's own parser, whose messages callers report). Strings without escapes refer
  /// into `text`, which must outlive the document. `duplicates` gets "duplicate key \"k\" in
  /// objects[0].components[1]" for each repeated key, in file order.
  bool Read(std::string_view text, int maxNesting, std::vector<std::string>& duplicates);

  /// A copy of a value the JSON library parsed.
  void Assign(const nlohmann::ordered_json& j);

  const JsonNode& Root() const { return root_; }

 private:
  friend struct JsonReader;
  void* Allocate(std::size_t bytes);
  char* CopyString(std::string_view s);
  JsonNode Copy(const nlohmann::ordered_json& j);

  JsonNode root_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* free_ = nullptr;
  std::size_t left_ = 0;
  std::size_t nextBlock_ = 0;
};

}  // namespace seeker
