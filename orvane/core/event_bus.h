#pragma once
// The event bus: a poster hands it an EventCMD code and one payload value; the bus calls every
// handler declared for that code and for exactly that payload type, in registration order.
//
// A subscriber class derives from Subscriber and lists its handlers in DeclareHandlers; a
// handler is a member function taking one payload (bool, int32, float or RoleState, by value
// or const reference) and returning void:
//
//   class Player : public engine::Component, public Orvane::Subscriber {
//    public:
//     void IsPaush(RoleState isDie);
//     void IsBossATK(bool isATK);
//
//    protected:
//     void DeclareHandlers(HandlerTable& table) const override {
//       table.On<&Player::IsPaush>(EventCMD::IS_GAME_PAUSH);
//       table.On<&Player::IsBossATK>(EventCMD::IS_BOSS_ATK);
//     }
//     void OnEnable() override { EventBus::Instance().Register(*this); }
//     void OnDisable() override { EventBus::Instance().UnRegister(*this); }
//   };
//
//   EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Normal);
//
// A derived class's override calls its base's DeclareHandlers first, so inherited handlers
// are included; a derived class that declares nothing of its own has its base's handlers.
// The list is built once per class and cached under the class's namespace-qualified name
// ("Orvane.Player").
//
// Posting is re-entrant: an event posted during a delivery is queued and delivered after
// everything queued before it, before the outermost Post returns. One delivery calls the
// subscriptions that existed when it began, minus those unregistered meanwhile.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include "orvane/core/event_cmd.h"
#include "orvane/core/role_state.h"
#include "orvane/core/singleton.h"

namespace Orvane {

class Subscriber;

/// One payload value. std::monostate is the missing payload: posting it fails the delivery.
using EventPayload = std::variant<std::monostate, bool, std::int32_t, float, RoleState>;

/// A payload's exact type: its alternative index in EventPayload.
using PayloadType = std::size_t;
inline constexpr std::size_t kPayloadTypeCount = std::variant_size_v<EventPayload>;

namespace detail {
template <class T, class V>
struct PayloadIndex;
template <class T, class... Ts>
struct PayloadIndex<T, std::variant<Ts...>> {
  static constexpr std::size_t value = [] {
    std::size_t i = 0;
    const bool found = ((std::is_same_v<T, Ts> ? true : (++i, false)) || ...);
    return found ? i : sizeof...(Ts);
  }();
};
}  // namespace detail

/// The PayloadType of T; kPayloadTypeCount when T is not a payload alternative.
template <class T>
inline constexpr PayloadType PayloadTypeOf = detail::PayloadIndex<T, EventPayload>::value;
inline constexpr PayloadType kMissingPayload = PayloadTypeOf<std::monostate>;

/// The bus's misuse errors: a subscriber class without handlers, a double registration,
/// a missing payload.
class EventBusError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The class name the bus uses: the namespace-qualified C++ name with "." for "::".
std::string QualifiedClassName(const std::type_info& type);

/// One queued event.
class EventObject {
 public:
  EventObject(int code, EventPayload eventObject) : code(code), eventObject(eventObject) {}
  int Code() const { return code; }
  const EventPayload& EObject() const { return eventObject; }

 private:
  int code;
  EventPayload eventObject;
};

/// The subscribe marker of one handler: its code (-1 unless given). `desc` and `priority`
/// are for readers of the code; only the code and `sticky` reach the handler record, and
/// neither priority nor sticky plays any part in delivery.
class SubscribeAttribute {
 public:
  constexpr SubscribeAttribute() = default;
  constexpr explicit SubscribeAttribute(int code) : code(code) {}
  constexpr SubscribeAttribute(int code, const char* desc) : code(code), desc(desc) {}
  constexpr SubscribeAttribute(const char* desc, int priority) : desc(desc), priority(priority) {}
  constexpr SubscribeAttribute(int code, const char* desc, int priority) : code(code), desc(desc), priority(priority) {}

  constexpr int Code() const { return code; }
  constexpr bool Sticky() const { return sticky; }
  constexpr const char* Desc() const { return desc; }
  constexpr int Priority() const { return priority; }

 private:
  int code = -1;
  bool sticky = false;  // no constructor sets it
  const char* desc = nullptr;
  int priority = 0;
};

/// One handler of one class. Records are compared by identity: the finder's cached record
/// of a class is the one every subscription of that class points at.
class SubscriberMethod {
 public:
  /// Calls the handler on a subscriber of the declaring class with the payload, whose type
  /// is the record's EventType.
  using Invoker = void (*)(Orvane::Subscriber& subscriber, const EventPayload& payload);

