/*
 * Finds the layers of the play field, resets them for a new run and slides the whole field up or
 * down. Each accessor looks up a named child through its own cache, and the reset goes through
 * those accessors.
 */
#include "orvane/game/game_layer.h"

#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/time/tween.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/boss_layer.h"
#include "orvane/game/player.h"
#include "orvane/game/scene_bg_layer.h"

namespace Orvane {
namespace {

/// The T on the child `name` of `root`, through `cache`.
template <class T>
T* ChildLayer(engine::Cached<T>& cache, engine::SceneObject& root, const char* name) {
  // Null when either the child or its component is missing, so callers have to check.
  return cache.Get([&]() -> T* {
    engine::SceneObject* child = root.Find(name);
    return child ? child->GetComponent<T>() : nullptr;
  });
}

// Takes any layer type with an UpdateLayer method. A missing layer is logged and the reset goes on
// with the next one.
template <class T>
void Reset(T* layer, const engine::SceneObject& root, const char* what) {
  if (layer)
    layer->UpdateLayer();
  else
    engine::LogError("'" + root.name() + "': no " + what + " to reset");
}

}  // namespace

Orvane::RoleLayer* GameLayer::RoleLayer() { return ChildLayer(_roleLayer, object(), "RoleLayer"); }
Orvane::BossLayer* GameLayer::BossLayer() { return ChildLayer(_bossLayer, object(), "BossLayer"); }
Orvane::BarrierLayer* GameLayer::BarrierLayer() { return ChildLayer(_barrierLayer, object(), "BarrierLayer"); }
::SceneBgLayer* GameLayer::SceneBgLayer() { return ChildLayer(_sceneBgLayer, object(), "SceneBgLayer"); }

void GameLayer::ResetAllLayer() {
  // The scenery is not reset: its movers keep cycling across runs.
  Reset(RoleLayer(), object(), "RoleLayer on child \"RoleLayer\"");
  Reset(BarrierLayer(), object(), "BarrierLayer on child \"BarrierLayer\"");
  Reset(BossLayer(), object(), "BossLayer on child \"BossLayer\"");
}

void GameLayer::MoveByShowCapsulePanel(bool isUP, std::function<void()> callback) {
  // The target is absolute, not an offset: moving up twice still ends at 7.
  engine::TweenHandle tween = world().System<engine::Tweens>().LocalMoveY(transform(), isUP ? 7.0f : 0.0f, 0.5f);
  // An empty callback is not attached, as calling an empty std::function throws.
  if (callback) tween.OnComplete(std::move(callback));
}

}  // namespace Orvane
