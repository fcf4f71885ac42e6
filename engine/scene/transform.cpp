#include "engine/scene/transform.h"

#include <cmath>

#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }

// A vector in a parent's space in the axes of a transform turned by `degrees` and scaled by
// `scale` inside it: turned back, then unscaled (0 on an axis the scale collapses).
Vec3 IntoAxes(Vec3 v, float degrees, Vec3 scale) {
  const float r = -degrees * kDegToRad;
  const float c = degrees == 0 ? 1 : std::cos(r), s = degrees == 0 ? 0 : std::sin(r);
  return {SafeDiv(v.x * c - v.y * s, scale.x), SafeDiv(v.x * s + v.y * c, scale.y), SafeDiv(v.z, scale.z)};
}

// Unturned and unscaled: a direction is the same in its space and its parent's.
bool KeepsDirections(const Transform& t) {
  const Vec3 s = t.localScale();
  return t.localRotation() == 0 && s.x == 1 && s.y == 1 && s.z == 1;
}

const Transform* ParentOf(const Transform& t) {
  const SceneObject* parent = t.object().parent();
  return parent ? &parent->transform() : nullptr;
}

// `v` in the space of every transform from the root down to `t`, one after another.
Vec3 DirectionDownTo(const Transform& t, Vec3 v) {
  if (const Transform* parent = ParentOf(t)) v = DirectionDownTo(*parent, v);
  return KeepsDirections(t) ? v : IntoAxes(v, t.localRotation(), t.localScale());
}

}  // namespace

void Transform::ShapeChanged() { owner_.world().CountShapeChange(); }

void Transform::TellWatcher() {
  if (TransformWatcher* w = owner_.world().transformWatcher()) w->Moved(owner_, watchTag_);
}

Affine2D Transform::TurnedPlacement() const {
  Affine2D m;
  m.tx = localPosition_.x;
  m.ty = localPosition_.y;
  m.tz = localPosition_.z;
  m.sz = localScale_.z;
  m.rotation = localRotation_;
  m.sx = localScale_.x;
  m.sy = localScale_.y;
  const float r = localRotation_ * kDegToRad;
  const float cr = std::cos(r), sr = std::sin(r);
  m.a = cr * localScale_.x;
  m.b = -sr * localScale_.y;
  m.c = sr * localScale_.x;
  m.d = cr * localScale_.y;
  return m;
}

Affine2D Transform::worldPlacement() const {
  const SceneObject* parent = owner_.parent();
  return parent ? parent->transform().worldPlacement() * localPlacement() : localPlacement();
}

Vec3 Transform::TransformPoint(Vec3 local) const { return worldPlacement().Apply(local); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const SceneObject* parent = owner_.parent();
  return ParentToLocal(parent ? parent->transform().InverseTransformPoint(world) : world);
}

Vec3 Transform::ParentToLocal(Vec3 q) const {
  // The inverse of this transform's own step: translate, turn back, unscale.
  return IntoAxes(q - localPosition_, localRotation_, localScale_);
}

Vec3 Transform::InverseTransformDirection(Vec3 v) const {
  // ParentToLocal without the translation, root first. Most ancestors of a moving object keep
  // directions: one walk up finds those that do not (a deep chain of them takes the long way).
  // A chain found plain stays plain until something in the World turns, scales or re-parents.
  const std::uint64_t shapes = owner_.world().shapeChanges();
  if (plainChainAt_ == shapes) return v;
  constexpr int kShaped = 8;
  const Transform* shaped[kShaped];
  int n = 0;
  for (const Transform* t = this; t; t = ParentOf(*t)) {
    if (KeepsDirections(*t)) continue;
    if (n == kShaped) return DirectionDownTo(*this, v);
    shaped[n++] = t;
  }
  if (n == 0) plainChainAt_ = shapes;
  while (n > 0) {
    const Transform& t = *shaped[--n];
    v = IntoAxes(v, t.localRotation_, t.localScale_);
  }
  return v;
}

void Transform::Translate(Vec3 delta) {
  const SceneObject* parent = owner_.parent();
  localPosition_ = localPosition_ + (parent ? parent->transform().InverseTransformDirection(delta) : delta);
  Changed();
}

Vec3 Transform::position() const {
  const SceneObject* parent = owner_.parent();
  return parent ? parent->transform().TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
  const SceneObject* parent = owner_.parent();
  localPosition_ = parent ? parent->transform().InverseTransformPoint(world) : world;
  Changed();
}

float Transform::rotation() const { return worldPlacement().rotation; }

Vec3 Transform::lossyScale() const {
  const Affine2D m = worldPlacement();
  return {m.sx, m.sy, m.sz};
}

void Transform::SetWorldPlacement(Vec3 position, float rotation, Vec3 scale) {
  SetPosition(position);
  const SceneObject* parent = owner_.parent();
  ShapeChanged();
  if (!parent) {
    localRotation_ = rotation;
    localScale_ = scale;
  } else {
    const Affine2D p = parent->transform().worldPlacement();
    localRotation_ = rotation - p.rotation;
    localScale_ = {SafeDiv(scale.x, p.sx), SafeDiv(scale.y, p.sy), SafeDiv(scale.z, p.sz)};
  }
  Changed();
}

}  // namespace engine
