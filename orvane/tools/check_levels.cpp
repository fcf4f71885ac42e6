#include "orvane/tools/check_levels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <system_error>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "orvane/core/config_reader.h"
#include "orvane/core/save_const.h"
#include "orvane/data/game_const.h"
#include "orvane/data/level_config.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/barriers.h"
#include "orvane/register.h"

namespace Orvane {
namespace {

constexpr float kMaxChangeSpeed = 2;  // the authored range of changeSpeed is 0 to 2
constexpr double kBotSeconds = 600;   // simulate's own limit
constexpr double kRunExtraSeconds = 10;  // never touching cannot take longer than holding, bar the guide
// One physics step per frame: the players decide between every two steps, and no frame runs
// without one.
constexpr float kFrame = 0.02f;
// What the plays keep parsed between them: all the content a check reads (the shipped game's
// is under 1 MB of text), within the most a single template may expand to, four times over.
constexpr std::size_t kKeptFiles = 4096;
constexpr std::size_t kKeptBytes = 4 * engine::Resources::kMaxBytes;

const engine::TemplateComponent* FindComponent(const engine::TemplateNode& node, std::type_index type) {
  const engine::TemplateComponent* found = nullptr;
  node.ForEachComponent([&](const engine::TemplateComponent& c) {
    if (!found && c.type && c.type->type == type) found = &c;
  });
  return found;
}

template <class T>
std::optional<T> AuthoredField(const engine::TemplateComponent& c, const char* name) {
  // An entry with no binding, or whose value is of another type than T, counts as not authored,
  // and the callers then use the component's own default.
  for (const auto& [binding, value] : c.fields)
    if (binding && binding->name == name)
      if (const T* v = std::get_if<T>(&value)) return *v;
  return std::nullopt;
}

// Extends `span` by the x extent of every "Enter" and "Out" zone at or below `node`, whose
// origin lies at `x` (scaled by `scale`) in the template root's own coordinates.
void ShelterSpan(const engine::TemplateNode& node, float x, float scale, std::optional<std::pair<float, float>>& span) {
  if (node.Name() == "Enter" || node.Name() == "Out") {
    if (const engine::TemplateComponent* box = FindComponent(node, typeid(engine::BoxCollider2D))) {
      const engine::BoxCollider2D defaults;
      const float width = AuthoredField<engine::Vec2>(*box, "size").value_or(defaults.size()).x * scale;
      const float centre = x + AuthoredField<engine::Vec2>(*box, "offset").value_or(defaults.offset()).x * scale;
      const float lo = centre - std::abs(width) / 2, hi = centre + std::abs(width) / 2;
      span = span ? std::pair{std::min(span->first, lo), std::max(span->second, hi)} : std::pair{lo, hi};
    }
  }
  node.ForEachChild([&](const engine::TemplateNode& child) {
    ShelterSpan(child, x + child.position.x * scale, scale * child.scale.x, span);
  });
}

std::string Decimal(float f) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", static_cast<double>(f));
  return s;
}

std::string BarrierName(const BarrierData& b) { return std::string(SaveConst::GO_BARRIER_PATH) + std::to_string(b.id); }

}  // namespace

const BarrierTemplateFacts& BarrierTemplates::Facts(int id) {
  if (auto it = facts_.find(id); it != facts_.end()) return it->second;
  BarrierTemplateFacts f;
  engine::LogCapture log;  // the loader's own line says what is wrong with a malformed template
  const std::shared_ptr<const engine::Template> t =
      resources_.LoadTemplate(std::string(SaveConst::GO_BARRIER_PATH) + std::to_string(id));
  for (const engine::LogLine& line : log.Lines())
    if (line.level == engine::LogLevel::Error && f.error.empty()) f.error = line.text;
  if (t && !t->roots.empty()) {
    const engine::TemplateNode& root = t->roots.front();
    f.loaded = true;
    f.speed = FindComponent(root, typeid(BarrierBySpeed)) != nullptr;
    f.goldOrEnd = FindComponent(root, typeid(BarrierByGold)) || FindComponent(root, typeid(BarrierByEnd));
    f.moving = FindComponent(root, typeid(BarrierByMove)) != nullptr;
    f.flying = FindComponent(root, typeid(BarrierByFly)) != nullptr;
    // The build places the root itself at the entry's x: only what is below it counts.
    root.ForEachChild([&](const engine::TemplateNode& child) {
      f.bossShow = f.bossShow || child.Name() == "BossShow";
      ShelterSpan(child, child.position.x * root.scale.x, root.scale.x * child.scale.x, f.shelter);
    });
  }
  return facts_.emplace(id, f).first->second;
}

