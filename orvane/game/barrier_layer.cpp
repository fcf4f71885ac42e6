#include "orvane/game/barrier_layer.h"

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/number_text.h"
#include "orvane/core/res_manager.h"
#include "orvane/core/save_const.h"
#include "orvane/data/level_config.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/barriers.h"
#include "orvane/game/game_manager.h"

namespace Orvane {
namespace {

constexpr const char* kEndName = "End_9001001";
constexpr const char* kTitleName = "LevelTitle";
constexpr const char* kLabelPath = "Spine/root/LevelTXT";
const std::string kGoldId = std::to_string(BarrierLayer::kGoldItemId);
constexpr double kGoldInterval = 0.3;  // seconds of game time between two gold items
constexpr float kTitleHideX = -10;     // the title goes once the track is further left than this

}  // namespace

std::size_t BarrierLayer::LevelObjects(const LevelConfig& config, engine::Resources& resources) {
  // Each template once, let go before the next as the store's budget says: a level of many large
  // templates is refused without holding them all.
  std::unordered_map<std::string, std::size_t> counted;
  const auto objects = [&](const std::string& id) -> std::size_t {
    auto [it, added] = counted.emplace(id, 0);
    if (added) {
      if (auto t = resources.LoadTemplate(std::string(SaveConst::GO_BARRIER_PATH) + id)) it->second = t->objects;
      resources.UnloadUnused();
    }
    return it->second;
  };
  std::size_t total = 0;  // at most entries x kMaxObjects: far inside 64 bits
  for (const BarrierData& entry : config.barrierList) total += objects(std::to_string(entry.id));
  if (!config.goldPosXList.empty()) total += config.goldPosXList.size() * objects(kGoldId);
  return total;
}

engine::SceneObject* BarrierLayer::End_9001001() {
  return _EndObj.Get([&] { return object().Find(kEndName); });
}

engine::SceneObject* BarrierLayer::LevelTitle() {
  return _LevelTitle.Get([&] { return object().Find(kTitleName); });
}

engine::ui::Text* BarrierLayer::LevelTXT() {
  return _LevelTXT.Get([&]() -> engine::ui::Text* {
    engine::SceneObject* title = LevelTitle();
    engine::SceneObject* holder = title ? title->Find(kLabelPath) : nullptr;
    return holder ? holder->GetComponent<engine::ui::Text>() : nullptr;
  });
}

void BarrierLayer::UpdateLayer() {
  // The previous build's gold placement would otherwise go on dropping its items onto the new
  // track, 0.3 s apart, until its list ran out.
  goldRoutine.Cancel();
  if (!_BarrierObjList.empty()) {
    // Instances that destroyed themselves during play (a flown barrier) read as empty here.
    for (auto it = _BarrierObjList.rbegin(); it != _BarrierObjList.rend(); ++it)
      if (engine::SceneObject* o = it->get()) world().Destroy(*o);
    _BarrierObjList.clear();
    // A missing end marker is reported once, by the build that positions it.
    if (engine::SceneObject* end = End_9001001()) end->SetActive(false);
    EventBus::Instance().Post(EventCMD::LEVEL_PROGRESS, 0.0f);
  }
  CreateLayer();
}

void BarrierLayer::CreateLayer() {
  const engine::Vec3 start = transform().localPosition();
  transform().SetLocalPosition({0, 0, start.z});

  const int level = UserManager::Instance().CurLevel();
  const LevelTrack track = LoadLevelTrack(level);
  std::shared_ptr<const LevelConfig> config = track.config;
  goldPlaced = 0;
  if (!config) {
    noTrack = "no usable level configuration at or below " + LevelConfigKey(level);
    engine::LogError("BarrierLayer: " + noTrack + ": the track stays empty");
    return;
  }
  // Counted before anything is built (templates within the store's budget stay cached for it).
  if (const std::size_t objects = LevelObjects(*config, world().resources()); objects > kMaxLevelObjects) {
    noTrack = "level configuration " + LevelConfigKey(track.source) + " builds " + std::to_string(objects) +
              " objects, more than the " + std::to_string(kMaxLevelObjects) + " a level may";
    engine::LogError("BarrierLayer: " + noTrack + ": the track stays empty");
    return;
  }
  noTrack.clear();
  goldPlaced = static_cast<int>(std::min<std::size_t>(config->goldPosXList.size(), INT_MAX));

  for (const BarrierData& entry : config->barrierList) {
    const std::string id = std::to_string(entry.id);
    // A missing template is reported by ResManager; the entry is left out.
    engine::SceneObject* barrier = ResManager::Instance().LoadSceneObject(std::string(SaveConst::GO_BARRIER_PATH) + id);
    if (!barrier) continue;
    barrier->SetParent(&object(), false);
    barrier->transform().SetLocalPosition({entry.positionX, barrier->transform().localPosition().y, 0});
    barrier->SetName(id);
    _BarrierObjList.push_back(barrier->ref());
    if (engine::SceneObject* bossShow = barrier->Find("BossShow"); bossShow && bossShow->parent() == barrier)
      bossShow->SetActive(entry.isATK);
    if (entry.isChangeSpeed) {
      engine::LogInfo(FloatToString(entry.changeSpeed));  // a trace of the level track, not a fault
      if (auto* speed = barrier->GetComponent<BarrierBySpeed>())
        speed->SetSpeedChange(entry.changeSpeed);
      else
        engine::LogError("BarrierLayer: barrier " + id + " has no BarrierBySpeed for its speed change");
    }
  }

  if (engine::SceneObject* end = End_9001001()) {
    end->transform().SetLocalPosition({config->endPositionX, end->transform().localPosition().y, 0});
    end->SetActive(true);
  } else {
    engine::LogError(std::string("BarrierLayer: no end marker \"") + kEndName + "\" under '" + object().name() + "'");
  }
  object().SendMessage("SetEndPosX", config->endPositionX);
  UpdateLevelTitle();

  goldRoutine.Cancel();  // a second build without a teardown
  goldRoutine = StartRoutine(CreateGoldItem(std::move(config)));
}

engine::Routine BarrierLayer::CreateGoldItem(std::shared_ptr<const LevelConfig> config) {
  const std::string path = std::string(SaveConst::GO_BARRIER_PATH) + kGoldId;
  for (std::size_t i = 0; i < config->goldPosXList.size(); ++i) {
    if (engine::SceneObject* gold = ResManager::Instance().LoadSceneObject(path)) {
      gold->SetParent(&object(), false);
      _BarrierObjList.push_back(gold->ref());
      gold->transform().SetLocalPosition({config->goldPosXList[i], gold->transform().localPosition().y, 0});
      gold->SetName(kGoldId);
    }
    co_await engine::WaitSeconds{kGoldInterval};
  }
}

void BarrierLayer::UpdateLevelTitle() {
  engine::SceneObject* title = LevelTitle();
  if (!title) {
    engine::LogError(std::string("BarrierLayer: no level title \"") + kTitleName + "\" under '" + object().name() +
                     "'");
    return;
  }
  title->SetActive(true);
  if (engine::ui::Text* label = LevelTXT())
    label->SetText("level\n<size=7><color=#000000>" + std::to_string(UserManager::Instance().CurLevel()) +
                   "</color></size>");
  else
    engine::LogError(std::string("BarrierLayer: no Text at \"") + kLabelPath + "\" under '" + kTitleName + "'");
  isTitleShow = true;
}

void BarrierLayer::HideLevelTitle() {
  isTitleShow = false;
  if (engine::SceneObject* title = LevelTitle()) title->SetActive(false);
}

// With a step of 0.02 s, a base speed of 5 and a run factor of 1, the track shifts 0.1 units. At x
// = -10 with the end at 40, progress is 0.25; the title is still shown there, as the test is
// strict.
void BarrierLayer::Move() {
  if (!GameManager::IsMove() || !GameManager::IsStart()) return;
  const float d = engine::Time::stepTime() * moveSpeed * GameManager::Instance().MoveSpeed();
  transform().Translate({-d, 0, 0});
  const float x = transform().localPosition().x;
  // Without an end position there is nothing to divide by.
  if (_EndPosX != 0) EventBus::Instance().Post(EventCMD::LEVEL_PROGRESS, -x / _EndPosX);
  if (isTitleShow && x < kTitleHideX) HideLevelTitle();
}

}  // namespace Orvane
