// Lookups by component type answered from each type's facts instead of a cast per lookup, and
// the walked hooks read off a type: which components the fixed-step and per-frame walks call.
#include "engine/internal/type_facts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::Component;
using engine::SceneObject;
using engine::World;

// ---- hooks read off the type ------------------------------------------------------------------

struct Counts {
  int fixed = 0, update = 0;
};

// The types from here to FinalUpdate cover the ways a hook can be declared: public, protected,
// private, inherited or in a final class. The assertions below expect access to make no
// difference.
class NoHooks : public Component {};
class PublicUpdate : public Component {
 public:
  void OnUpdate() override {}
};
class ProtectedFixedStep : public Component {
 protected:
  void OnFixedStep() override {}
};
class PrivateBoth : public Component {
  void OnUpdate() override {}
  void OnFixedStep() override {}
};
class InheritsFixedStep : public ProtectedFixedStep {};
class StartOnly : public Component {
 public:
  int starts = 0;

 protected:
  void OnStart() override { ++starts; }
};
class FinalUpdate final : public Component {
  void OnUpdate() override {}
};

// HooksOf is evaluated at compile time, so a wrong answer stops the build at the static_asserts
// below before a test runs.
template <class T>
constexpr bool kStart = Component::HooksOf<T>().start;
template <class T>
constexpr bool kFixed = Component::HooksOf<T>().fixedStep;
template <class T>
constexpr bool kUpdate = Component::HooksOf<T>().update;

static_assert(!kStart<NoHooks> && !kFixed<NoHooks> && !kUpdate<NoHooks>);
static_assert(kStart<StartOnly> && !kFixed<StartOnly> && !kUpdate<StartOnly>);
static_assert(!kStart<PublicUpdate> && !kStart<PrivateBoth>);
static_assert(!kFixed<PublicUpdate> && kUpdate<PublicUpdate>);
static_assert(kFixed<ProtectedFixedStep> && !kUpdate<ProtectedFixedStep>);
static_assert(kFixed<PrivateBoth> && kUpdate<PrivateBoth>);
// The class declares nothing itself; the hook it gets from its base must count.
static_assert(kFixed<InheritsFixedStep> && !kUpdate<InheritsFixedStep>);
static_assert(!kFixed<FinalUpdate> && kUpdate<FinalUpdate>);

// Counts its own hooks; private overrides, out of Component's sight.
class Stepper : public Component {
 public:
  // Dereferenced by both hooks without a check, so it must be set before the first frame that
  // calls them.
  Counts* counts = nullptr;

 private:
  void OnFixedStep() override { ++counts->fixed; }
  void OnUpdate() override { ++counts->update; }
};
class FixedOnly : public Component {
 public:
  Counts* counts = nullptr;

 protected:
  void OnFixedStep() override { ++counts->fixed; }
};
class DerivedStepper : public FixedOnly {};

struct AddCase {
  const char* name;
  // Each case also points the component's `counts` at the given Counts before it returns, since
  // the first frame follows at once.
  std::function<void(World&, SceneObject&, Counts&)> add;  // adds a component counting into Counts
  Counts perFrame;  // over one frame of one fixed step
};

