/*
 * Covers MonoSingleton, whose instance is a component in the current World, the plain Singleton
 * and Singleton1, which have one instance per process, and SingletonCreator and the log switches.
 * A MonoSingleton's Instance() finds or makes an active object named "Manager", puts the component
 * on it and returns the same one until that object or its World goes. Destroying only marks an
 * object, and a later Frame removes it, so tests look at destroyPending() first and at Ref handles
 * after the frame. Plain singletons outlast a test, so where build counts matter a test has types
 * of its own.
 */
#include "orvane/core/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/world.h"
#include "orvane/core/res_manager.h"
#include "orvane/core/timer_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/fx/audio_manager.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/ui/ui_manager.h"
#include "tests/support/temp_assets.h"

namespace Orvane::SingletonTest {

constexpr float kFrame = 1.0f / 60.0f;

// Two manager types standing in for the game's managers; the first notes its hooks.
class AlphaManager : public MonoSingleton<AlphaManager> {
 public:
  // Raised by the hooks below, so a test can tell a hook that ran twice from one that did not run.
  int created = 0;
  int enabled = 0;
  int updates = 0;

 protected:
  void OnCreate() override { ++created; }
  void OnEnable() override { ++enabled; }
  void OnUpdate() override { ++updates; }
};

// A second manager type, needed to see that different managers end up on one shared object.
class BetaManager : public MonoSingleton<BetaManager> {};

// A bystander: placed next to a manager, it shows whether removing a duplicate takes its
// neighbours along.
class Marker : public engine::Component {};

/// Every object of the tree named `name`, active or not.
std::vector<engine::SceneObject*> AllNamed(const engine::World& world, const std::string& name) {
  std::vector<engine::SceneObject*> out;
  // A std::function, because the lambda has to call itself by name. It visits a parent before its
  // children and the roots in order, so the first match is the one nearest the front of the World.
  std::function<void(engine::SceneObject&)> walk = [&](engine::SceneObject& o) {
    if (o.name() == name) out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
  };
  for (std::size_t i = 0; i < world.rootCount(); ++i) walk(*world.root(i));
  return out;
}

// Leaves out inactive objects, so a sleeping "Manager" from a scene does not count beside the one
// in use.
std::size_t ActiveNamed(const engine::World& world, const std::string& name) {
  std::size_t n = 0;
  for (engine::SceneObject* o : AllNamed(world, name))
    if (o->activeInHierarchy()) ++n;
  return n;
}

class MonoSingletonTest : public ::testing::Test {
 protected:
  // The scene files are written after the World is made; they only have to exist by the time a
  // test calls LoadScene.
  MonoSingletonTest() : world(Options()) {
    Orvane::RegisterTypes(world.types());
    assets.Write("Scenes/Next.scene", R"({"roots": [{"name": "NextRoot"}]})");
    assets.Write("Scenes/WithManager.scene",
                 R"({"roots": [{"name": "Manager", "children": [{"name": "Keep"}]}, {"name": "Other"}]})");
    assets.Write("Scenes/WithInactiveManager.scene", R"({"roots": [{"name": "Manager", "active": false}]})");
  }

  // Also used by tests that open further Worlds over the same two directories.
  engine::WorldOptions Options() const { return {.assetRoots = {assets.root()}, .dataDir = data.root()}; }

  /// Loads another scene; true when `o` is still there afterwards.
  bool SurvivesSceneLoad(engine::SceneObject& o) {
    // Taken before the load, because it turns empty once the object is destroyed, while the plain
    // reference would dangle.
    engine::Ref<engine::SceneObject> kept = o.ref();
    EXPECT_TRUE(world.LoadScene("Scenes/Next"));
    EXPECT_NE(world.Find("NextRoot"), nullptr);
    return static_cast<bool>(kept);
  }

