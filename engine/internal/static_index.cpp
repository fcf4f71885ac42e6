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
// A node with more children than this sorts them (ChildIndex)...
constexpr std::uint32_t kIndexedChildren = 8;
// ...and sorts in the colliders of a child with at most this many at or below it instead of
// the child.
constexpr std::uint32_t kSortedInColliders = 8;
// A query tests this many boxes one by one; more are taken as their union.
constexpr std::size_t kQueryBoxes = 8;

float Magnitude(const Bounds& b) {
  return std::max(std::max(std::abs(b.minX), std::abs(b.maxX)), std::max(std::abs(b.minY), std::abs(b.maxY)));
}

// Rounding room: the bounds are computed in another order than the exact poses they bound.
float Slack(const Bounds& b) { return 1e-3f + Magnitude(b) * 1e-5f; }

// The bounds of the image of `b` under the linear part (a b; c d) and offset (tx, ty) of `m`.
inline Bounds Map(const Affine2D& m, const Bounds& b) {
  if (b.empty()) return b;
  Bounds out;
  if (m.b == 0 && m.c == 0 && m.a == 1 && m.d == 1) {  // moved only, as most objects are
    out = {b.minX + m.tx, b.minY + m.ty, b.maxX + m.tx, b.maxY + m.ty};
  } else {
    const float cx = (b.minX + b.maxX) * 0.5f, cy = (b.minY + b.maxY) * 0.5f;
    const float hx = (b.maxX - b.minX) * 0.5f, hy = (b.maxY - b.minY) * 0.5f;
    const float x = m.a * cx + m.b * cy + m.tx, y = m.c * cx + m.d * cy + m.ty;
    const float ex = std::abs(m.a) * hx + std::abs(m.b) * hy, ey = std::abs(m.c) * hx + std::abs(m.d) * hy;
    out = Bounds::Around(x, y, ex, ey);
  }
  // One test for all four: a sum is not finite when a term is not (or when it overflows, which
  // counts as not finite too: that is only more conservative).
  if (!std::isfinite((out.minX + out.maxX) + (out.minY + out.maxY))) return Bounds::Everywhere();
  return out.Inflated(Slack(out));
}

// The inverse of `m`'s map of the plane; false when it has none (a zero scale).
bool Invert(const Affine2D& m, Affine2D& out) {
  if (m.b == 0 && m.c == 0 && m.a == 1 && m.d == 1) {  // moved only, as most objects are
    out = Affine2D{};
    out.tx = -m.tx;
    out.ty = -m.ty;
    return std::isfinite(out.tx) && std::isfinite(out.ty);
  }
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

// The largest factor by which a map's linear part stretches a box's half extents.
float RowBound(const Affine2D& m) { return std::max(std::abs(m.a) + std::abs(m.b), std::abs(m.c) + std::abs(m.d)); }

// The larger of two reaches; one that is not a number wins (it means "anywhere").
float Widest(float a, float b) { return b > a || b != b ? b : a; }

}  // namespace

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
  /// `b`, a box of centres in the space of a node a query entered, grown by this reach as seen
  /// there: the node's chain from the world is turned nowhere (`straight`) or maps a world
  /// length into the node's space at most `stretch` times longer than this reach's `any` (which
  /// already holds the scales below the node).
  Bounds Around(const Bounds& b, bool straightPath, float stretch) const {
    if (straightPath && straight) return b.Inflated(x, y);
    return b.Inflated(any * stretch);
  }
};

