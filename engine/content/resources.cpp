#include "engine/content/resources.h"

#include <algorithm>
#include <fstream>
#include <new>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/json_read.h"
#include "engine/content/template.h"
#include "engine/scene/types.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// A fault that comes from where the file was referred from (objects or references nested too
/// deep through the templates being loaded), not from the file alone.
class NestingError : public JsonError {
 public:
  using JsonError::JsonError;
};

/// A template referred to did not load: `cause` is the error line of the file at fault (empty
/// when there is no such file), `nesting` whether it failed only for being nested too deep.
class NestedFailure : public JsonError {
 public:
  NestedFailure(std::string path, std::string problem, std::string cause, bool nesting)
      : JsonError(std::move(path), std::move(problem)), cause(std::move(cause)), nesting(nesting) {}
  std::string cause;
  bool nesting;
};

const std::string kMaxDepthText = std::to_string(Resources::kMaxDepth);
const std::string kMaxObjectsText = std::to_string(Resources::kMaxObjects);
const std::string kTooManyBytes =
    "more than " + std::to_string(Resources::kMaxBytes) + " bytes of content once its templates are expanded";
const std::string kAssetTooLong = "more than " + std::to_string(Resources::kMaxBytes) + " bytes";

std::string OutOfMemoryLine(std::string_view kind, const std::string& file) {
  return "Cannot load " + std::string(kind) + " " + file + ": out of memory";
}

}  // namespace

class TemplateParser {
 public:
  TemplateParser(Resources& store, const ComponentTypes& types, std::string_view kind, std::string_view file,
                 std::size_t baseDepth)
      : store_(store), types_(types), kind_(kind), file_(file), baseDepth_(baseDepth) {}

  /// The file's own text, counted before anything is parsed from it.
  void CountText(std::size_t bytes) { Count(JsonPath(), 0, 0, bytes); }

  /// `depth`: of this object in the file, its root being 1. JSON-valued fields are moved out of
  /// `j` into the node.
  TemplateNode Node(json& j, const JsonPath& at, std::size_t depth) {
    reader_.ExpectObject(j, at);
    if (baseDepth_ + depth > Resources::kMaxDepth) {
      std::string problem = "objects nested more than " + kMaxDepthText + " deep";
      if (baseDepth_ > 0) problem += ", with " + std::to_string(baseDepth_) + " objects above it where it is used";
      throw NestingError(at.str(), std::move(problem));
    }
    TemplateNode n;
    if (auto it = j.find("template"); it != j.end()) {
      n.base = Base(*it, JsonPath(at, "template"), depth);
      n.active = n.base->active;
      n.position = n.base->position;
      n.rotation = n.base->rotation;
      n.scale = n.base->scale;
    } else {
      Count(at, 1, depth, 0);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      json& v = *it;
      const JsonPath here(at, key);
      if (key == "template") continue;
      if (key == "name")
        n.name = reader_.ReadString(v, here);
      else if (key == "tag")
        n.tag = reader_.ReadString(v, here);
      else if (key == "active")
        n.active = reader_.ReadBool(v, here);
      else if (key == "position")
        Lenient([&] { n.position = reader_.ReadVec3(v, here, {0, 0, 0}, true); });
      else if (key == "rotation")
        Lenient([&] { n.rotation = reader_.ReadFloat(v, here); });
      else if (key == "scale")
        Lenient([&] { n.scale = reader_.ReadVec3(v, here, {1, 1, 1}, true); });
      else if (key == "components") {
        if (!v.is_array()) JsonFail(here, "expected a list of components");
        for (std::size_t i = 0; i < v.size(); ++i) Component(n, v[i], JsonPath(here, i));
      } else if (key == "children") {
        if (!v.is_array()) JsonFail(here, "expected a list of objects");
        for (std::size_t i = 0; i < v.size(); ++i) n.children.push_back(Node(v[i], JsonPath(here, i), depth + 1));
      } else {
        reader_.Unknown(here);
      }
    }
    return n;
  }

  std::size_t objects() const { return objects_; }
  std::size_t depth() const { return depth_; }
  std::size_t bytes() const { return bytes_; }

