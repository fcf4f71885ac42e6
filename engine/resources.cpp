/*
 * Loads JSON content by resource path and hands out shared, read-only results: plain JSON for
 * assets, parsed node trees for templates and scenes. A load tries the cache, then the set of
 * rejected keys, then the root folders, and only then reads and parses a file. TemplateParser
 * calls back into LoadTemplate for nested templates, with loading_ as the stack of paths in
 * progress. Content errors travel as ContentError exceptions up to LoadTree, which logs them and
 * remembers the key as rejected.
 */
#include "engine/resources.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/template.h"
#include "engine/types.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// A content error: what is wrong, at which JSON path.
struct ContentError {
  std::string path;
  std::string problem;
};

// Never returns, so functions may end with it in place of a return value. An empty path means the
// document root and is shown as "/".
[[noreturn]] void Fail(const std::string& at, std::string problem) { throw ContentError{at.empty() ? "/" : at, std::move(problem)}; }

std::string Join(const std::string& at, std::string_view key) { return at + "/" + std::string(key); }

float Number(const json& j, const std::string& at) {
  if (!j.is_number()) Fail(at, "expected a number");
  return j.get<float>();
}

// defaultZ fills in for a missing z: positions pass 0 and scales pass 1, so a two-number scale
// does not flatten depth. In the object form, a missing x or y is 0.
Vec3 ReadVec3(const json& j, const std::string& at, float defaultZ) {
  if (j.is_array()) {
    if (j.size() != 2 && j.size() != 3) Fail(at, "expected 2 or 3 numbers");
    Vec3 v{Number(j[0], at + "/0"), Number(j[1], at + "/1"), defaultZ};
    if (j.size() == 3) v.z = Number(j[2], at + "/2");
    return v;
  }
  if (j.is_object()) {
    Vec3 v{0, 0, defaultZ};
    for (auto& [k, val] : j.items()) {
      if (k == "x") v.x = Number(val, Join(at, k));
      else if (k == "y") v.y = Number(val, Join(at, k));
      else if (k == "z") v.z = Number(val, Join(at, k));
      else Fail(Join(at, k), "unknown vector member");
    }
    return v;
  }
  Fail(at, "expected a vector ([x, y] or [x, y, z])");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Color ReadColor(const json& j, const std::string& at) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // The length is tested first, so s[0] is read only when it exists.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(at, "expected #RRGGBB or #RRGGBBAA");
    float ch[4] = {1, 1, 1, 1};
    // Seven characters give three rounds and nine give four, so alpha stays 1 unless written. In
    // "#FF8000" round 1 reads "80", which is 8 * 16 + 0 = 128, or about 0.502.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
      if (hi < 0 || lo < 0) Fail(at, "bad hex digit in colour");
      ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
  }
  // Array members are taken as they are, without clamping to 0..1.
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    Color c{Number(j[0], at + "/0"), Number(j[1], at + "/1"), Number(j[2], at + "/2"), 1};
    if (j.size() == 4) c.a = Number(j[3], at + "/3");
    return c;
  }
  Fail(at, "expected a colour");
}

// Checks the JSON type strictly before converting, so a wrong type is reported at its path rather
// than coerced.
FieldValue ReadField(const FieldBinding& f, const json& j, const std::string& at) {
  switch (f.kind) {
    case FieldKind::Bool:
      if (!j.is_boolean()) Fail(at, "expected true or false");
      return j.get<bool>();
    case FieldKind::Int:
      // A number written as 3.0 is refused here, because the JSON library stores it as floating
      // point.
      if (!j.is_number_integer()) Fail(at, "expected an integer");
      {
        // Read at 64 bits so that a value like 3000000000 is still intact when the 32-bit range is
        // tested.
        const auto v = j.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) Fail(at, "integer out of range");
        return static_cast<int>(v);
      }
    case FieldKind::Float: return Number(j, at);
    case FieldKind::String:
      if (!j.is_string()) Fail(at, "expected a string");
      return j.get<std::string>();
    case FieldKind::Vec2: {
      // A third number is accepted and dropped.
      const Vec3 v = ReadVec3(j, at, 0);
      return Vec2{v.x, v.y};
    }
    case FieldKind::Vec3: return ReadVec3(j, at, 0);
    case FieldKind::Color: return ReadColor(j, at);
    case FieldKind::FloatList: {
      if (!j.is_array()) Fail(at, "expected a list of numbers");
      std::vector<float> out;
      for (std::size_t i = 0; i < j.size(); ++i) out.push_back(Number(j[i], at + "/" + std::to_string(i)));
      return out;
    }
    case FieldKind::StringList: {
      if (!j.is_array()) Fail(at, "expected a list of strings");
      std::vector<std::string> out;
      for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) Fail(at + "/" + std::to_string(i), "expected a string");
        out.push_back(j[i].get<std::string>());
      }
      return out;
    }
    // Holds its own copy of the subtree, so it outlives the document being parsed.
    case FieldKind::Json: return std::make_shared<const json>(j);
  }
  Fail(at, "unsupported field");
}

}  // namespace

