#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::BoxCollider2D;
using engine::Collider2D;
using engine::Component;
using engine::Physics2D;
using engine::Rigidbody2D;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;

constexpr float kFrame = 1.0f / 60.0f;

struct Hit {
  std::string receiver;  // the receiving component's object
  std::string other;     // the other collider's object
  const Collider2D* otherCollider;
  bool begin;
  std::uint64_t step;
  friend bool operator==(const Hit&, const Hit&) = default;
};

std::ostream& operator<<(std::ostream& os, const Hit& h) {
  return os << h.receiver << (h.begin ? " begins " : " ends ") << h.other << " @" << h.step;
}

using Journal = std::vector<Hit>;

// Writes every trigger event of its object to a journal, then runs an optional action.
class Recorder : public Component {
 public:
  explicit Recorder(Journal& journal) : journal_(journal) {}
  std::function<void(Recorder&, Collider2D&, bool)> action;

 protected:
  void OnTriggerBegin(Collider2D& other) override { Note(other, true); }
  void OnTriggerEnd(Collider2D& other) override { Note(other, false); }

 private:
  void Note(Collider2D& other, bool begin) {
    journal_.push_back({object().name(), other.object().name(), &other, begin, world().time().fixedStepCount});
    if (action) action(*this, other, begin);
  }
  Journal& journal_;
};

// Moves its object by a constant velocity every fixed step (as the level track does).
class Mover : public Component {
 public:
  explicit Mover(Vec3 velocity) : velocity(velocity) {}
  Vec3 velocity;

 protected:
  void OnFixedStep() override { transform().Translate(velocity * engine::Time::stepTime()); }
};

// Remembers, at every fixed-step hook, how many events the journal held.
class Probe : public Component {
 public:
  explicit Probe(const Journal& journal) : journal_(journal) {}
  std::vector<std::pair<std::uint64_t, std::size_t>> seen;

 protected:
  void OnFixedStep() override { seen.emplace_back(world().time().fixedStepCount, journal_.size()); }

 private:
  const Journal& journal_;
};

BoxCollider2D& AddBox(SceneObject& o, Vec2 size, Vec2 offset = {}) {
  auto& c = o.AddComponent<BoxCollider2D>();
  c.SetSize(size);
  c.SetOffset(offset);
  c.isTrigger = true;
  return c;
}

class PhysicsTest : public testing::Test {
 protected:
  // The character: a dynamic body at the origin.
  SceneObject& MakeActor(Vec2 size = {1, 1}, Vec2 offset = {}, const char* name = "Actor") {
    SceneObject& a = w.CreateObject(name);
    a.AddComponent<Rigidbody2D>();
    actorCollider = &AddBox(a, size, offset);
    actorRecorder = &a.AddComponent<Recorder>(journal);
    actor = &a;
    return a;
  }
  // A track scrolling at `speed` units per second (negative: to the left), starting at x.
  SceneObject& MakeTrack(float x, float speed) {
    SceneObject& t = w.CreateObject("Track");
    t.transform().SetLocalPosition({x, 0, 0});
    t.AddComponent<Mover>(Vec3{speed, 0, 0});
    track = &t;
    return t;
  }
  // A zone object with a box collider and a recorder, under `parent`.
  SceneObject& MakeZone(SceneObject* parent, const char* name, Vec3 local, Vec2 size, Vec2 offset = {}) {
    SceneObject& z = w.CreateObject(name, parent);
    z.transform().SetLocalPosition(local);
    AddBox(z, size, offset);
    z.AddComponent<Recorder>(journal);
    return z;
  }
  void StepTo(std::uint64_t step) {
    while (w.time().fixedStepCount < step) w.Frame(kFrame);
  }
  std::size_t Count(const std::string& receiver, bool begin) const {
    return static_cast<std::size_t>(std::count_if(
        journal.begin(), journal.end(), [&](const Hit& h) { return h.receiver == receiver && h.begin == begin; }));
  }
  std::vector<Hit> Of(const std::string& receiver) const {
    std::vector<Hit> out;
    for (const Hit& h : journal)
      if (h.receiver == receiver) out.push_back(h);
    return out;
  }

  Journal journal;  // outlives the World, whose components write to it
  World w;
  SceneObject* actor = nullptr;
  BoxCollider2D* actorCollider = nullptr;
  Recorder* actorRecorder = nullptr;
  SceneObject* track = nullptr;
};

// ---- a zone crossing the character --------------------------------------------------------

struct Crossing {
  const char* name;
  Vec2 actorSize, actorOffset;
  Vec3 barrierPos;  // the barrier root under the track
  float barrierRotation;  // multiples of 90 keep the outline axis-aligned for the check below
  float barrierScale;
  Vec3 zonePos;  // the zone under the barrier root
  Vec2 zoneSize, zoneOffset;
  float speed;
  bool meets;
};

void PrintTo(const Crossing& c, std::ostream* os) { *os << c.name; }

class ZoneCrossing : public PhysicsTest, public testing::WithParamInterface<Crossing> {};

