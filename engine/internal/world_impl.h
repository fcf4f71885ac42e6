#pragma once
// What the World keeps behind its surface: the scene tree's roots, the walks of the frame's
// hooks, what waits for the end-of-frame flush, the scheduler and the systems. engine/scene's
// world.cpp runs it; scene objects, components and the scheduler reach it as the World's
// friends (the tree's roots, reconciling after a change, delayed calls and routines). Nothing outside engine/ sees it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/internal/scheduler.h"
#include "engine/scene/handle.h"
#include "engine/scene/world.h"

namespace engine {

struct Template;
struct TemplateNode;

struct World::Impl {
  explicit Impl(World& w) : world(w), scheduler(w) {}

  struct Delivery {
    int answered = 0;   // components whose type registers the method
    int delivered = 0;  // of those, the ones called
  };
  struct SystemEntry {
    std::unique_ptr<WorldSystem> system;
    int order;
    std::uint8_t phases;  // WorldSystem::Phase bits
  };
  /// The systems each phase calls, in order.
  struct PhaseLists {
    std::vector<WorldSystem*> fixedStep, input, render;
    std::vector<std::pair<WorldSystem*, int>> late;  // with their order
  };
  /// The components one walked hook (OnFixedStep, OnUpdate) is called on: those whose type has
  /// the hook (TypeFacts), in the order they were enabled; a slot is null once its component is
  /// freed. Component::walkSlot_[walk] is each member's slot.
  struct Walk {
    int index;  // into Component::walkSlot_
    std::vector<Component*> members;
    bool holes = false;  // a member was disabled or freed since the last compaction
  };
  /// Pre-order handles of a subtree, for a walk whose hooks may change the tree. Walks nest (a
  /// hook that activates something walks again), so each has a list of its own, borrowed from
  /// a pool that keeps the room of small lists: a frame that activates objects allocates
  /// nothing once warm.
  class Snapshot {
   public:
    Snapshot(Impl& impl, SceneObject& root);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }
    auto rbegin() const { return list_.rbegin(); }
    auto rend() const { return list_.rend(); }

   private:
    Impl& impl_;
    std::vector<Ref<SceneObject>> list_;
  };

  // Lifecycle plumbing.
  SceneObject& Build(const TemplateNode& node, SceneObject* parent);
  void Reconcile(SceneObject& root);
  void ReconcileComponent(Component& c);
  void RunPendingStarts();
  /// Lists `c` in the walks of the hooks its type has (when enabled).
  void JoinWalks(Component& c);
  /// `c` no longer reports enabled: its slots are dropped at the next compaction.
  void LeaveWalks(Component& c);
  /// `c` is being freed: its slots read as null from now on.
  void UnlistFromWalks(Component& c);
  void RunHooks(Walk& walk, void (Component::*hook)(), std::string_view name);
  void Compact(Walk& walk);
  Delivery Call(SceneObject& object, std::string_view method, const Value& value);
  void DeliverInbox();
  void FlushDestroyed();
  /// Marks the object, its components and everything below for destruction.
  void MarkDestroyed(SceneObject& object);
  void Free(SceneObject& object);
  /// Stops the routines of every component at or below `object` and takes them out of the walks.
  void Unhook(SceneObject& object);
  void UnlistSubtree(SceneObject& object);
  void StopRoutinesBelow(SceneObject& object);
  void FreeComponent(Component& c);
  void ApplyPendingScene();
  const PhaseLists& PhaseSystems() {
    if (systemsChanged) ListPhases();
    return phaseSystems;
  }
  void ListPhases();

  World& world;
  double accumulator = 0;
  bool inFrame = false;
  std::unordered_set<std::string> tags;  // before roots: the objects refer to these texts
  std::vector<std::unique_ptr<SceneObject>> roots;
  Walk fixedStepWalk{0, {}};
  Walk updateWalk{1, {}};
  std::vector<Ref<Component>> pendingStarts;
  std::vector<std::vector<Ref<SceneObject>>> snapshotPool;  // emptied lists for Snapshot
  std::vector<Ref<SceneObject>> pendingDestroy;
  std::vector<Ref<Component>> pendingComponentDestroy;
  std::shared_ptr<const Template> pendingScene;
  Scheduler scheduler;
  std::vector<WorldSystem*> systemIndex;  // by TypeKey; null: none of that type
  std::vector<SystemEntry> systems;       // sorted by order
  // What a phase walks: systems as it stood when the phase began, so a system created by a
  // callback inside a phase neither shifts nor repeats the walk; it joins at the next phase.
  PhaseLists phaseSystems;
  bool systemsChanged = false;
};

}  // namespace engine
