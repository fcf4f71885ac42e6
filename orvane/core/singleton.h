#pragma once
// Lazily created single instances, and the two log switches every singleton carries.
//
// Singleton<T>: a plain object created on first Instance() (thread-safe one-time init).
// Singleton1<T>: the same, created under an explicit lock with a re-check inside it.
// MonoSingleton<T>: a component on the one scene object "Manager" of the current World,
// created on first Instance(); placed duplicates are destroyed.
// SharedComponent<T>: what every component kept once per World is built on (MonoSingleton, and
// SDKManager on its own object): the World's slot for T, made anew once destroyed, and the one
// error for an Instance() with no World alive (MissingWorld).
#include <atomic>
#include <deque>
#include <mutex>
#include <typeinfo>

#include "engine/scene/types.h"
#include "engine/scene/world.h"

namespace Orvane {

/// The log-switch contract.
class IS {
 public:
  virtual ~IS() = default;
  virtual bool LogicDebug() const = 0;
  virtual bool LogEnable() const = 0;
  virtual void SetLogicDebug(bool debug) = 0;
  virtual void SetLogEnable(bool enable) = 0;
};

/// Stores the log switches; nothing in the game reads them.
class S : public IS {
 public:
  bool LogicDebug() const override { return logicDebug_; }
  bool LogEnable() const override { return logEnable_; }
  void SetLogicDebug(bool debug) override { logicDebug_ = debug; }
  void SetLogEnable(bool enable) override { logEnable_ = enable; }

 private:
  bool logicDebug_ = false;
  bool logEnable_ = false;
};

template <class T>
class Singleton : public S {
 public:
  static T& Instance() { return Inner::Get(); }

 private:
  struct Inner {
    static T& Get() {
      static T INSTANCE;  // one-time initialisation, safe under concurrent first access
      return INSTANCE;
    }
  };
};

template <class T>
class Singleton1 : public S {
 public:
  static T& Instance() {
    // The unlocked read is only an early exit; acquire pairs with the release below, so a
    // caller that sees the pointer also sees the whole object.
    if (T* i = _instance.load(std::memory_order_acquire)) return *i;
    std::lock_guard lock(_lock);
    T* i = _instance.load(std::memory_order_relaxed);
    if (!i) {
      i = new T();  // a throwing constructor leaves it null for a retry
      _instance.store(i, std::memory_order_release);
    }
    return *i;
  }

 private:
  static inline std::atomic<T*> _instance{nullptr};  // lives for the process
  static inline std::mutex _lock;
};

/// Hook run once after SingletonCreator builds an object.
class ISingleton {
 public:
  virtual ~ISingleton() = default;
  virtual void OnInit() = 0;
};

template <class T>
class ISingletonFactory {
 public:
  virtual ~ISingletonFactory() = default;
  virtual T* Create() = 0;
};

class SingletonCreator {
 public:
  /// A new T on every call; OnInit() runs when T is an ISingleton. The caller owns it.
  template <class T>
  static std::unique_ptr<T> Create() {
    auto t = std::make_unique<T>();
    if constexpr (std::is_base_of_v<ISingleton, T>) static_cast<ISingleton&>(*t).OnInit();
    return t;
  }
};

/// Per-World holders of the component singletons (one World is one game process). A slot stays
/// where it is when others are added.
class MonoSingletonHolders : public engine::WorldSystem {
 public:
  explicit MonoSingletonHolders(engine::World&) {}
  template <class T>
  engine::Ref<engine::Component>& Slot() {
    const std::size_t key = engine::TypeKey<T>();
    if (key >= slots_.size()) slots_.resize(key + 1);
    return slots_[key];
  }

 private:
  std::deque<engine::Ref<engine::Component>> slots_;  // by engine::TypeKey
};

/// Finds or makes the live "Manager" object of `world` (one marked for destruction is ignored).
engine::SceneObject& ManagerObject(engine::World& world);

/// The error of `type`::Instance() called with no World alive: there is no scene to put it in.
[[noreturn]] void MissingWorld(const std::type_info& type);

/// The one T of a World, kept in the World's slot for T.
template <class T>
struct SharedComponent {
  /// The World its Instance() works in: the current one, or MissingWorld().
  static engine::World& World() {
    engine::World* world = engine::World::Current();
    if (!world) MissingWorld(typeid(T));
    return *world;
  }
  /// The live instance of `world`; else the one `make(world)` returns, remembered.
  template <class Make>
  static T& Get(engine::World& world, Make&& make) {
    // The last answer while it holds (the game's per-step code asks every step): the same
    // World, the instance alive and in play. A World made where a freed one was finds the
    // instance of the freed one gone.
    if (last_.world == &world)
      if (engine::Component* c = last_.instance.get(); c && !c->object().destroyPending()) return static_cast<T&>(*c);
    engine::Ref<engine::Component>& slot = world.System<MonoSingletonHolders>().template Slot<T>();
    engine::Component* c = slot.get();
    if (!c || c->object().destroyPending()) {
      T& made = make(world);
      c = &made;
      world.System<MonoSingletonHolders>().template Slot<T>() = made.ref();
    }
    last_ = {&world, c->ref()};
    return static_cast<T&>(*c);
  }
  /// The instance Get() would return, if it exists already; never makes one.
  static T* Existing(engine::World* world) {
    // Get()'s last answer stands for the slot: only Get() fills the slot, and it notes what it
    // put there.
    if (world && last_.world == world)
      if (engine::Component* c = last_.instance.get(); c && !c->object().destroyPending()) return static_cast<T*>(c);
    auto* holders = world ? world->FindSystem<MonoSingletonHolders>() : nullptr;
    if (!holders) return nullptr;
    engine::Component* c = holders->template Slot<T>().get();
    return c && !c->object().destroyPending() ? static_cast<T*>(c) : nullptr;
  }

 private:
  struct Last {
    engine::World* world = nullptr;
    engine::Ref<engine::Component> instance;
  };
  static inline Last last_;  // the game's components live on its main thread, as Worlds do
};

template <class T>
class MonoSingleton : public engine::Component {
 public:
  /// The one T of the current World, created on first use. A destroyed instance is made anew
  /// rather than handed out dangling. Throws std::logic_error when no World is alive: there is
  /// no scene to put it in.
  static T& Instance() { return SharedComponent<T>::Get(SharedComponent<T>::World(), Inner::Create); }
  /// The instance Instance() would return, if it exists already; never creates one.
  static T* Existing() { return SharedComponent<T>::Existing(engine::World::Current()); }

  bool LogicDebug() const { return logicDebug_; }
  bool LogEnable() const { return logEnable_; }
  virtual void SetLogicDebug(bool debug) { logicDebug_ = debug; }
  virtual void SetLogEnable(bool enable) { logEnable_ = enable; }

 private:
  struct Inner {
    static T& Create(engine::World& world) {
      // Placed duplicates go: their whole object, except "Manager" itself, which keeps every
      // other manager and loses only the duplicate component.
      for (T* placed : world.FindAll<T>()) {
        if (placed->object().name() == "Manager")
          world.Destroy(*placed);
        else
          world.Destroy(placed->object());
      }
      return ManagerObject(world).template AddComponent<T>();
    }
  };
  bool logicDebug_ = false;
  bool logEnable_ = false;
};

}  // namespace Orvane
