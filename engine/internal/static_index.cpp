#include "engine/internal/static_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::uint32_t kWorld = 0;
// A node with more children than this sorts them (ChildIndex).
constexpr std::uint32_t kIndexedChildren = 16;

float Magnitude(const Bounds& b) {
  return std::max({std::abs(b.minX), std::abs(b.maxX), std::abs(b.minY), std::abs(b.maxY)});
}

// Rounding room: the bounds are computed in another order than the exact poses they bound.
float Slack(const Bounds& b) { return 1e-3f + Magnitude(b) * 1e-5f; }

bool Finite(const Bounds& b) {
  return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
}

Bounds Everywhere() {
  const float inf = std::numeric_limits<float>::infinity();
  return {-inf, -inf, inf, inf};
}

// The bounds of the image of `b` under the linear part (a b; c d) and offset (tx, ty) of `m`.
Bounds Map(const Affine2D& m, const Bounds& b) {
  if (b.empty()) return b;
  const float cx = (b.minX + b.maxX) * 0.5f, cy = (b.minY + b.maxY) * 0.5f;
  const float hx = (b.maxX - b.minX) * 0.5f, hy = (b.maxY - b.minY) * 0.5f;
  const float x = m.a * cx + m.b * cy + m.tx, y = m.c * cx + m.d * cy + m.ty;
  const float ex = std::abs(m.a) * hx + std::abs(m.b) * hy, ey = std::abs(m.c) * hx + std::abs(m.d) * hy;
  const Bounds out = Bounds::Around(x, y, ex, ey);
  return Finite(out) ? out.Inflated(Slack(out)) : Everywhere();
}

// The inverse of `m`'s map of the plane; false when it has none (a zero scale).
bool Invert(const Affine2D& m, Affine2D& out) {
  const float det = m.a * m.d - m.b * m.c;
  if (det == 0 || !std::isfinite(det)) return false;
  out = Affine2D{};
  out.a = m.d / det;
  out.b = -m.b / det;
  out.c = -m.c / det;
  out.d = m.a / det;
  out.tx = -(out.a * m.tx + out.b * m.ty);
  out.ty = -(out.c * m.tx + out.d * m.ty);
  return std::isfinite(out.a) && std::isfinite(out.b) && std::isfinite(out.c) && std::isfinite(out.d) &&
         std::isfinite(out.tx) && std::isfinite(out.ty);
}

// The largest factor by which a placement's own scale stretches a length (its x or y scale).
float ScaleBound(const Affine2D& local) { return std::max(std::abs(local.sx), std::abs(local.sy)); }

// The larger of two reaches; one that is not a number wins (it means "anywhere").
float Widest(float a, float b) { return b > a || b != b ? b : a; }

}  // namespace

Bounds Bounds::Empty() {
  const float inf = std::numeric_limits<float>::infinity();
  return {inf, inf, -inf, -inf};
}