 private:
  // The root of the template a node refers to (shared with it), checked against the caps of
  // what an instance copies from it.
  std::shared_ptr<const TemplateNode> Base(const json& v, const JsonPath& at, std::size_t depth) {
    const std::string path = reader_.ReadString(v, at);
    const std::vector<std::string>& loading = store_.loading_;
    if (std::find(loading.begin(), loading.end(), path) != loading.end())
      JsonFail(at, "template refers to itself: " + path);
    if (loading.size() >= Resources::kMaxDepth)
      throw NestingError(at.str(), "templates refer to one another more than " + kMaxDepthText + " deep");
    Resources::TreeFailure failure;
    std::shared_ptr<const Template> base = store_.LoadTree(path, ".prefab", false, baseDepth_ + depth - 1, &failure);
    if (!base) {
      std::string problem = "no usable template " + path;
      if (!failure.cause.empty()) problem += ": " + failure.cause;
      throw NestedFailure(at.str(), std::move(problem), std::move(failure.cause), failure.nesting);
    }
    if (baseDepth_ + depth - 1 + base->depth > Resources::kMaxDepth)
      throw NestingError(at.str(), "objects nested more than " + kMaxDepthText + " deep through " + path);
    Count(at, base->objects, depth - 1 + base->depth, base->bytes);
    return std::shared_ptr<const TemplateNode>(base, &base->roots.front());
  }

  // Adds `objects` reaching `depth` and `bytes` of source text; refused before anything is
  // copied past a cap.
  void Count(const JsonPath& at, std::size_t objects, std::size_t depth, std::size_t bytes) {
    if (objects > Resources::kMaxObjects - objects_)
      JsonFail(at, "more than " + kMaxObjectsText + " objects once its templates are expanded");
    if (bytes > Resources::kMaxBytes - bytes_) JsonFail(at, kTooManyBytes);
    objects_ += objects;
    depth_ = std::max(depth_, depth);
    bytes_ += bytes;
  }

  // A number that is not a finite float leaves the field at its default; the template loads.
  template <class Read>
  void Lenient(Read&& read) {
    try {
      read();
    } catch (const JsonNumberError& e) {
      LogError(JsonErrorLine(kind_, file_, e) + "; the default is kept");
    }
  }

  void Component(TemplateNode& node, json& j, const JsonPath& at) {
    reader_.ExpectObject(j, at);
    const JsonPath typeAt(at, "type");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) JsonFail(typeAt, "expected a component type name");
    TemplateComponent c;
    const std::string& typeName = t->get_ref<const std::string&>();
    c.type = types_.Find(typeName);
    if (!c.type) JsonFail(typeAt, "unknown component type '" + typeName + "'");
    if (!c.type->create) JsonFail(typeAt, "component type '" + c.type->name + "' cannot be authored");
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const JsonPath here(at, key);
      if (key == "type") continue;
      if (key == "enabled") {
        c.enabled = reader_.ReadBool(*it, here);
        continue;
      }
      const FieldBinding* f = c.type->FindField(key);
      if (!f) JsonFail(here, "'" + c.type->name + "' has no field '" + key + "'");
      std::optional<FieldValue> value;
      Lenient([&] { value = Field(*f, *it, here); });
      if (!value) continue;
      if (f->prepare)
        if (std::optional<FieldError> e = f->prepare(*value)) {
          const JsonError error(here.str() + e->path, e->problem);
          if (!e->keepDefault) throw error;
          LogWarning(JsonErrorLine(kind_, file_, error) + "; the default is kept");
          continue;
        }
      c.fields.emplace_back(f, std::move(*value));
    }
    node.components.push_back(std::move(c));
  }

  FieldValue Field(const FieldBinding& f, json& j, const JsonPath& at) {
    switch (f.kind) {
      case FieldKind::Bool: return reader_.ReadBool(j, at);
      case FieldKind::Int: return reader_.ReadInt(j, at);
      case FieldKind::Float: return reader_.ReadFloat(j, at);
      case FieldKind::String: return reader_.ReadString(j, at);
      case FieldKind::Vec2: return reader_.ReadVec2(j, at);
      case FieldKind::Vec3: return reader_.ReadVec3(j, at, {0, 0, 0}, true);
      case FieldKind::Color: return reader_.ReadColor(j, at);
      case FieldKind::FloatList: return reader_.ReadFloatList(j, at);
      case FieldKind::StringList: return reader_.ReadStringList(j, at);
      case FieldKind::Json:
        reader_.ExpectDepth(j, at);
        // Taken from the document, which is read once: a copy that ran out of memory half-way
        // could not be undone without allocating.
        return std::make_shared<const json>(std::move(j));
    }
    JsonFail(at, "unsupported field");
  }

  Resources& store_;
  const ComponentTypes& types_;
  const JsonReader reader_;
  std::string_view kind_, file_;
  std::size_t baseDepth_;
  std::size_t objects_ = 0;
  std::size_t depth_ = 0;
  std::size_t bytes_ = 0;
};