// World extent of a box collider's outline, from the engine's own transform arithmetic.
void Extent(const Collider2D& c, float& minX, float& maxX, float& minY, float& maxY) {
  const Vec2 s = c.boxSize(), o = c.offset();
  minX = minY = 1e30f;
  maxX = maxY = -1e30f;
  for (float dx : {-0.5f, 0.5f})
    for (float dy : {-0.5f, 0.5f}) {
      const Vec3 p = c.transform().TransformPoint({o.x + dx * s.x, o.y + dy * s.y, 0});
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
}

TEST_P(ZoneCrossing, BeginsOnceWhenTheZoneReachesTheActorAndEndsOnceWhenItLeaves) {
  const Crossing& c = GetParam();
  MakeActor(c.actorSize, c.actorOffset);
  SceneObject& t = MakeTrack(0, -c.speed);
  SceneObject& barrier = w.CreateObject("Barrier", &t);
  barrier.transform().SetLocalPosition(c.barrierPos);
  barrier.transform().SetLocalRotation(c.barrierRotation);
  barrier.transform().SetLocalScale({c.barrierScale, c.barrierScale, 1});
  SceneObject& zone = MakeZone(&barrier, "Zone", c.zonePos, c.zoneSize, c.zoneOffset);
  auto* zoneCollider = zone.GetComponent<BoxCollider2D>();

  // Where the outlines meet, step by step: the track moves before each step's physics.
  float zx0, zx1, zy0, zy1, ax0, ax1, ay0, ay1;
  Extent(*zoneCollider, zx0, zx1, zy0, zy1);
  Extent(*actorCollider, ax0, ax1, ay0, ay1);
  const float d = c.speed * engine::Time::stepTime();
  std::uint64_t expectBegin = 0, expectEnd = 0;
  const bool yMeets = zy0 < ay1 && ay0 < zy1;
  for (std::uint64_t k = 1; k < 400 && !expectEnd; ++k) {
    const float lo = zx0 - d * static_cast<float>(k), hi = zx1 - d * static_cast<float>(k);
    ASSERT_GT(std::min(std::abs(lo - ax1), std::abs(hi - ax0)), 1e-3f) << "ambiguous case: edges meet at step " << k;
    const bool overlap = yMeets && lo < ax1 && ax0 < hi;
    if (overlap && !expectBegin) expectBegin = k;
    if (!overlap && expectBegin && !expectEnd) expectEnd = k;
  }
  ASSERT_EQ(c.meets, expectBegin != 0) << "the case's geometry does not do what its name says";

  StepTo(expectEnd ? expectEnd + 10 : 400);

  if (!c.meets) {
    EXPECT_TRUE(journal.empty());
    return;
  }
  const std::vector<Hit> actorSide{{"Actor", "Zone", zoneCollider, true, expectBegin},
                                   {"Actor", "Zone", zoneCollider, false, expectEnd}};
  const std::vector<Hit> zoneSide{{"Zone", "Actor", actorCollider, true, expectBegin},
                                  {"Zone", "Actor", actorCollider, false, expectEnd}};
  EXPECT_EQ(Of("Actor"), actorSide);
  EXPECT_EQ(Of("Zone"), zoneSide);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ZoneCrossing,
    testing::Values(
        Crossing{"UnitBoxes", {1, 1}, {}, {3.03f, 0, 0}, 0, 1, {}, {1, 1}, {}, 5, true},
        Crossing{"ZoneOffset", {1, 1}, {}, {3.03f, 0, 0}, 0, 1, {}, {1, 1}, {0.5f, 0.25f}, 5, true},
        Crossing{"ActorOffset", {1, 1}, {-1, 0}, {3.03f, 0, 0}, 0, 1, {}, {1, 1}, {}, 5, true},
        Crossing{"ZoneBelowBarrierRoot", {1, 2}, {}, {2, 0, 0}, 0, 1, {1.37f, 0.5f, 0}, {0.5f, 0.5f}, {}, 4, true},
        Crossing{"FlatZoneAbove", {1, 1}, {}, {3.03f, 1, 0}, 0, 1, {}, {2, 0.4f}, {}, 5, false},
        Crossing{"FlatZoneAboveTurnedUpright", {1, 1}, {}, {3.03f, 1, 0}, 90, 1, {}, {2, 0.4f}, {}, 5, true},
        Crossing{"TurnedBarrierMovesItsZone", {1, 1}, {}, {3.03f, 0, 0}, 180, 1, {1, 0, 0}, {0.5f, 0.5f}, {}, 5, true},
        Crossing{"ScaledBarrier", {1, 1}, {}, {4.03f, 0, 0}, 0, 2, {}, {1, 1}, {0.25f, 0}, 5, true},
        Crossing{"ScaledBarrierLiftsItsZoneOutOfReach",
                 {1, 1},
                 {},
                 {4.03f, 0, 0},
                 0,
                 2,
                 {0, 0.45f, 0},
                 {1, 0.2f},
                 {},
                 5,
                 false},
        Crossing{"NarrowAndFast", {0.1f, 1}, {}, {1.013f, 0, 0}, 0, 1, {}, {0.05f, 1}, {}, 10, true},
        Crossing{"SlowAndLong", {1, 1}, {}, {1.2f, 0, 0}, 0, 1, {}, {6, 1}, {}, 1.7f, true}),
    [](const testing::TestParamInfo<Crossing>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTest, NarrowZoneBeginsAndEndsInConsecutiveSteps) {
  // Widths 0.05 + 0.1 against 0.2 per step: the outlines overlap during exactly one step.
  MakeActor({0.1f, 1});
  SceneObject& t = MakeTrack(0, -10);
  MakeZone(&t, "Zone", {1.013f, 0, 0}, {0.05f, 1});
  StepTo(20);
  const std::vector<Hit> zone = Of("Zone");
  ASSERT_EQ(zone.size(), 2u);
  EXPECT_TRUE(zone[0].begin);
  EXPECT_FALSE(zone[1].begin);
  EXPECT_EQ(zone[1].step, zone[0].step + 1);
  EXPECT_EQ(Count("Actor", true), 1u);
  EXPECT_EQ(Count("Actor", false), 1u);
}

TEST_F(PhysicsTest, LeavingOneZoneAndEnteringTheNextInOneStepDeliversTheEndFirst) {
  MakeActor({0.5f, 1});
  SceneObject& t = MakeTrack(0, -5);
  // A's right edge goes from -0.2 to -0.3 in step 20: past the actor (-0.25) and far enough for
  // B, 0.54 behind it, to reach the actor (0.25). B is enabled first.
  MakeZone(&t, "B", {2.74f, 0, 0}, {1, 1});
  MakeZone(&t, "A", {1.2f, 0, 0}, {1, 1});
  StepTo(30);
  const std::vector<Hit> actorSide = Of("Actor");
  ASSERT_EQ(actorSide.size(), 3u);
  EXPECT_EQ(actorSide[0], (Hit{"Actor", "A", t.child(1)->GetComponent<Collider2D>(), true, 5}));
  EXPECT_EQ(actorSide[1], (Hit{"Actor", "A", t.child(1)->GetComponent<Collider2D>(), false, 20}));
  EXPECT_EQ(actorSide[2], (Hit{"Actor", "B", t.child(0)->GetComponent<Collider2D>(), true, 20}));
}

TEST_F(PhysicsTest, EventsArriveAfterTheStepSoFixedStepHooksSeeTheOldState) {
  MakeActor();
  auto& probe = actor->AddComponent<Probe>(journal);
  SceneObject& t = MakeTrack(0, -5);
  MakeZone(&t, "Zone", {2.03f, 0, 0}, {1, 1});
  StepTo(40);
  ASSERT_EQ(Count("Actor", true), 1u);
  const std::uint64_t begun = Of("Actor")[0].step;
  // The hook of the step in which the contact began ran before it was delivered; the next
  // step's hook sees it.
  for (auto [step, events] : probe.seen) {
    if (step == begun) {
      EXPECT_EQ(events, 0u);
    } else if (step == begun + 1) {
      EXPECT_EQ(events, 2u);
    }
  }
}

// ---- handlers that change the scene during delivery -----------------------------------------

enum class Act { DeactivateSelf, DeactivateOther, DestroySelf, DestroyOther, DisableOwnCollider, DisableOtherCollider };

struct DuringDelivery {
  const char* name;
  bool actorActs;  // else the zone's handler acts; the actor, enabled first, hears first
  Act act;
};

void PrintTo(const DuringDelivery& d, std::ostream* os) { *os << d.name; }

class HandlerChangesScene : public PhysicsTest, public testing::WithParamInterface<DuringDelivery> {};

TEST_P(HandlerChangesScene, IsSafeAndNoEndFollows) {
  const DuringDelivery& p = GetParam();
  MakeActor();
  SceneObject& t = MakeTrack(0, -5);
  SceneObject& zone = MakeZone(&t, "Zone", {2.03f, 0, 0}, {1, 1});
  Recorder* acting = p.actorActs ? actorRecorder : zone.GetComponent<Recorder>();
  const Act act = p.act;
  acting->action = [act](Recorder& self, Collider2D& other, bool begin) {
    if (!begin) return;
    switch (act) {
      case Act::DeactivateSelf: self.object().SetActive(false); break;
      case Act::DeactivateOther: other.object().SetActive(false); break;
      case Act::DestroySelf: self.world().Destroy(self.object()); break;
      case Act::DestroyOther: self.world().Destroy(other.object()); break;
      case Act::DisableOwnCollider: self.GetComponent<Collider2D>()->SetEnabled(false); break;
      case Act::DisableOtherCollider: other.SetEnabled(false); break;
    }
  };
  StepTo(80);  // the zone has long passed the actor

  EXPECT_EQ(Count("Actor", true), 1u);
  // The zone hears second: when the actor's handler took either collider away, it hears nothing.
  EXPECT_EQ(Count("Zone", true), p.actorActs ? 0u : 1u);
  EXPECT_EQ(Count("Actor", false), 0u);
  EXPECT_EQ(Count("Zone", false), 0u);
}

INSTANTIATE_TEST_SUITE_P(Acts, HandlerChangesScene,
                         testing::Values(DuringDelivery{"ActorDeactivatesItself", true, Act::DeactivateSelf},
                                         DuringDelivery{"ActorDeactivatesZone", true, Act::DeactivateOther},
                                         DuringDelivery{"ActorDestroysItself", true, Act::DestroySelf},
                                         DuringDelivery{"ActorDestroysZone", true, Act::DestroyOther},
                                         DuringDelivery{"ActorDisablesItsCollider", true, Act::DisableOwnCollider},
                                         DuringDelivery{"ActorDisablesZoneCollider", true, Act::DisableOtherCollider},
                                         DuringDelivery{"ZoneDeactivatesItself", false, Act::DeactivateSelf},
                                         DuringDelivery{"ZoneDeactivatesActor", false, Act::DeactivateOther},
                                         DuringDelivery{"ZoneDestroysItself", false, Act::DestroySelf},
                                         DuringDelivery{"ZoneDestroysActor", false, Act::DestroyOther},
                                         DuringDelivery{"ZoneDisablesItsCollider", false, Act::DisableOwnCollider},
                                         DuringDelivery{"ZoneDisablesActorCollider", false, Act::DisableOtherCollider}),
                         [](const testing::TestParamInfo<DuringDelivery>& i) { return std::string(i.param.name); });

enum class Earlier { DeactivatesTheOtherZones, DestroysItself, SwapsTheOtherZonesForASpare };

std::string EarlierName(Earlier e) {
  switch (e) {
    case Earlier::DeactivatesTheOtherZones: return "DeactivatesTheOtherZones";
    case Earlier::DestroysItself: return "DestroysItself";
    case Earlier::SwapsTheOtherZonesForASpare: break;
  }
  return "SwapsTheOtherZonesForASpare";
}
void PrintTo(Earlier e, std::ostream* os) { *os << EarlierName(e); }

class EarlierHandler : public PhysicsTest, public testing::WithParamInterface<Earlier> {};

TEST_P(EarlierHandler, DropsThePendingEventsOfTheCollidersItTookAway) {
  const Earlier what = GetParam();
  MakeActor();
  SceneObject& t = MakeTrack(0, -5);
  // Three zones reach the actor in the same step.
  std::vector<SceneObject*> zones{&MakeZone(&t, "A", {2.03f, 0, 0}, {1, 1}),
                                  &MakeZone(&t, "B", {2.03f, 0.2f, 0}, {1, 1}),
                                  &MakeZone(&t, "C", {2.03f, -0.2f, 0}, {1, 1})};
  // Far away; enabled in place of the zones taken away, it takes over their slots.
  SceneObject& spare = MakeZone(nullptr, "Spare", {0, 50, 0}, {1, 1});
  spare.SetActive(false);
  actorRecorder->action = [&, zones, what](Recorder& self, Collider2D& other, bool begin) {
    if (!begin) return;
    if (what == Earlier::DestroysItself) {
      self.world().Destroy(self.object());
      return;
    }
    for (SceneObject* z : zones)
      if (z != &other.object()) z->SetActive(false);
    if (what == Earlier::SwapsTheOtherZonesForASpare) spare.SetActive(true);
  };
  StepTo(80);
  // The actor heard one contact. The zone of that contact hears it too unless the actor is
  // gone, and then ends normally; the other two contacts were dropped for both sides.
  ASSERT_EQ(Count("Actor", true), 1u);
  const std::string first = Of("Actor")[0].other;
  const std::size_t heard = what == Earlier::DestroysItself ? 0 : 1;
  for (const char* z : {"A", "B", "C"}) {
    EXPECT_EQ(Count(z, true), z == first ? heard : 0u) << z;
    EXPECT_EQ(Count(z, false), z == first ? heard : 0u) << z;
  }
  EXPECT_EQ(Count("Actor", false), heard);
  EXPECT_TRUE(Of("Spare").empty());
}

INSTANTIATE_TEST_SUITE_P(Handlers, EarlierHandler,
                         testing::Values(Earlier::DeactivatesTheOtherZones, Earlier::DestroysItself,
                                         Earlier::SwapsTheOtherZonesForASpare),
                         [](const testing::TestParamInfo<Earlier>& i) { return EarlierName(i.param); });

// ---- taking a collider away mid-contact ---------------------------------------------------

enum class Away {
  DeactivateZone,
  DeactivateZoneParent,
  DisableZoneCollider,
  DestroyZone,
  DestroyZoneCollider,
  DeactivateActor,
  DisableActorCollider,
  DestroyActor
};

struct MidContact {
  const char* name;
  Away away;
};

void PrintTo(const MidContact& m, std::ostream* os) { *os << m.name; }

class TakenAway : public PhysicsTest, public testing::WithParamInterface<MidContact> {
 protected:
  // A long zone that sits over the actor for a while; it is slid in by a slow track.
  void SetUpContact() {
    MakeActor();
    SceneObject& t = MakeTrack(0, -1);
    holder = &w.CreateObject("Holder", &t);
    zone = &MakeZone(holder, "Zone", {1.53f, 0, 0}, {4, 1});
    StepTo(10);
    ASSERT_EQ(Count("Actor", true), 1u);
    ASSERT_EQ(Count("Zone", true), 1u);
    journal.clear();
  }
  void Apply(Away a, bool on) {
    switch (a) {
      case Away::DeactivateZone: zone->SetActive(on); break;
      case Away::DeactivateZoneParent: holder->SetActive(on); break;
      case Away::DisableZoneCollider: zone->GetComponent<Collider2D>()->SetEnabled(on); break;
      case Away::DeactivateActor: actor->SetActive(on); break;
      case Away::DisableActorCollider: actorCollider->SetEnabled(on); break;
      case Away::DestroyZone: w.Destroy(*zone); break;
      case Away::DestroyZoneCollider: w.Destroy(*zone->GetComponent<Collider2D>()); break;
      case Away::DestroyActor: w.Destroy(*actor); break;
    }
  }
  SceneObject* holder = nullptr;
  SceneObject* zone = nullptr;
};

TEST_P(TakenAway, EndsSilently) {
  SetUpContact();
  Apply(GetParam().away, false);
  StepTo(400);  // long after the zone has passed
  EXPECT_TRUE(journal.empty()) << journal.front();
}

// Deactivated or disabled ones can come back.
class BroughtBack : public TakenAway {};

TEST_P(BroughtBack, WhileStillOverlappingBeginsAnew) {
  SetUpContact();
  Apply(GetParam().away, false);
  StepTo(30);
  ASSERT_TRUE(journal.empty());
  Apply(GetParam().away, true);
  StepTo(400);
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(Count("Actor", true), 1u);
  EXPECT_EQ(Count("Zone", true), 1u);
  EXPECT_EQ(Count("Actor", false), 1u);
  EXPECT_EQ(Count("Zone", false), 1u);
  EXPECT_EQ(journal[0].step, 31u);  // the first step after the return
}

INSTANTIATE_TEST_SUITE_P(Ways, TakenAway,
                         testing::Values(MidContact{"DeactivateZone", Away::DeactivateZone},
                                         MidContact{"DeactivateZoneParent", Away::DeactivateZoneParent},
                                         MidContact{"DisableZoneCollider", Away::DisableZoneCollider},
                                         MidContact{"DestroyZone", Away::DestroyZone},
                                         MidContact{"DestroyZoneCollider", Away::DestroyZoneCollider},
                                         MidContact{"DeactivateActor", Away::DeactivateActor},
                                         MidContact{"DisableActorCollider", Away::DisableActorCollider},
                                         MidContact{"DestroyActor", Away::DestroyActor}),
                         [](const testing::TestParamInfo<MidContact>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Ways, BroughtBack,
                         testing::Values(MidContact{"DeactivateZone", Away::DeactivateZone},
                                         MidContact{"DeactivateZoneParent", Away::DeactivateZoneParent},
                                         MidContact{"DisableZoneCollider", Away::DisableZoneCollider},
                                         MidContact{"DeactivateActor", Away::DeactivateActor},
                                         MidContact{"DisableActorCollider", Away::DisableActorCollider}),
                         [](const testing::TestParamInfo<MidContact>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTest, ReturnAfterTheZoneHasMovedOnBeginsNothing) {
  MakeActor();
  SceneObject& t = MakeTrack(0, -5);
  SceneObject& zone = MakeZone(&t, "Zone", {2.03f, 0, 0}, {1, 1});
  StepTo(25);
  ASSERT_EQ(Count("Zone", true), 1u);
  zone.SetActive(false);
  StepTo(60);
  zone.SetActive(true);
  StepTo(80);
  EXPECT_EQ(journal.size(), 2u);  // the first begin, on both sides; nothing since
}

// ---- who hears, and who touches whom ------------------------------------------------------

TEST_F(PhysicsTest, OnlyTheCollidersOwnObjectHearsNotItsParents) {
  SceneObject& root = w.CreateObject("Character");
  auto& rb = root.AddComponent<Rigidbody2D>();
  root.AddComponent<Recorder>(journal);
  SceneObject& body = w.CreateObject("Body", &root);
  auto& collider = AddBox(body, {1, 1});
  body.AddComponent<Recorder>(journal);
  SceneObject& t = MakeTrack(0, -5);
  SceneObject& zone = MakeZone(&t, "Zone", {2.03f, 0, 0}, {1, 1});
  StepTo(60);

  EXPECT_EQ(collider.attachedRigidbody(), &rb);
  EXPECT_TRUE(Of("Character").empty());
  ASSERT_EQ(Of("Body").size(), 2u);
  EXPECT_EQ(Of("Body")[0].otherCollider, zone.GetComponent<Collider2D>());
  ASSERT_EQ(Of("Zone").size(), 2u);
  EXPECT_EQ(Of("Zone")[0].other, "Body");
  EXPECT_EQ(Of("Zone")[0].otherCollider, &collider);
}

struct Pairing {
  const char* mover;   // body type of the moving collider's Rigidbody2D; "" for none
  const char* target;  // of the one it passes
  bool reported;
};

void PrintTo(const Pairing& p, std::ostream* os) { *os << '"' << p.mover << "\" against \"" << p.target << '"'; }

class BodyTypes : public PhysicsTest, public testing::WithParamInterface<Pairing> {};

TEST_P(BodyTypes, ContactsNeedADynamicBody) {
  const Pairing& p = GetParam();
  SceneObject& target = w.CreateObject("Target");
  if (*p.target) target.AddComponent<Rigidbody2D>().bodyType = *engine::EnumFromName(engine::kBodyTypeNames, p.target);
  AddBox(target, {1, 1});
  target.AddComponent<Recorder>(journal);
  SceneObject& mover = w.CreateObject("Mover");
  mover.transform().SetLocalPosition({3.03f, 0, 0});
  if (*p.mover) mover.AddComponent<Rigidbody2D>().bodyType = *engine::EnumFromName(engine::kBodyTypeNames, p.mover);
  AddBox(mover, {1, 1});
  mover.AddComponent<Recorder>(journal);
  mover.AddComponent<Mover>(Vec3{-5, 0, 0});
  StepTo(80);
  EXPECT_EQ(journal.size(), p.reported ? 4u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Pairs, BodyTypes,
                         testing::Values(Pairing{"dynamic", "", true}, Pairing{"", "dynamic", true},
                                         Pairing{"dynamic", "dynamic", true}, Pairing{"kinematic", "dynamic", true},
                                         Pairing{"dynamic", "static", true}, Pairing{"kinematic", "", false},
                                         Pairing{"kinematic", "kinematic", false}, Pairing{"static", "", false},
                                         Pairing{"", "", false}),
                         [](const testing::TestParamInfo<Pairing>& i) {
                           auto n = [](const char* s) { return *s ? std::string(s) : std::string("none"); };
                           return n(i.param.mover) + "_" + n(i.param.target) + "_" + std::to_string(i.index);
                         });

TEST_F(PhysicsTest, CollidersUnderOneRigidbodyNeverTouchEachOther) {
  SceneObject& root = MakeActor();
  SceneObject& arm = w.CreateObject("Arm", &root);
  AddBox(arm, {1, 1}, {0.25f, 0});
  arm.AddComponent<Recorder>(journal);
  SceneObject& t = MakeTrack(0, -5);
  MakeZone(&t, "Zone", {3.03f, 0, 0}, {1, 1});
  StepTo(60);
  EXPECT_TRUE(std::none_of(journal.begin(), journal.end(),
                           [](const Hit& h) { return h.other == "Arm" && h.receiver == "Actor"; }));
  EXPECT_EQ(Count("Arm", true), 1u);
  EXPECT_EQ(Count("Actor", true), 1u);
  EXPECT_EQ(Count("Zone", true), 2u);  // one from each of the actor's colliders
  EXPECT_EQ(Count("Zone", false), 2u);
}

TEST_F(PhysicsTest, RigidbodyAddedOrToggledLaterRetypesTheCollidersBelow) {
  SceneObject& a = w.CreateObject("Actor");
  actorCollider = &AddBox(a, {1, 1});
  a.AddComponent<Recorder>(journal);
  EXPECT_EQ(actorCollider->attachedRigidbody(), nullptr);
  auto* rb = &a.AddComponent<Rigidbody2D>();
  EXPECT_EQ(actorCollider->attachedRigidbody(), rb);
  rb->SetEnabled(false);
  EXPECT_EQ(actorCollider->attachedRigidbody(), nullptr);
  SceneObject& t = MakeTrack(0, -5);
  MakeZone(&t, "Zone", {2.03f, 0, 0}, {1, 1});
  StepTo(60);
  EXPECT_TRUE(journal.empty());  // static against static
  rb->SetEnabled(true);
  EXPECT_EQ(actorCollider->attachedRigidbody(), rb);
  MakeZone(&t, "Late", {7.03f, 0, 0}, {1, 1});  // the track has moved 6 to the left by now
  StepTo(120);
  EXPECT_EQ(Count("Actor", true), 1u);  // dynamic again
  EXPECT_EQ(Count("Late", true), 1u);
}

// ---- changing a collider in place ----------------------------------------------------------

struct Reshape {
  const char* name;
  std::function<void(SceneObject& zone, BoxCollider2D& c, bool apart)> change;
};

void PrintTo(const Reshape& r, std::ostream* os) { *os << r.name; }

class Reshaped : public PhysicsTest, public testing::WithParamInterface<Reshape> {
 protected:
  // The actor meets the zone (a kinematic body of its own when `body`); the change takes the two
  // apart, then the change undone brings them together again, each a step later.
  SceneObject& ApartAndBackAgain(bool body) {
    MakeActor();
    SceneObject& zone = MakeZone(nullptr, "Zone", {0.8f, 0, 0}, {1, 1});
    if (body) zone.AddComponent<Rigidbody2D>().bodyType = engine::BodyType::Kinematic;
    auto& c = *zone.GetComponent<BoxCollider2D>();
    StepTo(3);
    EXPECT_EQ(Count("Zone", true), 1u);
    GetParam().change(zone, c, true);
    StepTo(5);
    EXPECT_EQ(Count("Zone", false), 1u);
    EXPECT_EQ(Count("Actor", false), 1u);
    GetParam().change(zone, c, false);
    StepTo(7);
    EXPECT_EQ(Count("Zone", true), 2u);
    EXPECT_EQ(Count("Actor", true), 2u);
    return zone;
  }
};

TEST_P(Reshaped, TakesEffectAtTheNextStep) {
  ApartAndBackAgain(false);
  EXPECT_EQ(journal.size(), 6u);
}

// The same with the zone a body of its own (kinematic): the pair is then the physics world's,
// and nothing else moves in the steps that the change alone must bring about.
class ReshapedBody : public Reshaped {};

TEST_P(ReshapedBody, TakesEffectAtTheNextStepWithNothingElseMoving) {
  SceneObject& zone = ApartAndBackAgain(true);
  // Taken away (its contact ends unheard), then made anew onto the still actor: a begin at the
  // next step.
  zone.SetActive(false);
  StepTo(9);
  zone.SetActive(true);
  StepTo(10);
  EXPECT_EQ(Count("Zone", true), 3u);
  EXPECT_EQ(Count("Actor", true), 3u);
  EXPECT_EQ(journal.size(), 8u);
}

const auto kChanges = testing::Values(
    Reshape{"Moved", [](SceneObject& z, BoxCollider2D&,
                        bool apart) { z.transform().SetLocalPosition(apart ? Vec3{3, 0, 0} : Vec3{0.8f, 0, 0}); }},
    Reshape{"Size", [](SceneObject&, BoxCollider2D& c, bool apart) { c.SetSize(apart ? Vec2{0.2f, 1} : Vec2{1, 1}); }},
    Reshape{"Offset", [](SceneObject&, BoxCollider2D& c, bool apart) { c.SetOffset(apart ? Vec2{0, 3} : Vec2{}); }},
    Reshape{"Scale", [](SceneObject& z, BoxCollider2D&,
                        bool apart) { z.transform().SetLocalScale(apart ? Vec3{0.2f, 1, 1} : Vec3{1, 1, 1}); }},
    Reshape{"Rotation", [](SceneObject& z, BoxCollider2D& c, bool apart) {
              c.SetSize({0.2f, 3});
              z.transform().SetLocalRotation(apart ? 0.0f : 90.0f);
            }});

INSTANTIATE_TEST_SUITE_P(Changes, Reshaped, kChanges,
                         [](const testing::TestParamInfo<Reshape>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Changes, ReshapedBody, kChanges,
                         [](const testing::TestParamInfo<Reshape>& i) { return std::string(i.param.name); });

// ---- placing only what matters gives the same events as placing everything ------------------

// Turns and stretches its object a little every fixed step, through negative and zero scales.
class Wobble : public Component {
 public:
  float phase = 0;

 protected:
  void OnFixedStep() override {
    phase += 0.05f;
    transform().SetLocalRotation(12 * std::sin(phase));
    transform().SetLocalScale({1.2f + 0.5f * std::sin(phase * 0.7f), 0.8f + 0.9f * std::cos(phase * 0.3f), 1});
  }
};

// Turns its object by a fixed rate every fixed step (degrees per second).
class Spin : public Component {
 public:
  explicit Spin(float rate) : rate(rate) {}
  float rate;

 protected:
  void OnFixedStep() override {
    transform().SetLocalRotation(transform().localRotation() + rate * engine::Time::stepTime());
  }
};

// Three scrolling tracks of zones (one turned, one turned and stretched anew every step), zones
// at the root, some sliding along their track or nested deeper, crossed by `dynamics` dynamic
// bodies (most of them turning as they drift) and one kinematic body. Along the way: zones
// switched off and on, reshaped, moved to another track, tracks and a body teleported, a parent
// squashed to zero scale, and handlers that make, destroy and deactivate zones while the events
// are delivered. `layered`: as the game lays out a level, the roots with colliders are few: each
// track lies in a lane of its own layer (objects that hold nothing but the one below them; one
// layer turned, one stretched, each moved now and then, and one lane holding a zone of its own
// every other while), and the zones at the root lie under one holder.
Journal RunBusyTrack(bool exact, int dynamics, unsigned seed, bool layered = false) {
  Journal journal;
  World w;
  w.System<Physics2D>().SetExactPlacement(exact);
  std::mt19937 rng(seed);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };

  std::vector<SceneObject*> actors;
  for (int i = 0; i < dynamics; ++i) {
    SceneObject& actor = w.CreateObject("Actor" + std::to_string(i));
    actor.transform().SetLocalPosition({uni(-3, 3), uni(-2, 0), 0});
    actor.AddComponent<Rigidbody2D>();
    AddBox(actor, {uni(0.3f, 1), uni(0.5f, 1.6f)});
    actor.AddComponent<Recorder>(journal);
    actor.AddComponent<Mover>(Vec3{uni(-0.5f, 0.5f), uni(0.5f, 1.5f), 0});  // drifts through the lanes
    if (i % 3 != 2) actor.AddComponent<Spin>(uni(-150, 150));  // its bounds change as it turns
    actors.push_back(&actor);
  }

  SceneObject& sweeper = w.CreateObject("Sweeper");  // a kinematic body crossing the track
  sweeper.transform().SetLocalPosition({-6, -2, 0});
  sweeper.AddComponent<Rigidbody2D>().bodyType = engine::BodyType::Kinematic;
  AddBox(sweeper, {0.5f, 0.5f});
  sweeper.AddComponent<Recorder>(journal);
  sweeper.AddComponent<Mover>(Vec3{1.1f, 0.3f, 0});

  int made = 0;  // zones made by handlers
  std::vector<SceneObject*> tracks;
  std::vector<engine::Ref<SceneObject>> barriers, zones;
  auto makeZone = [&](SceneObject* parent, const std::string& name, int kind) -> SceneObject& {
    SceneObject& z = w.CreateObject(name, parent);
    z.transform().SetLocalPosition({uni(-0.5f, 0.5f), uni(-0.5f, 0.5f), 0});
    AddBox(z, {uni(0.1f, 2), uni(0.1f, 2)}, {uni(-0.3f, 0.3f), 0});
    Recorder& r = z.AddComponent<Recorder>(journal);
    // Handlers that change the scene during delivery.
    if (kind == 0)
      r.action = [&, parent](Recorder& self, Collider2D&, bool begin) {
        if (!begin || made >= 40) return;
        SceneObject& n = w.CreateObject("N" + std::to_string(made++), parent);
        n.transform().SetLocalPosition(self.transform().localPosition() + Vec3{0.1f, 0.1f, 0});
        AddBox(n, {0.8f, 0.8f});
        n.AddComponent<Recorder>(journal);
      };
    else if (kind == 1)
      r.action = [](Recorder& self, Collider2D&, bool begin) {
        if (begin) self.world().Destroy(self.object());
      };
    else if (kind == 2)
      r.action = [](Recorder& self, Collider2D&, bool begin) {
        if (!begin) self.object().SetActive(false);
      };
    zones.push_back(z.ref());
    return z;
  };

  const float speeds[] = {-4.7f, -2.3f, -3.1f};
  std::vector<SceneObject*> layers;
  SceneObject* laneZone = nullptr;
  for (int track = 0; track < 3; ++track) {
    SceneObject* lane = nullptr;
    if (layered) {
      SceneObject& layer = w.CreateObject("Layer" + std::to_string(track));
      layer.transform().SetLocalPosition({0.3f * static_cast<float>(track), 0.1f, 0});
      if (track == 0) layer.transform().SetLocalRotation(3);
      if (track == 2) layer.transform().SetLocalScale({1.1f, 0.9f, 1});
      layers.push_back(&layer);
      lane = &w.CreateObject("Lane" + std::to_string(track), &layer);
      if (track == 0) {
        laneZone = &w.CreateObject("LaneZone", lane);
        AddBox(*laneZone, {1, 4});
        laneZone->AddComponent<Recorder>(journal);
      }
    }
    SceneObject& t = w.CreateObject("Track" + std::to_string(track), lane);
    t.transform().SetLocalPosition({2, 0, 0});
    t.transform().SetLocalRotation(track == 1 ? 7.0f : 0.0f);
    t.AddComponent<Mover>(Vec3{speeds[track], 0, 0});
    if (track == 2) t.AddComponent<Wobble>();
    tracks.push_back(&t);
    for (int i = 0; i < 60; ++i) {
      const std::string id = std::to_string(track) + "_" + std::to_string(i);
      SceneObject& b = w.CreateObject("B" + id, &t);
      b.transform().SetLocalPosition({uni(0, 60), uni(-2, 3), 0});
      b.transform().SetLocalRotation(uni(0, 1) < 0.3f ? uni(-40, 40) : 0.0f);
      if (uni(0, 1) < 0.3f) b.transform().SetLocalScale({uni(-1.5f, 1.5f), uni(0.5f, 2), 1});
      SceneObject* holder = &b;
      if (i % 5 == 0) {  // one link deeper
        holder = &w.CreateObject("H" + id, &b);
        holder->transform().SetLocalPosition({uni(-1, 1), 0, 0});
        holder->transform().SetLocalRotation(uni(-90, 90));
      }
      makeZone(holder, "Z" + id, i % 6);
      if (i % 2 == 0) makeZone(holder, "Y" + id, 5);
      if (i % 7 == 0) b.AddComponent<Mover>(Vec3{-1.5f, 0, 0});  // slides along its track
      barriers.push_back(b.ref());
    }
  }
  SceneObject* free = layered ? &w.CreateObject("Free") : nullptr;
  for (int i = 0; i < 24; ++i) {  // zones at the root, a few of them moving
    SceneObject& z = makeZone(free, "R" + std::to_string(i), 5);
    z.transform().SetLocalPosition({uni(-10, 40), uni(-3, 3), 0});
    if (i % 6 == 0) z.AddComponent<Mover>(Vec3{-2, 0.2f, 0});
  }

  engine::Ref<SceneObject> squashed;
  for (int step = 0; step < 1200; ++step) {
    w.Frame(kFrame);
    std::erase_if(zones, [](const engine::Ref<SceneObject>& z) { return !z.live(); });  // handlers destroy some
    if (step % 37 == 0) {
      SceneObject& z = *zones[pick(zones.size())];
      z.SetActive(!z.activeSelf());
    }
    if (step % 43 == 0) {  // reshaped
      auto* c = zones[pick(zones.size())]->GetComponent<BoxCollider2D>();
      c->SetSize({uni(0.1f, 3), uni(0.1f, 3)});
      c->SetOffset({uni(-1, 1), uni(-1, 1)});
    }
    for (SceneObject* a : actors)  // drifted out of the lanes: back in at the bottom, in one jump
      if (const Vec3 p = a->transform().localPosition(); p.y > 3) a->transform().SetLocalPosition({p.x, -2.5f, 0});
    if (step % 41 == 0) {  // a track jumps to another place along it, a body jumps
      tracks[pick(tracks.size())]->transform().SetLocalPosition({uni(-50, 2), uni(-1, 1), 0});
      SceneObject* a = actors[pick(actors.size())];
      a->transform().SetLocalPosition({uni(-4, 4), uni(-2, 2), 0});
    }
    if (step % 59 == 0) {  // a barrier moves to another track
      barriers[pick(barriers.size())]->SetParent(tracks[pick(tracks.size())], step % 2 == 0);
    }
    if (layered && step % 29 == 0) laneZone->SetActive(!laneZone->activeSelf());
    if (layered && step % 53 == 0)
      layers[pick(layers.size())]->transform().SetLocalPosition({uni(-1, 1), uni(-0.5f, 0.5f), 0});
    if (step % 97 == 0) {  // a parent squashed flat, then restored
      if (squashed) {
        squashed->transform().SetLocalScale({1, 1, 1});
        squashed.reset();
      } else {
        squashed = barriers[pick(barriers.size())];
        squashed->transform().SetLocalScale({0, 1, 1});
      }
    }
  }
  return journal;
}

class Placement : public testing::TestWithParam<std::tuple<int, unsigned, bool>> {};

TEST_P(Placement, LeavingFarStaticBodiesOutReportsTheSameAsPlacingEveryBody) {
  const auto [dynamics, seed, layered] = GetParam();
  const Journal exact = RunBusyTrack(true, dynamics, seed, layered);
  const Journal lazy = RunBusyTrack(false, dynamics, seed, layered);
  // The scene is busy enough to mean something: zones of every kind are met (a meeting is heard
  // by both sides), those made by handlers among them.
  for (const char* kind : {"Z", "Y", "R", "N"})
    EXPECT_GE(std::count_if(exact.begin(), exact.end(), [&](const Hit& h) { return h.receiver.starts_with(kind); }), 2)
        << kind;
  // A pair ends only after it began, once (a collider switched off or destroyed ends its pairs
  // unheard, so a pair may begin again without an end between).
  for (const Journal* journal : {&exact, &lazy}) {
    std::set<std::pair<std::string, std::string>> touching;
    for (const Hit& h : *journal)
      if (h.begin)
        touching.insert({h.receiver, h.other});
      else
        ASSERT_EQ(touching.erase({h.receiver, h.other}), 1u) << h << (journal == &exact ? " (exact)" : " (lazy)");
  }
  for (std::size_t i = 0; i < std::min(exact.size(), lazy.size()); ++i) {
    const Hit& a = exact[i];
    const Hit& b = lazy[i];
    ASSERT_TRUE(a.receiver == b.receiver && a.other == b.other && a.begin == b.begin && a.step == b.step)
        << "event " << i << ": " << a << " vs " << b;
  }
  ASSERT_EQ(lazy.size(), exact.size());
}

// One character; a few; more than are tested one by one (their union is used then); each in
// ten scenes, with many roots and with few.
INSTANTIATE_TEST_SUITE_P(DynamicBodies, Placement,
                         testing::Combine(testing::Values(1, 3, 12), testing::Range(1u, 11u), testing::Bool()));

TEST_F(PhysicsTest, ChangingThePlacementBeginsTheOverlapsThatHoldAnewWithoutAnEnd) {
  MakeActor();
  MakeZone(nullptr, "Zone", {0.5f, 0, 0}, {1, 1});
  SceneObject& far = MakeZone(nullptr, "Far", {9, 0, 0}, {1, 1});
  Physics2D& physics = w.System<Physics2D>();
  StepTo(2);
  // A change begins the overlap anew (both sides hear it); the same setting again does nothing.
  const std::pair<bool, std::size_t> changes[] = {{true, 2}, {false, 2}, {false, 0}, {true, 2}};
  for (const auto& [exact, begins] : changes) {
    SCOPED_TRACE(exact);
    physics.SetExactPlacement(exact);
    journal.clear();
    StepTo(w.time().fixedStepCount + 2);
    EXPECT_EQ(Count("Actor", true) + Count("Zone", true), begins);
    EXPECT_EQ(Count("Actor", false), 0u);
    EXPECT_EQ(Count("Far", true), 0u);
    far.transform().SetLocalPosition({-0.5f, 0, 0});  // placed anew under either setting: met
    StepTo(w.time().fixedStepCount + 1);
    EXPECT_EQ(Count("Far", true), 1u);
    far.transform().SetLocalPosition({9, 0, 0});
    StepTo(w.time().fixedStepCount + 1);
    EXPECT_EQ(Count("Far", false), 1u);
  }
}

// A zone whose outline all but meets the character's, turned and scaled and far out or not:
// whether the step reports a begin, with placement exact or not. Where a static collider and a
// dynamic one are tested without Box2D's bodies, the closest calls are the ones to get right.
TEST(PlacementAtTheEdge, OutlinesThatAllButMeetTouchOrNotAsWithEveryBodyPlaced) {
  struct Case {
    float zoneTurn, actorTurn, parentScale, at;
  };
  const Case cases[] = {{0, 0, 1, 0},    {30, 0, 1, 0},   {90, 0, 1, 0},   {180, 0, 1, 0}, {0, 45, 1, 0},
                        {-20, 15, 1, 0}, {0, 0, 2.5f, 0}, {0, 0, 1, 1000}, {30, 0, 1, 900}};
  const float gaps[] = {-1e-3f, -2e-4f, -1e-4f,  -5e-5f, -1e-5f, -1e-6f, -1e-7f, 0,     1e-7f, 3e-7f,
                        6e-7f,  1e-6f,  1.3e-6f, 2e-6f,  5e-6f,  1e-5f,  5e-5f,  1e-4f, 2e-4f, 1e-3f};
  int touching = 0, apart = 0;
  for (const Case& c : cases)
    for (float gap : gaps) {
      bool begun[2];
      for (const bool exact : {false, true}) {
        Journal journal;
        World w;
        w.System<Physics2D>().SetExactPlacement(exact);
        SceneObject& actor = w.CreateObject("Actor");
        actor.transform().SetLocalPosition({c.at, 0, 0});
        actor.transform().SetLocalRotation(c.actorTurn);
        actor.AddComponent<Rigidbody2D>();
        AddBox(actor, {1, 1});
        actor.AddComponent<Recorder>(journal);
        // The zone's outline reaches left `gap` short of the actor's furthest point right.
        const float r = c.actorTurn * engine::kDegToRad, z = c.zoneTurn * engine::kDegToRad;
        const float actorReach = 0.5f * (std::abs(std::cos(r)) + std::abs(std::sin(r)));
        const float zoneReach = c.parentScale * (0.25f * std::abs(std::cos(z)) + 0.5f * std::abs(std::sin(z)));
        SceneObject& parent = w.CreateObject("Parent");
        parent.transform().SetLocalScale({c.parentScale, c.parentScale, 1});
        parent.transform().SetLocalPosition({c.at + actorReach + zoneReach + gap, 0, 0});
        SceneObject& zone = w.CreateObject("Zone", &parent);
        zone.transform().SetLocalRotation(c.zoneTurn);
        AddBox(zone, {0.5f, 1});
        w.Frame(engine::Time::kFixedStep);
        begun[exact] = !journal.empty();
      }
      SCOPED_TRACE("zone turned " + std::to_string(c.zoneTurn) + ", actor turned " + std::to_string(c.actorTurn) +
                   ", scale " + std::to_string(c.parentScale) + ", at " + std::to_string(c.at) + ", gap " +
                   std::to_string(gap));
      EXPECT_EQ(begun[false], begun[true]);
      ++(begun[true] ? touching : apart);
    }
  // Both answers come up among the closest calls.
  EXPECT_GT(touching, 20);
  EXPECT_GT(apart, 20);
}

// ---- authored from templates ----------------------------------------------------------------

TEST(Physics2DAuthoring, TemplatesSetTheFields) {
  World w({.assetRoots = {ORVANE_FIXTURES}});
  SceneObject* o = w.Instantiate("Physics/Character");
  ASSERT_NE(o, nullptr);
  auto* rb = o->GetComponent<Rigidbody2D>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->bodyType, engine::BodyType::Kinematic);
  auto* box = o->GetComponent<BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size(), (Vec2{0.5f, 1.5f}));
  EXPECT_EQ(box->offset(), (Vec2{0, 0.75f}));
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_EQ(w.System<Physics2D>().colliderCount(), 1u);
}

TEST(Physics2DAuthoring, UnknownBodyTypeWarnsAndIsDynamic) {
  testsupport::TempAssets assets;
  assets.Write("Prefabs/Odd.prefab",
               R"({ "name": "Odd", "components": [ { "type": "Rigidbody2D", "bodyType": "wobbly" } ] })");
  engine::LogCapture log;
  Journal journal;
  World w({.assetRoots = {assets.root()}});
  SceneObject* odd = w.Instantiate("Prefabs/Odd");
  ASSERT_NE(odd, nullptr) << "the template loads";
  SceneObject& a = *odd;
  EXPECT_EQ(a.GetComponent<Rigidbody2D>()->bodyType, engine::BodyType::Dynamic);
  AddBox(a, {1, 1});
  a.AddComponent<Recorder>(journal);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                      "/components/0/bodyType: expected \"dynamic\", \"kinematic\" or \"static\"; the default is kept"),
            1u);
  SceneObject& z = w.CreateObject("Zone");
  z.transform().SetLocalPosition({0.5f, 0, 0});
  AddBox(z, {1, 1});
  w.RunFor(0.1);
  EXPECT_EQ(journal.size(), 1u);  // dynamic against static: reported
}

}  // namespace

