#pragma once
// Reading authored JSON (object templates, configuration assets, JSON-valued fields): typed
// reads that know where the value sits, and one error for every fault.
//
//   const JsonPath at(parent, "speed");
//   const float speed = reader.ReadFloat(object["speed"], at, 0, 10);  // throws JsonError
//
// Paths are JSON pointers ("/barrierList/2/id"; "" is the document, written "/" in messages).
// A path is a chain of links that live on the stack while the document is walked: nothing is
// copied or formatted unless an error names it. Every number must be a finite 32-bit value;
// a wrong type, a number out of its range or an unknown member is an error at the value's
// own path. Error lines have one form: "Malformed <kind> <file>: <path>: <problem>".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"

namespace engine {

/// Arrays and objects nested inside one JSON-valued field (an animator controller, a volume
/// profile) at most; deeper content is refused before anything copies or walks it.
inline constexpr std::size_t kMaxJsonDepth = 256;

/// The document in `text`, as nlohmann::json::parse reads it (and throwing its parse errors).
/// When memory runs out it throws std::bad_alloc, with what was built taken apart without
/// allocating: the library's own destruction of a large value allocates, and a second failure
/// there would end the program.
nlohmann::json ParseJson(std::string_view text);

/// What a scan of JSON text hands on, in document order, as the library's own parser meets it:
/// integers that fit 64 bits (Integer below zero, Unsigned from zero), other numbers as the
/// double they round to. Each returns false to end the scan there.
class JsonEvents {
 public:
  virtual bool Null() = 0;
  virtual bool Bool(bool v) = 0;
  virtual bool Integer(std::int64_t v) = 0;
  virtual bool Unsigned(std::uint64_t v) = 0;
  virtual bool Float(double v) = 0;
  virtual bool String(std::string& v) = 0;  // may be moved from
  virtual bool StartObject() = 0;
  virtual bool Key(std::string& k) = 0;     // may be moved from
  virtual bool EndObject() = 0;
  virtual bool StartArray() = 0;
  virtual bool EndArray() = 0;

 protected:
  ~JsonEvents() = default;
};

/// Scans the JSON document `text` into `events`, as ParseJson reads it: true when the whole
/// text was read; false when an event ended the scan, or when the text has a fault or one of
/// the rarer forms ParseJson leaves to the library (a byte-order mark, a NUL ending the text),
/// and then what was handed on until that point is all there is.
bool ScanJson(std::string_view text, JsonEvents& events);

/// Where a value sits in its document. A link refers to its parent and to the key's text, so
/// both must outlive it (keep paths as locals while walking the document).
class JsonPath {
 public:
  JsonPath() = default;  // the document itself
  JsonPath(const JsonPath& parent, std::string_view key) : parent_(&parent), key_(key) {}
  JsonPath(const JsonPath& parent, std::size_t index) : parent_(&parent), index_(index) {}
  JsonPath(const JsonPath&) = delete;
  JsonPath& operator=(const JsonPath&) = delete;

  /// The JSON pointer: "/a/0/b", "" for the document ("~" and "/" in keys escaped).
  std::string str() const;

 private:
  static constexpr std::size_t kKey = std::numeric_limits<std::size_t>::max();
  const JsonPath* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = kKey;
};

/// A content fault: the JSON pointer of the value and what is wrong with it.
class JsonError : public std::runtime_error {
 public:
  JsonError(std::string path, std::string problem);
  std::string path;  // "" for the document
  std::string problem;
};

/// A number that is not finite, or too large for a 32-bit float. An object template keeps the
/// field's default for it and loads; everywhere else it is a fault like any other.
class JsonNumberError : public JsonError {
 public:
  using JsonError::JsonError;
};

[[noreturn]] void JsonFail(const JsonPath& at, std::string problem);

/// The one error line: "Malformed <kind> <file>: <path>: <problem>", the document's path
/// written "/", control characters (in a key, a name) written \xNN so the line stays one line.
std::string JsonErrorLine(std::string_view kind, std::string_view file, const JsonError& e);

/// The typed reads. Stateless but for what becomes of object members no read asks for.
class JsonReader {
 public:
  using UnknownMember = std::function<void(const JsonPath&)>;

  /// An unknown member fails the read ("unknown key"), unless `unknown` is given: then it is
  /// told of each one (to warn, say) and the read goes on without it.
  explicit JsonReader(UnknownMember unknown = {});

  bool ReadBool(const nlohmann::json& v, const JsonPath& at) const;
  /// Any 32-bit integer (a JSON number without fraction or exponent).
  int ReadInt(const nlohmann::json& v, const JsonPath& at) const;
  int ReadInt(const nlohmann::json& v, const JsonPath& at, int min, int max) const;
  /// Any finite 32-bit float; JsonNumberError beyond that.
  float ReadFloat(const nlohmann::json& v, const JsonPath& at) const;
  float ReadFloat(const nlohmann::json& v, const JsonPath& at, float min, float max) const;
  std::string ReadString(const nlohmann::json& v, const JsonPath& at) const;

  /// A vector into `out`: a list of `required` to out.size() numbers, or an object with members
  /// "x", "y" (and "z"). An element or member not given keeps its value in `out`.
  void ReadFloats(const nlohmann::json& v, const JsonPath& at, std::span<float> out, std::size_t required) const;
  /// [x, y] or {"x": .., "y": ..}.
  Vec2 ReadVec2(const nlohmann::json& v, const JsonPath& at, Vec2 keep = {}) const;
  /// [x, y, z] or {"x": .., "y": .., "z": ..}; with `zOptional`, [x, y] too (z kept).
  Vec3 ReadVec3(const nlohmann::json& v, const JsonPath& at, Vec3 keep, bool zOptional) const;
  /// "#RRGGBB", "#RRGGBBAA", [r, g, b], [r, g, b, a] or {"r", "g", "b"(, "a")}, channels from
  /// 0 to 1; alpha is 1 when not given.
  Color ReadColor(const nlohmann::json& v, const JsonPath& at) const;
  std::vector<float> ReadFloatList(const nlohmann::json& v, const JsonPath& at) const;
  std::vector<std::string> ReadStringList(const nlohmann::json& v, const JsonPath& at) const;

  /// Fails unless `v` is an object.
  void ExpectObject(const nlohmann::json& v, const JsonPath& at) const;
  /// An object, member by member: `read` returns false for a key it does not know.
  using MemberRead = std::function<bool(const std::string& key, const nlohmann::json& value, const JsonPath& at)>;
  void ReadObject(const nlohmann::json& v, const JsonPath& at, const MemberRead& read) const;
  /// Fails when `v` nests arrays and objects more than `limit` levels deep.
  void ExpectDepth(const nlohmann::json& v, const JsonPath& at, std::size_t limit = kMaxJsonDepth) const;
  /// A member that no read knows: an error, or told to the UnknownMember given.
  void Unknown(const JsonPath& at) const;

 private:
  UnknownMember unknown_;
};

}  // namespace engine