TEST(WalkedHooks, EveryComponentWithAHookGetsItHoweverItWasAdded) {
  testsupport::TempAssets dir;
  dir.Write("Prefabs/Stepper.prefab", R"({"name":"S","components":[{"type":"Stepper"}]})");
  const AddCase cases[] = {
      {"AddComponent", [](World&, SceneObject& o, Counts& n) { o.AddComponent<Stepper>().counts = &n; }, {1, 1}},
      {"AddComponent of a type that has only one of them",
       [](World&, SceneObject& o, Counts& n) { o.AddComponent<FixedOnly>().counts = &n; },
       {1, 0}},
      {"AddComponent of a type inheriting its hook",
       [](World&, SceneObject& o, Counts& n) { o.AddComponent<DerivedStepper>().counts = &n; },
       {1, 0}},
      {"Attach of a plain Component pointer: the type is not known to the engine",
       [](World&, SceneObject& o, Counts& n) {
         auto c = std::make_unique<Stepper>();
         c->counts = &n;
         // Converted to a Component pointer first, so the static type that Attach sees no longer
         // names Stepper.
         o.Attach(std::unique_ptr<Component>(std::move(c)));
       },
       {1, 1}},
      {"instantiated from a template",
       [](World& w, SceneObject& o, Counts& n) {
         // The template can name the type because the test registers it with the world before it
         // calls `add`.
         w.Instantiate("Prefabs/Stepper", &o)->GetComponent<Stepper>()->counts = &n;
       },
       {1, 1}},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the world, so the counters are destroyed after the components that write to
    // them.
    Counts n;
    World w({.assetRoots = {dir.root()}});
    w.types().Register<Stepper>("Stepper");
    SceneObject& o = w.CreateObject("O");
    c.add(w, o, n);
    w.Frame(0);  // first-frame hooks, and a per-frame one
    // Drops what the zero-length frame counted, so the checks start from a frame of exactly one
    // fixed step.
    n = {};
    w.Frame(engine::Time::kFixedStep);
    EXPECT_EQ(n.fixed, c.perFrame.fixed);
    EXPECT_EQ(n.update, c.perFrame.update);
    o.SetActive(false);
    o.SetActive(true);  // disabled and enabled again within a frame: still walked
    w.Frame(engine::Time::kFixedStep);
    o.SetActive(false);
    w.Frame(engine::Time::kFixedStep);  // not while inactive
    o.SetActive(true);
    w.Frame(engine::Time::kFixedStep);  // and again once active
    // Three frames count: the first, the one after the quick toggle and the one after the return.
    // The frame spent inactive adds nothing, so a case with {1, 0} ends at 3 and 0.
    EXPECT_EQ(n.fixed, 3 * c.perFrame.fixed);
    EXPECT_EQ(n.update, 3 * c.perFrame.update);
    w.Destroy(o);
    w.Frame(engine::Time::kFixedStep);
    w.Frame(engine::Time::kFixedStep);
    // Two more frames after the destruction leave the count where it was: the walk has let go of
    // the component.
    EXPECT_EQ(n.fixed, 3 * c.perFrame.fixed);
  }
}

TEST(WalkedHooks, AFirstFrameHookAloneIsStillCalledOnce) {
  World w;
  SceneObject& o = w.CreateObject("O");
  StartOnly& s = o.AddComponent<StartOnly>();
  o.AddComponent<NoHooks>();  // nothing to call: started at once, no queue
  w.Frame(0);
  w.Frame(engine::Time::kFixedStep);
  // Two frames have run, yet the hook was called in one of them only.
  EXPECT_EQ(s.starts, 1);
}

TEST(WalkedHooks, ATypeFirstSeenThroughAPlainPointerLearnsItsHooksLater) {
  World w;
  // Asked for by typeid alone, which says nothing of the overrides. The reference is kept to show
  // that the record is updated in place when AddComponent brings the static type.
  const engine::TypeFacts& facts = w.types().FactsOf(typeid(FixedOnly));
  // Assuming both hooks costs a needless call at worst, while assuming none would leave out a
  // component that has one.
  EXPECT_TRUE(facts.hooks().update);  // not known yet: both
  Counts counts;
  SceneObject& o = w.CreateObject("O");
  o.AddComponent<FixedOnly>().counts = &counts;
  EXPECT_TRUE(facts.hooks().fixedStep);
  EXPECT_FALSE(facts.hooks().update);  // the same record, now exact
  w.Frame(0);
  w.Frame(engine::Time::kFixedStep);
  // The zero-length frame makes no fixed step, so the one call comes from the second frame.
  EXPECT_EQ(counts.fixed, 1);
  EXPECT_EQ(counts.update, 0);
}

// ---- lookups by type --------------------------------------------------------------------------

