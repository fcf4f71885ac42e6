#include "orvane/core/config_reader.h"

#include <algorithm>
#include <new>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace Orvane {
using engine::JsonFail;
using engine::JsonPath;
using nlohmann::json;

struct ConfigReadContext {
  ConfigReadContext(std::string_view file, std::set<std::string>* warned)
      : file(file), warned(warned), reader([this](const JsonPath& at) { Warn(at); }) {}
  ConfigReadContext(const ConfigReadContext&) = delete;  // the reader refers to this one
  ConfigReadContext& operator=(const ConfigReadContext&) = delete;

  /// An unknown member: warned about once per file and path (every time without `warned`).
  void Warn(const JsonPath& at) const {
    const std::string path = at.str();
    // The set belongs to the caller and may span several reads; a failed insert means this file
    // and path were already reported.
    if (warned && !warned->insert(file + "\n" + path).second) return;
    engine::LogWarning(engine::Printable("Unknown field in asset " + file + ": " + path));  // a key stays on the line
  }

  std::string file;
  std::set<std::string>* warned;
  engine::JsonReader reader;  // unknown members of vectors are warned about, like the record's own
};

ConfigNode::ConfigNode(const json& object, const JsonPath& path, ConfigReadContext& context)
    : object_(&object), path_(path), context_(&context) {}

// Records a member once however often it is asked for, and records nothing for an absent key.
// WarnUnknown's size comparison depends on both.
const json* ConfigNode::Take(std::string_view key) {
  auto it = object_->find(key);
  if (it == object_->end()) return nullptr;
  if (std::find(taken_.begin(), taken_.end(), key) == taken_.end()) taken_.push_back(it.key());
  return &*it;
}

void ConfigNode::WarnUnknown() const {
  // With members a, b and c, asking for a, b and b again leaves two taken against three present,
  // so the loop runs and warns about c.
  if (taken_.size() == object_->size()) return;  // every member was asked for
  for (auto it = object_->begin(); it != object_->end(); ++it)
    if (std::find(taken_.begin(), taken_.end(), it.key()) == taken_.end()) context_->Warn(JsonPath(path_, it.key()));
}