std::vector<LevelProblem> LintLevel(const LevelConfig& config, BarrierTemplates& templates, LevelFacts* facts) {
  using Where = LevelProblem::Where;
  std::vector<LevelProblem> problems;
  const auto add = [&problems](Where where, int index, const char* rule, std::string detail) {
    problems.push_back({where, index, rule, std::move(detail)});
  };
  LevelFacts f;
  f.length = config.endPositionX;
  f.barriers = static_cast<int>(config.barrierList.size());
  f.goldPlaced = static_cast<int>(config.goldPosXList.size());

  struct Shelter {
    float from, to;
    int index;
  };
  std::vector<Shelter> shelters;
  int last = -1;  // the barrier furthest along the track
  for (int i = 0; i < f.barriers; ++i) {
    const BarrierData& b = config.barrierList[static_cast<std::size_t>(i)];
    if (last < 0 || b.positionX >= config.barrierList[static_cast<std::size_t>(last)].positionX) last = i;
    const BarrierTemplateFacts& t = templates.Facts(b.id);
    if (!t.loaded) {
      add(Where::Barrier, i, "unknown-id",
          "id " + std::to_string(b.id) + " names no usable template " + BarrierName(b) +
              (t.error.empty() ? std::string() : " (" + t.error + ")"));
      continue;
    }
    if (t.goldOrEnd) {
      add(Where::Barrier, i, "not-a-barrier",
          BarrierName(b) +
              " is the gold item or the end marker, which the track places from goldPosXList and "
              "endPositionX");
      continue;
    }
    if (b.isChangeSpeed && !t.speed)
      add(Where::Barrier, i, "speed-without-BarrierBySpeed",
          "a speed entry, but " + BarrierName(b) + " has no BarrierBySpeed on its root");
    if (b.isChangeSpeed && !(b.changeSpeed >= 0 && b.changeSpeed <= kMaxChangeSpeed))
      add(Where::Barrier, i, "speed-out-of-range", "changeSpeed " + Decimal(b.changeSpeed) + " is outside 0 to 2");
    if (b.isATK && t.bossShow) ++f.cues;
    if (t.shelter) shelters.push_back({b.positionX + t.shelter->first, b.positionX + t.shelter->second, i});
  }
  f.shelters = static_cast<int>(shelters.size());

  if (!config.goldPosXList.empty()) templates.Facts(BarrierLayer::kGoldItemId);  // its fault, if any, said once there
  if (const std::size_t objects = BarrierLayer::LevelObjects(config, templates.resources());
      objects > BarrierLayer::kMaxLevelObjects)
    add(Where::Level, -1, "too-many-objects",
        "the build creates " + std::to_string(objects) + " objects, more than the " +
            std::to_string(BarrierLayer::kMaxLevelObjects) + " a level may");

  if (!(config.endPositionX > 0))
    add(Where::Level, -1, "end-not-positive", "endPositionX " + Decimal(config.endPositionX) + " is not above 0");
  else if (last >= 0 && !(config.endPositionX > config.barrierList[static_cast<std::size_t>(last)].positionX))
    add(Where::Barrier, last, "end-before-last-barrier",
        "endPositionX " + Decimal(config.endPositionX) + " does not lie beyond this barrier at " +
            Decimal(config.barrierList[static_cast<std::size_t>(last)].positionX));

  for (int i = 0; i < f.goldPlaced; ++i) {
    const float x = config.goldPosXList[static_cast<std::size_t>(i)];
    if (!(x > 0 && x < config.endPositionX))
      add(Where::Gold, i, "gold-outside-track",
          "gold at " + Decimal(x) + " is not between 0 and endPositionX " + Decimal(config.endPositionX));
  }

  // Safe zones toggle the character's safety at their edges: one inside another inverts it.
  std::stable_sort(shelters.begin(), shelters.end(),
                   [](const Shelter& a, const Shelter& b) { return a.from < b.from; });
  const Shelter* reach = nullptr;  // the shelter reaching furthest so far
  for (const Shelter& s : shelters) {
    if (reach && s.from < reach->to)
      add(Where::Barrier, std::max(s.index, reach->index), "shelters-overlap",
          "the safe zone " + Decimal(s.from) + " to " + Decimal(s.to) + " overlaps that of barrier " +
              std::to_string(std::min(s.index, reach->index)) + " (" + Decimal(reach->from) + " to " +
              Decimal(reach->to) + ")");
    if (!reach || s.to > reach->to) reach = &s;
  }
  std::stable_sort(problems.begin(), problems.end(), [](const LevelProblem& a, const LevelProblem& b) {
    return std::pair(a.where, a.index) < std::pair(b.where, b.index);
  });
  if (facts) *facts = f;
  return problems;
}

