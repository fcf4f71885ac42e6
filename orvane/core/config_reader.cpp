#include "orvane/core/config_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace Orvane {
using nlohmann::json;

struct ConfigReadContext {
  std::string file;
  std::set<std::string>* warned;
};

namespace {

/// The first content fault of a read; unwinds to ReadConfig.
struct ConfigFault {
  std::string path;
  std::string problem;
};

[[noreturn]] void Fail(const std::string& path, std::string problem) {
  throw ConfigFault{path.empty() ? "/" : path, std::move(problem)};
}

std::string Join(const std::string& path, std::string_view key) { return path + "/" + std::string(key); }
std::string Join(const std::string& path, std::size_t index) { return path + "/" + std::to_string(index); }

/// Where a value sits: a member `key` or element `index` of the object or list at `parent`.
/// Formatted only when a fault is reported, so a sound read builds no paths.
struct At {
  const std::string& parent;
  std::string_view key;
  std::size_t index = std::string::npos;

  std::string str() const { return index == std::string::npos ? Join(parent, key) : Join(parent, index); }
};

[[noreturn]] void Fail(const At& at, std::string problem) { Fail(at.str(), std::move(problem)); }

float ReadFloat(const json& j, const At& path) {
  if (!j.is_number()) Fail(path, "expected a number");
  const float v = static_cast<float>(j.get<double>());
  if (!std::isfinite(v)) Fail(path, "number out of range");
  return v;
}

int ReadInt(const json& j, const At& path) {
  if (!j.is_number_integer()) Fail(path, "expected an integer");
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      Fail(path, "integer out of range");
    return static_cast<int>(j.get<std::uint64_t>());
  }
  const std::int64_t v = j.get<std::int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) Fail(path, "integer out of range");
  return static_cast<int>(v);
}

std::string ReadString(const json& j, const At& path) {
  if (!j.is_string()) Fail(path, "expected a string");
  return j.get<std::string>();
}

void Warn(ConfigReadContext& context, const std::string& path) {
  if (context.warned && !context.warned->insert(context.file + "\n" + path).second) return;
  engine::LogWarning("Unknown field in asset " + context.file + ": " + path);
}

/// A vector of N floats: a list of exactly that many numbers, or an object with members
/// named x, y (and z); a missing member keeps its value in `out`.
template <std::size_t N>
void ReadVector(const json& j, const std::string& path, float (&out)[N], ConfigReadContext& context) {
  static constexpr std::string_view kAxes[] = {"x", "y", "z"};
  if (j.is_array()) {
    if (j.size() != N) Fail(path, "expected a list of " + std::to_string(N) + " numbers");
    for (std::size_t i = 0; i < N; ++i) out[i] = ReadFloat(j[i], At{path, {}, i});
    return;
  }
  if (!j.is_object()) Fail(path, "expected a vector (a list of " + std::to_string(N) + " numbers)");
  for (const auto& [key, value] : j.items()) {
    const auto axis = std::find(kAxes, kAxes + N, key);
    if (axis == kAxes + N) {
      Warn(context, Join(path, key));
      continue;
    }
    out[axis - kAxes] = ReadFloat(value, At{path, key});
  }
}

}  // namespace

ConfigNode::ConfigNode(const json& object, std::string path, ConfigReadContext& context)
    : object_(&object), path_(std::move(path)), context_(&context) {}

const json* ConfigNode::Take(std::string_view key) {
  auto it = object_->find(key);
  if (it == object_->end()) return nullptr;
  if (std::find(taken_.begin(), taken_.end(), key) == taken_.end()) taken_.push_back(it.key());
  return &*it;
}

void ConfigNode::WarnUnknown() const {
  if (taken_.size() == object_->size()) return;  // every member was asked for
  for (const auto& [key, value] : object_->items())
    if (std::find(taken_.begin(), taken_.end(), key) == taken_.end()) Warn(*context_, Join(path_, key));
}

void ConfigNode::Field(std::string_view key, bool& out) {
  if (const json* j = Take(key)) {
    if (!j->is_boolean()) Fail(At{path_, key}, "expected true or false");
    out = j->get<bool>();
  }
}

