#pragma once
// Tweens: values moved from where they are to a target over a duration of game time.
//
//   auto& tweens = world.System<engine::Tweens>();
//   tweens.LocalMove(spine, {0, 12, 0}, 10).SetEase(engine::Ease::OutExpo).OnComplete([] { ... });
//   tweens.Float([&] { return rain.intensity(); }, [&](float v) { rain.SetIntensity(v); }, 0.4f, 1,
//                rain.ref());
//
// A tween starts in the first tween phase after the frame it was made in: it reads its start
// value then, and every frame after writes the eased value until, at its duration, it writes the
// end value exactly and calls its completion once. Several tweens on one value all run and all
// write. A tween bound to a scene object or component (transform tweens are bound to their
// object) stops silently, without completion, once any of them is destroyed.
//
// The record of an ended tween is kept and reused by a later one (its callbacks released at the
// end of the step it ended in), so a game that keeps starting tweens allocates nothing for them
// once warm, as long as its callbacks fit std::function's own room (a lambda capturing `this`).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/handle.h"
#include "engine/scene/world.h"

namespace engine {

enum class Ease {
  Linear,
  OutQuad,  // the default: 1 - (1 - t)^2
  OutExpo,  // 1 - 2^(-10 t), exactly 1 at t = 1
};

/// The eased progress of `t` in [0, 1] (clamped).
float Evaluate(Ease ease, float t);

class Tweens;

/// Refers to one tween; reads as inactive once the tween has completed or been cancelled. Cheap to
/// copy; every call on a handle whose tween is gone does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;

  bool Active() const;
  /// Stops the tween where it is, without completing it. Safe inside any tween callback.
  void Cancel();
  TweenHandle& SetEase(Ease ease);
  /// Replaces the completion callback (called once, after the end value is written).
  TweenHandle& OnComplete(std::function<void()> done);
  /// Also stops the tween silently once `object` (or `component`) is destroyed.
  TweenHandle& BindTo(const Ref<SceneObject>& object);
  TweenHandle& BindTo(const Ref<Component>& component);
  std::uint64_t id() const { return id_; }

 private:
  friend class Tweens;
  TweenHandle(Ref<Tweens> tweens, std::uint64_t id) : tweens_(std::move(tweens)), id_(id) {}
  Tweens* tweens() const { return tweens_.get(); }

  Ref<Tweens> tweens_;  // empty once the World's tweens are gone
  std::uint64_t id_ = 0;
};

/// The World's tween runner (world.System<Tweens>()); steps in the frame's late phase, after
/// delayed calls and routines, on game time.
class Tweens : public WorldSystem {
 public:
  static constexpr int kOrder = 0;

  explicit Tweens(World& world);
  ~Tweens() override;

  /// Tweens a float read through `get` (once, at the start) and written through `set`.
  TweenHandle Float(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  TweenHandle Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                    const Ref<Component>& owner);
  /// Tweens a transform's local position: all of it, or one axis (the others are left alone,
  /// so an x and a y tween can run together).
  TweenHandle LocalMove(Transform& transform, Vec3 to, float duration);
  TweenHandle LocalMoveX(Transform& transform, float to, float duration);
  TweenHandle LocalMoveY(Transform& transform, float to, float duration);

  void Cancel(std::uint64_t id);
  bool Active(std::uint64_t id) const;
  /// Tweens not yet completed or cancelled.
  std::size_t activeCount() const;
  /// Records of ended tweens kept for the next ones (as many as were ever running at once).
  std::size_t spareCount() const;

  void Late(float dt) override;

 private:
  friend class TweenHandle;
  struct Record;
  Record* Find(std::uint64_t id) const;  // a tween not completed nor cancelled
  void Retire(Record& r);
  /// A record for a new tween (a spare one when there is one), appended to the list.
  Record& Add(float duration);
  TweenHandle HandleOf(const Record& r);
  TweenHandle Move(Transform& transform, int axis, Vec3 to, float duration);
  void Sweep();

  World& world_;
  std::vector<std::unique_ptr<Record>> records_;  // in start order (ascending ids); pointers stay put
  std::vector<std::unique_ptr<Record>> spare_;    // ended, reset, for reuse
  std::size_t live_ = 0;                          // records not completed nor cancelled
  std::uint64_t nextId_ = 1;
  Lifeline life_ = std::make_shared<bool>(true);
};

}  // namespace engine