namespace {

// Reads level `level` from the store; a problem when it is missing or unreadable.
std::shared_ptr<const LevelConfig> ReadLevel(engine::Resources& resources, int level, LevelReport& report) {
  const std::string key = LevelConfigKey(level);
  // Located before loading, so that a file that is absent is told apart from one that cannot be
  // read.
  const std::optional<std::filesystem::path> file = resources.Locate(key, ".asset");
  if (!file) {
    report.problems.push_back({LevelProblem::Where::Level, -1, "missing-level", "no asset " + key + ".asset"});
    return nullptr;
  }
  engine::LogCapture log;  // the reader's own error line says what is wrong
  std::shared_ptr<const LevelConfig> config;
  if (std::shared_ptr<const nlohmann::json> json = resources.LoadAsset(key))
    config = ParseConfig<LevelConfig>(*json, file->string());
  if (!config) {
    std::string why = file->string() + " cannot be read";
    // The last error line replaces the earlier ones; the general message remains only when nothing
    // was logged as an error.
    for (const engine::LogLine& line : log.Lines())
      if (line.level == engine::LogLevel::Error) why = line.text;
    report.problems.push_back({LevelProblem::Where::Level, -1, "malformed-level", why});
  }
  return config;
}

// One simulation on a fresh profile of its own, kept in memory, over the content every play
// shares; the plays' data folder (the simulated host's analytics) is a throw-away one.
std::optional<SimulateResult> Play(SimulateOptions o, const std::shared_ptr<engine::Content>& content,
                                   const std::filesystem::path& dataDir, std::string* error) {
  o.profileInMemory = true;
  return SimulateLevel(o, {.content = content, .dataDir = dataDir, .scratchData = true}, error);
}

// What the plays need to know of a level's barriers, read from their templates beforehand (the
// plays run in Worlds of their own).
struct Layout {
  struct Shelter {
    int index;
    float from, to;  // track x of its zones' outer edges
  };
  struct Cue {
    int index;
    float x;
    bool live, moving;
  };
  std::vector<Shelter> shelters;
  std::vector<Cue> cues;  // in track order
  std::vector<float> factors;  // the speed entries' changeSpeed
  bool flyers = false;
  std::vector<float> gold;

