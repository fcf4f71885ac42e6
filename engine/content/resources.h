#pragma once
// The resource store: content files under one or more asset roots, addressed by resource path
// without extension ("Config/Level/00007" -> Config/Level/00007.asset). Earlier roots win.
//
//   auto level = world.resources().LoadAsset("Config/Level/00007");  // JSON; nullptr: missing or malformed
//
// Kinds: configuration assets (.asset, JSON), object templates (.prefab, JSON), scenes (.scene,
// JSON), and raw files (audio, fonts). Malformed content is reported once on the error log,
// naming the file and the JSON path, and loads as nothing (so does a file that memory ran out
// for: "Cannot load asset F: out of memory"): one line per failed load, which for
// a template that fails through one it refers to names both files. A number in a template
// that is not a finite 32-bit float is the exception: reported the same way, the field keeps
// its default and the template loads. Parsed templates and assets are cached; UnloadUnused()
// trims what nobody holds, keeping the most recently used.
//
// Templates are bounded, so that no content can exhaust the stack or memory: objects nest at
// most kMaxDepth deep and templates refer to one another at most kMaxDepth deep (both counted
// from the template being loaded, through every template it refers to), and one template or
// scene expands to at most kMaxObjects objects and kMaxBytes of source text (its own file's and
// that of each template it refers to, once per reference: a long name copied into every object
// of a large expansion counts each time). A configuration asset's file is at most kMaxBytes long; a
// longer one is refused before it is read.
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class ComponentTypes;
struct Template;

class Resources {
 public:
  /// How many parsed files UnloadUnused() keeps even when nobody holds them, and how many bytes
  /// of source text they may come from together (a long level's asset is parsed again rather
  /// than kept in memory for the rest of the game).
  static constexpr std::size_t kKeepUnused = 64;
  static constexpr std::size_t kKeepUnusedBytes = 256 * 1024;
  /// Deepest nesting of objects in an expanded template, and longest chain of templates
  /// referring to templates. Loading, building and destroying recurse along both: at the caps
  /// content takes about 150 KB of stack in Release (a phone's game thread has 1 MB).
  static constexpr std::size_t kMaxDepth = 64;
  /// Most objects one template or scene expands to, counting every template it refers to.
  static constexpr std::size_t kMaxObjects = 100000;
  /// Most source text one template or scene expands to, counting every template it refers to
  /// once per reference (what its objects, names and fields are copied from); also the longest
  /// a configuration asset's file may be.
  static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

  Resources(const ComponentTypes& types, std::vector<std::filesystem::path> roots);
  ~Resources();

  const std::vector<std::filesystem::path>& roots() const { return roots_; }
  void SetRoots(std::vector<std::filesystem::path> roots);

  /// The file for `path` + `extension` in the first root that has it. Paths that are absolute
  /// or step outside a root ("..") find nothing; a name with a control character, and a file
  /// whose real path (links resolved) lies outside every root, find nothing and log an error.
  std::optional<std::filesystem::path> Locate(std::string_view path, std::string_view extension) const;
  bool Exists(std::string_view path, std::string_view extension) const { return Locate(path, extension).has_value(); }
  /// The names (without folder and extension) of the regular files ending in `extension` right
  /// in `folder` of any root, sorted, each once; Locate decides which root's file a name loads.
  /// A folder that Locate would refuse lists nothing.
  std::vector<std::string> List(std::string_view folder, std::string_view extension) const;

  /// A configuration asset's JSON object; nullptr when missing or malformed.
  std::shared_ptr<const nlohmann::json> LoadAsset(std::string_view path);
  /// The text of the configuration asset at `path` when the store would not keep its document:
  /// it is not cached and its file is longer than the budget of unused files' text, so the
  /// document would go as soon as it was read (a long level). A reader that takes the text
  /// straight into its record skips the document. Nothing otherwise, and nothing when the file
  /// cannot be read whole (LoadAsset then says why).
  std::optional<std::string> ReadUnkeptAsset(std::string_view path);
  /// An object template (.prefab); nullptr when missing or malformed.
  std::shared_ptr<const Template> LoadTemplate(std::string_view path);
  /// A scene (.scene); nullptr when missing or malformed.
  std::shared_ptr<const Template> LoadScene(std::string_view path);

  /// Drops cached files nobody holds, beyond the kKeepUnused most recently used (and beyond
  /// kKeepUnusedBytes of their text), or the budget SetUnusedBudget gave.
  void UnloadUnused();
  /// How many unused files, and bytes of their text, UnloadUnused keeps from now on: a tool
  /// whose Worlds share this store one after another keeps what the next one reads again.
  void SetUnusedBudget(std::size_t files, std::size_t bytes);
  /// The roots' files stay as they are while this store lives (a tool reading a shipped tree):
  /// Locate then asks the file system once per name, keeping where it found the file or that
  /// no root has it; a refused name is still refused and logged at every lookup.
  void SetFilesFixed() { filesFixed_ = true; }
  std::size_t cachedCount() const { return cache_.size(); }
  /// Files parsed since construction (a cache hit does not count).
  std::uint64_t parseCount() const { return parseCount_; }

  /// Roots to use when none are given: Assets/Resources next to the executable, one folder up
  /// from it, or in the working folder (the first that exists).
  static std::vector<std::filesystem::path> DefaultRoots(const std::filesystem::path& executable);

 private:
  friend class TemplateParser;
  struct Entry {
    std::shared_ptr<const void> data;
    std::list<std::string>::iterator lru;
    std::size_t bytes = 0;  // of the file's text
  };
  /// Why a template that another refers to did not load.
  struct TreeFailure {
    std::string cause;     // the error line of the file at fault
    bool nesting = false;  // too deep only where it was referred from: not the file's own fault
  };
  std::shared_ptr<const void> Cached(const std::string& key);
  void Store(const std::string& key, std::shared_ptr<const void> data, std::size_t bytes);
  const std::vector<std::filesystem::path>& RealRoots() const;
  /// Locate's look in the roots; `refused` is set when the name was refused (and logged).
  std::optional<std::filesystem::path> Find(std::string_view path, std::string_view extension, bool& refused) const;
  /// `baseDepth`: objects above this file's root in the template being loaded; `failure`, for a
  /// template referred to from another, receives the cause and nothing is logged here.
  std::shared_ptr<const Template> LoadTree(std::string_view path, std::string_view extension, bool scene,
                                           std::size_t baseDepth, TreeFailure* failure);

  const ComponentTypes& types_;
  std::vector<std::filesystem::path> roots_;
  /// Each root with its links resolved, found on first need (empty while it cannot be resolved,
  /// e.g. not made yet): every lookup compares a file's real path with them.
  mutable std::vector<std::filesystem::path> realRoots_;
  bool filesFixed_ = false;
  /// With fixed files: name + extension -> what Locate found for it.
  mutable std::unordered_map<std::string, std::optional<std::filesystem::path>> located_;
  std::unordered_map<std::string, Entry> cache_;
  std::list<std::string> lru_;  // most recent first
  std::size_t cachedBytes_ = 0;  // of every cached file's text
  std::size_t keepUnused_ = kKeepUnused, keepUnusedBytes_ = kKeepUnusedBytes;
  std::uint64_t parseCount_ = 0;
  std::vector<std::string> loading_;  // template paths being parsed (cycle and chain guard)
  std::unordered_map<std::string, std::string> rejected_;  // malformed file -> the line of its fault
};

}  // namespace engine
