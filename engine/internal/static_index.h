#pragma once
// Where the static colliders are: the physics system's index of them, so that a step finds the
// few near its dynamic bodies without visiting the others.
//
//   index.Add(slot, zone, collider.offset(), collider.boxSize());  // a static collider registered
//   index.Query(dynamicBoxes, 0.3f, candidates);  // every collider that may be within 0.3
//
// The index mirrors the part of the scene tree that holds static colliders: one node per
// object with a registered static collider at or below it. A node keeps what is below it twice:
// in its own space (its inner bounds), and as its entry in its parent's space. Both stay true
// however the objects above it move: the level track moving every step changes only the
// track's own entry, which is one map of its inner bounds. What does change them (a transform
// at or below the node set, a new parent, a collider added, removed or reshaped) marks the
// node and the chain above it; marked bounds are recomputed before the next query, along that
// chain only. Transform changes arrive through TransformWatcher, shape changes through Reshape.
//
// A collider's world box is bounded by its centre (the object's world placement applied to its
// offset: each bound keeps a box of centres) and a reach around it: half its width plus half
// its height, times the product of the largest axis scale of every object on its chain (the
// engine's box is scaled by the product of the scales, then turned); or, where nothing on the
// chain is turned, half its width and half its height times the product of each axis's scales.
//
// A query maps its boxes into the space of each node it enters, once, and tests the node's
// children there. Below a root (of a World with few), objects that hold nothing but one child
// (the level's layer list above its track) are passed through in one map: their own bounds are
// never read, and the track moving every step below them keeps no entry up to date. A node
// with many children sorts them along one axis (ChildIndex), so that a query finds the few near
// it with a binary search; a child with few colliders below it is sorted in as those colliders
// (the level track's barriers as their zones), so that a query of the track lands on the zones
// themselves.
//
// Queries are conservative: they may report a collider a little beyond the reach (the caller
// tests its exact pose), never leave one out. Anything that is not finite counts as near.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/internal/chunked_table.h"
#include "engine/scene/transform.h"

namespace engine {

class SceneObject;
class World;

/// An axis-aligned box in some space; minX > maxX when empty.
struct Bounds {
  float minX, minY, maxX, maxY;
  static Bounds Empty() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, -inf, -inf};
  }
  static Bounds Everywhere() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {-inf, -inf, inf, inf};
  }
  static Bounds Around(float x, float y, float halfWidth, float halfHeight) {
    return {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
  }
  bool empty() const { return minX > maxX; }
  bool finite() const {
    return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
  }
  /// Grows to hold `b`; to everywhere when `b` is not finite (and not empty).
  void Add(const Bounds& b) {
    if (!b.finite() && !b.empty()) {
      *this = Everywhere();
      return;
    }
    minX = std::min(minX, b.minX);
    minY = std::min(minY, b.minY);
    maxX = std::max(maxX, b.maxX);
    maxY = std::max(maxY, b.maxY);
  }
  /// Grown by `d` on every side; by `dx` left and right and `dy` below and above.
  Bounds Inflated(float d) const { return Inflated(d, d); }
  Bounds Inflated(float dx, float dy) const { return {minX - dx, minY - dy, maxX + dx, maxY + dy}; }
  /// True unless the two are apart on some axis; true as well for bounds that are not finite.
  friend bool Overlap(const Bounds& p, const Bounds& q) {
    return !(p.maxX < q.minX || q.maxX < p.minX || p.maxY < q.minY || q.maxY < p.minY);
  }
};

/// The index of one World, the watcher of its transforms while it lives.
class StaticIndex final : public TransformWatcher {
 public:
  explicit StaticIndex(World& world);
  ~StaticIndex();
  StaticIndex(const StaticIndex&) = delete;
  StaticIndex& operator=(const StaticIndex&) = delete;

  /// A static collider, known by the caller's `slot`, on `object`: its box of `size` around
  /// `offset` in the object's space.
  void Add(std::uint32_t slot, SceneObject& object, Vec2 offset, Vec2 size);
  void Reshape(std::uint32_t slot, Vec2 offset, Vec2 size);
  void Remove(std::uint32_t slot);

  /// Appends to `out` the slot of every collider whose world box may come within `reach` of
  /// one of `boxes` (world space), each once.
  void Query(const std::vector<Bounds>& boxes, float reach, std::vector<std::uint32_t>& out);

  /// Nodes in use; for tests and diagnostics.
  std::size_t nodeCount() const;

  void Moved(SceneObject& object, std::uint32_t node) override;

 private:
  struct Node;
  struct Item;
  struct Reach;
  struct ChildIndex;
  class Descent;

  std::uint32_t NodeOf(SceneObject& object);  // made, with the chain above it, when missing
  void Link(std::uint32_t node, std::uint32_t parent);
  void Unlink(std::uint32_t node);
  void Release(std::uint32_t node);           // frees the nodes of the chain left with no collider
  void Count(std::uint32_t node, int delta);  // colliders at or below, up the chain
  void InnerChanged(std::uint32_t node);      // what is below it changed
  void EntryChanged(std::uint32_t node);      // its entry in its parent's space is stale
  void RefreshInner(std::uint32_t node);
  void RefreshEntry(std::uint32_t node);
  void BuildChildIndex(std::uint32_t node);
  /// Adds to `ix` (of `child`'s parent) the colliders at and below `node`, a node at or below
  /// `child`, mapped through `placed` (from the node's space to the parent's), with the
  /// products of the largest axis scales and of each axis's scales down to it and whether
  /// nothing on the way is turned; false when one of them is not finite.
  bool SortInColliders(ChildIndex& ix, std::uint32_t child, std::uint32_t node, const Affine2D& placed, float scale,
                       float sx, float sy, bool straight);

  World& world_;
  ChunkedTable<Node> nodes_;  // node 0: the world, parent of the roots; watch tags are node ids
  std::vector<std::uint32_t> freeNodes_;
  ChunkedTable<Item> items_;  // by slot
  std::vector<float> lengths_;  // BuildChildIndex's, kept for its room
  std::vector<std::uint32_t> resort_;  // nodes a query found due for a sort
};

}  // namespace engine