std::optional<FieldValue> ReadAuthoredValue(FieldKind kind, const json& j, FieldError* error) {
  try {
    return ReadField(FieldBinding{"", kind, {}, {}}, j, "");
  } catch (const ContentError& e) {
    // Paths are given relative to the value: "/2" becomes "2" and the root becomes empty. On
    // success `error` is left untouched.
    if (error) *error = {e.path == "/" ? "" : e.path.substr(1), e.problem};
  }
  return std::nullopt;
}

// Turns one JSON document into template nodes. It keeps no state of its own, only references to
// the store, the type registry and the stack of paths being loaded, which must outlive it.
class TemplateParser {
 public:
  TemplateParser(Resources& store, const ComponentTypes& types, std::vector<std::string>& loading)
      : store_(store), types_(types), loading_(loading) {}

  // Builds a node from its base template, if it names one, and then applies its own keys on top.
  // Plain values replace the base's, while components and children are added after the base's.
  TemplateNode Node(const json& j, const std::string& at) {
    if (!j.is_object()) Fail(at, "expected an object");
    TemplateNode n;
    // Looked up before the loop because the base must be in place before other keys apply,
    // wherever the key comes in the object. Copying it later would wipe out overrides already
    // read.
    if (auto it = j.find("template"); it != j.end()) {
      if (!it->is_string()) Fail(Join(at, "template"), "expected a resource path");
      const std::string path = it->get<std::string>();
      // Must come before LoadTemplate. A template enters the cache only when finished, so a loop
      // would otherwise recurse without end. If a uses b and b uses a, the stack holds a and b
      // when b names a.
      if (std::find(loading_.begin(), loading_.end(), path) != loading_.end())
        Fail(Join(at, "template"), "template refers to itself: " + path);
      std::shared_ptr<const Template> base = store_.LoadTemplate(path);
      if (!base) Fail(Join(at, "template"), "no usable template " + path);
      // A loaded template has exactly one root. The node is copied, so overrides do not reach the
      // cached base.
      n = base->roots.front();
    }
    for (auto& [key, v] : j.items()) {
      const std::string here = Join(at, key);
      if (key == "template") continue;
      if (key == "name") {
        if (!v.is_string()) Fail(here, "expected a string");
        n.name = v.get<std::string>();
      } else if (key == "tag") {
        if (!v.is_string()) Fail(here, "expected a string");
        n.tag = v.get<std::string>();
      } else if (key == "active") {
        if (!v.is_boolean()) Fail(here, "expected true or false");
        n.active = v.get<bool>();
      } else if (key == "position") {
        n.position = ReadVec3(v, here, 0);
      } else if (key == "rotation") {
        n.rotation = Number(v, here);
      } else if (key == "scale") {
        n.scale = ReadVec3(v, here, 1);
      } else if (key == "components") {
        if (!v.is_array()) Fail(here, "expected a list of components");
        // The index becomes part of the path, so an error reads like /components/1/type.
        for (std::size_t i = 0; i < v.size(); ++i) n.components.push_back(Component(v[i], here + "/" + std::to_string(i)));
      } else if (key == "children") {
        if (!v.is_array()) Fail(here, "expected a list of objects");
        for (std::size_t i = 0; i < v.size(); ++i) n.children.push_back(Node(v[i], here + "/" + std::to_string(i)));
      } else {
        // Unknown keys are errors, so a misspelt name is reported instead of silently ignored.
        Fail(here, "unknown key");
      }
    }
    return n;
  }

