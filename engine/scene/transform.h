#pragma once
// Transforms: where a scene object is, relative to its parent and in the world.
//
//   Vec3 p = object.transform().position();           // world position
//   object.transform().SetLocalRotation(90);          // degrees about z
//   Affine2D m = object.transform().worldPlacement();  // local space to world space
//
// A transform holds local values only: position, rotation (degrees about z) and scale,
// relative to the parent. World values are derived from them on demand, all through one
// composition (Affine2D), so the tree, the physics and everything else agree to the bit.
//
// A transform can be watched: the World's TransformWatcher hears of every change of its local
// values and of its parent (the physics system keeps its index of static colliders current this
// way).
#include <cstdint>

#include "engine/base/math.h"

namespace engine {

class SceneObject;

/// Hears of the changes of the transforms it watches: any local value set (even to the value it
/// had), and a new parent. `tag` is what the watcher gave Transform::Watch. A World has one
/// (World::SetTransformWatcher).
class TransformWatcher {
 public:
  virtual void Moved(SceneObject& object, std::uint32_t tag) = 0;

 protected:
  ~TransformWatcher() = default;
};

/// A placement in the plane as an affine map (z is scaled and offset on its own), carrying the
/// engine's world rotation (the sum of the local rotations) and world scale (the product of the
/// local scales) along.
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1;  // linear part: x' = a x + b y + tx, y' = c x + d y + ty
  float tx = 0, ty = 0;
  float sz = 1, tz = 0;  // z' = sz z + tz
  float rotation = 0;    // degrees
  float sx = 1, sy = 1;

  Vec3 Apply(Vec3 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, sz * p.z + tz}; }
  /// `local` placed inside `parent`.
  friend Affine2D operator*(const Affine2D& p, const Affine2D& l) {
    Affine2D m;
    m.a = p.a * l.a + p.b * l.c;
    m.b = p.a * l.b + p.b * l.d;
    m.c = p.c * l.a + p.d * l.c;
    m.d = p.c * l.b + p.d * l.d;
    m.tx = p.a * l.tx + p.b * l.ty + p.tx;
    m.ty = p.c * l.tx + p.d * l.ty + p.ty;
    m.sz = p.sz * l.sz;
    m.tz = p.sz * l.tz + p.tz;
    m.rotation = p.rotation + l.rotation;
    m.sx = p.sx * l.sx;
    m.sy = p.sy * l.sy;
    return m;
  }
};

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  SceneObject& object() const { return owner_; }
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Changed();
  }
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) {
    if (!(degrees == localRotation_)) ShapeChanged();
    localRotation_ = degrees;
    Changed();
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    if (!(s == localScale_)) ShapeChanged();
    localScale_ = s;
    Changed();
  }

  /// This transform's own step: local space to the parent's space.
  Affine2D localPlacement() const {
    if (localRotation_ != 0) return TurnedPlacement();
    Affine2D m;  // the common case, exact and without trigonometry
    m.a = localScale_.x;
    m.d = localScale_.y;
    m.tx = localPosition_.x;
    m.ty = localPosition_.y;
    m.tz = localPosition_.z;
    m.sz = localScale_.z;
    m.sx = localScale_.x;
    m.sy = localScale_.y;
    return m;
  }
  /// Local space to world space: every placement from the root down.
  Affine2D worldPlacement() const;

  /// World position: the local position carried through every parent's placement.
  Vec3 position() const;
  void SetPosition(Vec3 world);
  /// Moves by `delta` in world space: the delta, as a direction, is carried into the parent's
  /// space (each ancestor turning it back and unscaling it) and added to the local position, so
  /// a move does not round through the world position (under unturned, unscaled parents the new
  /// local position is the one float sum). On an axis a parent's zero scale collapses, the world
  /// position cannot move and the local value stays.
  void Translate(Vec3 delta);
  /// World rotation in degrees and world scale (the sum and the product along the chain).
  float rotation() const;
  Vec3 lossyScale() const;
  /// Sets the local values that give these world values under the current parent (a zero
  /// parent scale gives a zero local scale on that axis).
  void SetWorldPlacement(Vec3 position, float rotation, Vec3 scale);

  /// Maps a point from this transform's local space to world space, and back.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  /// The last step of InverseTransformPoint: a point in the parent's space to local space (a
  /// walk down the tree maps one level at a time with it).
  Vec3 ParentToLocal(Vec3 inParent) const;
  /// A direction in world space (a move, not a place) in this transform's local space.
  Vec3 InverseTransformDirection(Vec3 world) const;

  /// The World's watcher hears of this transform's changes, with `tag`, while it is not 0.
  void Watch(std::uint32_t tag) { watchTag_ = tag; }
  std::uint32_t watchTag() const { return watchTag_; }

 private:
  friend class SceneObject;  // tells of a new parent
  void Changed() {
    if (watchTag_ != 0) TellWatcher();
  }
  void TellWatcher();
  void ShapeChanged();  // counted by the World (World::shapeChanges)
  Affine2D TurnedPlacement() const;  // localPlacement() of a turned transform

  SceneObject& owner_;
  std::uint32_t watchTag_ = 0;
  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  // The World's shape-change count at which this transform and all its ancestors were found
  // unturned and unscaled (directions pass through unchanged); 0: not known.
  mutable std::uint64_t plainChainAt_ = 0;
};

}  // namespace engine
