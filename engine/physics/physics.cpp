#include "engine/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/internal/chunked_table.h"
#include "engine/internal/static_index.h"

namespace engine {
namespace {

constexpr float kMinHalfExtent = 1e-4f;
constexpr std::uint32_t kNone = UINT32_MAX;
// With more dynamic colliders than this, the static index is asked about their union.
constexpr std::size_t kMaxMoverBoxes = 8;

b2BodyType ToBox2D(BodyType k) {
  switch (k) {
    case BodyType::Dynamic: return b2_dynamicBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: break;
  }
  return b2_staticBody;
}

// World placements along the last chain of objects walked, root first. Colliders are visited
// in the order they were enabled, which keeps siblings together, so most lookups share all but
// the last link with the previous one: a track of many zones costs about one composition per
// zone, without touching a table.
class PlacementCache {
 public:
  void NewPass() { depth_ = 0; }

  /// The placement of `o`, valid until the next call.
  const Affine2D& Of(const SceneObject& o) {
    // The last object again (a second collider on it), or one of its siblings.
    if (depth_ > 0 && chain_[depth_ - 1] == &o) return placement_[depth_ - 1];
    if (depth_ > 1 && chain_[depth_ - 2] == o.parent()) {
      placement_[depth_ - 1] = placement_[depth_ - 2] * o.transform().localPlacement();
      chain_[depth_ - 1] = &o;
      return placement_[depth_ - 1];
    }
    const SceneObject* path[kMaxDepth];
    std::size_t n = 0;
    for (const SceneObject* p = &o; p; p = p->parent()) {
      if (n == kMaxDepth) {  // deeper than any scene we build: no memo
        deep_ = o.transform().worldPlacement();
        return deep_;
      }
      path[n++] = p;
    }
    // path[n - 1] is the root; keep the links the last chain shares with this one.
    std::size_t same = 0;
    while (same < depth_ && same < n && chain_[same] == path[n - 1 - same]) ++same;
    for (std::size_t i = same; i < n; ++i) {
      const SceneObject* link = path[n - 1 - i];
      const Affine2D local = link->transform().localPlacement();
      placement_[i] = i == 0 ? local : placement_[i - 1] * local;
      chain_[i] = link;
    }
    depth_ = n;
    return placement_[n - 1];
  }

