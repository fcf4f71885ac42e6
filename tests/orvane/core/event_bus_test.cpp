/*
 * Exercises an event bus that delivers a payload to the registered subscribers whose handler
 * matches both the event code and the exact payload type. Test subscribers write one line per call
 * into a shared log, and the tests compare that log with the expected sequence. A post made inside
 * a handler is queued and delivered by the outermost Post, so the log also shows ordering, changes
 * of registration in mid-delivery and what remains after an exception. Subscribers declare their
 * handlers once per class, and the bus's finder caches that list by class name.
 */
#include "orvane/core/event_bus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvane::BusTest {

using Log = std::vector<std::string>;

// Writes the number, so RoleState::Resurgence appears in the log as 2. It stands before Probe so
// that the Hit template can find it.
std::ostream& operator<<(std::ostream& out, RoleState s) { return out << static_cast<int>(s); }

/// Answers every event code of the game, plus code -1, and writes "name.Handler value" per call.
class Probe : public Subscriber {
 public:
  // The log is held by reference and has to outlive the probe.
  Probe(std::string name, Log& log) : name(std::move(name)), log(log) {}

  void Gold(int num) { Hit("Gold", num); }
  void Level(int num) { Hit("Level", num); }
  void Progress(float progress) { Hit("Progress", progress); }
  void Pause(RoleState isDie) { Hit("Pause", isDie); }
  void BossShow(bool isShow) { Hit("BossShow", isShow); }
  // Takes its argument by const reference, unlike the other handlers, and still has to match a
  // plain bool payload.
  void BossAtk(const bool& isATK) { Hit("BossAtk", isATK); }
  void Any(int num) { Hit("Any", num); }

  /// Runs after each handler call, with the handler's name.
  std::function<void(std::string_view handler)> after;

 protected:
  void DeclareHandlers(HandlerTable& table) const override {
    // Gold, Level and Any all take an int, so only the code tells them apart.
    table.On<&Probe::Gold>(EventCMD::GOLD_NUM_CHANGE);
    table.On<&Probe::Level>(EventCMD::LEVEL_CHANGE);
    table.On<&Probe::Progress>(EventCMD::LEVEL_PROGRESS);
    table.On<&Probe::Pause>(EventCMD::IS_GAME_PAUSH);
    table.On<&Probe::BossShow>(SubscribeAttribute(EventCMD::IS_BOSS_SHOW, "boss shows up"));
    table.On<&Probe::BossAtk>(EventCMD::IS_BOSS_ATK);
    // An attribute without a code stands for -1, the code that Post uses when it is given a
    // payload alone.
    table.On<&Probe::Any>(SubscribeAttribute());
  }

 private:
  // All handlers end here, so each call leaves one line. Bools are printed as 1 and 0.
  template <class V>
  void Hit(std::string_view handler, const V& value) {
    std::ostringstream line;
    line << name << '.' << handler << ' ' << value;
    log.push_back(line.str());
    // Runs after the line is logged, so a handler that throws from `after` still shows as called.
    // The check is needed because calling an empty std::function throws.
    if (after) after(handler);
  }

  std::string name;
  Log& log;
};

// Does not override DeclareHandlers, which leaves it with nothing to subscribe.
class Mute : public Subscriber {};

/// A panel base with one handler; panels derive from it.
class GoldBase : public Subscriber {
 public:
  explicit GoldBase(Log& log) : log(log) {}
  // typeid of *this gives the class of the actual object, so the line names the derived panel
  // although the handler belongs to the base.
  void GoldNumChnage(int num) { log.push_back(QualifiedClassName(typeid(*this)) + " gold " + std::to_string(num)); }

 protected:
  void DeclareHandlers(HandlerTable& table) const override {
    table.On<&GoldBase::GoldNumChnage>(EventCMD::GOLD_NUM_CHANGE);
  }
  Log& log;
};

class LevelPanel : public GoldBase {
 public:
  using GoldBase::GoldBase;
  void LevelChange(int num) { log.push_back("LevelPanel level " + std::to_string(num)); }
  // Counts the runs of DeclareHandlers. It is static and never reset, so a test has to compare it
  // with the value it had before.
  static inline int declared = 0;