 private:
  TemplateComponent Component(const json& j, const std::string& at) {
    if (!j.is_object()) Fail(at, "expected an object");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) Fail(Join(at, "type"), "expected a component type name");
    TemplateComponent c;
    c.type = types_.Find(t->get<std::string>());
    if (!c.type) Fail(Join(at, "type"), "unknown component type '" + t->get<std::string>() + "'");
    // A type without a create function can be registered, yet content may not ask for it.
    if (!c.type->create) Fail(Join(at, "type"), "component type '" + c.type->name + "' cannot be authored");
    for (auto& [key, v] : j.items()) {
      const std::string here = Join(at, key);
      if (key == "type") continue;
      if (key == "enabled") {
        if (!v.is_boolean()) Fail(here, "expected true or false");
        c.enabled = v.get<bool>();
        continue;
      }
      const FieldBinding* f = c.type->FindField(key);
      if (!f) Fail(here, "'" + c.type->name + "' has no field '" + key + "'");
      FieldValue value = ReadField(*f, v, here);
      // The check runs after the type is known to be right. Its error path is relative to the
      // field, so it is appended to the field's own path.
      if (f->check)
        if (std::optional<FieldError> e = f->check(value))
          Fail(e->path.empty() ? here : here + "/" + e->path, e->problem);
      c.fields.emplace_back(f, std::move(value));
    }
    return c;
  }

  Resources& store_;
  const ComponentTypes& types_;
  std::vector<std::string>& loading_;
};

Resources::Resources(const ComponentTypes& types, std::vector<fs::path> roots) : types_(types), roots_(std::move(roots)) {}
Resources::~Resources() = default;

// The same resource path may lead to another file under new roots, so results and rejections are
// both forgotten. Callers that hold a shared pointer keep their data.
void Resources::SetRoots(std::vector<fs::path> roots) {
  roots_ = std::move(roots);
  cache_.clear();
  rejected_.clear();
  lru_.clear();
}

// Finds the file for a resource path, trying the roots in order so that an earlier one wins.
// Absolute paths, drive names and ".." parts are refused, since a path is meant relative to a
// root.
std::optional<fs::path> Resources::Locate(std::string_view path, std::string_view extension) const {
  // The extension is appended as text, so a dot in the name survives: "a.b" becomes "a.b.prefab".
  const fs::path rel = fs::path(std::string(path) + std::string(extension));
  if (path.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  for (const fs::path& root : roots_) {
    std::error_code ec;
    // With an error code the file test does not throw, and a root that cannot be read counts as
    // not having the file.
    fs::path full = root / rel;
    if (fs::is_regular_file(full, ec)) return full;
  }
  return std::nullopt;
}

std::shared_ptr<const void> Resources::Cached(const std::string& key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) return nullptr;
  // Moves the key to the front as most recently used. Splicing keeps the node itself, so the
  // iterator stored in the entry stays valid.
  lru_.splice(lru_.begin(), lru_, it->second.lru);
  return it->second.data;
}

// Call only for a key that is not cached. A second store would leave the old node in lru_, and the
// list and the map must match one to one.
void Resources::Store(const std::string& key, std::shared_ptr<const void> data) {
  lru_.push_front(key);
  cache_[key] = Entry{std::move(data), lru_.begin()};
}

namespace {

// Logs its own failures, so callers only need to record the rejection.
std::optional<json> ReadJson(const fs::path& file, const std::string& what) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    LogError("Cannot read " + what + " " + file.string());
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return json::parse(ss.str());
  } catch (const json::exception& e) {
    LogError("Malformed " + what + " " + file.string() + ": /: invalid JSON: " + e.what());
    return std::nullopt;
  }
}

}  // namespace

std::shared_ptr<const json> Resources::LoadAsset(std::string_view path) {
  // The extension is part of the key, so an asset and a template with the same path do not
  // collide.
  const std::string key = std::string(path) + ".asset";
  if (auto hit = Cached(key)) return std::static_pointer_cast<const json>(hit);
  // A broken file is reported once; later requests return null without reading or logging again.
  if (rejected_.count(key)) return nullptr;
  auto file = Locate(path, ".asset");
  // A missing file is not marked as rejected, so it is found if it appears later.
  if (!file) return nullptr;
  ++parseCount_;
  std::optional<json> j = ReadJson(*file, "asset");
  if (!j) {
    rejected_.insert(key);
    return nullptr;
  }
  if (!j->is_object()) {
    LogError("Malformed asset " + file->string() + ": /: expected an object");
    rejected_.insert(key);
    return nullptr;
  }
  auto data = std::make_shared<const json>(std::move(*j));
  Store(key, data);
  return data;
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) { return LoadTree(path, ".prefab", false); }
std::shared_ptr<const Template> Resources::LoadScene(std::string_view path) { return LoadTree(path, ".scene", true); }

