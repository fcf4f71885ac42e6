#pragma once
// Reading configuration assets (JSON objects) into plain records.
//
// A record type T is readable once ConfigFormat<T> is specialised next to it:
//
//   template <> struct ConfigFormat<MoveConfig> { static void Read(ConfigNode& node, MoveConfig& out); };
//   void ConfigFormat<MoveConfig>::Read(ConfigNode& n, MoveConfig& c) { n.Field("speed", c.speed); ... }
//
// Read starts from a default-constructed record. A missing member keeps the field's default; a
// member of the wrong type (or an int outside 32 bits, a number that is not a finite float, an
// unknown enumeration value) fails the whole read; a member no Read asked for is warned about
// and skipped. Values are read by engine::JsonReader, so they take the same forms and give the
// same errors as in object templates.
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"
#include "engine/content/json_read.h"

namespace Orvane {

/// Specialise with `static void Read(ConfigNode&, T&)` for a record, or with
/// `static constexpr ConfigEnumName kNames[]` for an enumeration.
template <class T>
struct ConfigFormat;

/// One member of an enumeration as assets may spell it: by name or by value.
struct ConfigEnumName {
  std::string_view name;
  int value;
};

struct ConfigReadContext;
struct ConfigBindings;

/// One JSON object being read into a record; knows its JSON path for error messages.
class ConfigNode {
 public:
  ConfigNode(const ConfigNode&) = delete;
  ConfigNode& operator=(const ConfigNode&) = delete;

  /// Where this object sits (the asset itself, or "/barrierList/2" for an element).
  const engine::JsonPath& path() const { return path_; }

  void Field(std::string_view key, bool& out);
  void Field(std::string_view key, int& out);
  void Field(std::string_view key, float& out);
  void Field(std::string_view key, std::string& out);
  /// [x, y] or {"x": .., "y": ..} (a missing member keeps its value).
  void Field(std::string_view key, engine::Vec2& out);
  /// [x, y, z] or {"x": .., "y": .., "z": ..} (a missing member keeps its value).
  void Field(std::string_view key, engine::Vec3& out);
  void Field(std::string_view key, std::vector<float>& out);
  void Field(std::string_view key, std::vector<std::string>& out);

  /// An enumeration, as its integer value or its member name.
  template <class E>
    requires std::is_enum_v<E>
  void Field(std::string_view key, E& out) {
    const std::span<const ConfigEnumName> names(ConfigFormat<E>::kNames);
    if (bindings_) {
      Bind(key, [&out, names](const nlohmann::json& v, const engine::JsonReader& r) {
        out = static_cast<E>(EnumValue(v, r, engine::JsonPath(), names));
      });
      return;
    }
    int value = static_cast<int>(out);
    if (EnumField(key, value, names)) out = static_cast<E>(value);
  }

  /// A list of records, each element a JSON object read by ConfigFormat<R>, in list order.
  template <class R>
  void Field(std::string_view key, std::vector<R>& out) {
    if (bindings_) {
      BindRecords(
          key, [&out] { out.clear(); },
          [&out](ConfigNode& element) { ConfigFormat<R>::Read(element, out.emplace_back()); });
      return;
    }
    std::vector<R> list;
    const bool present = Records(key, [&list](ConfigNode& element) {
      R record;
      ConfigFormat<R>::Read(element, record);
      list.push_back(std::move(record));
    });
    if (present) out = std::move(list);
  }

 private:
  friend bool ReadConfig(const nlohmann::json&, std::string_view, std::set<std::string>*,
                         const std::function<void(ConfigNode&)>&);
  friend class ConfigStream;
  friend struct ConfigBindings;
  ConfigNode(const nlohmann::json& object, const engine::JsonPath& path, ConfigReadContext& context);
  /// A node that reads nothing itself: each Field tells `bindings` where its member's value
  /// goes (ReadConfigText).
  explicit ConfigNode(ConfigBindings& bindings);

  using ValueRead = std::function<void(const nlohmann::json& value, const engine::JsonReader& reader)>;
  void Bind(std::string_view key, ValueRead read);
  void BindRecords(std::string_view key, std::function<void()> startList, std::function<void(ConfigNode&)> element);
  static int EnumValue(const nlohmann::json& v, const engine::JsonReader& reader, const engine::JsonPath& at,
                       std::span<const ConfigEnumName> names);

  /// The member `key`, marked as known; nullptr when absent.
  const nlohmann::json* Take(std::string_view key);
  bool Records(std::string_view key, const std::function<void(ConfigNode&)>& readElement);
  bool EnumField(std::string_view key, int& value, std::span<const ConfigEnumName> names);
  /// Warns about every member nobody took.
  void WarnUnknown() const;

  const nlohmann::json* object_ = nullptr;
  const engine::JsonPath& path_;
  ConfigReadContext* context_ = nullptr;
  std::vector<std::string_view> taken_;  // member names, as stored in the JSON object
  ConfigBindings* bindings_ = nullptr;   // set for a node of ReadConfigText
};

/// Reads the asset `root` (loaded from `file`) through `read`. False when the content is
/// wrong: the first fault goes to the error log as "Malformed asset <file>: <json path>:
/// <problem>". Unknown members go to the warning log, once per file and path recorded in
/// `warned` (every time when it is nullptr).
bool ReadConfig(const nlohmann::json& root, std::string_view file, std::set<std::string>* warned,
                const std::function<void(ConfigNode&)>& read);

/// The record of type T read from `root`; nullptr when the content is wrong (logged).
template <class T>
std::shared_ptr<const T> ParseConfig(const nlohmann::json& root, std::string_view file,
                                     std::set<std::string>* warned = nullptr) {
  auto record = std::make_shared<T>();
  if (!ReadConfig(root, file, warned, [&record](ConfigNode& node) { ConfigFormat<T>::Read(node, *record); }))
    return nullptr;
  return record;
}

/// Reads an asset's text straight into its record through `read` (ConfigFormat<T>::Read),
/// without building its document: the same record ParseConfig reads from the document. False,
/// with nothing logged, unless the text is plain: a fault, a member no Read asks for, a value
/// that is not of its kind, a value nested deeper than a vector's members, or a form of JSON
/// that ParseJson leaves to the library makes it give up, and ParseConfig on the document then
/// reads it and says what is wrong.
bool ReadConfigText(std::string_view text, const std::function<void(ConfigNode&)>& read);

/// The record of type T read straight from `text` (ReadConfigText); nullptr when it gives up.
template <class T>
std::shared_ptr<const T> ParseConfigText(std::string_view text) {
  auto record = std::make_shared<T>();
  if (!ReadConfigText(text, [&record](ConfigNode& node) { ConfigFormat<T>::Read(node, *record); })) return nullptr;
  return record;
}

}  // namespace Orvane