namespace {

// A pose that is not finite would abort the process inside Box2D: the body is left out instead.
TEST(PhysicsNonFinite, APoseThatIsNotFiniteLeavesTheBodyOutWithOneErrorLineUntilItIsFiniteAgain) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(SceneObject& holder, SceneObject& zone)> spoil;
  };
  const Case cases[] = {
      {"position infinite", [=](SceneObject&, SceneObject& z) { z.transform().SetLocalPosition({inf, 0, 0}); }},
      {"position not a number", [=](SceneObject&, SceneObject& z) { z.transform().SetLocalPosition({0, nan, 0}); }},
      {"turn infinite", [=](SceneObject&, SceneObject& z) { z.transform().SetLocalRotation(inf); }},
      {"scales that overflow together",
       [](SceneObject& h, SceneObject& z) {
         h.transform().SetLocalScale({1e38f, 1e38f, 1});
         z.transform().SetLocalScale({1e38f, 1e38f, 1});
       }},
      {"position that overflows under a scaled parent",
       [](SceneObject& h, SceneObject& z) {
         h.transform().SetLocalScale({1e30f, 1, 1});
         z.transform().SetLocalPosition({1e30f, 0, 0});
       }},
  };
  for (const bool moving : {false, true}) {
    for (const bool fromTheStart : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (moving ? ", dynamic body" : ", static body") +
                     (fromTheStart ? ", from its first enable" : ", while registered"));
        Journal journal;
        World w;
        SceneObject& actor = w.CreateObject("Actor");
        actor.AddComponent<Rigidbody2D>();
        AddBox(actor, {1, 1});
        actor.AddComponent<Recorder>(journal);
        SceneObject& holder = w.CreateObject("Holder");
        SceneObject& zone = w.CreateObject("Zone", &holder);
        if (moving) zone.AddComponent<Rigidbody2D>();
        zone.AddComponent<Recorder>(journal);
        engine::LogCapture log;
        if (fromTheStart) c.spoil(holder, zone);
        AddBox(zone, {1, 1});
        w.Frame(engine::Time::kFixedStep);
        if (!fromTheStart) {
          ASSERT_EQ(journal.size(), 2u) << "both sides hear the begin";
          c.spoil(holder, zone);
        }
        for (int i = 0; i < 5; ++i) w.Frame(engine::Time::kFixedStep);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "the collider on 'Zone' has a pose that is not finite"), 1u);
        const std::size_t before = fromTheStart ? 0u : 2u;
        EXPECT_EQ(journal.size(), before) << "left out silently: no end, no begin";

        holder.transform().SetLocalScale({1, 1, 1});
        zone.transform().SetLocalScale({1, 1, 1});
        zone.transform().SetLocalPosition({0, 0, 0});
        zone.transform().SetLocalRotation(0);
        w.Frame(engine::Time::kFixedStep);
        EXPECT_EQ(journal.size(), before + 2) << "back in: the overlap begins anew";
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
      }
    }
  }
}

}  // namespace