 protected:
  void DeclareHandlers(HandlerTable& table) const override {
    ++declared;
    // Without this call the panel would lose the base's gold handler. Calling it first also puts
    // that handler ahead of the panel's own.
    GoldBase::DeclareHandlers(table);
    table.On<&LevelPanel::LevelChange>(EventCMD::LEVEL_CHANGE);
    // The method is already in the table under GOLD_NUM_CHANGE, so this entry is dropped and a
    // level change does not log a gold line.
    table.On<&LevelPanel::GoldNumChnage>(EventCMD::LEVEL_CHANGE);  // repeated method: first code counts
  }
};

/// Declares nothing of its own.
class PlainGoldPanel : public GoldBase {
 public:
  using GoldBase::GoldBase;
};

class EventBusTest : public ::testing::Test {
 protected:
  /// Probes named p0, p1, ... registered in order.
  std::vector<std::unique_ptr<Probe>> Probes(int count) {
    // Each probe is allocated on its own, so its address stays the same while the vector grows and
    // when it is returned.
    std::vector<std::unique_ptr<Probe>> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(std::make_unique<Probe>("p" + std::to_string(i), log));
      bus.Register(*out.back());
    }
    return out;
  }
  // Empties the log as it returns it, so each check sees only the lines since the last one.
  Log Take() { return std::exchange(log, {}); }

  Log log;
  EventBus bus;  // a bus of the test's own; nothing leaks between tests
};

// One probe answers every code, so an empty expected log means that the payload type, not a
// missing subscriber, stopped the delivery. The exception is 99999, which has no handler at all.
TEST_F(EventBusTest, DeliversByCodeAndExactPayloadType) {
  struct Case {
    int code;
    EventPayload payload;
    Log expected;
  };
  const Case cases[] = {
      {EventCMD::GOLD_NUM_CHANGE, 5, {"p0.Gold 5"}},
      {EventCMD::LEVEL_CHANGE, 7, {"p0.Level 7"}},  // same payload type as gold, other code
      {EventCMD::LEVEL_PROGRESS, 0.5f, {"p0.Progress 0.5"}},
      {EventCMD::IS_GAME_PAUSH, RoleState::Resurgence, {"p0.Pause 2"}},
      {EventCMD::IS_BOSS_SHOW, true, {"p0.BossShow 1"}},
      {EventCMD::IS_BOSS_ATK, false, {"p0.BossAtk 0"}},
      {-1, 3, {"p0.Any 3"}},
      // No conversions: the code's handler takes another payload type.
      {EventCMD::LEVEL_PROGRESS, 1, {}},
      {EventCMD::IS_GAME_PAUSH, 0, {}},
      {EventCMD::GOLD_NUM_CHANGE, 1.0f, {}},
      {EventCMD::GOLD_NUM_CHANGE, true, {}},
      {EventCMD::GOLD_NUM_CHANGE, RoleState::Death, {}},
      {EventCMD::IS_BOSS_SHOW, 1, {}},
      {EventCMD::IS_BOSS_ATK, 0.0f, {}},
      {-1, false, {}},
      {99999, 5, {}},  // nobody answers the code
  };
  auto probes = Probes(1);
  for (const Case& c : cases) {
    // Code -1 goes through the overload without a code, to check that it reaches the handler
    // declared with an empty attribute.
    if (c.code == -1)
      bus.Post(c.payload);
    else
      bus.Post(c.code, c.payload);
    EXPECT_EQ(Take(), c.expected) << "code " << c.code << ", payload type " << c.payload.index();
  }
}

TEST_F(EventBusTest, InstancesAreCalledInRegistrationOrder) {
  // Constructed and registered as b, a, c, so an order sorted by name would fail the check.
  Probe b("b", log), a("a", log), c("c", log);
  for (Probe* p : {&b, &a, &c}) bus.Register(*p);
  bus.Post(EventCMD::GOLD_NUM_CHANGE, 1);
  EXPECT_EQ(Take(), (Log{"b.Gold 1", "a.Gold 1", "c.Gold 1"}));

  bus.UnRegister(b);
  bus.Register(b);  // back at the end
  bus.Post(EventCMD::IS_BOSS_SHOW, true);
  EXPECT_EQ(Take(), (Log{"a.BossShow 1", "c.BossShow 1", "b.BossShow 1"}));
}