  // Order matters here: the World's initializer calls Options(), which reads both directories, so
  // they must be declared before it. Being destroyed in reverse order, they also outlive the
  // World.
  testsupport::TempAssets assets;
  testsupport::TempAssets data;
  engine::World world;
};

TEST_F(MonoSingletonTest, FirstAccessMakesOneManagerThatEveryManagerSharesAndThatSurvivesSceneLoads) {
  EXPECT_EQ(AlphaManager::Existing(), nullptr);
  // Existing() only looks, so asking it must not have created the object.
  ASSERT_TRUE(AllNamed(world, "Manager").empty());

  AlphaManager& alpha = AlphaManager::Instance();
  engine::SceneObject& manager = alpha.object();
  EXPECT_EQ(manager.name(), "Manager");
  EXPECT_EQ(manager.parent(), nullptr);
  EXPECT_EQ(AlphaManager::Existing(), &alpha);
  // The engine drives the new component at once.
  EXPECT_EQ(alpha.created, 1);
  EXPECT_EQ(alpha.enabled, 1);

  BetaManager& beta = BetaManager::Instance();
  EXPECT_EQ(&beta.object(), &manager);
  EXPECT_EQ(&AlphaManager::Instance(), &alpha);
  EXPECT_EQ(&BetaManager::Instance(), &beta);
  EXPECT_EQ(manager.GetComponents<AlphaManager>().size(), 1u);
  EXPECT_EQ(manager.GetComponents<BetaManager>().size(), 1u);

  world.Frame(kFrame);
  EXPECT_EQ(alpha.updates, 1);
  EXPECT_EQ(AllNamed(world, "Manager").size(), 1u);

  ASSERT_TRUE(SurvivesSceneLoad(manager));
  EXPECT_EQ(&AlphaManager::Instance(), &alpha);
  EXPECT_EQ(&BetaManager::Instance(), &beta);
  EXPECT_EQ(AllNamed(world, "Manager").size(), 1u);
}

// A starting state of the World and what the first access should make of it. A "Manager" that came
// with a scene goes when the next scene loads, while one made by Instance() is kept, so survives
// is the opposite of usesSceneManager in the cases below.
struct LookupCase {
  const char* label;
  const char* scene;  // loaded first; nullptr: none
  bool destroyFirst;  // the scene's "Manager" is marked for destruction before the first access
  bool usesSceneManager;
  bool survives;
};

// gtest prints the parameter through this, so a failure shows the label instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const LookupCase& c) { return out << c.label; }

class ManagerLookupTest : public MonoSingletonTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ManagerLookupTest, TheManagersGoOnTheLiveActiveManagerOrOnANewSurvivingOne) {
  const LookupCase& c = GetParam();
  if (c.scene) {
    ASSERT_TRUE(world.LoadScene(c.scene));
  }
  std::vector<engine::SceneObject*> before = AllNamed(world, "Manager");
  // Stays null when no scene was loaded; the comparison of &manager with it is then false, as that
  // case expects.
  engine::SceneObject* placed = before.empty() ? nullptr : before.front();
  engine::Ref<engine::SceneObject> placedRef = placed ? placed->ref() : engine::Ref<engine::SceneObject>{};
  // This only marks the object. It is still there under the right name when Instance() runs, so
  // the lookup has to pass over it by its pending state.
  if (c.destroyFirst) world.Destroy(*placed);

  AlphaManager& alpha = AlphaManager::Instance();
  BetaManager& beta = BetaManager::Instance();
  engine::SceneObject& manager = alpha.object();
  EXPECT_EQ(&beta.object(), &manager);
  EXPECT_EQ(&manager == placed, c.usesSceneManager);
  EXPECT_EQ(manager.name(), "Manager");
  EXPECT_FALSE(manager.destroyPending());

  world.Frame(kFrame);
  // By now a marked "Manager" is gone, and an inactive one is not counted, so the one in use is
  // the only one left to count.
  EXPECT_EQ(ActiveNamed(world, "Manager"), 1u);
  // The inactive scene object is passed over but not removed, so its handle stays set just like
  // that of the adopted one.
  EXPECT_EQ(static_cast<bool>(placedRef), placed && !c.destroyFirst);
  if (c.usesSceneManager) {
    // The child from the scene file shows that the scene's own object was adopted with its
    // contents.
    EXPECT_NE(manager.Find("Keep"), nullptr);
  }