 private:
  static constexpr std::size_t kMaxDepth = 32;
  const SceneObject* chain_[kMaxDepth] = {};
  Affine2D placement_[kMaxDepth];
  std::size_t depth_ = 0;
  Affine2D deep_;
};

// A collider's shape in world space: a box of half extents (hx, hy) around (x, y), turned by
// `angle` degrees (whose cosine and sine come along).
struct Pose {
  float x = 0, y = 0, angle = 0;
  float hx = 0, hy = 0;
  float cosA = 1, sinA = 0;
  bool SamePlace(const Pose& o) const { return x == o.x && y == o.y && angle == o.angle; }
  bool SameShape(const Pose& o) const { return hx == o.hx && hy == o.hy; }
  // Box2D aborts the process on a position or angle that is not a number or infinite.
  bool Finite() const {  // each times zero is zero unless it is infinite or not a number
    return x * 0 + y * 0 + angle * kDegToRad * 0 + hx * 0 + hy * 0 == 0;
  }
};

// What Box2D's overlap test answers for two sensor boxes (b2TestOverlap: the outlines' distance
// under ten times the float epsilon), tested here where the answer is clear and asked of Box2D
// where it is not. The separating axes of two boxes are their edges' normals: apart by more
// than the rounding room along one of them, the outlines are apart for Box2D too; overlapping
// by more than it along all four, they overlap. In between (the outlines all but meet), Box2D's
// own test decides, on the bodies' shapes and transforms as they would be in the physics world.
bool Touch(const Pose& a, const Pose& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  // b's axes in a's frame: the cosine and sine of the turn between them.
  const float c = std::abs(a.cosA * b.cosA + a.sinA * b.sinA), s = std::abs(a.cosA * b.sinA - a.sinA * b.cosA);
  const float gap = std::max({std::abs(dx * a.cosA + dy * a.sinA) - a.hx - (b.hx * c + b.hy * s),
                              std::abs(dy * a.cosA - dx * a.sinA) - a.hy - (b.hx * s + b.hy * c),
                              std::abs(dx * b.cosA + dy * b.sinA) - b.hx - (a.hx * c + a.hy * s),
                              std::abs(dy * b.cosA - dx * b.sinA) - b.hy - (a.hx * s + a.hy * c)});
  const float room =
      1e-4f + 4e-6f * (std::abs(a.x) + std::abs(a.y) + std::abs(b.x) + std::abs(b.y) + a.hx + a.hy + b.hx + b.hy);
  if (gap > room) return false;
  if (gap < -room) return true;
  b2PolygonShape sa, sb;
  sa.SetAsBox(a.hx, a.hy);
  sb.SetAsBox(b.hx, b.hy);
  sa.m_radius = sb.m_radius = 0;  // as the bodies' fixtures have them
  const b2Transform ta(b2Vec2(a.x, a.y), b2Rot(a.angle * kDegToRad)), tb(b2Vec2(b.x, b.y), b2Rot(b.angle * kDegToRad));
  return b2TestOverlap(&sa, 0, &sb, 0, ta, tb);
}

void LogRefused(const SceneObject& o) {
  LogError("Physics2D: the collider on '" + o.name() +
           "' has a pose that is not finite; its body is left out until it has one");
}

// The nearest enabled Rigidbody2D on the collider's object or above: it decides the body's type.
Rigidbody2D* NearestRigidbody(const Collider2D& collider) {
  for (SceneObject* o = &collider.object(); o; o = o->parent())
    for (std::size_t i = 0; i < o->componentCount(); ++i)
      if (auto* r = o->component(i)->As<Rigidbody2D>(); r && r->isActiveAndEnabled()) return r;
  return nullptr;
}

// Lists of slots whose members keep their own place in the list: removal moves the last member
// into the gap.
template <class PlaceOf>
void Insert(std::vector<std::uint32_t>& list, std::uint32_t slot, PlaceOf placeOf) {
  placeOf(slot) = static_cast<std::uint32_t>(list.size());
  list.push_back(slot);
}
template <class PlaceOf>
void Erase(std::vector<std::uint32_t>& list, std::uint32_t slot, PlaceOf placeOf) {
  const std::uint32_t at = placeOf(slot);
  const std::uint32_t moved = list.back();
  list[at] = moved;
  placeOf(moved) = at;
  list.pop_back();
  placeOf(slot) = kNone;
}

}  // namespace

// ---- components ------------------------------------------------------------------------

void Collider2D::OnEnable() { world().System<Physics2D>().Register(*this); }

void Collider2D::OnDisable() {
  if (Physics2D* p = world().FindSystem<Physics2D>()) p->Unregister(*this);
}

void Collider2D::OnDestroy() {
  if (Physics2D* p = world().FindSystem<Physics2D>()) p->Unregister(*this);
}

void Collider2D::SetOffset(Vec2 offset) {
  offset_ = offset;
  ShapeChanged();
}

void Collider2D::ShapeChanged() {
  if (handle_ == 0) return;  // read when it registers
  if (Physics2D* p = world().FindSystem<Physics2D>()) p->Reshaped(*this);
}

void BoxCollider2D::SetSize(Vec2 size) {
  size_ = size;
  ShapeChanged();
}

void Rigidbody2D::OnEnable() { world().System<Physics2D>().Rebuild(object()); }

void Rigidbody2D::OnDisable() {
  if (Physics2D* p = world().FindSystem<Physics2D>()) p->Rebuild(object());
}

// ---- the system ------------------------------------------------------------------------
//
// Which bodies exist. A moving (dynamic or kinematic) collider has its body in the physics
// world while registered, and Box2D finds and tests the pairs among them. A static collider has
// no body (unless placement is exact): the pairs of a static collider and a dynamic one are
// found and tested here, where Box2D's broad phase, contacts and bodies would add nothing but
// the cost of placing every static body near a dynamic one every step. Which static colliders
// are near is asked of a StaticIndex, kept in each object's own space, so that a level track
// moving every step costs the index one map and a step's cost follows what is near the dynamic
// bodies, not the length of the level; each one found is placed at its object's exact pose and
// tested against the dynamic boxes as Box2D tests two sensors (Touch). The pairs that touch are
// kept from step to step, and a pair that begins or stops touching is reported as Box2D reports
// it. SetExactPlacement(true) gives every static collider its body instead, placed before every
// step, and leaves every pair to Box2D; a test compares the two.

struct Physics2D::Impl : b2ContactListener, b2ContactFilter {
  // A registered collider. What only a collider with a body needs is in its Body.
  struct Entry {
    // nullptr while the slot is free. A registered collider is alive: it leaves (OnDisable)
    // before it can be freed.
    Collider2D* collider = nullptr;
    std::uint64_t serial = 0;  // registration order
    std::uint64_t group = 0;   // the Rigidbody2D's id; 0 for none
    std::uint32_t generation = 1;     // ids are never 0, which marks "not registered"
    std::uint32_t body = kNone;       // in bodies; kNone: none (a static collider while placement
                                      // is not exact, or refused)
    std::uint32_t listAt = kNone;     // place in movers or statics
    std::uint32_t refusedAt = kNone;  // place in refused: its pose is not finite
    BodyType kind = BodyType::Static;
  };
  struct Body {
    b2Body* body = nullptr;  // nullptr while the slot is free
    b2Fixture* fixture = nullptr;
    Pose placed;         // where the body is
    Bounds placedBox{};  // its bounds there
  };
  struct Event {
    std::uint64_t a, b;  // a was registered before b
    std::uint64_t serialA, serialB;
    bool begin;
  };
  // A dynamic collider as this step placed it.
  struct Dynamic {
    std::uint32_t slot;
    Pose pose;
    Bounds box;  // its bounds, widened beyond rounding
  };