Bounds Bounds::Around(float x, float y, float halfWidth, float halfHeight) {
  return {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
}

void Bounds::Add(const Bounds& b) {
  if (!Finite(b) && !b.empty()) {
    *this = Everywhere();
    return;
  }
  minX = std::min(minX, b.minX);
  minY = std::min(minY, b.minY);
  maxX = std::max(maxX, b.maxX);
  maxY = std::max(maxY, b.maxY);
}

Bounds Bounds::Inflated(float dx, float dy) const { return {minX - dx, minY - dy, maxX + dx, maxY + dy}; }

// One static collider.
struct StaticIndex::Item {
  std::uint32_t node = kNone;  // kNone: the slot is not in the index
  std::uint32_t next = kNone;  // the next item of the same node
  Vec2 offset{};
  float halfWidth = 0, halfHeight = 0;  // before any scale
};

// How far the boxes of the colliders below a node reach beyond their centres, in the node's
// own space before the scales of the node and those above: `any`, half the width plus half
// the height, bounds the reach of a box however it is turned (times the largest axis scale of
// each object on its chain); when no box below is turned relative to the node (`straight`),
// `x` and `y` bound it along each axis (times each axis's scale).
struct StaticIndex::Reach {
  float any = 0;
  float x = 0, y = 0;
  bool straight = true;

  void Add(const Reach& r) {
    any = Widest(any, r.any);
    x = Widest(x, r.x);
    y = Widest(y, r.y);
    straight = straight && r.straight;
  }
  /// This reach seen from the parent's space, through the node's own placement.
  Reach Through(const Affine2D& local) const {
    return {any * ScaleBound(local), x * std::abs(local.sx), y * std::abs(local.sy), straight && local.rotation == 0};
  }
  bool Finite() const { return std::isfinite(any) && std::isfinite(x) && std::isfinite(y); }
  /// `b`, a box of centres placed in the world by `world` (whose scales are bounded by
  /// `scale`), grown by this reach.
  Bounds Around(const Bounds& b, const Affine2D& world, float scale) const {
    if (straight && world.rotation == 0) return b.Inflated(x * std::abs(world.sx), y * std::abs(world.sy));
    return b.Inflated(any * scale);
  }
};

// The children of a node with many, sorted along one axis by the low end of their entries,
// with a tree of the high ends (the largest of each range) to skip what ends before a query.
// Children whose entry changed since the sort are "loose": tested one by one until the next
// sort, which comes once they are many.
struct StaticIndex::ChildIndex {
  struct Slot {
    float lo, hi;
    std::uint32_t node;  // kNone once that child left
  };
  bool alongY = false;
  std::vector<Slot> slots;
  std::vector<float> maxHi;  // implicit tree over slots: leaves from `leaves` on
  std::size_t leaves = 0;
  Bounds all = Bounds::Empty();  // of the sorted entries, as sorted
  Reach reach;
  std::vector<std::uint32_t> loose;

  bool NeedsSort() const { return loose.size() > 16 + slots.size() / 32; }

  template <class F>
  void Visit(std::size_t at, std::size_t from, std::size_t to, std::size_t end, float lo, F& f) const {
    if (from >= end || maxHi[at] < lo) return;
    if (at >= leaves) {
      const Slot& s = slots[at - leaves];
      if (s.node != kNone) f(s.node);
      return;
    }
    const std::size_t mid = (from + to) / 2;
    Visit(2 * at, from, mid, end, lo, f);
    Visit(2 * at + 1, mid, to, end, lo, f);
  }
  /// Calls f(node) for the sorted children whose entry may overlap `q` along the sorted axis.
  template <class F>
  void Query(const Bounds& q, F&& f) const {
    const float lo = alongY ? q.minY : q.minX, hi = alongY ? q.maxY : q.maxX;
    if (lo != lo || hi != hi) {  // not a number: anywhere
      for (const Slot& s : slots)
        if (s.node != kNone) f(s.node);
      return;
    }
    const auto end = std::upper_bound(slots.begin(), slots.end(), hi, [](float v, const Slot& s) { return v < s.lo; });
    Visit(1, 0, leaves, static_cast<std::size_t>(end - slots.begin()), lo, f);
  }
};

struct StaticIndex::Node {
  SceneObject* object = nullptr;  // nullptr for the world and for a free node
  std::uint32_t parent = kNone;
  std::uint32_t firstChild = kNone, next = kNone, prev = kNone;  // siblings
  std::uint32_t children = 0;
  std::uint32_t firstItem = kNone;  // the colliders on the object itself
  std::uint32_t colliders = 0;      // at or below
  // What is below, in the parent's space: the box of the collider centres and the reach around
  // them (before the scales of the parent and those above).
  Bounds entry = Bounds::Empty();
  Reach entryReach;
  bool stale = true;  // the entry is to be recomputed (and so is the parent's)
  std::uint32_t sortedAt = kNone;  // slot in the parent's ChildIndex, while valid
  std::uint32_t looseAt = kNone;   // place in the parent's ChildIndex::loose
  std::unique_ptr<ChildIndex> sorted;
};

StaticIndex::StaticIndex(World& world) : world_(world) {
  world_.SetTransformWatcher(this);
  nodes_.emplace_back();
  grown_.reserve(16);
}

// Every object it watches is freed before it (the World frees its objects before its systems).
StaticIndex::~StaticIndex() {
  if (world_.transformWatcher() == this) world_.SetTransformWatcher(nullptr);
}

std::size_t StaticIndex::nodeCount() const { return nodes_.size() - freeNodes_.size() - 1; }

// ---- the mirror of the tree ----------------------------------------------------------------

std::uint32_t StaticIndex::NodeOf(SceneObject& object) {
  if (const std::uint32_t tag = object.transform().watchTag(); tag != 0) return tag;
  const std::uint32_t parent = object.parent() ? NodeOf(*object.parent()) : kWorld;
  std::uint32_t n;
  if (!freeNodes_.empty()) {
    n = freeNodes_.back();
    freeNodes_.pop_back();
    nodes_[n] = Node{};
  } else {
    n = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
  }
  nodes_[n].object = &object;
  object.transform().Watch(n);
  Link(n, parent);
  return n;
}

void StaticIndex::Link(std::uint32_t n, std::uint32_t parent) {
  Node& node = nodes_[n];
  Node& p = nodes_[parent];
  node.parent = parent;
  node.prev = kNone;
  node.next = p.firstChild;
  if (p.firstChild != kNone) nodes_[p.firstChild].prev = n;
  p.firstChild = n;
  ++p.children;
  node.stale = false;  // Touch marks it and the chain above
  Touch(n);
}

void StaticIndex::Unlink(std::uint32_t n) {
  Node& node = nodes_[n];
  const std::uint32_t parent = node.parent;
  Node& p = nodes_[parent];
  (node.prev != kNone ? nodes_[node.prev].next : p.firstChild) = node.next;
  if (node.next != kNone) nodes_[node.next].prev = node.prev;
  --p.children;
  if (ChildIndex* ix = p.sorted.get()) {
    if (node.sortedAt != kNone) ix->slots[node.sortedAt].node = kNone;
    if (node.looseAt != kNone) {
      const std::uint32_t moved = ix->loose.back();
      ix->loose[node.looseAt] = moved;
      nodes_[moved].looseAt = node.looseAt;
      ix->loose.pop_back();
    }
  }
  node.parent = node.next = node.prev = kNone;
  node.sortedAt = node.looseAt = kNone;
  Touch(parent);
}

void StaticIndex::Release(std::uint32_t n) {
  while (n != kWorld && nodes_[n].colliders == 0) {
    const std::uint32_t parent = nodes_[n].parent;
    Unlink(n);
    nodes_[n].object->transform().Watch(0);
    nodes_[n] = Node{};
    nodes_[n].object = nullptr;
    freeNodes_.push_back(n);
    n = parent;
  }
}

void StaticIndex::Count(std::uint32_t n, int delta) {
  for (; n != kNone; n = nodes_[n].parent)
    nodes_[n].colliders = static_cast<std::uint32_t>(static_cast<int>(nodes_[n].colliders) + delta);
}

// Marks the node's entry stale, and with it every entry up the chain (what is below each of them
// changed); a stale node has the chain above it marked already. A node of a sorted parent whose
// entry changes becomes loose there.
void StaticIndex::Touch(std::uint32_t n) {
  while (true) {
    Node& node = nodes_[n];
    if (n != kWorld)
      if (ChildIndex* ix = nodes_[node.parent].sorted.get(); ix && node.looseAt == kNone) {
        node.looseAt = static_cast<std::uint32_t>(ix->loose.size());
        ix->loose.push_back(n);
      }
    if (node.stale) return;
    node.stale = true;
    if (n == kWorld) return;
    n = node.parent;
  }
}

// ---- colliders -----------------------------------------------------------------------------

void StaticIndex::Add(std::uint32_t slot, SceneObject& object, Vec2 offset, Vec2 size) {
  items_.grow(slot + 1);
  const std::uint32_t n = NodeOf(object);
  Item& it = items_[slot];
  it.node = n;
  it.next = nodes_[n].firstItem;
  nodes_[n].firstItem = slot;
  Count(n, 1);
  Reshape(slot, offset, size);
}

void StaticIndex::Reshape(std::uint32_t slot, Vec2 offset, Vec2 size) {
  Item& it = items_[slot];
  it.offset = offset;
  it.halfWidth = std::abs(size.x) * 0.5f;
  it.halfHeight = std::abs(size.y) * 0.5f;
  Touch(it.node);
}

void StaticIndex::Remove(std::uint32_t slot) {
  Item& it = items_[slot];
  const std::uint32_t n = it.node;
  std::uint32_t* link = &nodes_[n].firstItem;
  while (*link != slot) link = &items_[*link].next;
  *link = it.next;
  it = Item{};
  Count(n, -1);
  Touch(n);
  Release(n);
}

void StaticIndex::Moved(SceneObject& object, std::uint32_t n) {
  const std::uint32_t parent = object.parent() ? NodeOf(*object.parent()) : kWorld;
  if (nodes_[n].parent != parent) {  // a new parent: the node and its count move there
    const std::uint32_t old = nodes_[n].parent;
    const int colliders = static_cast<int>(nodes_[n].colliders);
    Unlink(n);
    Count(old, -colliders);
    Link(n, parent);
    Count(parent, colliders);
    Release(old);
  }
  Touch(n);
}

// ---- bounds --------------------------------------------------------------------------------

// The entries of the node's stale children, in the node's space; sorted anew when it has many.
void StaticIndex::RefreshChildren(std::uint32_t n) {
  if (ChildIndex* ix = nodes_[n].sorted.get()) {
    if (ix->NeedsSort())
      BuildChildIndex(n);
    else
      for (std::size_t i = 0; i < ix->loose.size(); ++i) RefreshEntry(ix->loose[i]);
  } else if (nodes_[n].children > kIndexedChildren) {
    BuildChildIndex(n);
  } else {
    for (std::uint32_t k = nodes_[n].firstChild; k != kNone; k = nodes_[k].next) RefreshEntry(k);
  }
}

void StaticIndex::RefreshEntry(std::uint32_t n) {
  if (!nodes_[n].stale) return;
  RefreshChildren(n);
  // What is below, in the object's own space: its colliders' centres and their children's
  // entries.
  Node& node = nodes_[n];
  Bounds centres = Bounds::Empty();
  Reach reach;
  for (std::uint32_t i = node.firstItem; i != kNone; i = items_[i].next) {
    const Item& it = items_[i];
    centres.Add(Bounds::Around(it.offset.x, it.offset.y, 0, 0));
    reach.Add({it.halfWidth + it.halfHeight, it.halfWidth, it.halfHeight, true});
  }
  if (const ChildIndex* ix = node.sorted.get()) {
    centres.Add(ix->all);
    reach.Add(ix->reach);
    for (std::uint32_t k : ix->loose) {
      centres.Add(nodes_[k].entry);
      reach.Add(nodes_[k].entryReach);
    }
  } else {
    for (std::uint32_t k = node.firstChild; k != kNone; k = nodes_[k].next) {
      centres.Add(nodes_[k].entry);
      reach.Add(nodes_[k].entryReach);
    }
  }
  const Affine2D local = node.object->transform().localPlacement();
  node.entry = Map(local, centres);
  node.entryReach = reach.Through(local);
  node.stale = false;
}

void StaticIndex::BuildChildIndex(std::uint32_t n) {
  for (std::uint32_t k = nodes_[n].firstChild; k != kNone; k = nodes_[k].next) RefreshEntry(k);
  Node& node = nodes_[n];
  if (!node.sorted) node.sorted = std::make_unique<ChildIndex>();
  ChildIndex& ix = *node.sorted;
  ix.slots.clear();
  ix.loose.clear();
  ix.all = Bounds::Empty();
  ix.reach = Reach{};
  for (std::uint32_t k = node.firstChild; k != kNone; k = nodes_[k].next) {
    Node& child = nodes_[k];
    child.sortedAt = child.looseAt = kNone;
    if (!Finite(child.entry) || !child.entryReach.Finite()) {  // stays loose: tested every time
      child.looseAt = static_cast<std::uint32_t>(ix.loose.size());
      ix.loose.push_back(k);
      continue;
    }
    ix.all.Add(child.entry);
    ix.reach.Add(child.entryReach);
  }
  // Sorted along the axis the children spread along more (the track's x).
  ix.alongY = !ix.all.empty() && ix.all.maxY - ix.all.minY > ix.all.maxX - ix.all.minX;
  for (std::uint32_t k = node.firstChild; k != kNone; k = nodes_[k].next) {
    const Node& child = nodes_[k];
    if (child.looseAt != kNone) continue;
    const Bounds& e = child.entry;
    ix.slots.push_back({ix.alongY ? e.minY : e.minX, ix.alongY ? e.maxY : e.maxX, k});
  }
  std::sort(ix.slots.begin(), ix.slots.end(), [](const ChildIndex::Slot& a, const ChildIndex::Slot& b) {
    return a.lo < b.lo || (a.lo == b.lo && a.node < b.node);
  });
  ix.leaves = 1;
  while (ix.leaves < ix.slots.size()) ix.leaves *= 2;
  ix.maxHi.assign(2 * ix.leaves, -std::numeric_limits<float>::infinity());
  for (std::size_t i = 0; i < ix.slots.size(); ++i) {
    nodes_[ix.slots[i].node].sortedAt = static_cast<std::uint32_t>(i);
    ix.maxHi[ix.leaves + i] = ix.slots[i].hi;
  }
  for (std::size_t i = ix.leaves - 1; i >= 1; --i) ix.maxHi[i] = std::max(ix.maxHi[2 * i], ix.maxHi[2 * i + 1]);
}

// ---- queries -------------------------------------------------------------------------------

// One query's walk down the tree: a node is entered only when its entry, placed in the world,
// may come near one of the query boxes.
class StaticIndex::Descent {
 public:
  Descent(StaticIndex& index, const std::vector<Bounds>& boxes, std::vector<std::uint32_t>& out)
      : index_(index), boxes_(boxes), out_(out) {
    for (const Bounds& b : boxes) all_.Add(b);
  }

  // `world`: the node's own space to world space; `scale`: how much that stretches a length
  // at most.
  void Enter(std::uint32_t n, const Affine2D& world, float scale) {
    const Node& node = index_.nodes_[n];
    Collect(node);
    const ChildIndex* ix = node.sorted.get();
    if (!ix) {
      for (std::uint32_t k = node.firstChild; k != kNone; k = index_.nodes_[k].next) Try(k, world, scale);
      return;
    }
    Affine2D inverse;
    if (Invert(world, inverse)) {
      const Bounds local = Map(inverse, ix->reach.Around(all_, world, scale));
      ix->Query(local, [&](std::uint32_t k) {
        if (index_.nodes_[k].looseAt == kNone) Try(k, world, scale);
      });
    } else {
      for (const ChildIndex::Slot& s : ix->slots)
        if (s.node != kNone && index_.nodes_[s.node].looseAt == kNone) Try(s.node, world, scale);
    }
    for (std::size_t i = 0; i < ix->loose.size(); ++i) Try(ix->loose[i], world, scale);
  }

 private:
  void Try(std::uint32_t k, const Affine2D& world, float scale) {
    const Node& child = index_.nodes_[k];
    const Bounds placed = child.entryReach.Around(Map(world, child.entry), world, scale);
    bool near = false;
    for (const Bounds& b : boxes_)
      if (Overlap(placed, b)) {
        near = true;
        break;
      }
    if (!near) return;
    if (child.firstChild == kNone) {  // nothing below to place: its colliders are all there is
      Collect(child);
      return;
    }
    const Affine2D local = child.object->transform().localPlacement();
    Enter(k, world * local, scale * ScaleBound(local));
  }

  void Collect(const Node& node) {
    for (std::uint32_t i = node.firstItem; i != kNone; i = index_.items_[i].next) out_.push_back(i);
  }

  StaticIndex& index_;
  const std::vector<Bounds>& boxes_;
  std::vector<std::uint32_t>& out_;
  Bounds all_ = Bounds::Empty();
};

void StaticIndex::Query(const std::vector<Bounds>& boxes, float reach, std::vector<std::uint32_t>& out) {
  if (boxes.empty() || nodes_[kWorld].colliders == 0) return;
  if (nodes_[kWorld].stale) {
    RefreshChildren(kWorld);
    nodes_[kWorld].stale = false;
  }
  grown_.clear();
  for (const Bounds& b : boxes) grown_.push_back(b.Inflated(reach + Slack(b)));
  Descent(*this, grown_, out).Enter(kWorld, Affine2D{}, 1);
}

}  // namespace engine