  // Needed because the load may free the component, after which alpha must no longer be read.
  engine::Ref<AlphaManager> alphaRef = alpha.refAs<AlphaManager>();
  EXPECT_EQ(SurvivesSceneLoad(manager), c.survives);
  EXPECT_EQ(static_cast<bool>(alphaRef), c.survives);

  // A manager lost with its scene is made anew on a new "Manager", never handed out dangling.
  AlphaManager& again = AlphaManager::Instance();
  // Addresses are compared only if the manager survived. A freed component's memory may be given
  // to the new one, so a different address could not be demanded in the other case.
  if (c.survives) {
    EXPECT_EQ(&again, &alpha);
  }
  EXPECT_FALSE(again.destroyPending());
  EXPECT_EQ(again.object().name(), "Manager");
  EXPECT_EQ(&BetaManager::Instance().object(), &again.object());
  EXPECT_EQ(ActiveNamed(world, "Manager"), 1u);
}

// Only the active scene object that is not marked gets adopted; the other three starting states
// lead to a new "Manager".
INSTANTIATE_TEST_SUITE_P(
    Scenes, ManagerLookupTest,
    ::testing::Values(LookupCase{"no Manager", nullptr, false, false, true},
                      LookupCase{"an active Manager in the scene", "Scenes/WithManager", false, true, false},
                      LookupCase{"an inactive Manager in the scene", "Scenes/WithInactiveManager", false, false, true},
                      LookupCase{"a Manager marked for destruction", "Scenes/WithManager", true, false, true}));

// One AlphaManager placed by hand before the first access. goes tells whether that access should
// destroy the object carrying it, which in the cases below holds just for the active ones.
struct Spot {
  const char* root;
  const char* child;  // nullptr: the manager is placed on the root itself
  bool active;
  bool goes;
};

struct PlacedCase {
  const char* label;
  std::vector<Spot> spots;
};

std::ostream& operator<<(std::ostream& out, const PlacedCase& c) { return out << c.label; }

class PlacedDuplicateTest : public MonoSingletonTest, public ::testing::WithParamInterface<PlacedCase> {};