void ConfigNode::Field(std::string_view key, int& out) {
  if (const json* j = Take(key)) out = ReadInt(*j, At{path_, key});
}

void ConfigNode::Field(std::string_view key, float& out) {
  if (const json* j = Take(key)) out = ReadFloat(*j, At{path_, key});
}

void ConfigNode::Field(std::string_view key, std::string& out) {
  if (const json* j = Take(key)) out = ReadString(*j, At{path_, key});
}

void ConfigNode::Field(std::string_view key, engine::Vec2& out) {
  if (const json* j = Take(key)) {
    float v[2] = {out.x, out.y};
    ReadVector(*j, Join(path_, key), v, *context_);
    out = {v[0], v[1]};
  }
}

void ConfigNode::Field(std::string_view key, engine::Vec3& out) {
  if (const json* j = Take(key)) {
    float v[3] = {out.x, out.y, out.z};
    ReadVector(*j, Join(path_, key), v, *context_);
    out = {v[0], v[1], v[2]};
  }
}

void ConfigNode::Field(std::string_view key, std::vector<float>& out) {
  const json* j = Take(key);
  if (!j) return;
  const std::string path = Join(path_, key);
  if (!j->is_array()) Fail(path, "expected a list of numbers");
  std::vector<float> list;
  list.reserve(j->size());
  for (std::size_t i = 0; i < j->size(); ++i) list.push_back(ReadFloat((*j)[i], At{path, {}, i}));
  out = std::move(list);
}

void ConfigNode::Field(std::string_view key, std::vector<std::string>& out) {
  const json* j = Take(key);
  if (!j) return;
  const std::string path = Join(path_, key);
  if (!j->is_array()) Fail(path, "expected a list of strings");
  std::vector<std::string> list;
  list.reserve(j->size());
  for (std::size_t i = 0; i < j->size(); ++i) list.push_back(ReadString((*j)[i], At{path, {}, i}));
  out = std::move(list);
}

bool ConfigNode::Records(std::string_view key, const std::function<void(ConfigNode&)>& readElement) {
  const json* j = Take(key);
  if (!j) return false;
  const std::string path = Join(path_, key);
  if (!j->is_array()) Fail(path, "expected a list of objects");
  for (std::size_t i = 0; i < j->size(); ++i) {
    const json& element = (*j)[i];
    ConfigNode node(element, Join(path, i), *context_);
    if (!element.is_object()) Fail(node.path(), "expected an object");
    readElement(node);
    node.WarnUnknown();
  }
  return true;
}

bool ConfigNode::EnumField(std::string_view key, int& value, std::span<const ConfigEnumName> names) {
  const json* j = Take(key);
  if (!j) return false;
  const At path{path_, key};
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
    const std::string name = j->get<std::string>();
    auto it = std::find_if(names.begin(), names.end(), [&](const ConfigEnumName& n) { return n.name == name; });
    if (it == names.end()) Fail(path, expected());
    value = it->value;
    return true;
  }
  if (!j->is_number_integer()) Fail(path, expected());
  const int v = ReadInt(*j, path);
  if (std::none_of(names.begin(), names.end(), [v](const ConfigEnumName& n) { return n.value == v; }))
    Fail(path, expected());
  value = v;
  return true;
}

bool ReadConfig(const json& root, std::string_view file, std::set<std::string>* warned,
                const std::function<void(ConfigNode&)>& read) {
  ConfigReadContext context{std::string(file), warned};
  ConfigNode node(root, "", context);
  try {
    if (!root.is_object()) Fail("", "expected an object");
    read(node);
    node.WarnUnknown();
    return true;
  } catch (const ConfigFault& fault) {
    engine::LogError("Malformed asset " + context.file + ": " + fault.path + ": " + fault.problem);
  } catch (const json::exception& e) {
    engine::LogError("Malformed asset " + context.file + ": /: " + e.what());
  }
  return false;
}

}  // namespace Orvane