// The first post sets off a chain of four more. The log shows each event reaching both probes
// before the next one starts.
TEST_F(EventBusTest, EventsPostedByHandlersQueueBehindTheCurrentDelivery) {
  auto probes = Probes(2);
  Probe& p0 = *probes[0];
  Probe& p1 = *probes[1];
  p0.after = [&](std::string_view handler) {
    if (handler != "Gold") return;
    bus.Post(EventCMD::LEVEL_CHANGE, 7);
    // This line comes before any "Level" line in the log, which shows that the nested Post
    // returned without delivering.
    log.push_back(std::string("p0 posted, posting ") + (bus.IsPosting() ? "on" : "off"));
    bus.Post(EventCMD::LEVEL_PROGRESS, 0.25f);
  };
  p1.after = [&](std::string_view handler) {
    if (handler == "Gold") bus.Post(EventCMD::IS_BOSS_SHOW, true);
    // When p1 handles Level, the Progress and BossShow events are already waiting, so this one is
    // delivered last.
    if (handler == "Level") bus.Post(-1, 9);  // queued behind what p0 and p1 posted earlier
  };

  bus.Post(EventCMD::GOLD_NUM_CHANGE, 5);

  EXPECT_EQ(Take(), (Log{"p0.Gold 5", "p0 posted, posting on", "p1.Gold 5",  //
                         "p0.Level 7", "p1.Level 7",                        //
                         "p0.Progress 0.25", "p1.Progress 0.25",            //
                         "p0.BossShow 1", "p1.BossShow 1",                  //
                         "p0.Any 9", "p1.Any 9"}));
  // The outermost Post returns only after the whole chain has been delivered, with the queue empty
  // and the posting state cleared.
  EXPECT_FALSE(bus.IsPosting());
  EXPECT_EQ(bus.QueuedCount(), 0u);
}