Resources::Resources(const ComponentTypes& types, std::vector<fs::path> roots)
    : types_(types), roots_(std::move(roots)) {}
Resources::~Resources() = default;

void Resources::SetRoots(std::vector<fs::path> roots) {
  roots_ = std::move(roots);
  realRoots_.clear();
  located_.clear();
  cache_.clear();
  rejected_.clear();
  lru_.clear();
  cachedBytes_ = 0;
}

namespace {

bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Whether `rel` is a path below a root: not empty, not absolute, no "..".
bool StaysBelowARoot(const fs::path& rel) {
  if (rel.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return false;
  return std::none_of(rel.begin(), rel.end(), [](const fs::path& part) { return part == ".."; });
}

// True when no part of `rel` under `root` is a symbolic link: then root/rel lies where the
// root does, and its real path needs no resolving.
bool NoLinkBelow(const fs::path& root, const fs::path& rel) {
  fs::path at = root;
  for (const fs::path& part : rel) {
    at /= part;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (ec || fs::is_symlink(st)) return false;
  }
  return true;
}

// True when the real path `real` (links resolved) lies inside one of `realRoots`.
bool InsideSomeRoot(const fs::path& real, const std::vector<fs::path>& realRoots) {
  for (const fs::path& realRoot : realRoots) {
    if (realRoot.empty()) continue;
    const fs::path rel = real.lexically_relative(realRoot);
    if (!rel.empty() && *rel.begin() != ".." && *rel.begin() != ".") return true;
  }
  return false;
}

}  // namespace

const std::vector<fs::path>& Resources::RealRoots() const {
  realRoots_.resize(roots_.size());
  for (std::size_t i = 0; i < roots_.size(); ++i)
    if (realRoots_[i].empty()) {
      std::error_code ec;
      fs::path real = fs::canonical(roots_[i], ec);
      if (!ec) realRoots_[i] = std::move(real);
    }
  return realRoots_;
}

std::optional<fs::path> Resources::Locate(std::string_view path, std::string_view extension) const {
  if (!filesFixed_) {
    bool refused = false;
    return Find(path, extension, refused);
  }
  std::string key = std::string(path) + std::string(extension);
  if (auto it = located_.find(key); it != located_.end()) return it->second;
  bool refused = false;
  std::optional<fs::path> file = Find(path, extension, refused);
  if (!refused) located_.emplace(std::move(key), file);
  return file;
}

std::optional<fs::path> Resources::Find(std::string_view path, std::string_view extension, bool& refused) const {
  // The OS would cut a name at a NUL (losing the extension) or take other control characters
  // literally: such a name is never a resource.
  if (HasControlCharacter(path)) {
    LogError("Resource name \"" + Printable(path) + "\" has a control character; refused");
    refused = true;
    return std::nullopt;
  }
  const fs::path rel = fs::path(std::string(path) + std::string(extension));
  if (path.empty() || !StaysBelowARoot(rel)) return std::nullopt;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    const fs::path& root = roots_[i];
    std::error_code ec;
    fs::path full = root / rel;
    if (!fs::is_regular_file(full, ec)) continue;
    // A symbolic link inside a root may lead anywhere; only files inside some root are content.
    // Without one below the root (the root resolved once), the file is inside it.
    if (!RealRoots()[i].empty() && NoLinkBelow(root, rel)) return full;
    const fs::path real = fs::canonical(full, ec);
    if (!ec && InsideSomeRoot(real, RealRoots())) return full;
    LogError("Resource " + full.string() + " leads to " + (ec ? ec.message() : real.string()) +
             ", outside every asset root; refused");
    refused = true;
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::string> Resources::List(std::string_view folder, std::string_view extension) const {
  std::vector<std::string> names;
  const fs::path rel(folder);
  if (HasControlCharacter(folder) || !StaysBelowARoot(rel)) return names;
  for (const fs::path& root : roots_) {
    std::error_code ec;
    for (fs::directory_iterator it(root / rel, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      if (file.size() <= extension.size() || !file.ends_with(extension) || !it->is_regular_file(ec)) continue;
      names.push_back(file.substr(0, file.size() - extension.size()));
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::shared_ptr<const void> Resources::Cached(const std::string& key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second.lru);
  return it->second.data;
}

void Resources::Store(const std::string& key, std::shared_ptr<const void> data, std::size_t bytes) {
  lru_.push_front(key);
  auto [it, added] = cache_.try_emplace(key);
  if (!added) {
    lru_.erase(it->second.lru);
    cachedBytes_ -= it->second.bytes;
  }
  it->second = Entry{std::move(data), lru_.begin(), bytes};
  cachedBytes_ += bytes;
}

namespace {

/// The file's JSON; nothing when it cannot be read or parsed, when memory runs out, or when it
/// is longer than `maxBytes` (then refused before its text is read, with `tooLong` as the
/// problem); `error` then holds the error line. `bytes` receives the length of its text.
std::optional<json> ReadJson(const fs::path& file, std::string_view kind, std::string& error, std::size_t& bytes,
                             std::size_t maxBytes, const std::string& tooLong) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0 || !in.seekg(0)) {
    error = "Cannot read " + std::string(kind) + " " + file.string();
    return std::nullopt;
  }
  if (static_cast<std::uintmax_t>(size) > maxBytes) {
    error = JsonErrorLine(kind, file.string(), JsonError("", tooLong));
    return std::nullopt;
  }
  try {
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), size)) {
      error = "Cannot read " + std::string(kind) + " " + file.string();
      return std::nullopt;
    }
    bytes = text.size();
    return ParseJson(text);
  } catch (const json::exception& e) {
    error = JsonErrorLine(kind, file.string(), JsonError("", std::string("invalid JSON: ") + e.what()));
  } catch (const std::bad_alloc&) {
    error = OutOfMemoryLine(kind, file.string());
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<const json> Resources::LoadAsset(std::string_view path) {
  const std::string key = std::string(path) + ".asset";
  if (auto hit = Cached(key)) return std::static_pointer_cast<const json>(hit);
  if (rejected_.count(key)) return nullptr;
  auto file = Locate(path, ".asset");
  if (!file) return nullptr;
  ++parseCount_;
  std::string error;
  std::size_t bytes = 0;
  std::optional<json> j = ReadJson(*file, "asset", error, bytes, kMaxBytes, kAssetTooLong);
  if (j && !j->is_object()) error = JsonErrorLine("asset", file->string(), JsonError("", "expected an object"));
  std::shared_ptr<const json> data;
  if (error.empty()) {
    try {
      data = std::make_shared<const json>(std::move(*j));
    } catch (const std::bad_alloc&) {
      error = OutOfMemoryLine("asset", file->string());
    }
  }
  if (data) {
    Store(key, data, bytes);
    return data;
  }
  LogError(error);
  rejected_.emplace(key, std::move(error));
  return nullptr;
}

std::optional<std::string> Resources::ReadUnkeptAsset(std::string_view path) {
  const std::string key = std::string(path) + ".asset";
  if (cache_.count(key) || rejected_.count(key)) return std::nullopt;
  std::optional<fs::path> located = Locate(path, ".asset");
  if (!located) return std::nullopt;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(*located, ec);
  if (ec || size <= keepUnusedBytes_ || size > kMaxBytes) return std::nullopt;
  std::ifstream in(*located, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(size)) || in.peek() != std::ifstream::traits_type::eof())
    return std::nullopt;  // changed under the read: the document's reading sees what is there
  ++parseCount_;
  return text;
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
  return LoadTree(path, ".prefab", false, 0, nullptr);
}
std::shared_ptr<const Template> Resources::LoadScene(std::string_view path) {
  return LoadTree(path, ".scene", true, 0, nullptr);
}

std::shared_ptr<const Template> Resources::LoadTree(std::string_view path, std::string_view extension, bool scene,
                                                    std::size_t baseDepth, TreeFailure* failure) {
  const std::string key = std::string(path) + std::string(extension);
  if (auto hit = Cached(key)) return std::static_pointer_cast<const Template>(hit);
  if (auto r = rejected_.find(key); r != rejected_.end()) {
    if (failure) failure->cause = r->second;
    return nullptr;
  }
  auto file = Locate(path, extension);
  if (!file) return nullptr;
  ++parseCount_;
  const std::string kind = scene ? "scene" : "template";
  const std::string fileName = file->string();

  // One line per failed load: a template referred to from another hands its cause up, and the
  // load that began it all reports it.
  // A later reference to a rejected file is told the same cause (the innermost one, so that a
  // chain of references does not grow the line).
  auto reject = [&](const std::string& line, const std::string& cause,
                    bool nesting) -> std::shared_ptr<const Template> {
    if (!failure) LogError(line);
    if (!nesting || !failure) rejected_.emplace(key, cause);
    if (failure) *failure = {cause, nesting};
    return nullptr;
  };

  // A file larger than any expansion may be is refused before its text is read.
  std::string error;
  std::size_t bytes = 0;
  std::optional<json> j = ReadJson(*file, kind, error, bytes, kMaxBytes, kTooManyBytes);
  if (!j) return reject(error, error, false);

  auto t = std::make_shared<Template>();
  t->path = std::string(path);
  loading_.push_back(t->path);
  struct PopLoading {
    std::vector<std::string>& loading;
    ~PopLoading() { loading.pop_back(); }
  } pop{loading_};
  try {
    TemplateParser parser(*this, types_, kind, fileName, baseDepth);
    parser.CountText(bytes);
    const JsonPath root;
    if (scene) {
      const JsonReader strict;
      strict.ExpectObject(*j, root);
      for (auto it = j->begin(); it != j->end(); ++it)
        if (it.key() != "roots") strict.Unknown(JsonPath(root, it.key()));
      const JsonPath rootsAt(root, "roots");
      auto roots = j->find("roots");
      if (roots == j->end() || !roots->is_array()) JsonFail(rootsAt, "expected a list of objects");
      for (std::size_t i = 0; i < roots->size(); ++i)
        t->roots.push_back(parser.Node((*roots)[i], JsonPath(rootsAt, i), 1));
    } else {
      t->roots.push_back(parser.Node(*j, root, 1));
    }
    t->objects = parser.objects();
    t->depth = parser.depth();
    t->bytes = parser.bytes();
  } catch (const NestedFailure& e) {
    const std::string line = JsonErrorLine(kind, fileName, e);
    return reject(line, e.cause.empty() ? line : e.cause, e.nesting);
  } catch (const NestingError& e) {
    const std::string line = JsonErrorLine(kind, fileName, e);
    return reject(line, line, true);
  } catch (const JsonError& e) {
    const std::string line = JsonErrorLine(kind, fileName, e);
    return reject(line, line, false);
  } catch (const json::exception& e) {
    const std::string line = JsonErrorLine(kind, fileName, JsonError("", e.what()));
    return reject(line, line, false);
  } catch (const std::bad_alloc&) {
    const std::string line = OutOfMemoryLine(kind, fileName);
    return reject(line, line, false);
  }
  Store(key, t, bytes);
  return t;
}

void Resources::SetUnusedBudget(std::size_t files, std::size_t bytes) {
  keepUnused_ = files;
  keepUnusedBytes_ = bytes;
}

void Resources::UnloadUnused() {
  // Called after every load: when the whole cache fits the budget, so do its unused files.
  if (cache_.size() <= keepUnused_ && cachedBytes_ <= keepUnusedBytes_) return;
  std::size_t keptUnused = 0, keptBytes = 0;
  for (auto it = lru_.begin(); it != lru_.end();) {
    auto entry = cache_.find(*it);
    const std::size_t bytes = entry->second.bytes;
    if (entry->second.data.use_count() > 1) {
      ++it;
      continue;
    }
    if (keptUnused < keepUnused_ && bytes <= keepUnusedBytes_ - keptBytes) {
      ++keptUnused;
      keptBytes += bytes;
      ++it;
      continue;
    }
    cachedBytes_ -= bytes;
    cache_.erase(entry);
    it = lru_.erase(it);
  }
}

std::vector<fs::path> Resources::DefaultRoots(const fs::path& executable) {
  std::error_code ec;
  const fs::path exeDir = fs::weakly_canonical(executable, ec).parent_path();
  const fs::path candidates[] = {exeDir / "Assets" / "Resources", exeDir.parent_path() / "Assets" / "Resources",
                                 fs::current_path(ec) / "Assets" / "Resources"};
  for (const fs::path& c : candidates)
    if (fs::is_directory(c, ec)) return {c};
  return {candidates[2]};
}

}  // namespace engine