// The children of a node with many, sorted along one axis by the low end of their boxes of
// centres, each child as itself or as the colliders at and below it (a child with few). A
// search takes the entries that begin before the query's high end, walked back while the
// furthest high end before them still reaches the query. Entries much longer than most are kept
// aside ("wide") and tested one by one, so that the walk back stays short. A child whose entry
// changed since the sort is "loose": tested one by one (and its sorted entries skipped) until
// the next sort, which comes once there are many.
struct StaticIndex::ChildIndex {
  struct Entry {
    Bounds centres;        // in the node's space
    Reach reach;           // in the node's space
    std::uint32_t child;   // the child that put it here
    std::uint32_t item;    // its collider's slot; kNone: the child itself, entered by a query
    std::uint32_t sorted;  // the child's place in `current`
  };
  bool alongY = false;
  // The entries in the ascending order of their low ends along the axis, their reach as it
  // stands unturned (the `x` or `y` of their Reach) taken in: a query on an unturned path finds
  // the entries it overlaps along the axis without growing. One on a turned path, or meeting an
  // entry turned below, grows by the largest `any` it may meet (times its stretch), which bounds
  // how much further such an entry reaches.
  std::vector<Entry> entries;
  std::vector<float> lows;      // their low ends, reach included
  std::vector<float> reachHi;   // the furthest high end, reach included, of the entries up to each one
  float turnedAny = 0;          // the largest `any` of the entries turned below
  float allAny = 0;             // the largest `any` of them all
  std::vector<Entry> wide;      // tested one by one
  Bounds all = Bounds::Empty();  // of the sorted children's entries, as sorted
  Reach reach;                   // of the sorted children's entries
  std::vector<std::uint8_t> current;  // by sorted child: 0 once it changed or left
  std::vector<std::uint32_t> loose;
  std::size_t children = 0;  // sorted (not loose) when it was built
  std::size_t looseTests = 0;  // loose children tested by the queries since the sort
  std::size_t hint = 0;        // where the last search ended

  /// When the loose children are many, or testing them one by one has cost the queries since
  /// the sort about what sorting them in once costs (children that have settled then cost
  /// nothing more; those that keep moving are loose again at once).
  /// An entry's low and high ends along the axis, its unturned reach taken in.
  float Low(const Entry& e) const { return alongY ? e.centres.minY - e.reach.y : e.centres.minX - e.reach.x; }
  float High(const Entry& e) const { return alongY ? e.centres.maxY + e.reach.y : e.centres.maxX + e.reach.x; }

  /// The first entry whose low end is above `v`: looked for from where the last search found
  /// it (a step's queries land near the last step's), by a binary search when it is not near.
  std::size_t FirstAbove(float v) {
    std::size_t i = std::min(hint, lows.size());
    for (int steps = 0;; ++steps) {
      if (steps == 4) {
        i = static_cast<std::size_t>(std::upper_bound(lows.begin(), lows.end(), v) - lows.begin());
        break;
      }
      if (i < lows.size() && lows[i] <= v)
        ++i;
      else if (i > 0 && lows[i - 1] > v)
        --i;
      else
        break;
    }
    hint = i;
    return i;
  }

  bool NeedsSort() const { return loose.size() > 16 + children / 32 || looseTests > 8 * (children + 16); }
};

struct StaticIndex::Node {
  SceneObject* object = nullptr;  // nullptr for the world and for a free node
  std::uint32_t parent = kNone;
  std::uint32_t firstChild = kNone, next = kNone, prev = kNone;  // siblings
  std::uint32_t children = 0;
  std::uint32_t firstItem = kNone;  // the colliders on the object itself
  std::uint32_t colliders = 0;      // at or below
  // What is below, in the node's own space: the box of the collider centres and the reach
  // around them (before the scales of the node and those above).
  Bounds inner = Bounds::Empty();
  Reach innerReach;
  // The same in the parent's space, with the map back from there into the node's space (none
  // when its scale is zero), how much that map stretches a length at most, times the node's
  // own largest scale, and whether the node is turned. The world keeps no entry.
  Bounds entry = Bounds::Empty();
  Reach entryReach;
  Affine2D toOwn;
  float stretch = 1;
  bool invertible = true;
  bool overflows = false;  // its own placement takes its finite inner bounds past the finite
  bool turned = false;
  bool innerStale = true;  // `inner` is to be recomputed (and so is the entry)
  bool entryStale = true;  // `entry` is to be recomputed (and so is the parent's inner)
  std::uint32_t sortedAt = kNone;  // its place in the parent's ChildIndex::current, while valid
  std::uint32_t looseAt = kNone;   // place in the parent's ChildIndex::loose
  std::unique_ptr<ChildIndex> sorted;

  /// Holds no collider and one child: a query of a root passes through it (Descent::TryRoot).
  bool Passage() const { return firstItem == kNone && children == 1; }
};

StaticIndex::StaticIndex(World& world) : world_(world) {
  world_.SetTransformWatcher(this);
  nodes_.emplace_back();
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
  node.entryStale = false;  // EntryChanged marks it, the parent and the chain above
  EntryChanged(n);
}