void ConfigNode::Field(std::string_view key, bool& out) {
  if (bindings_)
    return Bind(key, [&out](const json& v, const engine::JsonReader& r) { out = r.ReadBool(v, engine::JsonPath()); });
  if (const json* j = Take(key)) out = context_->reader.ReadBool(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, int& out) {
  if (bindings_)
    return Bind(key, [&out](const json& v, const engine::JsonReader& r) { out = r.ReadInt(v, engine::JsonPath()); });
  if (const json* j = Take(key)) out = context_->reader.ReadInt(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, float& out) {
  if (bindings_)
    return Bind(key, [&out](const json& v, const engine::JsonReader& r) { out = r.ReadFloat(v, engine::JsonPath()); });
  if (const json* j = Take(key)) out = context_->reader.ReadFloat(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, std::string& out) {
  if (bindings_)
    return Bind(key, [&out](const json& v, const engine::JsonReader& r) { out = r.ReadString(v, engine::JsonPath()); });
  if (const json* j = Take(key)) out = context_->reader.ReadString(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, engine::Vec2& out) {
  if (bindings_)
    return Bind(key,
                [&out](const json& v, const engine::JsonReader& r) { out = r.ReadVec2(v, engine::JsonPath(), out); });
  if (const json* j = Take(key)) out = context_->reader.ReadVec2(*j, JsonPath(path_, key), out);
}

void ConfigNode::Field(std::string_view key, engine::Vec3& out) {
  if (bindings_)
    return Bind(key, [&out](const json& v, const engine::JsonReader& r) {
      out = r.ReadVec3(v, engine::JsonPath(), out, false);
    });
  if (const json* j = Take(key)) out = context_->reader.ReadVec3(*j, JsonPath(path_, key), out, false);
}

void ConfigNode::Field(std::string_view key, std::vector<float>& out) {
  if (bindings_)
    return Bind(key,
                [&out](const json& v, const engine::JsonReader& r) { out = r.ReadFloatList(v, engine::JsonPath()); });
  if (const json* j = Take(key)) out = context_->reader.ReadFloatList(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, std::vector<std::string>& out) {
  if (bindings_)
    return Bind(key,
                [&out](const json& v, const engine::JsonReader& r) { out = r.ReadStringList(v, engine::JsonPath()); });
  if (const json* j = Take(key)) out = context_->reader.ReadStringList(*j, JsonPath(path_, key));
}

// False means the key is absent; an empty list returns true without calling readElement. Elements
// before a malformed one have already been handed over when the failure comes.
bool ConfigNode::Records(std::string_view key, const std::function<void(ConfigNode&)>& readElement) {
  const json* j = Take(key);
  if (!j) return false;
  const JsonPath path(path_, key);
  if (!j->is_array()) JsonFail(path, "expected a list of objects");
  for (std::size_t i = 0; i < j->size(); ++i) {
    const json& element = (*j)[i];
    const JsonPath at(path, i);
    context_->reader.ExpectObject(element, at);
    ConfigNode node(element, at, *context_);
    readElement(node);
    node.WarnUnknown();
  }
  return true;
}

bool ConfigNode::EnumField(std::string_view key, int& value, std::span<const ConfigEnumName> names) {
  const json* j = Take(key);
  if (!j) return false;
  value = EnumValue(*j, context_->reader, JsonPath(path_, key), names);
  return true;
}

int ConfigNode::EnumValue(const json& j, const engine::JsonReader& reader, const JsonPath& at,
                          std::span<const ConfigEnumName> names) {
  auto expected = [&] {
    std::string list;
    for (const ConfigEnumName& n : names) {
      if (!list.empty()) list += ", ";
      list += n.name;
      list += " (" + std::to_string(n.value) + ")";
    }
    return "expected one of " + list;
  };
  if (j.is_string()) {
    const std::string& name = j.get_ref<const std::string&>();
    auto it = std::find_if(names.begin(), names.end(), [&](const ConfigEnumName& n) { return n.name == name; });
    if (it == names.end()) JsonFail(at, expected());
    return it->value;
  }
  if (!j.is_number_integer()) JsonFail(at, expected());
  const int v = reader.ReadInt(j, at);
  if (std::none_of(names.begin(), names.end(), [v](const ConfigEnumName& n) { return n.value == v; }))
    JsonFail(at, expected());
  return v;
}

bool ReadConfig(const json& root, std::string_view file, std::set<std::string>* warned,
                const std::function<void(ConfigNode&)>& read) {
  ConfigReadContext context(file, warned);
  const JsonPath at;
  ConfigNode node(root, at, context);
  try {
    context.reader.ExpectObject(root, at);
    read(node);
    node.WarnUnknown();
    return true;
  } catch (const engine::JsonError& e) {
    engine::LogError(engine::JsonErrorLine("asset", context.file, e));
  } catch (const json::exception& e) {
    engine::LogError(engine::JsonErrorLine("asset", context.file, engine::JsonError("", e.what())));
  } catch (const std::bad_alloc&) {
    engine::LogError("Cannot load asset " + std::string(context.file) + ": out of memory");
  }
  return false;
}

// ---- reading the text straight into the record -------------------------------------------

/// Where the members of one object of the text go: what the record's Read asked for.
struct ConfigBindings {
  struct Binding {
    std::string_view key;
    ConfigNode::ValueRead read;  // a value's member
    std::function<void()> startList;  // a list of records' member: emptied first,
    std::function<void(ConfigNode&)> element;  // then one record added and bound per element
  };
  std::vector<Binding> bindings;

  const Binding* Find(std::string_view key) const {
    for (const Binding& b : bindings)
      if (b.key == key) return &b;
    return nullptr;
  }
};

namespace {

const JsonPath kNowhere;  // a binding node reads nothing, so it names no place either

/// The text's member is not one the record reads the way the document would be read: the
/// stream gives up.
struct GiveUp {};

}  // namespace

ConfigNode::ConfigNode(ConfigBindings& bindings) : path_(kNowhere), bindings_(&bindings) {}

void ConfigNode::Bind(std::string_view key, ValueRead read) {
  bindings_->bindings.push_back({key, std::move(read), {}, {}});
}

void ConfigNode::BindRecords(std::string_view key, std::function<void()> startList,
                             std::function<void(ConfigNode&)> element) {
  bindings_->bindings.push_back({key, {}, std::move(startList), std::move(element)});
}

/// The scanner's events into the record: an object of the text at a time, each member handed to
/// what its Read bound to its key; a value made of an array or an object of plain values (a
/// vector) is gathered first and read whole. Whatever the document's reading would warn about
/// or refuse ends the stream (GiveUp, or the reader's own error).
class ConfigStream final : public engine::JsonEvents {
 public:
  ConfigStream(const std::function<void(ConfigNode&)>& read, const engine::JsonReader& reader)
      : read_(read), reader_(reader) {}

  bool Null() override { return Value(json(nullptr)); }
  bool Bool(bool v) override { return Value(json(v)); }
  bool Integer(std::int64_t v) override { return Value(json(v)); }
  bool Unsigned(std::uint64_t v) override { return Value(json(v)); }
  bool Float(double v) override { return Value(json(v)); }
  bool String(std::string& v) override { return Value(json(std::move(v))); }

  bool StartObject() override {
    if (gathering_) return Gather(json::object());
    if (objects_.empty()) {  // the asset itself
      if (done_) return false;
      OpenRecord(read_);
      return true;
    }
    if (inList_.back()) {  // an element of a list of records
      const ConfigBindings::Binding* list = pending_.back();
      OpenRecord(list->element);
      return true;
    }
    const ConfigBindings::Binding* member = Take();
    if (!member || !member->read) return false;  // a list of records must be a list
    gatherFor_ = member;
    return Gather(json::object());
  }
  bool Key(std::string& k) override {
    if (gathering_) {
      key_ = std::move(k);
      return true;
    }
    if (objects_.empty() || inList_.back()) return false;
    const ConfigBindings::Binding* b = objects_.back().Find(k);
    if (!b) return false;  // a member nobody reads: the document's reading warns about it
    pending_.back() = b;
    return true;
  }
  bool EndObject() override {
    if (gathering_) return Close();
    objects_.pop_back();
    pending_.pop_back();
    inList_.pop_back();
    if (objects_.empty()) done_ = true;
    return true;
  }
  bool StartArray() override {
    if (gathering_) return Gather(json::array());
    if (objects_.empty() || inList_.back()) return false;  // the asset, or an element, is no object
    const ConfigBindings::Binding* member = Take();
    if (!member) return false;
    if (member->read) {
      gatherFor_ = member;
      return Gather(json::array());
    }
    member->startList();
    pending_.back() = member;  // the list's binding makes each element
    inList_.back() = true;
    return true;
  }
  bool EndArray() override {
    if (gathering_) return Close();
    if (objects_.empty() || !inList_.back()) return false;
    inList_.back() = false;
    pending_.back() = nullptr;
    return true;
  }

  bool done() const { return done_; }

 private:
  void OpenRecord(const std::function<void(ConfigNode&)>& bind) {
    objects_.emplace_back();
    pending_.push_back(nullptr);
    inList_.push_back(false);
    ConfigNode node(objects_.back());
    bind(node);
  }
  // The member whose key came last, now that its value begins.
  const ConfigBindings::Binding* Take() {
    const ConfigBindings::Binding* b = pending_.back();
    pending_.back() = nullptr;
    return b;
  }
  bool Value(json v) {
    if (gathering_) {
      if (gathered_.is_array())
        gathered_.push_back(std::move(v));
      else
        gathered_[key_] = std::move(v);
      return true;
    }
    if (objects_.empty() || inList_.back()) return false;  // a plain asset or element
    const ConfigBindings::Binding* member = Take();
    if (!member || !member->read) return false;
    member->read(v, reader_);
    return true;
  }
  // A value made of an array or an object: its members are plain values (a vector, a list of
  // numbers or names), or the stream gives up.
  bool Gather(json container) {
    if (gathering_) return false;
    gathering_ = true;
    gathered_ = std::move(container);
    return true;
  }
  bool Close() {
    gathering_ = false;
    gatherFor_->read(gathered_, reader_);
    return true;
  }

  const std::function<void(ConfigNode&)>& read_;
  const engine::JsonReader& reader_;
  std::vector<ConfigBindings> objects_;  // the objects open, the asset's first
  std::vector<const ConfigBindings::Binding*> pending_;  // each one's member whose value is next
  std::vector<bool> inList_;  // each one's member being a list of records
  bool gathering_ = false;
  const ConfigBindings::Binding* gatherFor_ = nullptr;
  json gathered_;
  std::string key_;
  bool done_ = false;
};

bool ReadConfigText(std::string_view text, const std::function<void(ConfigNode&)>& read) {
  const engine::JsonReader reader([](const JsonPath&) { throw GiveUp(); });
  ConfigStream stream(read, reader);
  try {
    return engine::ScanJson(text, stream) && stream.done();
  } catch (const GiveUp&) {
  } catch (const engine::JsonError&) {
  } catch (const json::exception&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

}  // namespace Orvane
