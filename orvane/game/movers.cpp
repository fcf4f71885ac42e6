/*
 * Moves barriers, recycled decorations and a scrolling background, one step of each per fixed
 * step. Each mover first reads the run flags from GameManager; barriers and decorations also scale
 * their distance by its speed, so a speed of 0 holds them in place. Decorations form a queue built
 * in OnStart and rotated in OnFixedStep, and an empty queue means a still group. The background
 * moves no object and only shifts its material's texture offset.
 */
#include "orvane/game/movers.h"

#include <string>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/render/render.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/res_manager.h"
#include "orvane/core/save_const.h"
#include "orvane/data/move_config.h"
#include "orvane/game/game_manager.h"

namespace Orvane {
namespace {

// Both flags are needed: a death clears isStart but leaves isMove as it was, and a held finger
// clears only isMove.
bool RunIsMoving() { return GameManager::IsMove() && GameManager::IsStart(); }

void MoveLeft(engine::Transform& t, float distance) { t.Translate({-distance, 0, 0}); }

}  // namespace

// ---- MoveByBarrier ---------------------------------------------------------------------

void MoveByBarrier::OnFixedStep() {
  if (!RunIsMoving()) return;
  MoveLeft(transform(), engine::Time::stepTime() * moveSpeed * GameManager::Instance().MoveSpeed());
  // Progress is the distance travelled over the end position: with x at -50 and _EndPosX 200 it
  // posts 0.25. The zero test also keeps the division valid.
  if (_EndPosX != 0) EventBus::Instance().Post(EventCMD::LEVEL_PROGRESS, -transform().localPosition().x / _EndPosX);
}

// ---- MoveByRandom ----------------------------------------------------------------------

const MoveConfig* MoveByRandom::Config() {
  // Only a successful load is kept; after a failure the next call tries again.
  if (!config)
    config = ResManager::Instance().LoadConfig<MoveConfig>(std::string(SaveConst::MOVE_CONFIG_PATH) + object().name());
  return config.get();
}

void MoveByRandom::RecoverPos(engine::Transform& tempTrans) {
  const MoveConfig* c = Config();
  if (!c) return;
  const float y = c->isRandom ? world().random().Range(c->randomY.y, c->randomY.x) : tempTrans.localPosition().y;
  // z is written as 0 whatever it was, and without isRandom only the height survives the move.
  tempTrans.SetLocalPosition({c->moveX.x, y, 0});
}

void MoveByRandom::OnStart() {
  // The queue is built once; a group that cannot cycle stays as authored and stays still.
  const MoveConfig* c = Config();
  // Returning before moveList is filled is what keeps the group still, since OnFixedStep stops at
  // an empty queue.
  if (!c) {
    // A malformed asset has been reported already, naming its file.
    if (world().resources().Exists(std::string(SaveConst::MOVE_CONFIG_PATH) + object().name(), ".asset")) return;
    engine::LogError("MoveByRandom on '" + object().name() + "': no MoveConfig at " + SaveConst::MOVE_CONFIG_PATH +
                     object().name() + "; the group stays still");
    return;
  }
  if (object().childCount() < 2) {
    engine::LogError("MoveByRandom on '" + object().name() + "': needs at least two decorations, has " +
                     std::to_string(object().childCount()) + "; the group stays still");
    return;
  }
  // Activating a child runs its hooks, which may change the tree: walk a snapshot.
  std::vector<engine::Ref<engine::SceneObject>> children;
  for (std::size_t i = 0; i < object().childCount(); ++i) children.push_back(object().child(i)->ref());
  for (std::size_t i = 0; i < children.size(); ++i) {
    engine::SceneObject* child = children[i].get();
    // A hook run by an earlier activation may have destroyed this child.
    if (!child) continue;
    if (c->isRandom) RecoverPos(child->transform());
    // Only the leader is switched on here; each later one is activated when its predecessor
    // reaches moveX.y.
    if (i == 0) child->SetActive(true);
    moveList.push_back(children[i]);
  }
}

void MoveByRandom::OnFixedStep() {
  // Decorations destroyed by someone else leave the queue; when the leader or its successor
  // was one of them, the hand-over starts afresh with the two now at the front.
  const auto gone = [](const engine::Ref<engine::SceneObject>& r) { return !r.live(); };
  // Must run before the erase, which shifts the positions. Only the first two entries take part in
  // a hand-over, so losses further back leave it alone.
  for (std::size_t i = 0; i < moveList.size() && i < 2; ++i)
    if (gone(moveList[i])) isTempMove = false;
  std::erase_if(moveList, gone);
  if (moveList.empty()) return;
  const MoveConfig* c = Config();
  if (!c) return;
  if (!RunIsMoving()) {
    if (c->isFollow) return;
    roleStopSpeed = 0.3f;
  }
  // With speed 2, run speed 1, factor 0.3 and a step of 0.02 s, the distance is 0.012.
  const float d = c->speed * GameManager::Instance().MoveSpeed() * roleStopSpeed * engine::Time::stepTime();
  engine::SceneObject* first = moveList.front().get();
  engine::SceneObject* second = moveList.size() > 1 ? moveList[1].get() : nullptr;
  MoveLeft(first->transform(), d);
  // The leader moves alone until it reaches moveX.y, then both move. With moveX (20, 0, -20) it
  // starts at 20, brings in its successor at 0 and is recycled at -20. The successor takes its
  // first move one step after its activation.
  if (isTempMove) {
    if (second) MoveLeft(second->transform(), d);
  } else if (first->transform().localPosition().x <= c->moveX.y) {
    if (second) second->SetActive(true);
    isTempMove = true;
  }
  if (first->transform().localPosition().x <= c->moveX.z) {
    // The handle is copied before the erase so that the same decoration can rejoin at the back.
    engine::Ref<engine::SceneObject> leader = moveList.front();
    moveList.erase(moveList.begin());
    RecoverPos(first->transform());
    first->SetActive(false);
    moveList.push_back(leader);
    // The successor now leads and has to reach moveX.y itself before the next one is brought in.
    isTempMove = false;
  }
}

// ---- MoveByRepeat ----------------------------------------------------------------------

engine::Material* MoveByRepeat::Material() {
  if (!material)
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) material = sprite->material();
  return material.get();
}

void MoveByRepeat::OnFixedStep() {
  const bool moving = RunIsMoving();
  // The offset is left untouched, so scrolling resumes where it stopped.
  if (!moving && isFollow) return;
  engine::Material* m = Material();
  if (!m) {
    if (!reportedNoRenderer)
      engine::LogError("MoveByRepeat on '" + object().name() + "': no SpriteRenderer; the background stays still");
    reportedNoRenderer = true;
    return;
  }
  // Set afresh on every step, so full speed returns as soon as the run moves again.
  roleStopSpeed = moving ? 1.0f : 0.3f;
  // Speed 5 adds 0.005 per step, a whole width in about 200 steps, or 0.0015 while the run is not
  // moving.
  const float x = offSetX + speed * 0.001f * roleStopSpeed;
  offSetX = x >= 1 ? 0 : x;  // the remainder past a whole width is dropped
  m->SetMainTextureOffset({offSetX, 0});
}

}  // namespace Orvane