TEST_P(PlacedDuplicateTest, FirstAccessDestroysActivePlacedManagersWithTheirObjects) {
  struct Placed {
    Spot spot;
    // May dangle once the frame has run, so it is only compared as an address, and only before
    // that. The handles below can be asked at any time.
    AlphaManager* manager;
    engine::Ref<engine::SceneObject> root, object, kid;
  };
  std::vector<Placed> placed;
  for (const Spot& s : GetParam().spots) {
    engine::SceneObject& root = world.CreateObject(s.root);
    // The object that carries the manager: the child if the spot names one, otherwise the root
    // itself.
    engine::SceneObject& at = s.child ? world.CreateObject(s.child, &root) : root;
    engine::SceneObject& kid = world.CreateObject("Kid", &at);
    at.AddComponent<Marker>();
    AlphaManager& m = at.AddComponent<AlphaManager>();
    // Set only after the components were added, so even the sleeping manager was attached while
    // its object was still active.
    at.SetActive(s.active);
    placed.push_back({s, &m, root.ref(), at.ref(), kid.ref()});
  }

  AlphaManager& alpha = AlphaManager::Instance();
  EXPECT_EQ(alpha.object().name(), "Manager");
  for (const Placed& p : placed) {
    // A placed manager is not adopted; the access makes a new one on "Manager".
    EXPECT_NE(&alpha, p.manager);
    // A doomed object is marked but still there until the next frame, so its handle can still be
    // followed here.
    EXPECT_EQ(p.object->destroyPending(), p.spot.goes) << p.spot.root;
  }

  world.Frame(kFrame);
  EXPECT_EQ(&AlphaManager::Instance(), &alpha);
  for (const Placed& p : placed) {
    EXPECT_EQ(static_cast<bool>(p.object), !p.spot.goes) << p.spot.root;
    EXPECT_EQ(static_cast<bool>(p.kid), !p.spot.goes) << p.spot.root;
    // A placed manager on a child takes only that child; its parent stays.
    if (p.spot.child) {
      EXPECT_TRUE(p.root) << p.spot.root;
    }
  }
  EXPECT_EQ(AllNamed(world, "Manager").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, PlacedDuplicateTest,
    ::testing::Values(PlacedCase{"a root object", {{"Placed", nullptr, true, true}}},
                      PlacedCase{"a child object", {{"Holder", "Placed", true, true}}},
                      PlacedCase{"two objects", {{"PlacedA", nullptr, true, true}, {"PlacedB", "Inner", true, true}}},
                      PlacedCase{"an inactive object", {{"Sleeping", nullptr, false, false}}}));

// The exception to the rule above: here the duplicate sits on "Manager" itself, and destroying
// that object would take the other managers and children with it. So only the component is
// removed, and a new AlphaManager is added in its place.
TEST_F(MonoSingletonTest, ADuplicatePlacedOnManagerItselfLosesOnlyThatComponent) {
  // Asking for BetaManager creates "Manager" without touching AlphaManager, so the AlphaManager
  // added by hand below is in place before that type's first access.
  BetaManager& beta = BetaManager::Instance();
  engine::SceneObject& manager = beta.object();
  engine::Ref<engine::SceneObject> managerRef = manager.ref();
  engine::Ref<Marker> marker = manager.AddComponent<Marker>().refAs<Marker>();
  engine::Ref<BetaManager> betaRef = beta.refAs<BetaManager>();
  engine::SceneObject& keep = world.CreateObject("Keep", &manager);
  engine::Ref<engine::SceneObject> keepRef = keep.ref();
  AlphaManager& duplicate = manager.AddComponent<AlphaManager>();
  engine::Ref<AlphaManager> duplicateRef = duplicate.refAs<AlphaManager>();

  AlphaManager& alpha = AlphaManager::Instance();
  EXPECT_NE(&alpha, &duplicate);
  EXPECT_EQ(&alpha.object(), &manager);
  EXPECT_TRUE(duplicate.destroyPending());
  EXPECT_FALSE(manager.destroyPending());

  world.Frame(kFrame);
  // The component goes with the frame, while its object, the Marker, the BetaManager and the child
  // named "Keep" all have to remain.
  EXPECT_FALSE(duplicateRef);
  ASSERT_TRUE(managerRef);
  EXPECT_TRUE(marker);
  EXPECT_TRUE(betaRef);
  EXPECT_TRUE(keepRef);
  EXPECT_EQ(&BetaManager::Instance(), &beta);
  EXPECT_EQ(&AlphaManager::Instance(), &alpha);
  EXPECT_EQ(manager.GetComponents<AlphaManager>().size(), 1u);
  EXPECT_EQ(AllNamed(world, "Manager").size(), 1u);
}

TEST_F(MonoSingletonTest, AnInstanceWhoseManagerIsBeingDestroyedIsMadeAnewOnAFreshManager) {
  AlphaManager& first = AlphaManager::Instance();
  engine::SceneObject& old = first.object();
  // Only marks the object, so first and old still occupy their memory during the comparisons below
  // and their addresses cannot have been reused.
  world.Destroy(old);

  AlphaManager& second = AlphaManager::Instance();
  EXPECT_NE(&second, &first);
  EXPECT_NE(&second.object(), &old);
  EXPECT_EQ(second.object().name(), "Manager");
  EXPECT_FALSE(second.object().destroyPending());
  // A type asked for the first time has to land on the fresh object too, although the doomed one
  // still bears the same name.
  EXPECT_EQ(&BetaManager::Instance().object(), &second.object());

  world.Frame(kFrame);
  EXPECT_EQ(AllNamed(world, "Manager").size(), 1u);
  EXPECT_EQ(&AlphaManager::Instance(), &second);
  EXPECT_TRUE(SurvivesSceneLoad(second.object()));
}

TEST_F(MonoSingletonTest, EachWorldHasItsOwnInstances) {
  AlphaManager& first = AlphaManager::Instance();
  // Switched on so that a shared instance would show: the one in the second World must still read
  // off.
  first.SetLogicDebug(true);
  {
    // The newest World becomes the current one, so Instance() and Existing() turn to it until the
    // block ends and it is destroyed.
    engine::World other(Options());
    ASSERT_EQ(engine::World::Current(), &other);
    EXPECT_EQ(AlphaManager::Existing(), nullptr);
    AlphaManager& second = AlphaManager::Instance();
    EXPECT_NE(&second, &first);
    EXPECT_EQ(&second.object().world(), &other);
    EXPECT_FALSE(second.LogicDebug());
    EXPECT_EQ(&AlphaManager::Instance(), &second);
    EXPECT_EQ(AllNamed(other, "Manager").size(), 1u);
  }
  // With the inner World gone, the lookup returns to the fixture's World and finds its earlier
  // instance instead of making a new one.
  EXPECT_EQ(&AlphaManager::Instance(), &first);
  EXPECT_EQ(AllNamed(world, "Manager").size(), 1u);
}

// One World after another, each freed before the next is made (where the allocator may put it
// in the freed one's place): each gets an instance of its own, never the freed one's.
TEST_F(MonoSingletonTest, AWorldMadeAfterAnotherWasFreedGetsItsOwnInstance) {
  for (int i = 0; i < 4; ++i) {
    auto other = std::make_unique<engine::World>(Options());
    AlphaManager& made = AlphaManager::Instance();
    EXPECT_EQ(&made.object().world(), other.get());
    EXPECT_FALSE(made.LogicDebug()) << "a fresh instance";
    // Leaves a mark on this instance, so that a later round handed the old one could be told from
    // a round with a fresh one.
    made.SetLogicDebug(true);
    EXPECT_EQ(&AlphaManager::Instance(), &made);
  }
  EXPECT_EQ(&AlphaManager::Instance().object().world(), &world);
}

TEST_F(MonoSingletonTest, WorldsDestroyedOutOfCreationOrderLeaveTheLookupOnALiveWorld) {
  AlphaManager& mine = AlphaManager::Instance();
  auto middle = std::make_unique<engine::World>(Options());
  // Three Worlds are alive now: the fixture's, middle and newest, in order of creation. Removing
  // middle first breaks the usual last-made, first-destroyed order.
  auto newest = std::make_unique<engine::World>(Options());
  AlphaManager& inNewest = AlphaManager::Instance();
  EXPECT_EQ(&inNewest.object().world(), newest.get());
  middle.reset();  // not the newest: the lookup stays where it was
  EXPECT_EQ(&AlphaManager::Instance(), &inNewest);
  newest.reset();  // the lookup falls back to this fixture's World, not to the freed middle one
  // Existing() is asked before Instance(), because it cannot create anything: the result must be
  // the instance made at the start.
  EXPECT_EQ(AlphaManager::Existing(), &mine);
  EXPECT_EQ(&AlphaManager::Instance(), &mine);
}

TEST(MonoSingletonWithoutWorldTest, InstanceRefusesClearlyAndExistingIsEmpty) {
  // A World left alive by another test would let Instance() succeed, so this precondition is
  // checked first.
  ASSERT_EQ(engine::World::Current(), nullptr);
  EXPECT_EQ(AlphaManager::Existing(), nullptr);
  try {
    AlphaManager::Instance();
    ADD_FAILURE() << "no exception";
  } catch (const std::logic_error& e) {
    // Only part of the text is searched for, which leaves room for the namespaces in front of the
    // class name. The next test compares the whole message.
    EXPECT_NE(std::string(e.what()).find("AlphaManager::Instance() needs a World"), std::string::npos) << e.what();
  }
}

// Every singleton the game reaches through Instance(), with no World alive: the documented
// error naming it (SDKManager, on an object of its own, used to dereference a null World).
TEST(MonoSingletonWithoutWorldTest, EverySingletonOfTheGameRefusesTheSameWay) {
  ASSERT_EQ(engine::World::Current(), nullptr);
  struct Case {
    const char* name;
    std::function<void()> instance;
  };
  // The lambdas put off each call until it runs inside the try block below.
  const Case cases[] = {
      {"TimerManager", [] { TimerManager::Instance(); }},   {"ResManager", [] { ResManager::Instance(); }},
      {"UserManager", [] { UserManager::Instance(); }},     {"GameManager", [] { GameManager::Instance(); }},
      {"UIManager", [] { UIManager::Instance(); }},         {"AudioManager", [] { AudioManager::Instance(); }},
      {"EffectManager", [] { EffectManager::Instance(); }}, {"SDKManager", [] { SDKManager::Instance(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.instance();
      ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
      // For TimerManager the whole text is "Orvane::TimerManager::Instance() needs a World, and
      // none is alive".
      EXPECT_EQ(std::string(e.what()),
                std::string("Orvane::") + c.name + "::Instance() needs a World, and none is alive");
    }
  }
}

// ---- plain singletons and the creator ------------------------------------------------------

class Plain : public Singleton<Plain> {
 public:
  static inline int built = 0;
  Plain() { ++built; }
};

class Locked : public Singleton1<Locked> {
 public:
  static inline std::atomic<int> built{0};
  Locked() {
    ++built;
    std::this_thread::yield();
  }
};

// Has the same body as Locked but is a type of its own. An instance is built once per process, so
// the race needs a type whose Instance() nobody has called yet.
class Raced : public Singleton1<Raced> {
 public:
  // Atomic, because a double build would raise it from two threads at once.
  static inline std::atomic<int> built{0};
  Raced() {
    ++built;
    // Gives other threads a chance to run while the instance is half built, which makes a missing
    // lock more likely to show.
    std::this_thread::yield();
  }
};

class Flaky : public Singleton1<Flaky> {
 public:
  static inline int attempts = 0;
  // The count goes up before the throw, so the failed build is included: the first attempt makes
  // it 1 and throws, the second makes it 2 and succeeds.
  Flaky() {
    if (++attempts == 1) throw std::runtime_error("first build fails");
  }
};

TEST(PlainSingletonTest, InstanceIsBuiltOnceAndTheSameOnEveryCall) {
  Plain& a = Plain::Instance();
  EXPECT_EQ(&Plain::Instance(), &a);
  EXPECT_EQ(Plain::built, 1);

  Locked& b = Locked::Instance();
  EXPECT_EQ(&Locked::Instance(), &b);
  EXPECT_EQ(Locked::built.load(), 1);
}

TEST(PlainSingletonTest, RacingFirstCallersOfTheLockedVariantShareOneInstance) {
  constexpr int kThreads = 8;
  // Holds each thread back until all eight have arrived, so that their first calls fall as close
  // together as possible.
  std::latch go(kThreads);
  std::vector<Raced*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      go.arrive_and_wait();
      // Each thread writes only its own slot of a vector sized beforehand, so no lock is needed,
      // and the joins below make the results visible here.
      seen[static_cast<std::size_t>(i)] = &Raced::Instance();
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(Raced::built.load(), 1);
  for (Raced* r : seen) EXPECT_EQ(r, &Raced::Instance());
}

TEST(PlainSingletonTest, AFailedBuildOfTheLockedVariantIsTriedAgainOnTheNextCall) {
  // Depends on Flaky being untouched so far, since a finished instance would be returned without a
  // throw.
  EXPECT_THROW(Flaky::Instance(), std::runtime_error);
  Flaky& f = Flaky::Instance();
  EXPECT_EQ(Flaky::attempts, 2);
  EXPECT_EQ(&Flaky::Instance(), &f);
  // Still one failed and one good build: the call above returned the finished instance without
  // building again.
  EXPECT_EQ(Flaky::attempts, 2);
}

class Hooked : public ISingleton {
 public:
  int inits = 0;
  void OnInit() override { ++inits; }
};

// Has an OnInit of its own but is no ISingleton: the creator must not call it.
class Unhooked {
 public:
  int inits = 0;
  void OnInit() { ++inits; }
};

// Both a Singleton and an ISingleton, so that the creator's path and the Instance() path can be
// compared on one type.
class Made : public Singleton<Made>, public ISingleton {
 public:
  int inits = 0;
  void OnInit() override { ++inits; }
};

TEST(SingletonCreatorTest, EachCreateIsANewObjectAndOnlyISingletonsGetOnInit) {
  std::unique_ptr<Hooked> a = SingletonCreator::Create<Hooked>();
  std::unique_ptr<Hooked> b = SingletonCreator::Create<Hooked>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Both objects are still alive, so different addresses do mean different objects.
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->inits, 1);
  EXPECT_EQ(b->inits, 1);

  std::unique_ptr<Unhooked> u = SingletonCreator::Create<Unhooked>();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->inits, 0);

  // The creator keeps nothing: a singleton type built through it is not its Instance.
  std::unique_ptr<Made> made = SingletonCreator::Create<Made>();
  EXPECT_NE(made.get(), &Made::Instance());
  EXPECT_EQ(made->inits, 1);
  // Instance() does not run the creator's hook, so its object stays at 0 while the one built
  // through the creator has 1.
  EXPECT_EQ(Made::Instance().inits, 0);
}

// ---- log switches ----------------------------------------------------------------------------

/// Fresh switches are off; each setter moves only its own switch.
template <class T>
void CheckSwitches(T& s) {
  // Needs an instance whose switches have not been moved yet. It leaves LogicDebug off and
  // LogEnable on.
  EXPECT_FALSE(s.LogicDebug());
  EXPECT_FALSE(s.LogEnable());
  struct Step {
    bool debug;  // true: SetLogicDebug, false: SetLogEnable
    bool value;
    bool wantDebug, wantEnable;
  };
  // Read as debug/enable, the steps go on/off, on/on, off/on, off/off and off/on again. All four
  // combinations occur, and each step moves one switch while the other must hold its value.
  const Step steps[] = {
      {true, true, true, false},    {false, true, true, true},  {true, false, false, true},
      {false, false, false, false}, {false, true, false, true},
  };
  for (const Step& st : steps) {
    if (st.debug)
      s.SetLogicDebug(st.value);
    else
      s.SetLogEnable(st.value);
    EXPECT_EQ(s.LogicDebug(), st.wantDebug);
    EXPECT_EQ(s.LogEnable(), st.wantEnable);
  }
}

// These two types are used by the next test alone, so their switches are still in the initial
// state when it starts.
class PlainSwitches : public Singleton<PlainSwitches> {};
class LockedSwitches : public Singleton1<LockedSwitches> {};

TEST(LogSwitchTest, PlainSingletonsStoreTheirSwitchesAndNothingElse) {
  PlainSwitches& p = PlainSwitches::Instance();
  // With T given as IS, the object is bound to an IS reference and the switches are worked through
  // that type.
  CheckSwitches<IS>(p);
  EXPECT_EQ(&PlainSwitches::Instance(), &p);
  LockedSwitches& l = LockedSwitches::Instance();
  CheckSwitches<IS>(l);
  EXPECT_EQ(&LockedSwitches::Instance(), &l);
}

TEST_F(MonoSingletonTest, ComponentSingletonsStoreTheirSwitchesAndNothingElse) {
  AlphaManager& alpha = AlphaManager::Instance();
  engine::SceneObject& manager = alpha.object();
  // Counted after the manager was made, so its own component is already included.
  const std::size_t components = manager.componentCount();
  CheckSwitches(alpha);
  EXPECT_EQ(&AlphaManager::Instance(), &alpha);
  // Moving the switches must not add a component, disable the manager or run OnEnable again;
  // enabled still holds the 1 from its creation.
  EXPECT_EQ(manager.componentCount(), components);
  EXPECT_TRUE(alpha.isActiveAndEnabled());
  EXPECT_EQ(alpha.enabled, 1);
  // Through the virtual setters too.
  MonoSingleton<AlphaManager>& base = alpha;
  base.SetLogEnable(true);
  EXPECT_TRUE(alpha.LogEnable());
  EXPECT_FALSE(alpha.LogicDebug());
}

}  // namespace Orvane::SingletonTest