  explicit Impl(World& world) : index(world) {
    // Room for what a step near a few dynamic bodies uses, so that steps allocate nothing.
    for (auto* list : {&refused, &candidates, &freeBodies}) list->reserve(64);
    for (auto* list : {&touching, &touchingNow}) list->reserve(64);
    bodies.reserve(64);
    pending.reserve(64);
    delivering.reserve(64);
    moverBoxes.reserve(kMaxMoverBoxes + 1);
    dynamics.reserve(kMaxMoverBoxes + 1);
    b2.SetContactListener(this);
    b2.SetContactFilter(this);
    b2.SetAllowSleeping(false);
    b2.SetContinuousPhysics(false);
  }
  ~Impl() override {
    // The physics world frees its bodies without reporting; keep it that way.
    b2.SetContactListener(nullptr);
  }

  static std::uint64_t Id(std::uint32_t slot, std::uint32_t generation) {
    return (static_cast<std::uint64_t>(generation) << 32) | slot;
  }
  static std::uint32_t SlotOf(std::uint64_t id) { return static_cast<std::uint32_t>(id & 0xffffffffu); }
  static std::uint32_t SlotOf(b2Fixture* f) { return static_cast<std::uint32_t>(f->GetUserData().pointer); }

  std::uint64_t IdOf(b2Fixture* f) const {
    const std::uint32_t slot = SlotOf(f);
    return Id(slot, entries[slot].generation);
  }

  /// The collider of a registration that is still current and enabled, or nullptr.
  Collider2D* Live(std::uint64_t id) const {
    const std::uint32_t slot = SlotOf(id);
    if (slot >= entries.size()) return nullptr;
    const Entry& e = entries[slot];
    if (Id(slot, e.generation) != id) return nullptr;
    Collider2D* c = e.collider;
    return c && c->isActiveAndEnabled() ? c : nullptr;
  }

  // Box2D reports during the step; the events wait until it is over.
  void BeginContact(b2Contact* contact) override { Report(contact, true); }
  void EndContact(b2Contact* contact) override { Report(contact, false); }
  void Report(b2Contact* contact, bool begin) {
    if (quiet) return;  // bodies being destroyed: their contacts end silently
    std::uint64_t a = IdOf(contact->GetFixtureA()), b = IdOf(contact->GetFixtureB());
    std::uint64_t sa = entries[SlotOf(a)].serial, sb = entries[SlotOf(b)].serial;
    if (sa > sb) {
      std::swap(a, b);
      std::swap(sa, sb);
    }
    pending.push_back({a, b, sa, sb, begin});
  }

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const std::uint64_t ga = entries[SlotOf(fa)].group, gb = entries[SlotOf(fb)].group;
    return ga == 0 || ga != gb;
  }

