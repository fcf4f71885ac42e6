#pragma once
// Headless worlds for the level track and barrier tests: the game fixture root (with optional
// overlay roots in front of it), a temporary data folder, the game's types, a clean run state;
// and a bus listener that records what the track and the boss post.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "orvane/core/event_bus.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "tests/support/temp_assets.h"

namespace tracktest {

inline const std::filesystem::path kGameFixtures = std::filesystem::path(ORVANE_FIXTURES) / "game";

/// One fixed step per frame.
inline constexpr float kStep = engine::Time::kFixedStep;

inline void ResetRunState() {
  Orvane::GameManager::isStart = false;
  Orvane::GameManager::isMove = false;
}

class TrackWorld {
 public:
  explicit TrackWorld(std::vector<std::filesystem::path> overlays = {}) {
    ResetRunState();
    std::vector<std::filesystem::path> roots = std::move(overlays);
    roots.push_back(kGameFixtures);
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = roots, .dataDir = data_.root()});
    Orvane::RegisterTypes(world_->types());
  }
  ~TrackWorld() {
    world_.reset();
    ResetRunState();
  }

  engine::World& world() { return *world_; }

  /// A fresh track object from the field template (a root of the world).
  Orvane::BarrierLayer& MakeTrack() {
    engine::SceneObject* track = world_->Instantiate("Prefabs/Field/BarrierLayer");
    if (!track) throw std::runtime_error("no track template");
    return *track->GetComponent<Orvane::BarrierLayer>();
  }

  static void SetRunning(bool running) {
    Orvane::GameManager::isStart = running;
    Orvane::GameManager::isMove = running;
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) world_->Frame(kStep);
  }

 private:
  testsupport::TempAssets data_;  // the profile is saved here
  std::unique_ptr<engine::World> world_;
};

/// Records the progress and attack posts of the bus while alive.
class BusRecorder : public Orvane::Subscriber {
 public:
  BusRecorder() { Orvane::EventBus::Instance().Register(*this); }
  ~BusRecorder() override { Orvane::EventBus::Instance().UnRegister(*this); }
  BusRecorder(const BusRecorder&) = delete;
  BusRecorder& operator=(const BusRecorder&) = delete;

  void OnProgress(float value) {
    progress.push_back(value);
    if (onProgress) onProgress(value);
  }

  std::vector<float> progress;
  std::function<void(float)> onProgress;  // runs inside the delivery

 protected:
  void DeclareHandlers(Orvane::HandlerTable& table) const override {
    table.On<&BusRecorder::OnProgress>(Orvane::EventCMD::LEVEL_PROGRESS);
  }
};

}  // namespace tracktest
