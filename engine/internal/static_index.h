#pragma once
// Where the static colliders are: the physics system's index of them, so that a step finds the
// few near its dynamic bodies without visiting the others.
//
//   index.Add(slot, zone, collider.offset(), collider.boxSize());  // a static collider registered
//   index.Query(dynamicBoxes, 0.3f, candidates);  // every collider that may be within 0.3
//
// The index mirrors the part of the scene tree that holds static colliders: one node per
// object with a registered static collider at or below it. A node keeps the bounds of what is
// below it as its entry in its parent's space, which stays true however the parent and the
// objects above it move: the level track moving every step changes only the track's own entry.
// What does change an entry (a transform at or below the node set, a new parent, a collider
// added, removed or reshaped) marks the node and the chain above it; marked entries are
// recomputed before the next query, along that chain only. Transform changes arrive through
// TransformWatcher, shape changes through Reshape.
//
// A collider's world box is bounded by its centre (the object's world placement applied to its
// offset: each entry keeps a box of centres) and a reach around it: half its width plus half
// its height, times the product of the largest axis scale of every object on its chain (the
// engine's box is scaled by the product of the scales, then turned); or, where nothing on the
// chain is turned, half its width and half its height times the product of each axis's scales.
// A node with many children
// sorts them along one axis, so that a query descends into the few near it (ChildIndex).
//
// Queries are conservative: they may report a collider a little beyond the reach (the caller
// tests its exact pose), never leave one out. Anything that is not finite counts as near.
#include <cstdint>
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
  static Bounds Empty();
  static Bounds Around(float x, float y, float halfWidth, float halfHeight);
  bool empty() const { return minX > maxX; }
  void Add(const Bounds& b);
  /// Grown by `d` on every side; by `dx` left and right and `dy` below and above.
  Bounds Inflated(float d) const { return Inflated(d, d); }
  Bounds Inflated(float dx, float dy) const;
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
  /// one of `boxes` (world space).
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
  void Touch(std::uint32_t node);             // its entry in its parent's space is stale
  void RefreshChildren(std::uint32_t node);
  void RefreshEntry(std::uint32_t node);
  void BuildChildIndex(std::uint32_t node);

  World& world_;
  ChunkedTable<Node> nodes_;  // node 0: the world, parent of the roots; watch tags are node ids
  std::vector<std::uint32_t> freeNodes_;
  ChunkedTable<Item> items_;  // by slot
  std::vector<Bounds> grown_;   // the query boxes, grown by the reach
};

}  // namespace engine