  SubscriberMethod(Invoker methodInfo, PayloadType eventType, bool sticky = false)
      : methodInfo(methodInfo), eventType(eventType), sticky(sticky) {}
  SubscriberMethod(int code, Invoker methodInfo, PayloadType eventType, bool sticky = false)
      : code(code), methodInfo(methodInfo), eventType(eventType), sticky(sticky) {}

  int Code() const { return code; }
  Invoker MethodInfo() const { return methodInfo; }
  PayloadType EventType() const { return eventType; }
  bool Sticky() const { return sticky; }
  int Priority() const { return priority; }

 private:
  int code = -1;
  Invoker methodInfo;
  PayloadType eventType;
  bool sticky = false;
  int priority = 0;  // nothing sets it
};

/// One handler bound to one registered object.
class Subscription {
 public:
  Subscription(Orvane::Subscriber& subscriber, const Orvane::SubscriberMethod& subscriberMethod)
      : subscriber(&subscriber),
        subscriberMethod(&subscriberMethod),
        code(subscriberMethod.Code()),
        invoke(subscriberMethod.MethodInfo()) {}

  /// nullptr once the object was unregistered during a delivery that walks this entry.
  Orvane::Subscriber* Subscriber() const { return subscriber; }
  const Orvane::SubscriberMethod& SubscriberMethod() const { return *subscriberMethod; }

  /// Equal when both bind the same object to the same cached handler record.
  bool operator==(const Subscription& other) const {
    return subscriber == other.subscriber && subscriberMethod == other.subscriberMethod;
  }
  std::size_t GetHashCode() const;

 private:
  friend class EventBus;
  Orvane::Subscriber* subscriber;
  const Orvane::SubscriberMethod* subscriberMethod;
  int code;  // the record's code and invoker, kept here for the delivery walk
  Orvane::SubscriberMethod::Invoker invoke;
};

namespace detail {
template <class M>
struct HandlerTraits : std::false_type {};
template <class C, class A, bool NE>
struct HandlerTraits<void (C::*)(A) noexcept(NE)> : std::true_type {
  using Class = C;
  using Param = A;
};
template <class C, class A, bool NE>
struct HandlerTraits<void (C::*)(A) const noexcept(NE)> : std::true_type {
  using Class = C;
  using Param = A;
};

template <auto Method>
void InvokeHandler(Subscriber& subscriber, const EventPayload& payload) {
  using Traits = HandlerTraits<decltype(Method)>;
  auto& self = static_cast<typename Traits::Class&>(subscriber);
  (self.*Method)(std::get<std::remove_cvref_t<typename Traits::Param>>(payload));
}
}  // namespace detail

/// The handler list a subscriber class fills in its DeclareHandlers.
class HandlerTable {
 public:
  /// Declares member function `Method` as the handler of `code`. A method declared again
  /// (for example by a derived class repeating its base's handler) keeps its first code.
  template <auto Method>
  void On(int code) {
    On<Method>(SubscribeAttribute(code));
  }
  template <auto Method>
  void On(const SubscribeAttribute& marker) {
    using Traits = detail::HandlerTraits<decltype(Method)>;
    static_assert(Traits::value, "a handler is a member function `void (C::*)(Payload)`");
    using Class = typename Traits::Class;
    using Param = typename Traits::Param;
    using Payload = std::remove_cvref_t<Param>;
    static_assert(std::is_base_of_v<Subscriber, Class>, "a handler's class derives from Orvane::Subscriber");
    static_assert(PayloadTypeOf<Payload> < kPayloadTypeCount && PayloadTypeOf<Payload> != kMissingPayload,
                  "a handler takes one of bool, int32, float, RoleState");
    static_assert(!std::is_reference_v<Param> || std::is_const_v<std::remove_reference_t<Param>>,
                  "a handler takes its payload by value or by const reference");
    Add(&detail::InvokeHandler<Method>, PayloadTypeOf<Payload>, marker);
  }

 private:
  friend class SubscriberMethodFinder;
  HandlerTable() = default;
  void Add(SubscriberMethod::Invoker invoker, PayloadType eventType, const SubscribeAttribute& marker);

  std::vector<SubscriberMethod> methods;
};

/// Base of every object that registers on the bus.
class Subscriber {
 public:
  virtual ~Subscriber() = default;

