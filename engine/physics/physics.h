#pragma once
// 2D trigger physics: box colliders, rigid bodies and the Physics2D system that steps them.
//
//   void OnTriggerBegin(engine::Collider2D& zone) override { if (zone.object().name() == "End") Win(); }
//
// Every collider is a sensor; contacts are only ever reported, never resolved. Each enabled
// collider is a body, whose type comes from the nearest enabled Rigidbody2D on the collider's
// object or its ancestors (none: a static body). Before each step every body is placed at its
// object's world pose (a static one only where a dynamic body is near it: see
// SetExactPlacement); after the step the contacts that began or ended during it are delivered
// to the enabled components of the collider's own object (not to its parents), once for each
// side, with the other side's collider as argument. A pair begins or ends at most once per
// step; within a step every end comes before any begin (leaving one zone and entering the next
// reads as that), and pairs come in the order their colliders were enabled. Of the two sides,
// the collider enabled earlier hears first.
//
// A contact is reported only when at least one of its two colliders sits on a dynamic body:
// zones on the track are static and never touch each other, the character is dynamic. Colliders
// under the same Rigidbody2D never touch each other.
//
// Disabling a collider (its component, its object or an ancestor) or destroying it ends its
// contacts silently: neither side hears an end. Enabled again, it begins anew every overlap that
// still holds. A contact event still waiting for delivery is dropped when either of its
// colliders was disabled or marked for destruction by an earlier handler.
//
// Contacts are sampled once per step: a zone that crosses a collider completely between two
// steps is not reported.
//
// A collider whose world pose (position, turn or size) is not finite has its body left out,
// with one error line, until its pose is finite again: its contacts end silently and begin anew.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/math.h"
#include "engine/scene/object.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"

namespace engine {

class Physics2D;
class Rigidbody2D;

/// Base of the 2D colliders. Registers with the World's Physics2D while enabled.
class Collider2D : public Component {
 public:
  /// Centre of the shape in the object's local space (scaled with the object); changes take
  /// effect at the next step.
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  /// Authored and kept; every collider is a sensor either way, so every overlap is reported.
  bool isTrigger = false;

  /// Size of the box outline in the object's local space, before the object's world scale.
  virtual Vec2 boxSize() const = 0;

  /// The Rigidbody2D whose type this collider's body took when it was last enabled; nullptr
  /// for a static collider of its own (or while disabled).
  Rigidbody2D* attachedRigidbody() const { return rigidbody_.get(); }

 protected:
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;
  /// A shape of a derived kind calls this whenever boxSize() would answer differently.
  void ShapeChanged();

 private:
  friend class Physics2D;
  Vec2 offset_{};
  std::uint64_t handle_ = 0;  // registration in Physics2D; 0 while not registered
  Ref<Rigidbody2D> rigidbody_;
};

/// An axis-aligned box in the object's local space; turned and scaled with the object (under a
/// turned parent with unequal x and y scale, as a box of the scaled size, not a parallelogram).
class BoxCollider2D final : public Collider2D {
 public:
  /// Width and height; changes take effect at the next step.
  Vec2 size() const { return size_; }
  void SetSize(Vec2 size);

  Vec2 boxSize() const override { return size_; }

 private:
  Vec2 size_{1, 1};
};

/// How a body moves: a dynamic body meets every other body, a kinematic or static one only
/// dynamic ones. Read when the Rigidbody2D is enabled.
enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };
inline constexpr EnumName<BodyType> kBodyTypeNames[] = {
    {BodyType::Dynamic, "dynamic"}, {BodyType::Kinematic, "kinematic"}, {BodyType::Static, "static"}};

/// Gives the colliders on its object and below a moving body. No gravity, never sleeps, no
/// forces: the body only follows its object. Enabling or disabling it re-creates the bodies of
/// those colliders (their contacts end silently and begin anew).
class Rigidbody2D final : public Component {
 public:
  /// Authored "dynamic" (the default; also for a name not in kBodyTypeNames, with a warning),
  /// "kinematic" or "static"; read when the component is enabled.
  BodyType bodyType = BodyType::Dynamic;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics2D;
  std::uint64_t id_ = 0;  // identity for "same body" filtering; assigned on first enable
};

/// What the last step did; for benchmarks and diagnostics.
struct Physics2DStats {
  std::size_t colliders = 0;     // registered colliders
  std::size_t bodies = 0;        // bodies in the physics world during the step
  std::size_t bodiesMoved = 0;   // bodies placed anew (or made) before the step
  std::size_t events = 0;        // begin and end events reported by the step
};

/// The World's 2D physics: world.System<Physics2D>(). Created by the first enabled collider.
class Physics2D final : public WorldSystem {
 public:
  explicit Physics2D(World& world);
  ~Physics2D() override;
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  /// Places the bodies, steps the physics world, then delivers the step's contact events.
  void FixedStep(float step) override;

  std::size_t colliderCount() const;
  const Physics2DStats& lastStep() const;

  /// A static collider has no body in the physics world: the step tests it against the dynamic
  /// bodies near it, as the physics world tests two sensors, so that what the step reports is
  /// the same and its cost follows what is near the dynamic bodies, not how many static
  /// colliders there are (see the .cpp). True gives every collider a body placed at its
  /// object's pose before every step and leaves every contact to the physics world; for checks
  /// and measurements. A change ends the static colliders' contacts silently; the overlaps that
  /// still hold begin anew at the next step.
  void SetExactPlacement(bool exact);

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  struct Impl;

  void Register(Collider2D& collider);
  void Unregister(Collider2D& collider);
  void Reshaped(Collider2D& collider);
  /// Re-creates the bodies of the enabled colliders on `object` and below.
  void Rebuild(SceneObject& object);
  void PlaceBodies();
  void Deliver();

  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