TEST_F(EventBusTest, ChangesDuringADeliveryNeitherSkipNorAddHandlers) {
  // p0..p3 answer gold; at its first gold call, the actor changes the registrations.
  struct Case {
    // `actor` is the index of the probe that makes the change from inside its gold handler. The
    // two logs hold probe names only.
    const char* what;
    int actor;
    std::function<void(EventBus&, std::vector<std::unique_ptr<Probe>>&, Probe& fresh)> change;
    Log during;  // the gold delivery in which the change happens
    Log next;    // the following gold delivery
  };
  // Turns a list of probe indexes into a change function. The list is copied into the inner
  // lambda, which outlives this call.
  auto unregister = [](std::vector<int> targets) {
    return [targets](EventBus& bus, std::vector<std::unique_ptr<Probe>>& p, Probe&) {
      for (int t : targets) bus.UnRegister(*p[t]);
    };
  };
  // Removing p0 while p2 is being called shifts the list, yet p3 must still get its call. Removing
  // p2 while p1 is being called takes p2 out of the same delivery. A probe registered during the
  // delivery waits for the next one, and so does p2 when it is taken out and put back: it misses
  // this round and then comes last.
  const Case cases[] = {
      {"itself", 1, unregister({1}), {"p0", "p1", "p2", "p3"}, {"p0", "p2", "p3"}},
      {"itself, last", 3, unregister({3}), {"p0", "p1", "p2", "p3"}, {"p0", "p1", "p2"}},
      {"an earlier one", 2, unregister({0}), {"p0", "p1", "p2", "p3"}, {"p1", "p2", "p3"}},
      {"two earlier ones", 3, unregister({0, 2}), {"p0", "p1", "p2", "p3"}, {"p1", "p3"}},
      {"a later one", 1, unregister({2}), {"p0", "p1", "p3"}, {"p0", "p1", "p3"}},
      {"the last one", 0, unregister({3}), {"p0", "p1", "p2"}, {"p0", "p1", "p2"}},
      {"everyone", 1, unregister({0, 1, 2, 3}), {"p0", "p1"}, {}},
      {"registers a new one",
       1,
       [](EventBus& bus, auto&, Probe& fresh) { bus.Register(fresh); },
       {"p0", "p1", "p2", "p3"},
       {"p0", "p1", "p2", "p3", "new"}},
      {"re-registers a later one",
       0,
       [](EventBus& bus, auto& p, Probe&) {
         bus.UnRegister(*p[2]);
         bus.Register(*p[2]);
       },
       {"p0", "p1", "p3"},
       {"p0", "p1", "p3", "p2"}},
  };
  // Reduces the lines of one handler to the names of the probes: "p1.Gold 1" becomes "p1".
  auto names = [](const Log& lines, std::string_view handler) {
    Log out;
    for (const std::string& l : lines)
      if (l.find(handler) != std::string::npos) out.push_back(l.substr(0, l.find('.')));
    return out;
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new bus and new probes for each case, so that no registration carries over. The bus is
    // declared before the probes and so outlives them.
    EventBus local;
    Log lines;
    std::vector<std::unique_ptr<Probe>> p;
    for (int i = 0; i < 4; ++i) {
      p.push_back(std::make_unique<Probe>("p" + std::to_string(i), lines));
      local.Register(*p.back());
    }
    Probe fresh("new", lines);
    bool done = false;
    p[c.actor]->after = [&](std::string_view handler) {
      // The change happens at the actor's first gold call only; the second gold post then shows
      // its lasting effect. The handler test comes first so that other calls do not use up `done`.
      if (handler != "Gold" || std::exchange(done, true)) return;
      c.change(local, p, fresh);
    };

    local.Post(EventCMD::GOLD_NUM_CHANGE, 1);
    EXPECT_EQ(names(std::exchange(lines, {}), "Gold"), c.during);
    local.Post(EventCMD::GOLD_NUM_CHANGE, 2);
    EXPECT_EQ(names(std::exchange(lines, {}), "Gold"), c.next);
    // The other payload types' lists followed the same changes.
    local.Post(EventCMD::LEVEL_PROGRESS, 0.5f);
    EXPECT_EQ(names(std::exchange(lines, {}), "Progress"), c.next);
    // Some of these probes are no longer registered, and `fresh` is in just one case.
    // Unregistering such a probe does nothing.
    for (auto& probe : p) local.UnRegister(*probe);
    local.UnRegister(fresh);
  }
}

