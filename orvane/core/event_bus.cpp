#include "orvane/core/event_bus.h"

#include "engine/scene/types.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace Orvane {

std::string QualifiedClassName(const std::type_info& type) {
  const std::string cpp = engine::DemangledName(type);
  std::string name;
  name.reserve(cpp.size());
  for (std::size_t i = 0; i < cpp.size(); ++i) {
    if (cpp[i] == ':' && i + 1 < cpp.size() && cpp[i + 1] == ':') {
      name += '.';
      ++i;
    } else {
      name += cpp[i];
    }
  }
  return name;
}

std::size_t Subscription::GetHashCode() const {
  return std::hash<const void*>{}(subscriber) + std::hash<const void*>{}(subscriberMethod);
}

void HandlerTable::Add(SubscriberMethod::Invoker invoker, PayloadType eventType, const SubscribeAttribute& marker) {
  for (const SubscriberMethod& m : methods)
    if (m.MethodInfo() == invoker) return;  // one method, one handler: the first declaration counts
  methods.emplace_back(marker.Code(), invoker, eventType, marker.Sticky());
}

const SubscriberClass& SubscriberMethodFinder::Checked(const SubscriberClass& cached, const std::type_info& type) {
  // Two classes can share a qualified name (classes of unnamed namespaces); handing one
  // class's invokers to objects of the other would call members on the wrong type.
  if (cached.type != std::type_index(type)) throw EventBusError("订阅失败 : 类名冲突" + cached.name);
  return cached;
}

const SubscriberClass& SubscriberMethodFinder::Find(const Orvane::Subscriber& subscriber) {
  const std::type_info& type = typeid(subscriber);
  std::string key = QualifiedClassName(type);
  {
    std::lock_guard guard(lock);
    if (auto it = methodCache.find(key); it != methodCache.end()) return Checked(*it->second, type);
  }

  HandlerTable table;
  subscriber.DeclareHandlers(table);
  if (table.methods.empty()) throw EventBusError("订阅失败 : " + key);
  auto built = std::make_unique<const SubscriberClass>(SubscriberClass{key, type, std::move(table.methods)});

  std::lock_guard guard(lock);
  // A list built meanwhile by another thread wins; every caller gets the one cached object.
  auto [it, added] = methodCache.try_emplace(std::move(key), std::move(built));
  return Checked(*it->second, type);
}

const SubscriberClass* SubscriberMethodFinder::Cached(const std::string& name) const {
  std::lock_guard guard(lock);
  auto it = methodCache.find(name);
  return it == methodCache.end() ? nullptr : it->second.get();
}

EventBus::EventBus() { eventQueue.reserve(16); }

void EventBus::Register(Orvane::Subscriber& subscriber) {
  const SubscriberClass& type = subscriberMethodFinder.Find(subscriber);
  std::lock_guard guard(lock);
  for (const SubscriberMethod& m : type.methods) Subscriber(subscriber, m);
  typesBySubscriber[&subscriber].type = &type;
}

void EventBus::Subscriber(Orvane::Subscriber& subscriber, const SubscriberMethod& subscriberMethod) {
  const PayloadType eventType = subscriberMethod.EventType();
  const Subscription subscription(subscriber, subscriberMethod);
  DropRemoved(eventType);
  std::vector<Subscription>& list = subscriptionsByEventType[eventType].entries;
  if (std::find(list.begin(), list.end(), subscription) != list.end())
    throw EventBusError("订阅失败 : 重复订阅" + QualifiedClassName(typeid(subscriber)));
  list.push_back(subscription);
  typesBySubscriber[&subscriber].eventTypes.push_back(eventType);
}

void EventBus::UnRegister(Orvane::Subscriber& subscriber) {
  std::lock_guard guard(lock);
  auto it = typesBySubscriber.find(&subscriber);
  if (it == typesBySubscriber.end()) return;
  for (PayloadType eventType : it->second.eventTypes) UnRegisterByEventType(subscriber, eventType);
  typesBySubscriber.erase(it);
}

void EventBus::UnRegisterByEventType(const Orvane::Subscriber& subscriber, PayloadType eventType) {
  SubscriptionList& list = subscriptionsByEventType[eventType];
  if (eventType != walking) {
    std::erase_if(list.entries, [&](const Subscription& s) { return s.subscriber == &subscriber || !s.subscriber; });
    list.removed = 0;
    return;
  }
  // The delivery in progress walks this list by index: blank the entries instead of erasing.
  for (Subscription& s : list.entries) {
    if (s.subscriber == &subscriber) {
      s.subscriber = nullptr;
      ++list.removed;
    }
  }
}

void EventBus::DropRemoved(PayloadType eventType) {
  SubscriptionList& list = subscriptionsByEventType[eventType];
  if (list.removed == 0 || eventType == walking) return;
  std::erase_if(list.entries, [](const Subscription& s) { return !s.subscriber; });
  list.removed = 0;
}

bool EventBus::IsRegister(const std::type_info& type) const {
  const std::string name = QualifiedClassName(type);
  std::lock_guard guard(lock);
  for (const auto& [subscriber, registration] : typesBySubscriber)
    if (registration.type && registration.type->name == name) return true;
  return false;
}

void EventBus::Post(int code, EventPayload eventObject) {
  if (!isPosting && queueHead > 0) {
    // Left over by a failed Post: move the waiting events to the front, keeping the storage.
    eventQueue.erase(eventQueue.begin(), eventQueue.begin() + static_cast<std::ptrdiff_t>(queueHead));
    queueHead = 0;
  }
  eventQueue.emplace_back(code, eventObject);
  if (isPosting) return;  // the Post already draining the queue delivers it

  isPosting = true;
  try {
    while (queueHead < eventQueue.size()) {
      const EventObject event = eventQueue[queueHead++];  // a copy: handlers may grow the queue
      PostSingleEventForEventType(event.Code(), event.EObject());
    }
  } catch (...) {
    isPosting = false;
    throw;
  }
  eventQueue.clear();
  queueHead = 0;
  isPosting = false;
}

void EventBus::PostSingleEventForEventType(int code, const EventPayload& eventObject) {
  const PayloadType eventType = eventObject.index();
  if (eventType == kMissingPayload)
    throw EventBusError("EventBus.Post: event " + std::to_string(code) + " has no payload");
  SubscriptionList& list = subscriptionsByEventType[eventType];
  // The subscriptions as they stand now; those added by handlers wait for the next event.
  const std::size_t count = list.entries.size();
  if (count == 0) return;

  struct Walk {
    PayloadType& walking;
    ~Walk() { walking = kMissingPayload; }
  } walk{walking};
  walking = eventType;
  for (std::size_t i = 0; i < count; ++i) {
    // Indexed afresh each time: a handler may have grown (and moved) the list.
    const Subscription& entry = list.entries[i];
    if (entry.code == code && entry.subscriber) InvokeSubscriber(entry, eventObject);
  }
}

void EventBus::InvokeSubscriber(const Subscription& subscription, const EventPayload& eventObject) {
  // Both read before the call: the handler may move the list `subscription` lives in.
  const SubscriberMethod::Invoker invoke = subscription.invoke;
  invoke(*subscription.subscriber, eventObject);
}

}  // namespace Orvane