  Pose PoseOf(const Entry& e) {
    const Collider2D& c = *e.collider;
    const Affine2D& m = cache.Of(c.object());
    const Vec2 off = c.offset(), size = c.boxSize();
    Pose p;
    const Vec3 centre = m.Apply({off.x, off.y, 0});
    p.x = centre.x;
    p.y = centre.y;
    p.angle = m.rotation;
    p.hx = std::max(std::abs(size.x * m.sx) * 0.5f, kMinHalfExtent);
    p.hy = std::max(std::abs(size.y * m.sy) * 0.5f, kMinHalfExtent);
    if (p.angle == 0) return p;
    if (e.body != kNone && bodies[e.body].placed.angle == p.angle) {  // turned as before
      p.cosA = bodies[e.body].placed.cosA;
      p.sinA = bodies[e.body].placed.sinA;
    } else {
      p.cosA = std::cos(p.angle * kDegToRad);
      p.sinA = std::sin(p.angle * kDegToRad);
    }
    return p;
  }

  static Bounds BoundsOf(const Pose& p) {
    const float ex = std::abs(p.cosA) * p.hx + std::abs(p.sinA) * p.hy;
    const float ey = std::abs(p.sinA) * p.hx + std::abs(p.cosA) * p.hy;
    return Bounds::Around(p.x, p.y, ex, ey);
  }
  Body& BodyOf(const Entry& e) { return bodies[e.body]; }

  void CreateBody(std::uint32_t slot, const Pose& p) {
    std::uint32_t at;
    if (!freeBodies.empty()) {
      at = freeBodies.back();
      freeBodies.pop_back();
    } else {
      at = static_cast<std::uint32_t>(bodies.size());
      bodies.emplace_back();
    }
    Entry& e = entries[slot];
    e.body = at;
    Body& b = bodies[at];
    b2BodyDef bd;
    bd.type = ToBox2D(e.kind);
    bd.position.Set(p.x, p.y);
    bd.angle = p.angle * kDegToRad;
    bd.allowSleep = false;
    bd.awake = true;
    bd.fixedRotation = true;
    bd.gravityScale = 0;
    bd.userData.pointer = slot;
    b.body = b2.CreateBody(&bd);

    b2PolygonShape shape;
    shape.SetAsBox(p.hx, p.hy);
    shape.m_radius = 0;  // no skin: shapes touch exactly where their outlines meet
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = true;
    fd.density = 0;
    fd.userData.pointer = slot;
    b.fixture = b.body->CreateFixture(&fd);
    b.placed = p;
    b.placedBox = BoundsOf(p);
    ++stats.bodiesMoved;
    placed = true;
  }

  /// Takes the body out of the physics world; its contacts end silently.
  void DestroyBody(std::uint32_t slot) {
    Entry& e = entries[slot];
    quiet = true;
    b2.DestroyBody(bodies[e.body].body);
    quiet = false;
    bodies[e.body] = Body{};
    freeBodies.push_back(e.body);
    e.body = kNone;
  }

  // The pairs a static collider and a dynamic one touch in, by their slots.
  static std::uint64_t PairKey(std::uint32_t zone, std::uint32_t dynamic) {
    return (static_cast<std::uint64_t>(zone) << 32) | dynamic;
  }
  /// Ends the collider's pairs tested here silently (its body's contacts end with the body).
  void Forget(std::uint32_t slot) {
    std::erase_if(touching, [&](std::uint64_t key) {
      return static_cast<std::uint32_t>(key >> 32) == slot || static_cast<std::uint32_t>(key) == slot;
    });
  }

  /// The pose is not finite: one error line, and no body until it is finite again.
  void Refuse(std::uint32_t slot) {
    Entry& e = entries[slot];
    LogRefused(e.collider->object());
    Insert(refused, slot, [&](std::uint32_t s) -> auto& { return entries[s].refusedAt; });
    if (e.body != kNone) DestroyBody(slot);
    Forget(slot);
  }

  /// Refused colliders whose pose is finite again: those that always have a body get it back;
  /// a static collider is left to the placement that follows.
  void RetryRefused() {
    for (std::size_t i = 0; i < refused.size();) {
      const std::uint32_t slot = refused[i];
      Entry& e = entries[slot];
      const Pose p = PoseOf(e);
      if (!p.Finite()) {
        ++i;
        continue;
      }
      Erase(refused, slot, [&](std::uint32_t s) -> auto& { return entries[s].refusedAt; });
      if (e.kind != BodyType::Static || exact) CreateBody(slot, p);
    }
  }