void StaticIndex::Unlink(std::uint32_t n) {
  Node& node = nodes_[n];
  const std::uint32_t parent = node.parent;
  Node& p = nodes_[parent];
  (node.prev != kNone ? nodes_[node.prev].next : p.firstChild) = node.next;
  if (node.next != kNone) nodes_[node.next].prev = node.prev;
  --p.children;
  if (ChildIndex* ix = p.sorted.get(); ix && node.looseAt != kNone) {
    const std::uint32_t moved = ix->loose.back();
    ix->loose[node.looseAt] = moved;
    nodes_[moved].looseAt = node.looseAt;
    ix->loose.pop_back();
  }
  if (node.sortedAt != kNone) p.sorted->current[node.sortedAt] = 0;
  node.parent = node.next = node.prev = kNone;
  node.sortedAt = node.looseAt = kNone;
  InnerChanged(parent);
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

// What is below the node changed: its inner bounds are stale, and with them its entry. A node
// whose inner bounds are stale has the chain above it marked already.
void StaticIndex::InnerChanged(std::uint32_t n) {
  Node& node = nodes_[n];
  if (node.innerStale) return;
  node.innerStale = true;
  if (n != kWorld) EntryChanged(n);
}

// The node's entry in its parent's space is stale, and with it the parent's inner bounds. A
// node of a sorted parent becomes loose there.
void StaticIndex::EntryChanged(std::uint32_t n) {
  Node& node = nodes_[n];
  if (node.entryStale) return;
  node.entryStale = true;
  if (ChildIndex* ix = nodes_[node.parent].sorted.get()) {
    if (node.looseAt == kNone) {
      node.looseAt = static_cast<std::uint32_t>(ix->loose.size());
      ix->loose.push_back(n);
    }
    if (node.sortedAt != kNone) ix->current[node.sortedAt] = 0;
    node.sortedAt = kNone;
  }
  InnerChanged(node.parent);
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
  InnerChanged(it.node);
}

void StaticIndex::Remove(std::uint32_t slot) {
  Item& it = items_[slot];
  const std::uint32_t n = it.node;
  std::uint32_t* link = &nodes_[n].firstItem;
  while (*link != slot) link = &items_[*link].next;
  *link = it.next;
  it = Item{};
  Count(n, -1);
  InnerChanged(n);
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
  EntryChanged(n);
}

// ---- bounds --------------------------------------------------------------------------------

// The node's inner bounds from its colliders and its children's entries (the stale ones
// recomputed first; sorted anew when it has many). The world keeps none: its children's
// entries are all a query needs.
void StaticIndex::RefreshInner(std::uint32_t n) {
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
  Node& node = nodes_[n];
  node.innerStale = false;
  if (n == kWorld) return;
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
  node.inner = centres;
  node.innerReach = reach;
}

void StaticIndex::RefreshEntry(std::uint32_t n) {
  if (!nodes_[n].entryStale) return;
  if (nodes_[n].innerStale) RefreshInner(n);
  Node& node = nodes_[n];
  const Affine2D local = node.object->transform().localPlacement();
  node.entry = Map(local, node.inner);
  node.entryReach = node.innerReach.Through(local);
  node.overflows = node.inner.finite() && !node.entry.finite();
  node.invertible = Invert(local, node.toOwn);
  node.stretch = node.invertible ? ScaleBound(local) * RowBound(node.toOwn) : 1;
  node.turned = local.rotation != 0;
  node.entryStale = false;
}

bool StaticIndex::SortInColliders(ChildIndex& ix, std::uint32_t child, std::uint32_t n, const Affine2D& placed,
                                  float scale, float sx, float sy, bool straight) {
  const Node& node = nodes_[n];
  for (std::uint32_t i = node.firstItem; i != kNone; i = items_[i].next) {
    const Item& it = items_[i];
    const Bounds centre = Map(placed, Bounds::Around(it.offset.x, it.offset.y, 0, 0));
    const Reach r{(it.halfWidth + it.halfHeight) * scale, it.halfWidth * sx, it.halfHeight * sy, straight};
    if (!centre.finite() || !r.Finite()) return false;
    ix.entries.push_back({centre, r, child, i, nodes_[child].sortedAt});
  }
  for (std::uint32_t k = node.firstChild; k != kNone; k = nodes_[k].next) {
    const Affine2D local = nodes_[k].object->transform().localPlacement();
    if (!SortInColliders(ix, child, k, placed * local, scale * ScaleBound(local), sx * std::abs(local.sx),
                         sy * std::abs(local.sy), straight && local.rotation == 0))
      return false;
  }
  return true;
}

void StaticIndex::BuildChildIndex(std::uint32_t n) {
  for (std::uint32_t k = nodes_[n].firstChild; k != kNone; k = nodes_[k].next) RefreshEntry(k);
  Node& node = nodes_[n];
  if (!node.sorted) node.sorted = std::make_unique<ChildIndex>();
  ChildIndex& ix = *node.sorted;
  ix.entries.clear();
  ix.current.clear();
  ix.loose.clear();
  ix.wide.clear();
  ix.all = Bounds::Empty();
  ix.reach = Reach{};
  ix.children = 0;
  ix.looseTests = 0;
  for (std::uint32_t k = node.firstChild; k != kNone; k = nodes_[k].next) {
    Node& child = nodes_[k];
    child.sortedAt = child.looseAt = kNone;
    if (!child.entry.finite() || !child.entryReach.Finite()) {  // stays loose: tested every time
      child.looseAt = static_cast<std::uint32_t>(ix.loose.size());
      ix.loose.push_back(k);
      continue;
    }
    const std::size_t before = ix.entries.size();
    child.sortedAt = static_cast<std::uint32_t>(ix.current.size());
    ix.current.push_back(1);
    bool sortedIn = false;
    if (child.colliders <= kSortedInColliders) {
      const Affine2D local = child.object->transform().localPlacement();
      sortedIn = SortInColliders(ix, k, k, local, ScaleBound(local), std::abs(local.sx), std::abs(local.sy),
                                 local.rotation == 0);
      if (!sortedIn) ix.entries.resize(before);
    }
    if (!sortedIn) ix.entries.push_back({child.entry, child.entryReach, k, kNone, child.sortedAt});
    ++ix.children;
    ix.all.Add(child.entry);
    ix.reach.Add(child.entryReach);
  }
  // Sorted along the axis the children spread along more (the track's x). (The sort's ties go by
  // child and collider, so that the order does not depend on the sort's own.)
  ix.alongY = !ix.all.empty() && ix.all.maxY - ix.all.minY > ix.all.maxX - ix.all.minX;
  auto lo = [&](const ChildIndex::Entry& e) { return ix.Low(e); };
  auto hi = [&](const ChildIndex::Entry& e) { return ix.High(e); };
  std::sort(ix.entries.begin(), ix.entries.end(), [&](const ChildIndex::Entry& a, const ChildIndex::Entry& b) {
    return lo(a) < lo(b) || (lo(a) == lo(b) && (a.child < b.child || (a.child == b.child && a.item < b.item)));
  });
  // Wide: longer along the axis (reach included) than eight times the median and than 32
  // entries' share of the node's span, so that sorted in it would lengthen the walk back of
  // the queries that land on it by more than testing it on its own costs them all.
  auto length = [&](const ChildIndex::Entry& e) { return hi(e) - lo(e) + (e.reach.straight ? 0 : 2 * e.reach.any); };
  float longest = std::numeric_limits<float>::infinity();
  if (!ix.entries.empty()) {
    std::vector<float>& lengths = lengths_;
    lengths.clear();
    for (const ChildIndex::Entry& e : ix.entries) lengths.push_back(length(e));
    const auto mid = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), mid, lengths.end());
    const float span = ix.alongY ? ix.all.maxY - ix.all.minY : ix.all.maxX - ix.all.minX;
    longest = std::max(8 * *mid, 32 * span / static_cast<float>(ix.entries.size()));
  }
  ix.lows.clear();
  ix.reachHi.clear();
  ix.turnedAny = ix.allAny = 0;
  float furthest = -std::numeric_limits<float>::infinity();
  std::size_t kept = 0;
  for (const ChildIndex::Entry& e : ix.entries) {
    if (length(e) > longest) {
      ix.wide.push_back(e);
      continue;
    }
    furthest = std::max(furthest, hi(e));
    ix.lows.push_back(lo(e));
    ix.reachHi.push_back(furthest);
    ix.allAny = std::max(ix.allAny, e.reach.any);
    if (!e.reach.straight) ix.turnedAny = std::max(ix.turnedAny, e.reach.any);
    ix.entries[kept++] = e;
  }
  ix.entries.resize(kept);
}

