// A level asset and its barrier templates on any content, as `orvane check-levels` reads them
// (its invariants only, no play), and the asset as every other configuration record, from its
// document and straight from its text (the same record, or the text reader gives up).
//
// An input is up to four files separated by lines "----": the first is the asset of level 1,
// file i (1 to 3) the barrier template of id i, so a level names them by "id": 1 to 3. Every
// problem the checker reports names the level or an entry that is in the level's lists, and
// the facts it gives count those lists.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "fuzz/content_files.h"
#include "orvane/core/config_reader.h"
#include "orvane/core/save_const.h"
#include "orvane/core/sprite_atlas.h"
#include "orvane/data/clothes_config.h"
#include "orvane/data/level_config.h"
#include "orvane/data/move_config.h"
#include "orvane/data/ui_config.h"
#include "orvane/tools/check_levels.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxFiles = 4;

struct Fixture {
  Fixture() {
    engine::SetLogEcho(false);  // malformed content is the rule here
    fs::create_directories(dataDir);
  }
  fuzzing::ScratchFolder folder{"levels"};
  const fs::path assets = folder.root() / "assets", dataDir = folder.root() / "data";
};

// The record of type T from the asset's document; read straight from its text, it is the same
// one, or the text reader gave up.
template <class T>
std::shared_ptr<const T> ReadAs(engine::Resources& store, const std::string& key, std::string_view text) {
  std::shared_ptr<const T> record;
  if (std::shared_ptr<const nlohmann::json> json = store.LoadAsset(key)) record = Orvane::ParseConfig<T>(*json, key);
  if constexpr (requires(const T& r) { r == r; })
    if (std::shared_ptr<const T> fromText = Orvane::ParseConfigText<T>(text);
        fromText && !(record && *fromText == *record))
      std::abort();
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Orvane;
  static Fixture fixture;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> files = fuzzing::SplitFiles(input, kMaxFiles);
  const std::string level = LevelConfigKey(1);
  fixture.folder.Write("assets/" + level + ".asset", files[0]);
  for (std::size_t i = 1; i < kMaxFiles; ++i) {
    const std::string file = "assets/" + std::string(SaveConst::GO_BARRIER_PATH) + std::to_string(i) + ".prefab";
    if (i < files.size())
      fixture.folder.Write(file, files[i]);
    else
      fs::remove(fixture.folder.root() / file);
  }

  const std::vector<fs::path> roots = {fixture.assets};
  std::string error;
  const std::vector<LevelReport> reports = CheckLevels({.levels = {1}, .play = false}, roots, fixture.dataDir, &error);
  if (reports.size() != 1) std::abort();
  const LevelReport& report = reports.front();
  if (report.bot || report.run) std::abort();

  // The checker read the asset as a level; the same text as every other record too.
  std::shared_ptr<const LevelConfig> config;
  {
    engine::World world(engine::WorldOptions{.assetRoots = roots, .dataDir = fixture.dataDir});
    engine::Resources& store = world.resources();
    config = ReadAs<LevelConfig>(store, level, files[0]);
    ReadAs<MoveConfig>(store, level, files[0]);
    ReadAs<UIConfig>(store, level, files[0]);
    ReadAs<ClothesConfig>(store, level, files[0]);
    ReadAs<SpriteAtlas>(store, level, files[0]);
  }
  const auto barriers = config ? static_cast<int>(config->barrierList.size()) : 0;
  const auto gold = config ? static_cast<int>(config->goldPosXList.size()) : 0;
  if (report.facts.barriers != barriers || report.facts.goldPlaced != gold) std::abort();
  if (!config && (report.problems.size() != 1 || report.problems.front().rule != "malformed-level")) std::abort();
  for (const LevelProblem& p : report.problems) {
    if (p.rule.empty() || p.detail.empty()) std::abort();
    switch (p.where) {
      case LevelProblem::Where::Level:
        if (p.index != -1) std::abort();
        break;
      case LevelProblem::Where::Barrier:
        if (p.index < 0 || p.index >= barriers) std::abort();
        break;
      case LevelProblem::Where::Gold:
        if (p.index < 0 || p.index >= gold) std::abort();
        break;
    }
  }

  std::ostringstream text, json;
  WriteReports(reports, 0.25, false, text);
  WriteReports(reports, 0.25, true, json);
  std::istringstream lines(json.str());
  for (std::string line; std::getline(lines, line);)
    if (nlohmann::json::parse(line, nullptr, false).is_discarded()) std::abort();
  return 0;
}