// In each case an exception leaves Post. The bus must then be ready for use again, with the events
// not yet started still queued, and the next Post delivers those before its own.
TEST_F(EventBusTest, AFailingDeliveryLeavesTheQueueForTheNextPost) {
  struct Case {
    const char* what;
    std::function<void(std::string_view handler)> p0;  // what p0 does after its handler
    int code;
    EventPayload payload;
    bool busError;  // EventBusError rather than the handler's own exception
    Log delivered;
    std::size_t left;
    Log next;  // delivered by the next Post (of IS_BOSS_ATK true)
  };
  // The case table is built once, before any bus exists, so its lambdas reach the bus of the
  // running case through this pointer.
  EventBus* current = nullptr;
  bool threw = false;
  const Case cases[] = {
      {"a handler throws",
       [&](std::string_view h) {
         // Both levels are queued before the throw, so two events remain. The gold event itself is
         // given up, and p1 does not get it later.
         if (h != "Gold") return;
         current->Post(EventCMD::LEVEL_CHANGE, 1);
         current->Post(EventCMD::LEVEL_CHANGE, 2);
         throw std::runtime_error("boom");
       },
       EventCMD::GOLD_NUM_CHANGE,
       5,
       false,
       {"p0.Gold 5"},  // p1 is not called
       2,
       {"p0.Level 1", "p1.Level 1", "p0.Level 2", "p1.Level 2", "p0.BossAtk 1", "p1.BossAtk 1"}},
      {"a queued event's handler throws",
       [&](std::string_view h) {
         if (h == "Gold") {
           current->Post(EventCMD::LEVEL_CHANGE, 1);
           current->Post(EventCMD::LEVEL_CHANGE, 2);
         }
         // Throws at the first Level call only, so the next Post can finish. The event being
         // delivered has already left the queue: p1 never sees Level 1, and one event remains.
         if (h == "Level" && !std::exchange(threw, true)) throw std::runtime_error("boom");
       },
       EventCMD::GOLD_NUM_CHANGE,
       5,
       false,
       {"p0.Gold 5", "p1.Gold 5", "p0.Level 1"},
       1,
       {"p0.Level 2", "p1.Level 2", "p0.BossAtk 1", "p1.BossAtk 1"}},
      {"a missing payload",
       nullptr,
       EventCMD::GOLD_NUM_CHANGE,
       std::monostate{},
       true,
       {},
       0,
       {"p0.BossAtk 1", "p1.BossAtk 1"}},
      {"a queued missing payload",
       [&](std::string_view h) {
         if (h != "Gold") return;
         // Posting an empty payload from a handler raises nothing here. The error comes out of the
         // outer Post when the event's turn arrives, after both probes have received gold. The bad
         // event is dropped, and Level 3 stays queued.
         current->Post(EventCMD::LEVEL_CHANGE, EventPayload{});
         current->Post(EventCMD::LEVEL_CHANGE, 3);
       },
       EventCMD::GOLD_NUM_CHANGE,
       5,
       true,
       {"p0.Gold 5", "p1.Gold 5"},
       1,
       {"p0.Level 3", "p1.Level 3", "p0.BossAtk 1", "p1.BossAtk 1"}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventBus local;
    current = &local;
    // An earlier case may have set it, and the throw in this case would then not happen.
    threw = false;
    Log lines;
    Probe p0("p0", lines), p1("p1", lines);
    local.Register(p0);
    local.Register(p1);
    // Empty in the case of the missing payload, where no handler runs.
    p0.after = c.p0;

    if (c.busError)
      EXPECT_THROW(local.Post(c.code, c.payload), EventBusError);
    else
      EXPECT_THROW(local.Post(c.code, c.payload), std::runtime_error);
    // If the posting state stayed on after the exception, the next Post would only queue its event
    // and deliver nothing.
    EXPECT_FALSE(local.IsPosting());
    EXPECT_EQ(local.QueuedCount(), c.left);
    EXPECT_EQ(std::exchange(lines, {}), c.delivered);

    try {
      local.Post(EventCMD::IS_BOSS_ATK, true);
    } catch (const std::runtime_error&) {
      // Turns an unexpected exception into a log line, so the comparison below fails and shows
      // what had been delivered before it.
      lines.push_back("threw");
    }
    EXPECT_EQ(lines, c.next);
    EXPECT_FALSE(local.IsPosting());
  }
}

// Covers the two refused registrations, a class without handlers and an object already registered,
// and checks that neither leaves a trace on the bus.
TEST_F(EventBusTest, RegistrationErrorsCarryTheClassName) {
  Mute mute;
  try {
    bus.Register(mute);
    // Reached only if Register did not throw. Without it the test would pass in silence.
    ADD_FAILURE() << "a class without handlers registered";
  } catch (const EventBusError& e) {
    // The class name is written with its namespaces, with dots in place of the double colons.
    EXPECT_STREQ(e.what(), "订阅失败 : Orvane.BusTest.Mute");
  }
  EXPECT_FALSE(bus.IsRegister<Mute>());
  // A class that failed to register is not kept in the finder's cache.
  EXPECT_EQ(bus.Finder().Cached("Orvane.BusTest.Mute"), nullptr);

  auto probes = Probes(1);
  try {
    bus.Register(*probes[0]);
    ADD_FAILURE() << "registered twice";
  } catch (const EventBusError& e) {
    EXPECT_STREQ(e.what(), "订阅失败 : 重复订阅Orvane.BusTest.Probe");
  }
  bus.Post(EventCMD::GOLD_NUM_CHANGE, 1);
  EXPECT_EQ(Take(), (Log{"p0.Gold 1"}));  // still subscribed once

  // After being removed the same object may register again without counting as a duplicate.
  bus.UnRegister(*probes[0]);
  bus.UnRegister(*probes[0]);  // not registered: ignored
  EXPECT_FALSE(bus.IsRegister<Probe>());
  bus.Register(*probes[0]);
  EXPECT_TRUE(bus.IsRegister<Probe>());
  bus.Post(EventCMD::GOLD_NUM_CHANGE, 2);
  EXPECT_EQ(Take(), (Log{"p0.Gold 2"}));
}

// Two classes derive from GoldBase, one adding a handler and one adding none. The test looks at
// both the cached handler lists and the calls that result.
TEST_F(EventBusTest, DerivedClassesGetTheirBasesHandlersCachedByClassName) {
  const int declaredBefore = LevelPanel::declared;
  LevelPanel a(log), b(log);
  PlainGoldPanel plain(log);
  bus.Register(a);
  bus.Register(plain);
  bus.Register(b);
  // Taking `a` out and putting it back moves it behind `b`, so the order is now plain, b, a. The
  // handler list is not built again.
  bus.UnRegister(a);
  bus.Register(a);
  EXPECT_EQ(LevelPanel::declared - declaredBefore, 1) << "the list is built once per class";

  const SubscriberClass* level = bus.Finder().Cached("Orvane.BusTest.LevelPanel");
  ASSERT_NE(level, nullptr);
  // The gold handler from the base and the level handler; the repeated gold entry is not counted.
  ASSERT_EQ(level->methods.size(), 2u);
  EXPECT_EQ(level->methods[0].Code(), EventCMD::GOLD_NUM_CHANGE);
  EXPECT_EQ(level->methods[1].Code(), EventCMD::LEVEL_CHANGE);
  const SubscriberClass* plainClass = bus.Finder().Cached("Orvane.BusTest.PlainGoldPanel");
  ASSERT_NE(plainClass, nullptr);
  EXPECT_EQ(plainClass->methods.size(), 1u);
  // No object of exactly this class was registered, so using its handlers through derived classes
  // does not cache it.
  EXPECT_EQ(bus.Finder().Cached("Orvane.BusTest.GoldBase"), nullptr);

  // Gold reaches plain, b and a in that order. Level reaches only b and a, since PlainGoldPanel
  // has no handler for it.
  bus.Post(EventCMD::GOLD_NUM_CHANGE, 30);
  bus.Post(EventCMD::LEVEL_CHANGE, 4);
  EXPECT_EQ(Take(), (Log{"Orvane.BusTest.PlainGoldPanel gold 30", "Orvane.BusTest.LevelPanel gold 30",
                         "Orvane.BusTest.LevelPanel gold 30", "LevelPanel level 4", "LevelPanel level 4"}));

  EXPECT_TRUE(bus.IsRegister<LevelPanel>());
  EXPECT_TRUE(bus.IsRegister<PlainGoldPanel>());
  EXPECT_FALSE(bus.IsRegister<GoldBase>()) << "only the exact class name counts";
  // The panels are locals and go away before the fixture's bus does, so they are taken off it
  // here. A base reference is enough to find each one.
  for (GoldBase* p : {static_cast<GoldBase*>(&a), static_cast<GoldBase*>(&b), static_cast<GoldBase*>(&plain)})
    bus.UnRegister(*p);
}

// This bus lives on after the test, so whatever is registered on it has to be removed again.
TEST(EventBusInstance, IsOneBusForTheProcess) {
  EventBus& bus = EventBus::Instance();
  EXPECT_EQ(&bus, &EventBus::Instance());
  Log log;
  Probe probe("p", log);
  bus.Register(probe);
  // Unregisters the probe however the test ends, also when a call below throws. It is declared
  // after the probe and is therefore destroyed first, while the probe still exists.
  struct Cleanup {
    EventBus& bus;
    Probe& probe;
    ~Cleanup() { bus.UnRegister(probe); }
  } cleanup{bus, probe};
  EXPECT_TRUE(bus.IsRegister<Probe>());
  // The panels were registered on another test's own bus, which does not show here.
  EXPECT_FALSE(bus.IsRegister<LevelPanel>());
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Normal);
  EXPECT_EQ(log, (Log{"p.Pause 0"}));
}

}  // namespace Orvane::BusTest