// ---- queries -------------------------------------------------------------------------------

// One query's walk down the tree. Each node it enters gets the query boxes mapped into its own
// space (a Space), and its children are tested there: a child is entered only when its entry may
// come near one of the boxes.
class StaticIndex::Descent {
 public:
  struct Space {
    Bounds boxes[kQueryBoxes];
    std::size_t count = 0;
    Bounds all;  // the union of the boxes
    bool straight = true;          // nothing on the chain from the world is turned
    float stretch = 1;             // how much the chain's maps stretch a length at most
  };

  Descent(StaticIndex& index, std::vector<std::uint32_t>& out) : index_(index), out_(out) {}

  void Enter(std::uint32_t n, const Space& s) {
    const Node& node = index_.nodes_[n];
    Collect(node);
    ChildIndex* ix = node.sorted.get();
    if (!ix && n == kWorld) {
      for (std::uint32_t k = node.firstChild; k != kNone; k = index_.nodes_[k].next) TryRoot(k, s);
      return;
    }
    if (!ix) {
      for (std::uint32_t k = node.firstChild; k != kNone; k = index_.nodes_[k].next) Try(k, s);
      return;
    }
    // How much further than its unturned reach an entry may reach here (see ChildIndex).
    const float grow = (s.straight ? ix->turnedAny : ix->allAny) * s.stretch;
    const float lo = (ix->alongY ? s.all.minY : s.all.minX) - grow;
    const float hi = (ix->alongY ? s.all.maxY : s.all.maxX) + grow;
    if (lo != lo || hi != hi) {  // not a number: anywhere
      for (const ChildIndex::Entry& e : ix->entries) TryEntry(*ix, e, s);
    } else {
      std::size_t i = ix->FirstAbove(hi);
      for (; i > 0 && ix->reachHi[i - 1] >= lo; --i) {
        const ChildIndex::Entry& e = ix->entries[i - 1];
        if (ix->High(e) >= lo) TryEntry(*ix, e, s);
      }
    }
    for (const ChildIndex::Entry& e : ix->wide) TryEntry(*ix, e, s);
    for (std::size_t i = 0; i < ix->loose.size(); ++i) Try(ix->loose[i], s);
    ix->looseTests += ix->loose.size();
    // Sorted anew before the next query. Marked once the walk is over: marking now would make
    // the node loose in its parent, whose loose children the walk may be about to try, and the
    // node would be entered (and its colliders reported) twice.
    if (ix->NeedsSort()) index_.resort_.push_back(n);
  }

