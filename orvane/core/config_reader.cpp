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
    if (warned && !warned->insert(file + "\n" + path).second) return;
    engine::LogWarning(engine::Printable("Unknown field in asset " + file + ": " + path));  // a key stays on the line
  }

  std::string file;
  std::set<std::string>* warned;
  engine::JsonReader reader;  // unknown members of vectors are warned about, like the record's own
};

ConfigNode::ConfigNode(const json& object, const JsonPath& path, ConfigReadContext& context)
    : object_(&object), path_(path), context_(&context) {}

const json* ConfigNode::Take(std::string_view key) {
  auto it = object_->find(key);
  if (it == object_->end()) return nullptr;
  if (std::find(taken_.begin(), taken_.end(), key) == taken_.end()) taken_.push_back(it.key());
  return &*it;
}

void ConfigNode::WarnUnknown() const {
  if (taken_.size() == object_->size()) return;  // every member was asked for
  for (auto it = object_->begin(); it != object_->end(); ++it)
    if (std::find(taken_.begin(), taken_.end(), it.key()) == taken_.end()) context_->Warn(JsonPath(path_, it.key()));
}

void ConfigNode::Field(std::string_view key, bool& out) {
  if (const json* j = Take(key)) out = context_->reader.ReadBool(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, int& out) {
  if (const json* j = Take(key)) out = context_->reader.ReadInt(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, float& out) {
  if (const json* j = Take(key)) out = context_->reader.ReadFloat(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, std::string& out) {
  if (const json* j = Take(key)) out = context_->reader.ReadString(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, engine::Vec2& out) {
  if (const json* j = Take(key)) out = context_->reader.ReadVec2(*j, JsonPath(path_, key), out);
}

void ConfigNode::Field(std::string_view key, engine::Vec3& out) {
  if (const json* j = Take(key)) out = context_->reader.ReadVec3(*j, JsonPath(path_, key), out, false);
}

void ConfigNode::Field(std::string_view key, std::vector<float>& out) {
  if (const json* j = Take(key)) out = context_->reader.ReadFloatList(*j, JsonPath(path_, key));
}

void ConfigNode::Field(std::string_view key, std::vector<std::string>& out) {
  if (const json* j = Take(key)) out = context_->reader.ReadStringList(*j, JsonPath(path_, key));
}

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
  const JsonPath at(path_, key);
  auto expected = [&] {
    std::string list;
    for (const ConfigEnumName& n : names) {
      if (!list.empty()) list += ", ";
      list += n.name;
      list += " (" + std::to_string(n.value) + ")";
    }
    return "expected one of " + list;
  };
  if (j->is_string()) {
    const std::string& name = j->get_ref<const std::string&>();
    auto it = std::find_if(names.begin(), names.end(), [&](const ConfigEnumName& n) { return n.name == name; });
    if (it == names.end()) JsonFail(at, expected());
    value = it->value;
    return true;
  }
  if (!j->is_number_integer()) JsonFail(at, expected());
  const int v = context_->reader.ReadInt(*j, at);
  if (std::none_of(names.begin(), names.end(), [v](const ConfigEnumName& n) { return n.value == v; }))
    JsonFail(at, expected());
  value = v;
  return true;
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

}  // namespace Orvane