// Shared path for templates and scenes. A scene is an object whose only key is "roots", a list of
// nodes; a template file is itself a single node.
std::shared_ptr<const Template> Resources::LoadTree(std::string_view path, std::string_view extension, bool scene) {
  const std::string key = std::string(path) + std::string(extension);
  if (auto hit = Cached(key)) return std::static_pointer_cast<const Template>(hit);
  if (rejected_.count(key)) return nullptr;
  auto file = Locate(path, extension);
  if (!file) return nullptr;
  ++parseCount_;
  const char* what = scene ? "scene" : "template";
  std::optional<json> j = ReadJson(*file, what);
  if (!j) {
    rejected_.insert(key);
    return nullptr;
  }

  auto t = std::make_shared<Template>();
  t->path = std::string(path);
  // Pushed before parsing so that nested loads can see this path, and popped on success and in
  // both handlers. A leftover entry would make later uses of the template look like a loop.
  loading_.push_back(t->path);
  try {
    TemplateParser parser(*this, types_, loading_);
    if (scene) {
      if (!j->is_object()) Fail("", "expected an object");
      for (auto& [k, v] : j->items())
        if (k != "roots") Fail("/" + k, "unknown key");
      auto roots = j->find("roots");
      if (roots == j->end() || !roots->is_array()) Fail("/roots", "expected a list of objects");
      for (std::size_t i = 0; i < roots->size(); ++i) t->roots.push_back(parser.Node((*roots)[i], "/roots/" + std::to_string(i)));
    } else {
      t->roots.push_back(parser.Node(*j, ""));
    }
  } catch (const ContentError& e) {
    loading_.pop_back();
    LogError(std::string("Malformed ") + what + " " + file->string() + ": " + e.path + ": " + e.problem);
    // A template that uses this one fails in turn, because the nested load returns null and its
    // parser reports that.
    rejected_.insert(key);
    return nullptr;
  } catch (const json::exception& e) {
    loading_.pop_back();
    LogError(std::string("Malformed ") + what + " " + file->string() + ": " + e.what());
    rejected_.insert(key);
    return nullptr;
  }
  loading_.pop_back();
  // Stored only once complete, so a half-built tree is never handed out.
  Store(key, t);
  return t;
}

// Walks from the most to the least recently used entry and drops unused ones beyond the first
// kKeepUnused.
void Resources::UnloadUnused() {
  std::size_t keptUnused = 0;
  for (auto it = lru_.begin(); it != lru_.end();) {
    auto entry = cache_.find(*it);
    // A use count of 1 means that only the cache holds the data. Entries in use do not count
    // towards the limit, as || skips the increment. With a limit of 2 and the order unused, used,
    // unused, unused, only the last is dropped.
    if (entry->second.data.use_count() > 1 || keptUnused++ < kKeepUnused) {
      ++it;
      continue;
    }
    // The map entry goes first, while the list node still holds its key; erasing the node then
    // gives the next position.
    cache_.erase(entry);
    it = lru_.erase(it);
  }
}

// Picks the first existing folder: beside the executable, one level above it, or under the current
// directory.
std::vector<fs::path> Resources::DefaultRoots(const fs::path& executable) {
  std::error_code ec;
  const fs::path exeDir = fs::weakly_canonical(executable, ec).parent_path();
  const fs::path candidates[] = {exeDir / "Assets" / "Resources", exeDir.parent_path() / "Assets" / "Resources",
                                 fs::current_path(ec) / "Assets" / "Resources"};
  for (const fs::path& c : candidates)
    if (fs::is_directory(c, ec)) return {c};
  // Nothing exists, so the current-directory choice is returned anyway and the list is never
  // empty.
  return {candidates[2]};
}

}  // namespace engine