 private:
  bool Near(const Bounds& b, const Space& s) const {
    if (!Overlap(b, s.all)) return false;
    if (s.count == 1) return true;  // all is that one
    for (std::size_t i = 0; i < s.count; ++i)
      if (Overlap(b, s.boxes[i])) return true;
    return false;
  }

  // One sorted entry of `ix`, unless its child changed since the sort.
  void TryEntry(const ChildIndex& ix, const ChildIndex::Entry& e, const Space& s) {
    if (!ix.current[e.sorted]) return;
    if (!Near(e.reach.Around(e.centres, s.straight, s.stretch), s)) return;
    if (e.item != kNone)
      out_.push_back(e.item);
    else
      Inside(e.child, s);
  }

  // A root of a World with few: the boxes are mapped into its space from its placement of the
  // moment and its inner bounds tested there, so that a root moving every step keeps no entry up
  // to date. A root that holds nothing but one child (the level's layer list above its track) is
  // passed through down to the first node that holds more (Node::Passage), in one map composed
  // as the exact poses compose it: the track moving every step below it keeps no entry either.
  void TryRoot(std::uint32_t k, const Space& world) {
    Affine2D placed = index_.nodes_[k].object->transform().localPlacement();
    float scale = ScaleBound(placed);
    bool turned = placed.rotation != 0;
    const std::uint32_t n = index_.nodes_[k].Passage() ? PassThrough(k, placed, scale, turned) : k;
    const Node& node = index_.nodes_[n];
    Affine2D toOwn;
    const bool overflows = node.inner.finite() && !std::isfinite(RowBound(placed) * Magnitude(node.inner) +
                                                                 std::max(std::abs(placed.tx), std::abs(placed.ty)));
    if (!Invert(placed, toOwn) || overflows) {  // as Inside has it
      CollectAll(k);
      return;
    }
    // A world length maps into the node's space at most RowBound(toOwn) times longer, and the
    // reach below it grows by at most `scale` on the way up.
    const Space t = Into(world, toOwn, turned, scale * RowBound(toOwn));
    if (!Near(node.innerReach.Around(node.inner, t.straight, t.stretch), t)) return;
    Enter(n, t);
  }