class Shape : public Component {};
class Box final : public Shape {};
class Circle final : public Shape {};
// Not a Component, so a lookup by this type has to go from the component to an unrelated base of
// the same object.
class Clickable {
 public:
  virtual ~Clickable() = default;
  virtual int Click() = 0;
};
// Component is not its first base: the cast adjusts the pointer.
class Button final : public Clickable, public Component {
 public:
  int Click() override { return 7; }
};

TEST(LookupsByType, FindBasesInterfacesAndExactTypesOnlyWhereTheyAre) {
  World w;
  SceneObject& a = w.CreateObject("A");
  Box& box = a.AddComponent<Box>();
  Button& button = a.AddComponent<Button>();
  SceneObject& b = w.CreateObject("B");
  Circle& circle = b.AddComponent<Circle>();
  b.AddComponent<Box>();

  // Both rounds must give the same answers, those worked out from the types and those remembered.
  for (int round = 0; round < 2; ++round) {  // the second round reads the memo
    SCOPED_TRACE(round);
    EXPECT_EQ(a.GetComponent<Shape>(), &box);
    EXPECT_EQ(a.GetComponent<Box>(), &box);
    EXPECT_EQ(a.GetComponent<Circle>(), nullptr);
    EXPECT_EQ(a.GetComponent<Button>(), &button);
    // The Clickable part and the Component part of a Button lie at different addresses; a lookup
    // that reused the Component address unadjusted would fail here and call Click through the
    // wrong part.
    ASSERT_EQ(a.GetComponent<Clickable>(), static_cast<Clickable*>(&button));
    EXPECT_EQ(a.GetComponent<Clickable>()->Click(), 7);
    EXPECT_EQ(b.GetComponent<Clickable>(), nullptr);
    // Both of b's components are Shapes: the single lookup returns the one added first, the plural
    // one returns both.
    EXPECT_EQ(b.GetComponent<Shape>(), &circle);
    EXPECT_EQ(b.GetComponents<Shape>().size(), 2u);
    // Every component matches its own base class, so the first one added is found.
    EXPECT_EQ(a.GetComponent<Component>(), &box);
    EXPECT_EQ(w.FindAll<Box>().size(), 2u);
    EXPECT_EQ(w.FindAll<Clickable>().size(), 1u);
    // The way back from the Component part to the whole Button needs the same adjustment in
    // reverse.
    EXPECT_EQ(static_cast<Component&>(button).As<Button>(), &button);
  }

  // No frame runs before the checks, so the mark alone must hide the box, even from a lookup
  // already remembered. The button left on `a` is no Shape, and b's box is the one still found.
  w.Destroy(box);
  EXPECT_EQ(a.GetComponent<Shape>(), nullptr) << "marked for destruction: no longer found";
  EXPECT_EQ(w.FindAll<Box>().size(), 1u);
}

TEST(LookupsByType, ComponentsAttachedAsPlainPointersAndFromTemplatesAreFound) {
  testsupport::TempAssets dir;
  dir.Write("Prefabs/Boxed.prefab", R"({"name":"T","components":[{"type":"Box"}]})");
  World w({.assetRoots = {dir.root()}});
  w.types().Register<Box>("Box");
  SceneObject& o = w.CreateObject("O");
  Component& attached = o.Attach(std::make_unique<Button>());
  // The dynamic_cast works out the expected address independently of the engine's lookup.
  EXPECT_EQ(o.GetComponent<Clickable>(), dynamic_cast<Clickable*>(&attached));
  SceneObject* t = w.Instantiate("Prefabs/Boxed", &o);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->GetComponent<Shape>(), nullptr);
  // `o` has no Box of its own, so the search goes down to the instantiated child; the next check
  // goes up from that child, which has no Button.
  EXPECT_EQ(o.GetComponentInChildren<Box>(), t->GetComponent<Box>());
  EXPECT_EQ(t->GetComponentInParent<Button>(), o.GetComponent<Button>());
}

}  // namespace