  /// Places the body at `p` unless it is there already.
  void Follow(Body& b, const Pose& p) {
    if (p.SamePlace(b.placed) && p.SameShape(b.placed)) return;
    if (!p.SameShape(b.placed)) {
      // Resized in place: the contacts stay and are tested against the new outline.
      auto* shape = static_cast<b2PolygonShape*>(b.fixture->GetShape());
      shape->SetAsBox(p.hx, p.hy);
      shape->m_radius = 0;
    }
    b.body->SetTransform(b2Vec2(p.x, p.y), p.angle * kDegToRad);
    b.placed = p;
    b.placedBox = BoundsOf(p);
    ++stats.bodiesMoved;
    placed = true;
  }

  /// Reports the begins and ends between the pairs that touched after the last step
  /// (`touching`) and those that touch now (`touchingNow`), both sorted; then keeps the new.
  void ReportTouches() {
    std::sort(touchingNow.begin(), touchingNow.end());
    auto report = [&](std::uint64_t key, bool begin) {
      const std::uint32_t zone = static_cast<std::uint32_t>(key >> 32), dynamic = static_cast<std::uint32_t>(key);
      std::uint64_t a = Id(zone, entries[zone].generation), b = Id(dynamic, entries[dynamic].generation);
      std::uint64_t sa = entries[zone].serial, sb = entries[dynamic].serial;
      if (sa > sb) {
        std::swap(a, b);
        std::swap(sa, sb);
      }
      pending.push_back({a, b, sa, sb, begin});
    };
    std::size_t i = 0, j = 0;
    while (i < touchingNow.size() || j < touching.size()) {
      if (j == touching.size() || (i < touchingNow.size() && touchingNow[i] < touching[j]))
        report(touchingNow[i++], true);
      else if (i == touchingNow.size() || touching[j] < touchingNow[i])
        report(touching[j++], false);
      else
        ++i, ++j;
    }
    touching.swap(touchingNow);
  }

  /// The physics world's step as far as sensors need it: the pairs whose boxes came to overlap
  /// since the last step get a contact, then every contact is tested and reports its begin or
  /// end. b2World::Step does the same and then integrates and solves the bodies, which here have
  /// no mass, no velocity and no forces and only ever move by being placed (so that changes
  /// nothing), timing every phase with the clock on the way.
  void Sense() {
    auto& contacts = const_cast<b2ContactManager&>(b2.GetContactManager());
    contacts.FindNewContacts();
    contacts.Collide();
  }

  ChunkedTable<Entry> entries;
  std::vector<std::uint32_t> freeSlots;
  std::vector<Body> bodies;
  std::vector<std::uint32_t> freeBodies;
  std::vector<std::uint32_t> movers;      // slots of dynamic and kinematic colliders
  std::vector<std::uint32_t> statics;     // slots of static colliders
  std::vector<std::uint32_t> refused;     // colliders whose pose is not finite
  std::vector<std::uint32_t> candidates;  // static colliders the index found near, this step
  std::vector<std::uint64_t> touching;    // pairs of a static and a dynamic collider, sorted
  std::vector<std::uint64_t> touchingNow;
  std::vector<Event> pending;             // reported by the step under way
  std::vector<Event> delivering;
  std::vector<Dynamic> dynamics;          // this step's
  std::vector<Bounds> moverBoxes;         // what the index is asked about
  StaticIndex index;
  PlacementCache cache;
  Physics2DStats stats;
  std::uint64_t nextSerial = 1;
  std::uint64_t nextGroup = 1;
  bool quiet = false;
  bool exact = false;
  bool placed = false;  // a body was made or placed anew since the physics world last sensed
  b2World b2{b2Vec2(0, 0)};  // last: destroyed first, while the callbacks above still exist
};