  // The passage below `n`, placed by `placed` (whose links' largest scales multiply to `scale`
  // and turn or not): followed down to the first node that holds more, which it returns, with
  // the placements, scales and turns on the way taken in.
  std::uint32_t PassThrough(std::uint32_t n, Affine2D& placed, float& scale, bool& turned) const {
    while (index_.nodes_[n].Passage()) {
      n = index_.nodes_[n].firstChild;
      const Affine2D local = index_.nodes_[n].object->transform().localPlacement();
      placed = placed * local;
      scale *= ScaleBound(local);
      turned = turned || local.rotation != 0;
    }
    return n;
  }

  void Try(std::uint32_t k, const Space& s) {
    const Node& child = index_.nodes_[k];
    if (!Near(child.entryReach.Around(child.entry, s.straight, s.stretch), s)) return;
    if (child.firstChild == kNone)  // nothing below to map into: its colliders are all there is
      Collect(child);
    else
      Inside(k, s);
  }

  // Enters child `k` of the node whose space is `s`.
  void Inside(std::uint32_t k, const Space& s) {
    const Node& child = index_.nodes_[k];
    Inside(k, s, child.invertible && !child.overflows, child.toOwn, child.turned, child.stretch);
  }
  // The same through the child's map back from `s` (`toOwn`, which turns or not and stretches
  // a length at most `stretch` times); `mapped` false: it has none that a query can use.
  void Inside(std::uint32_t k, const Space& s, bool mapped, const Affine2D& toOwn, bool turned, float stretch) {
    // Squashed flat, or placed past the finite: what is below is near as a whole (its exact
    // poses are the caller's to judge).
    if (!mapped) {
      CollectAll(k);
      return;
    }
    Enter(k, Into(s, toOwn, turned, stretch));
  }

  // The boxes of `s` in a space below it, through `toOwn` (see Inside).
  static Space Into(const Space& s, const Affine2D& toOwn, bool turned, float stretch) {
    Space t;
    t.count = s.count;
    for (std::size_t i = 0; i < s.count; ++i) t.boxes[i] = Map(toOwn, s.boxes[i]);
    if (s.count == 1) {
      t.all = t.boxes[0];
    } else {
      t.all = Bounds::Empty();
      for (std::size_t i = 0; i < s.count; ++i) t.all.Add(t.boxes[i]);
    }
    t.straight = s.straight && !turned;
    t.stretch = s.stretch * stretch;
    return t;
  }

  void Collect(const Node& node) {
    for (std::uint32_t i = node.firstItem; i != kNone; i = index_.items_[i].next) out_.push_back(i);
  }

  void CollectAll(std::uint32_t n) {
    const Node& node = index_.nodes_[n];
    Collect(node);
    for (std::uint32_t k = node.firstChild; k != kNone; k = index_.nodes_[k].next) CollectAll(k);
  }

  StaticIndex& index_;
  std::vector<std::uint32_t>& out_;
};

void StaticIndex::Query(const std::vector<Bounds>& boxes, float reach, std::vector<std::uint32_t>& out) {
  if (boxes.empty() || nodes_[kWorld].colliders == 0) return;
  Node& top = nodes_[kWorld];
  if (top.sorted || top.children > kIndexedChildren) {
    if (top.innerStale) RefreshInner(kWorld);
  } else {  // the roots' own bounds only: their entries are made by the query (TryRoot)
    for (std::uint32_t k = top.firstChild; k != kNone; k = nodes_[k].next) {
      std::uint32_t n = k;  // past the passage, whose bounds no query reads (they stay stale)
      while (nodes_[n].Passage()) n = nodes_[n].firstChild;
      if (nodes_[n].innerStale) RefreshInner(n);
    }
    top.innerStale = false;
  }
  Descent::Space world;
  world.all = Bounds::Empty();
  for (const Bounds& b : boxes) {
    const Bounds grown = b.Inflated(reach + Slack(b));
    world.all.Add(grown);
    if (world.count < kQueryBoxes) world.boxes[world.count++] = grown;
  }
  if (boxes.size() > kQueryBoxes) {
    world.boxes[0] = world.all;
    world.count = 1;
  }
  Descent(*this, out).Enter(kWorld, world);
  for (const std::uint32_t n : resort_) InnerChanged(n);
  resort_.clear();
}

}  // namespace engine