  // The barrier whose shelter holds track x `x` (where the character stands when the track has
  // moved that far); -1 for none.
  int ShelterAt(double x) const {
    for (const Shelter& s : shelters)
      if (x >= s.from && x <= s.to) return s.index;
    return -1;
  }
};

Layout LayOut(const LevelConfig& config, BarrierTemplates& templates) {
  Layout l;
  for (std::size_t i = 0; i < config.barrierList.size(); ++i) {
    const BarrierData& b = config.barrierList[i];
    const BarrierTemplateFacts& t = templates.Facts(b.id);
    if (!t.loaded || t.goldOrEnd) continue;
    const int index = static_cast<int>(i);
    if (t.shelter) l.shelters.push_back({index, b.positionX + t.shelter->first, b.positionX + t.shelter->second});
    if (t.bossShow) l.cues.push_back({index, b.positionX, b.isATK, t.moving});
    if (b.isChangeSpeed && t.speed && b.changeSpeed != 0) l.factors.push_back(b.changeSpeed);
    l.flyers = l.flyers || t.flying;
  }
  std::stable_sort(l.cues.begin(), l.cues.end(), [](const Layout::Cue& a, const Layout::Cue& b) { return a.x < b.x; });
  l.gold = config.goldPosXList;
  return l;
}

SimulateOptions BotOptions(int level) {
  return {.level = level, .policy = "bot", .maxSeconds = kBotSeconds, .frameSeconds = kFrame};
}

// The choices of a level the reference player has won: each attack it met in a shelter followed
// by another one before the next cue is played again on the far line; the far line winning, with
// the character in that next shelter at the attack, makes the two a choice.
std::vector<LevelChoice> FindChoices(int level, const SimulateResult& bot, const Layout& l,
                                     const std::shared_ptr<engine::Content>& content,
                                     const std::filesystem::path& dataDir, std::string* error) {
  std::vector<std::pair<double, LevelChoice>> found;  // by track x
  int lastNear = -1;
  for (std::size_t a = 0; a < bot.attacksSeen.size(); ++a) {
    const int s = bot.attacksSeen[a].stretch;
    if (s < 0 || s == lastNear || static_cast<std::size_t>(s) + 1 >= bot.stretches.size()) continue;
    lastNear = s;  // two attacks sat out in one shelter: the first is the choice
    const SafeStretch& near = bot.stretches[static_cast<std::size_t>(s)];
    const SafeStretch& far = bot.stretches[static_cast<std::size_t>(s) + 1];
    if (std::any_of(bot.cues.begin(), bot.cues.end(), [&](double c) { return c > near.to && c < far.from; }))
      continue;  // the next shelter answers a cue of its own
    const int nearBarrier = l.ShelterAt((near.from + near.to) / 2), farBarrier = l.ShelterAt((far.from + far.to) / 2);
    if (nearBarrier < 0 || farBarrier < 0 || nearBarrier == farBarrier) continue;
    SimulateOptions o = BotOptions(level);
    o.passShelterAtCue = static_cast<int>(a) + 1;
    const std::optional<SimulateResult> line = Play(o, content, dataDir, error);
    if (!line || line->result != "win" || line->attacksSeen.size() <= a) continue;
    const AttackSeen& met = line->attacksSeen[a];
    if (met.stretch < 0) continue;
    const SafeStretch& farMet = line->stretches[static_cast<std::size_t>(met.stretch)];
    if (l.ShelterAt((farMet.from + farMet.to) / 2) != farBarrier) continue;
    LevelChoice c{.kind = "two-shelters",
                  .cue = o.passShelterAtCue,
                  .near = {nearBarrier, near.movingSeconds, bot.attacksSeen[a].margin},
                  .far = {farBarrier, farMet.movingSeconds, met.margin}};
    for (std::size_t g = 0; g < l.gold.size(); ++g)
      if (l.gold[g] > near.to && l.gold[g] < far.from) {
        c.kind = "gold-past-shelter";
        c.gold = static_cast<int>(g);
        break;
      }
    found.emplace_back(near.from, std::move(c));
  }
  for (std::size_t i = 0; i + 1 < l.cues.size(); ++i) {
    const Layout::Cue &d = l.cues[i], &next = l.cues[i + 1];
    if (!d.live && next.live && next.x - d.x <= kInView) {
      LevelChoice c;
      c.kind = "dormant-before-live";
      c.dormant = d.index;
      c.live = next.index;
      found.emplace_back(d.x, std::move(c));
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<LevelChoice> choices;
  for (auto& [x, c] : found) choices.push_back(std::move(c));
  return choices;
}

std::vector<std::string> Features(const LevelReport& r, const Layout& l) {
  std::set<std::string_view> has;
  if (r.facts.cues > 0 && r.facts.shelters > 0) has.insert("shelter");
  if (r.facts.goldPlaced > 0) has.insert("gold");
  if (r.bot)
    for (const SafeStretch& s : r.bot->stretches) {
      if (!s.left) continue;  // cut short by the end of the run
      if (s.movingSeconds < kShortWindow) has.insert("short-shelter");
      if (s.movingSeconds < kNarrowWindow) has.insert("narrow-shelter");
    }
  for (float f : l.factors) has.insert(f < 1 ? "slow-zone" : "fast-zone");
  for (const Layout::Cue& c : l.cues) {
    if (c.live && c.moving) has.insert("moving-cue");
    if (!c.live) has.insert("dormant-cue");
  }
  if (l.flyers) has.insert("flyers");
  for (const LevelChoice& c : r.choices) has.insert(c.kind);
  std::vector<std::string> out;
  for (const char* f : kFeatures)
    if (has.count(f)) out.emplace_back(f);
  return out;
}

// Plays a level whose invariants were checked: the reference player, the "run" policy (when
// `withRun`), the far line of each choice; then its features.
void PlayLevel(LevelReport& report, const Layout& layout, bool withRun, const std::shared_ptr<engine::Content>& content,
               const std::filesystem::path& dataDir, std::string* error) {
  report.bot = Play(BotOptions(report.level), content, dataDir, error);
  if (!report.bot) return;
  const SimulateResult& bot = *report.bot;
  if (withRun) {
    const double runLimit = std::min(kBotSeconds, bot.seconds + kRunExtraSeconds);
    report.run = Play({.level = report.level, .policy = "run", .maxSeconds = runLimit, .frameSeconds = kFrame}, content,
                      dataDir, error);
  }
  char detail[160];
  if (bot.result != "win") {
    std::snprintf(detail, sizeof detail, "the reference player's run ends %s after %.2f s", bot.result.c_str(),
                  bot.seconds);
    report.problems.push_back({LevelProblem::Where::Level, -1, "not-winnable", detail});
  } else {
    if (bot.gold < report.facts.goldPlaced) {
      std::snprintf(detail, sizeof detail, "the reference player collected %d of %d gold items", bot.gold,
                    report.facts.goldPlaced);
      report.problems.push_back({LevelProblem::Where::Level, -1, "gold-missed", detail});
    }
    report.choices = FindChoices(report.level, bot, layout, content, dataDir, error);
  }
  report.features = Features(report, layout);
}

const char* WhereName(LevelProblem::Where w) {
  switch (w) {
    case LevelProblem::Where::Barrier: return "barrier";
    case LevelProblem::Where::Gold: return "gold";
    case LevelProblem::Where::Level: break;
  }
  return "level";
}

// Also removes the tail a float gains when widened: 87.3f would otherwise be written as
// 87.30000305175781.
double Hundredths(double s) { return std::round(s * 100) / 100; }

nlohmann::ordered_json ChoiceJson(const LevelChoice& c) {
  nlohmann::ordered_json j = {{"kind", c.kind}};
  if (c.kind == "dormant-before-live") {
    j["dormant"] = c.dormant;
    j["live"] = c.live;
    return j;
  }
  const auto line = [](const ShelterLine& l) {
    return nlohmann::ordered_json{
        {"barrier", l.barrier}, {"window", Hundredths(l.window)}, {"margin", Hundredths(l.margin)}};
  };
  j["cue"] = c.cue;
  j["near"] = line(c.near);
  j["far"] = line(c.far);
  if (c.gold >= 0) j["gold"] = c.gold;
  return j;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& i : items) out += (out.empty() ? "" : ",") + i;
  return out.empty() ? "-" : out;
}

}  // namespace

std::vector<LevelReport> CheckLevels(const CheckLevelsOptions& options,
                                     const std::vector<std::filesystem::path>& assetRoots,
                                     const std::filesystem::path& dataDir, std::string* error) {
  std::vector<int> levels = options.levels;
  if (levels.empty())
    for (int i = 1; i <= GameConst::MaxLevelNum; ++i) levels.push_back(i);
  // What the levels teach is measured against every configured level below them: those not asked
  // for are checked too, and left out of the report.
  const int top = *std::max_element(levels.begin(), levels.end());

  // The report says what matters: the loaders' lines are in it, and every speed entry writes its
  // value to the error log at each build.
  const bool echo = engine::SetLogEcho(false);
  std::vector<LevelReport> reports, unreported;
  std::vector<std::optional<Layout>> layouts;  // none for a level that cannot be read
  // Every play reads the same files: parsed once, and kept for the next play.
  const std::shared_ptr<engine::Content> content = MakeGameContent(assetRoots);
  content->resources.SetUnusedBudget(kKeptFiles, kKeptBytes);
  content->resources.SetFilesFixed();  // and each found once
  {
    engine::World store(engine::WorldOptions{.content = content, .dataDir = dataDir, .scratchData = true});
    BarrierTemplates templates(store.resources());
    for (int level : levels) reports.emplace_back().level = level;
    if (options.play && options.teaches)
      for (const std::string& name : store.resources().List(SaveConst::LEVEL_CONFIG_PATH, ".asset"))
        if (const std::optional<int> level = LevelOfConfigKey(SaveConst::LEVEL_CONFIG_PATH + name);
            level && *level >= 1 && *level < top && std::find(levels.begin(), levels.end(), *level) == levels.end())
          unreported.emplace_back().level = *level;
    for (std::vector<LevelReport>* list : {&reports, &unreported})
      for (LevelReport& report : *list) {
        const std::shared_ptr<const LevelConfig> config = ReadLevel(store.resources(), report.level, report);
        if (config) report.problems = LintLevel(*config, templates, &report.facts);
        layouts.push_back(config ? std::optional(LayOut(*config, templates)) : std::nullopt);
      }
  }
  for (std::size_t i = 0; i < reports.size() + unreported.size() && options.play; ++i) {
    if (!layouts[i]) continue;  // a missing level would play the one before it
    const bool reported = i < reports.size();
    LevelReport& report = reported ? reports[i] : unreported[i - reports.size()];
    PlayLevel(report, *layouts[i], reported, content, dataDir, error);
    if (!report.bot) {
      reports.clear();  // the play field itself is missing: no level can be played
      break;
    }
  }
  engine::SetLogEcho(echo);
  if (options.play && options.teaches && !reports.empty()) {
    std::map<int, const std::vector<std::string>*> featuresOf;
    for (const std::vector<LevelReport>* list : {&reports, &unreported})
      for (const LevelReport& r : *list) featuresOf[r.level] = &r.features;
    for (LevelReport& r : reports) {
      if (!r.bot) continue;
      std::set<std::string> before;
      for (const auto& [level, features] : featuresOf)
        if (level < r.level) before.insert(features->begin(), features->end());
      for (const std::string& f : r.features)
        if (!before.count(f)) r.teaches.push_back(f);
    }
  }
  return reports;
}

void WriteReports(const std::vector<LevelReport>& reports, double seconds, bool json, std::ostream& out) {
  int passed = 0;
  for (const LevelReport& r : reports) passed += r.passed() ? 1 : 0;
  if (json) {
    for (const LevelReport& r : reports) {
      nlohmann::ordered_json line = {
          {"level", r.level},     {"length", Hundredths(r.facts.length)}, {"barriers", r.facts.barriers},
          {"cues", r.facts.cues}, {"shelters", r.facts.shelters},         {"goldPlaced", r.facts.goldPlaced}};
      if (r.bot) {
        line["result"] = r.bot->result;
        line["gold"] = r.bot->gold;
        line["attacks"] = r.bot->attacks;
        line["margin"] = r.bot->minMargin ? nlohmann::ordered_json(Hundredths(*r.bot->minMargin)) : nullptr;
        line["seconds"] = Hundredths(r.bot->seconds);
      }
      if (r.run) {
        line["runResult"] = r.run->result;
        line["runDeaths"] = r.run->deaths;
        line["runSeconds"] = Hundredths(r.run->seconds);
      }
      if (r.bot) {
        line["teaches"] = r.teaches;
        nlohmann::ordered_json choices = nlohmann::ordered_json::array();
        for (const LevelChoice& c : r.choices) choices.push_back(ChoiceJson(c));
        line["choices"] = std::move(choices);
      }
      nlohmann::ordered_json problems = nlohmann::ordered_json::array();
      for (const LevelProblem& p : r.problems)
        problems.push_back({{"where", WhereName(p.where)}, {"index", p.index}, {"rule", p.rule}, {"detail", p.detail}});
      line["problems"] = std::move(problems);
      line["pass"] = r.passed();
      // A detail may quote the bytes of a malformed file: what is not UTF-8 goes out as U+FFFD.
      out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
    out << nlohmann::ordered_json{{"levels", reports.size()},
                                  {"passed", passed},
                                  {"failed", reports.size() - static_cast<std::size_t>(passed)},
                                  {"seconds", Hundredths(seconds)}}
               .dump()
        << '\n';
    return;
  }
  char line[400];
  out << "level  length  cues  shelters  gold   result   margin  seconds  run (deaths)  choices  teaches\n";
  for (const LevelReport& r : reports) {
    std::string gold = r.bot ? std::to_string(r.bot->gold) + "/" + std::to_string(r.facts.goldPlaced) : "-";
    char margin[16] = "-", seconds[16] = "-";
    if (r.bot && r.bot->minMargin) std::snprintf(margin, sizeof margin, "%.2f s", *r.bot->minMargin);
    if (r.bot) std::snprintf(seconds, sizeof seconds, "%.1f", r.bot->seconds);
    const std::string run = r.run ? r.run->result + " (" + std::to_string(r.run->deaths) + ")" : "-";
    const std::string choices = r.bot ? std::to_string(r.choices.size()) : "-";
    std::snprintf(line, sizeof line, "%5d  %6.1f  %4d  %8d  %-5s  %-7s  %6s  %7s  %-12s  %7s  %s\n", r.level,
                  static_cast<double>(r.facts.length), r.facts.cues, r.facts.shelters, gold.c_str(),
                  r.bot ? r.bot->result.c_str() : "-", margin, seconds, run.c_str(), choices.c_str(),
                  r.bot ? Joined(r.teaches).c_str() : "-");
    out << line;
  }
  for (const LevelReport& r : reports)
    for (const LevelProblem& p : r.problems) {
      out << "level " << r.level;
      if (p.where != LevelProblem::Where::Level) out << ", " << WhereName(p.where) << ' ' << p.index;
      out << ": " << p.rule << ": " << p.detail << '\n';
    }
  std::snprintf(line, sizeof line, "%zu levels checked in %.2f s: %d pass, %zu fail\n", reports.size(), seconds, passed,
                reports.size() - static_cast<std::size_t>(passed));
  out << line;
}

// The result serves as an exit code: 0 when each checked level passes, 1 when one fails or there
// are no reports. Errors go to `err`, so `out` holds nothing but the report.
int RunCheckLevelsCommand(const CheckLevelsOptions& options, const std::vector<std::filesystem::path>& assetRoots,
                          const std::filesystem::path& dataDir, bool json, std::ostream& out, std::ostream& err) {
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  const std::vector<LevelReport> reports = CheckLevels(options, assetRoots, dataDir, &error);
  if (reports.empty()) {
    err << (error.empty() ? std::string("No levels to check") : error) << '\n';
    return 1;
  }
  // The time is taken before the writing starts, so it covers reading, linting and playing.
  WriteReports(reports, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), json, out);
  return std::all_of(reports.begin(), reports.end(), [](const LevelReport& r) { return r.passed(); }) ? 0 : 1;
}

}  // namespace Orvane