Physics2D::Physics2D(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {}

Physics2D::~Physics2D() = default;

std::size_t Physics2D::colliderCount() const { return impl_->movers.size() + impl_->statics.size(); }

const Physics2DStats& Physics2D::lastStep() const { return impl_->stats; }

void Physics2D::SetExactPlacement(bool exact) {
  Impl& m = *impl_;
  if (m.exact == exact) return;
  m.exact = exact;
  if (exact) {
    m.touching.clear();  // the bodies made at the next step begin them anew
    return;
  }
  for (std::uint32_t slot : m.statics)
    if (m.entries[slot].body != kNone) m.DestroyBody(slot);
}

void Physics2D::Register(Collider2D& collider) {
  Impl& m = *impl_;
  // No hook runs inside the step (events wait for its end), so the physics world is never
  // locked here.
  if (collider.handle_ != 0 || m.b2.IsLocked()) return;

  Rigidbody2D* rb = NearestRigidbody(collider);
  BodyType kind = BodyType::Static;
  std::uint64_t group = 0;
  if (rb) {
    kind = rb->bodyType;
    if (rb->id_ == 0) rb->id_ = m.nextGroup++;
    group = rb->id_;
  }

  std::uint32_t slot;
  if (!m.freeSlots.empty()) {
    slot = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(m.entries.size());
    m.entries.emplace_back();
  }
  Impl::Entry& e = m.entries[slot];
  e.collider = &collider;
  e.serial = m.nextSerial++;
  e.group = group;
  e.kind = kind;
  Insert(kind == BodyType::Static ? m.statics : m.movers, slot,
         [&](std::uint32_t s) -> auto& { return m.entries[s].listAt; });
  collider.handle_ = Impl::Id(slot, e.generation);
  collider.rigidbody_ = rb ? rb->refAs<Rigidbody2D>() : Ref<Rigidbody2D>{};

  if (kind == BodyType::Static) {
    m.index.Add(slot, collider.object(), collider.offset(), collider.boxSize());
    if (!m.exact) return;  // a body once something dynamic comes near
  }
  m.cache.NewPass();
  const Pose p = m.PoseOf(e);
  if (p.Finite())
    m.CreateBody(slot, p);
  else
    m.Refuse(slot);
}

void Physics2D::Unregister(Collider2D& collider) {
  Impl& m = *impl_;
  if (collider.handle_ == 0) return;
  const std::uint32_t slot = Impl::SlotOf(collider.handle_);
  Impl::Entry& e = m.entries[slot];
  collider.handle_ = 0;
  collider.rigidbody_.reset();

  auto refusedAt = [&](std::uint32_t s) -> auto& { return m.entries[s].refusedAt; };
  if (e.body != kNone) m.DestroyBody(slot);  // its contacts end; nobody hears of it
  m.Forget(slot);
  if (e.refusedAt != kNone) Erase(m.refused, slot, refusedAt);
  if (e.kind == BodyType::Static) m.index.Remove(slot);
  Erase(e.kind == BodyType::Static ? m.statics : m.movers, slot,
        [&](std::uint32_t s) -> auto& { return m.entries[s].listAt; });

  const std::uint32_t generation = e.generation == UINT32_MAX ? 1 : e.generation + 1;
  e = Impl::Entry{};
  e.generation = generation;  // pending events of the old registration no longer match
  m.freeSlots.push_back(slot);
}

void Physics2D::Reshaped(Collider2D& collider) {
  Impl& m = *impl_;
  if (collider.handle_ == 0) return;
  const std::uint32_t slot = Impl::SlotOf(collider.handle_);
  if (m.entries[slot].kind == BodyType::Static) m.index.Reshape(slot, collider.offset(), collider.boxSize());
}

void Physics2D::Rebuild(SceneObject& object) {
  Impl& m = *impl_;
  std::vector<Ref<Collider2D>> below;
  for (std::size_t i = 0; i < m.entries.size(); ++i)
    if (Collider2D* c = m.entries[i].collider)
      if (&c->object() == &object || c->object().IsChildOf(object)) below.push_back(c->refAs<Collider2D>());
  for (Ref<Collider2D>& r : below) {
    Collider2D* c = r.get();
    if (!c || c->handle_ == 0) continue;
    if (!c->isActiveAndEnabled()) {
      Unregister(*c);  // on its way out; its own OnDisable would do the same
      continue;
    }
    // Colliders that keep their body (a nearer Rigidbody2D decides for them) keep their contacts.
    Rigidbody2D* rb = NearestRigidbody(*c);
    const Impl::Entry& e = m.entries[Impl::SlotOf(c->handle_)];
    const BodyType kind = rb ? rb->bodyType : BodyType::Static;
    if (rb == c->attachedRigidbody() && kind == e.kind) continue;
    Unregister(*c);
    Register(*c);
  }
}

void Physics2D::PlaceBodies() {
  Impl& m = *impl_;
  m.cache.NewPass();
  m.moverBoxes.clear();
  m.dynamics.clear();
  m.RetryRefused();

  // Moving colliders first: static ones matter only where a dynamic one can meet them.
  Bounds all = Bounds::Empty();
  for (std::uint32_t slot : m.movers) {
    Impl::Entry& e = m.entries[slot];
    if (e.body == kNone) continue;  // refused
    const Pose p = m.PoseOf(e);
    if (!p.Finite()) {
      m.Refuse(slot);
      continue;
    }
    m.Follow(m.BodyOf(e), p);
    if (e.kind != BodyType::Dynamic) continue;  // static colliders meet dynamic ones only
    // Widened a little beyond rounding, so that "apart" here is apart for Box2D too.
    const Bounds& b = m.BodyOf(e).placedBox;
    const float reach = std::max({std::abs(b.minX), std::abs(b.maxX), std::abs(b.minY), std::abs(b.maxY)});
    const Bounds padded = b.Inflated(0.01f + reach * 1e-5f);
    all.Add(padded);
    m.moverBoxes.push_back(padded);
    m.dynamics.push_back({slot, p, padded});
  }
  if (m.moverBoxes.size() > kMaxMoverBoxes) m.moverBoxes.assign(1, all);

  if (m.exact) {
    for (std::uint32_t slot : m.statics) {
      Impl::Entry& e = m.entries[slot];
      if (e.refusedAt != kNone) continue;
      const Pose p = m.PoseOf(e);
      if (!p.Finite())
        m.Refuse(slot);
      else if (e.body == kNone)
        m.CreateBody(slot, p);  // placement turned exact: every collider has its body
      else
        m.Follow(m.BodyOf(e), p);
    }
    return;
  }

  // The static colliders near a dynamic one, each at its exact pose, tested against each.
  m.candidates.clear();
  m.touchingNow.clear();
  m.index.Query(m.moverBoxes, 0, m.candidates);
  for (std::uint32_t slot : m.candidates) {
    Impl::Entry& e = m.entries[slot];
    if (e.refusedAt != kNone) continue;
    const Pose p = m.PoseOf(e);
    if (!p.Finite()) {
      m.Refuse(slot);
      continue;
    }
    const Bounds box = Impl::BoundsOf(p);
    for (const Impl::Dynamic& d : m.dynamics) {
      if (!Overlap(box, d.box)) continue;
      if (e.group != 0 && e.group == m.entries[d.slot].group) continue;  // under one Rigidbody2D
      if (Touch(p, d.pose)) m.touchingNow.push_back(Impl::PairKey(slot, d.slot));
    }
  }
}

void Physics2D::FixedStep(float) {
  Impl& m = *impl_;
  m.stats = {};
  m.stats.colliders = colliderCount();
  m.pending.clear();
  PlaceBodies();
  if (!m.exact) m.ReportTouches();
  m.stats.bodies = static_cast<std::size_t>(m.b2.GetBodyCount());
  // With no body made or placed anew since the last step there is no new pair to find, and with
  // no contact nothing to test: the physics world's step would change nothing.
  if (m.placed || m.b2.GetContactCount() > 0) m.Sense();
  m.placed = false;
  m.stats.events = m.pending.size();
  // A pair begins or ends at most once per step. Box2D's order among pairs depends on its
  // internals; ours is: every end before any begin (leaving one zone and entering the next in
  // the same step reads as that), each in the order the colliders were enabled.
  if (m.pending.empty()) return;  // most steps
  std::sort(m.pending.begin(), m.pending.end(), [](const Impl::Event& x, const Impl::Event& y) {
    if (x.begin != y.begin) return !x.begin;
    if (x.serialA != y.serialA) return x.serialA < y.serialA;
    return x.serialB < y.serialB;
  });
  Deliver();
}

void Physics2D::Deliver() {
  Impl& m = *impl_;
  m.delivering.swap(m.pending);
  m.pending.clear();
  for (const Impl::Event& ev : m.delivering) {
    // Each side is told only while both colliders are still enabled: an earlier handler may
    // have disabled or destroyed either of them. The older registration hears first.
    Collider2D* a = m.Live(ev.a);
    Collider2D* b = m.Live(ev.b);
    if (!a || !b) continue;
    world_.DeliverTrigger(a->object(), *b, ev.begin);
    a = m.Live(ev.a);
    b = m.Live(ev.b);
    if (!a || !b) continue;
    world_.DeliverTrigger(b->object(), *a, ev.begin);
  }
  m.delivering.clear();
}

}  // namespace engine