 protected:
  /// Lists the class's handlers. Called once per class, on the object that registers first;
  /// it must not depend on the object's state. Overrides call their base's version first.
  /// Lists nothing by default, which makes Register fail.
  virtual void DeclareHandlers(HandlerTable& table) const { (void)table; }

 private:
  friend class SubscriberMethodFinder;
};

/// One class's handlers as the finder caches them.
struct SubscriberClass {
  std::string name;  // namespace-qualified, "Orvane.Player"
  std::type_index type;
  std::vector<SubscriberMethod> methods;
};

/// Builds each class's handler list once and caches it by class name.
class SubscriberMethodFinder {
 public:
  /// The handlers of `subscriber`'s class. Throws EventBusError "订阅失败 : " + class name when
  /// the class has none (nothing is cached), and "订阅失败 : 类名冲突" + class name when a
  /// different class with the same qualified name was cached first.
  const SubscriberClass& Find(const Orvane::Subscriber& subscriber);
  /// The cached record of a class name; nullptr when that class was never found.
  const SubscriberClass* Cached(const std::string& name) const;

 private:
  static const SubscriberClass& Checked(const SubscriberClass& cached, const std::type_info& type);

  mutable std::mutex lock;  // guards methodCache; not held while a list is built
  std::unordered_map<std::string, std::unique_ptr<const SubscriberClass>> methodCache;
};

/// Used from the main thread. Register and UnRegister lock the tables while they change them;
/// Post takes no lock and is not safe to call from other threads.
class EventBus : public Singleton<EventBus> {
 public:
  EventBus();

  /// Subscribes every handler of the object's class. Throws EventBusError "订阅失败 : " +
  /// class name when the class has no handler, and "订阅失败 : 重复订阅" + class name when the
  /// object is registered already (its subscriptions stay as they were).
  void Register(Orvane::Subscriber& subscriber);
  /// Removes every subscription of the object; an object that is not registered is ignored.
  /// Safe from inside a handler.
  void UnRegister(Orvane::Subscriber& subscriber);
  /// Posts one event. Inside a delivery it only queues the event. A handler's exception (or
  /// EventBusError for a missing payload) ends the draining and reaches the caller of the
  /// outermost Post; the events still queued are delivered by the next Post.
  void Post(int code, EventPayload eventObject);
  /// Posts with code -1.
  void Post(EventPayload eventObject) { Post(-1, eventObject); }
  /// True when a registered object's class has the qualified name of `type`.
  bool IsRegister(const std::type_info& type) const;
  template <class T>
  bool IsRegister() const {
    return IsRegister(typeid(T));
  }

  bool IsPosting() const { return isPosting; }
  /// Events waiting for delivery (only non-zero inside a Post, or after a failed one).
  std::size_t QueuedCount() const { return eventQueue.size() - queueHead; }
  const SubscriberMethodFinder& Finder() const { return subscriberMethodFinder; }

 private:
  /// The subscriptions of one payload type, in registration order. An object unregistered
  /// while this list is walked leaves its entries in place with a null subscriber, so the
  /// walk's indices stay put; the next change of the list outside a delivery drops them.
  struct SubscriptionList {
    std::vector<Subscription> entries;
    std::size_t removed = 0;
  };
  struct Registration {
    const SubscriberClass* type = nullptr;
    std::vector<PayloadType> eventTypes;  // one per handler
  };

  void Subscriber(Orvane::Subscriber& subscriber, const SubscriberMethod& subscriberMethod);
  void PostSingleEventForEventType(int code, const EventPayload& eventObject);
  static void InvokeSubscriber(const Subscription& subscription, const EventPayload& eventObject);
  void UnRegisterByEventType(const Orvane::Subscriber& subscriber, PayloadType eventType);
  void DropRemoved(PayloadType eventType);

  SubscriberMethodFinder subscriberMethodFinder;
  mutable std::mutex lock;  // held by Register and UnRegister while they change the tables
  std::array<SubscriptionList, kPayloadTypeCount> subscriptionsByEventType;
  std::unordered_map<const Orvane::Subscriber*, Registration> typesBySubscriber;
  std::vector<EventObject> eventQueue;  // first in, first out from queueHead; storage is reused
  std::size_t queueHead = 0;
  bool isPosting = false;
  PayloadType walking = kMissingPayload;  // payload type whose list a delivery is walking
};

}  // namespace Orvane
