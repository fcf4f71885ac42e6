#include "engine/scene/world.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/internal/world_impl.h"
#include "engine/scene/guarded_call.h"

namespace engine {
namespace {

// Every live World in creation order, and the one whose frame is running: Current() is the
// latter, else the last of the former.
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
World* g_framing = nullptr;

bool IsLive(const World* w) {
  const auto& live = LiveWorlds();
  return std::find(live.begin(), live.end(), w) != live.end();
}

// A destructor of a Routine's frame or a teardown hook may make objects again; they get their
// hooks in further rounds, up to this many.
constexpr int kTeardownRounds = 8;

std::size_t CountSubtree(const SceneObject& root) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < root.childCount(); ++i) n += CountSubtree(*root.child(i));
  return n;
}

void Collect(SceneObject& root, std::vector<Ref<SceneObject>>& out) {
  out.push_back(root.ref());
  for (std::size_t i = 0; i < root.childCount(); ++i) Collect(*root.child(i), out);
}

// Room a snapshot list keeps for the next walks; a larger one (a whole level) is let go.
constexpr std::size_t kKeptSnapshotRoom = 1024;

}  // namespace

World::World(WorldOptions options)
    : content_(options.content ? std::move(options.content) : std::make_shared<Content>(std::move(options.assetRoots))),
      random_(options.seed),
      impl_(std::make_unique<Impl>(*this)) {
  platform_.persistentDataPath = std::move(options.dataDir);
  platform_.scratchData = options.scratchData;
  LiveWorlds().push_back(this);
}

World::~World() {
  // Tear the scene down as a flush would: every object is disabled and gets its destroyed
  // hooks, so components leave process-wide services (the event bus) cleanly.
  for (int round = 0; round < kTeardownRounds && !impl_->roots.empty(); ++round) {
    for (std::size_t i = 0; i < impl_->roots.size(); ++i) Destroy(*impl_->roots[i]);
    impl_->FlushDestroyed();
  }
  if (!impl_->roots.empty())
    LogError("World teardown: objects were still being made after " + std::to_string(kTeardownRounds) +
             " rounds; freed without their hooks");
  // Routines left (on objects freed without hooks) end before anything they refer to goes.
  impl_->scheduler.Close();
  impl_->roots.clear();
  impl_->systems.clear();
  std::erase(LiveWorlds(), this);
  if (g_framing == this) g_framing = nullptr;
}

ComponentTypes& World::types() { return content_->types; }
Resources& World::resources() { return content_->resources; }

World* World::Current() {
  if (g_framing) return g_framing;
  const auto& live = LiveWorlds();
  return live.empty() ? nullptr : live.back();
}

// ---- objects ---------------------------------------------------------------------------

std::size_t World::rootCount() const { return impl_->roots.size(); }

SceneObject* World::root(std::size_t i) const { return impl_->roots[i].get(); }

const std::string& World::InternTag(std::string tag) { return *impl_->tags.insert(std::move(tag)).first; }

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *obj;
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(std::move(obj));
  } else {
    impl_->roots.push_back(std::move(obj));
  }
  return ref;
}

SceneObject& World::Impl::Build(const TemplateNode& node, SceneObject* parent) {
  SceneObject& o = world.CreateObject(node.Name(), parent);
  // Built inactive so that no hook runs until the whole tree exists.
  o.activeSelf_ = false;
  o.tag_ = &world.InternTag(node.Tag());
  o.transform_.SetLocalPosition(node.position);
  o.transform_.SetLocalRotation(node.rotation);
  o.transform_.SetLocalScale(node.scale);
  node.ForEachComponent([&o](const TemplateComponent& tc) {
    std::unique_ptr<Component> c = tc.type->create();
    c->facts_ = tc.type->facts;
    c->owner_ = &o;
    c->enabled_ = tc.enabled;
    for (const auto& [field, value] : tc.fields) field->set(*c, value);
    o.components_.push_back(std::move(c));
  });
  node.ForEachChild([this, &o](const TemplateNode& child) {
    SceneObject& ch = Build(child, &o);
    ch.activeSelf_ = child.active;
  });
  return o;
}

SceneObject& World::Instantiate(const Template& t, SceneObject* parent) {
  const TemplateNode& node = t.roots.front();
  SceneObject& o = impl_->Build(node, parent);
  o.activeSelf_ = node.active;
  impl_->Reconcile(o);
  return o;
}

SceneObject* World::Instantiate(std::string_view path, SceneObject* parent) {
  std::shared_ptr<const Template> t = content_->resources.LoadTemplate(path);
  if (!t) return nullptr;
  return &Instantiate(*t, parent);
}

void World::Destroy(SceneObject& object) {
  if (object.destroyPending_) return;
  impl_->MarkDestroyed(object);
  impl_->pendingDestroy.push_back(object.ref());
}

void World::Impl::MarkDestroyed(SceneObject& object) {
  object.destroyPending_ = true;
  for (auto& c : object.components_) c->destroyPending_ = true;
  for (auto& child : object.children_) MarkDestroyed(*child);
}

void World::Destroy(Component& component) {
  if (component.destroyPending_) return;
  component.destroyPending_ = true;
  impl_->pendingComponentDestroy.push_back(component.ref());
}

void World::SurviveSceneLoad(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_) root = root->parent_;
  root->surviveSceneLoad_ = true;
}

bool World::LoadScene(std::string_view path) {
  std::shared_ptr<const Template> scene = content_->resources.LoadScene(path);
  if (!scene) {
    LogError("Scene not loaded: " + std::string(path));
    return false;
  }
  for (auto& r : impl_->roots)
    if (!r->surviveSceneLoad_) Destroy(*r);
  impl_->pendingScene = std::move(scene);
  if (!impl_->inFrame) impl_->FlushDestroyed();
  return true;
}

void World::Impl::ApplyPendingScene() {
  std::shared_ptr<const Template> scene = std::move(pendingScene);
  pendingScene.reset();
  // Build every root first, then activate them in order, so that the scene's hooks can find
  // each other's objects.
  std::vector<Ref<SceneObject>> built;
  for (const TemplateNode& node : scene->roots) built.push_back(Build(node, nullptr).ref());
  for (std::size_t i = 0; i < built.size(); ++i)
    if (SceneObject* o = built[i].get()) {
      o->activeSelf_ = scene->roots[i].active;
      Reconcile(*o);
    }
}

void World::ForEachActive(const std::function<bool(SceneObject&)>& fn) const {
  // Each level of the walk is a list of siblings and the next one to visit: the stack grows
  // with the tree's depth, not with its size.
  struct Level {
    const std::vector<std::unique_ptr<SceneObject>>* siblings;
    std::size_t next;
  };
  std::vector<Level> stack{{&impl_->roots, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.siblings->size()) {
      stack.pop_back();
      continue;
    }
    SceneObject& o = *(*level.siblings)[level.next++];
    if (!o.activeSelf_) continue;
    if (!fn(o)) return;
    if (!o.children_.empty()) stack.push_back({&o.children_, 0});
  }
}

SceneObject* World::Find(std::string_view name) const {
  return FindIf([&](const SceneObject& o) { return o.name_ == name; });
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  return FindIf([&](const SceneObject& o) { return *o.tag_ == tag; });
}

SceneObject* World::FindIf(const std::function<bool(const SceneObject&)>& pred) const {
  SceneObject* found = nullptr;
  ForEachActive([&](SceneObject& o) {
    if (pred(o)) found = &o;
    return found == nullptr;  // the first one found ends the walk
  });
  return found;
}

void World::DeliverTrigger(SceneObject& target, Collider2D& other, bool begin) {
  for (std::size_t i = 0; i < target.components_.size(); ++i) {
    Component& c = *target.components_[i];
    if (!c.notifiedEnabled_ || c.destroyPending_) continue;
    if (begin)
      GuardedCall("OnTriggerBegin", &c, [&] { c.OnTriggerBegin(other); });
    else
      GuardedCall("OnTriggerEnd", &c, [&] { c.OnTriggerEnd(other); });
  }
}

int World::CallMethod(SceneObject& object, std::string_view method, const Value& value) {
  return impl_->Call(object, method, value).delivered;
}

World::Impl::Delivery World::Impl::Call(SceneObject& object, std::string_view method, const Value& value) {
  Delivery d;
  // Index walk: a handler may add components to the object.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.destroyPending_) continue;
    const ComponentType* type = world.content_->types.Of(c);
    const MethodBinding* m = type ? type->FindMethod(method) : nullptr;
    if (!m) continue;
    ++d.answered;
    bool converted = true;  // stays true when the method throws: it was called
    GuardedCall(method, &c, [&] { converted = m->call(c, value); });
    if (converted) {
      ++d.delivered;
      continue;
    }
    LogWarning("Message '" + std::string(method) + "' for '" + object.name_ + "' (" + world.content_->types.NameOf(c) +
               ") not delivered: " + std::string(DescribeValue(value)) + " does not convert to " +
               std::string(m->parameter));
  }
  return d;
}

// ---- lifecycle -------------------------------------------------------------------------

World::Impl::Snapshot::Snapshot(Impl& impl, SceneObject& root) : impl_(impl) {
  if (!impl_.snapshotPool.empty()) {
    list_ = std::move(impl_.snapshotPool.back());
    impl_.snapshotPool.pop_back();
  }
  list_.reserve(CountSubtree(root));
  Collect(root, list_);
}

World::Impl::Snapshot::~Snapshot() {
  list_.clear();
  if (list_.capacity() <= kKeptSnapshotRoom) impl_.snapshotPool.push_back(std::move(list_));
}

void World::Impl::Reconcile(SceneObject& root) {
  const Snapshot subtree(*this, root);
  for (auto& r : subtree) {
    SceneObject* o = r.get();
    if (!o) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) ReconcileComponent(*o->components_[i]);
  }
}

// Brings one component's reported state in line with its real state. Every hook is called only
// on a real transition, so a walk that meets a component already handled by a nested change
// (a hook that activated or deactivated something) calls nothing twice.
void World::Impl::ReconcileComponent(Component& c) {
  Ref<Component> keep = c.ref();
  SceneObject& o = *c.owner_;
  const bool objectActive = o.activeInHierarchy();
  if (objectActive && !c.created_ && !c.destroyPending_) {
    c.created_ = true;
    GuardedCall("OnCreate", &c, [&] { c.OnCreate(); });
    if (!keep) return;
  }
  const bool wanted = c.created_ && c.enabled_ && !c.destroyPending_ && o.activeInHierarchy();
  if (wanted && !c.notifiedEnabled_) {
    c.notifiedEnabled_ = true;
    JoinWalks(c);
    if (!c.started_ && !c.startQueued_) {
      const FrameHooks hooks = c.facts_->hooks();
      if (hooks.start || hooks.fixedStep || hooks.update) {
        c.startQueued_ = true;
        pendingStarts.push_back(c.ref());
      } else {
        c.started_ = true;  // nothing to call first and nothing to hold back: a zone, a sprite
      }
    }
    GuardedCall("OnEnable", &c, [&] { c.OnEnable(); });
  } else if (!wanted && c.notifiedEnabled_) {
    c.notifiedEnabled_ = false;
    LeaveWalks(c);
    GuardedCall("OnDisable", &c, [&] { c.OnDisable(); });
  }
  if (keep && !o.activeInHierarchy()) scheduler.StopAllOf(c);
}

void World::Impl::RunStarts() {
  // Starts queued by these hooks run in this same pass.
  for (std::size_t i = 0; i < pendingStarts.size(); ++i) {
    Component* c = pendingStarts[i].get();
    if (!c || c->started_) continue;
    if (!c->notifiedEnabled_ || c->destroyPending_) {
      c->startQueued_ = false;  // queued again when next enabled
      continue;
    }
    c->started_ = true;
    GuardedCall("OnStart", c, [&] { c->OnStart(); });
  }
  pendingStarts.clear();
  if (pendingStarts.capacity() > kKeptSnapshotRoom) pendingStarts.shrink_to_fit();  // a whole level was built
}

// A component joins only the walks of the hooks its type has (TypeFacts::hooks): a zone that
// never steps costs the walks nothing. It keeps its slot while disabled until the end-of-frame
// compaction, so one that is disabled and enabled again within a frame keeps its place.
void World::Impl::JoinWalks(Component& c) {
  const FrameHooks hooks = c.facts_->hooks();
  for (Walk* walk : {&fixedStepWalk, &updateWalk}) {
    const bool has = walk == &fixedStepWalk ? hooks.fixedStep : hooks.update;
    int& slot = c.walkSlot_[walk->index];
    if (!has || slot >= 0) continue;
    slot = static_cast<int>(walk->members.size());
    walk->members.push_back(&c);
  }
}

void World::Impl::LeaveWalks(Component& c) {
  for (Walk* walk : {&fixedStepWalk, &updateWalk})
    if (c.walkSlot_[walk->index] >= 0) walk->holes = true;
}

void World::Impl::UnlistFromWalks(Component& c) {
  for (Walk* walk : {&fixedStepWalk, &updateWalk})
    if (int& slot = c.walkSlot_[walk->index]; slot >= 0) {
      walk->members[static_cast<std::size_t>(slot)] = nullptr;
      slot = -1;
      walk->holes = true;
    }
}

// The fixed-step and per-frame walks: `hook` of every started, enabled member, in the order
// they were first enabled. Components enabled during the walk are appended past `n` and wait
// for the next walk; slots freed or disabled during it are skipped.
void World::Impl::RunWalk(Walk& walk, void (Component::*hook)(), std::string_view name) {
  const std::size_t n = walk.members.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = walk.members[i];
    if (!c || !c->notifiedEnabled_ || !c->started_ || c->destroyPending_) continue;
    GuardedCall(name, c, [&] { (c->*hook)(); });
  }
}

// Drops freed slots and members no longer enabled; nothing to do in a frame that disabled and
// freed none.
void World::Impl::Compact(Walk& walk) {
  if (!walk.holes) return;
  std::size_t w = 0;
  for (Component* c : walk.members) {
    if (!c) continue;
    if (!c->notifiedEnabled_) {
      c->walkSlot_[walk.index] = -1;
      continue;
    }
    c->walkSlot_[walk.index] = static_cast<int>(w);
    walk.members[w++] = c;
  }
  walk.members.resize(w);
  walk.holes = false;
}

void World::Impl::DeliverInbox() {
  if (!world.inbox_.Waiting()) return;
  for (InboxMessage& m : world.inbox_.Take()) {
    SceneObject* target = world.Find(m.object);
    if (!target) {
      LogWarning("Message '" + m.method + "' for missing object '" + m.object + "' dropped");
      continue;
    }
    if (Call(*target, m.method, Value(m.text)).answered == 0)
      LogWarning("Message '" + m.method + "' has no receiver on '" + m.object + "'");
  }
}

// ---- destruction -----------------------------------------------------------------------

void World::Impl::FreeDestroyed() {
  // Destroyed hooks may destroy more; loop until nothing is pending.
  while (!pendingDestroy.empty() || !pendingComponentDestroy.empty() || pendingScene) {
    std::vector<Ref<Component>> comps;
    comps.swap(pendingComponentDestroy);
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      if (c->notifiedEnabled_) {
        c->notifiedEnabled_ = false;
        LeaveWalks(*c);
        GuardedCall("OnDisable", c, [&] { c->OnDisable(); });
      }
      if (c->created_) GuardedCall("OnDestroy", c, [&] { c->OnDestroy(); });
      FreeComponent(*c);
    }

    std::vector<Ref<SceneObject>> objs;
    objs.swap(pendingDestroy);
    for (auto& r : objs) {
      SceneObject* root = r.get();
      if (!root) continue;
      const Snapshot subtree(*this, *root);
      for (auto& s : subtree)
        if (SceneObject* o = s.get())
          for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.notifiedEnabled_) {
              c.notifiedEnabled_ = false;
              LeaveWalks(c);
              GuardedCall("OnDisable", &c, [&] { c.OnDisable(); });
            }
          }
      for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)  // children first
        if (SceneObject* o = it->get())
          for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.created_) GuardedCall("OnDestroy", &c, [&] { c.OnDestroy(); });
          }
      if (r) Free(*root);
    }
    if (pendingScene && pendingDestroy.empty() && pendingComponentDestroy.empty()) ApplyPendingScene();
  }
}

void World::Impl::FreeComponent(Component& c) {
  scheduler.StopAllOf(c);
  UnlistFromWalks(c);
  auto& list = c.owner_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void World::Impl::Free(SceneObject& object) {
  Unhook(object);
  auto& list = object.parent_ ? object.parent_->children_ : roots;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
  if (it != list.end()) list.erase(it);  // frees the subtree
}

// Two walks. Taking components out of the walks runs no code of theirs, so the first one sees
// the subtree exactly as it is freed. Ending routines runs the destructors of what their frames
// hold, which may run anything: the second walk goes by index and meets the components and
// children those add (and takes those out of the walks too); a routine it misses (its object
// moved within the tree meanwhile) ends once the scheduler finds its component gone.
void World::Impl::Unhook(SceneObject& object) {
  UnlistSubtree(object);
  StopRoutinesBelow(object);
}

void World::Impl::UnlistSubtree(SceneObject& object) {
  for (auto& c : object.components_) UnlistFromWalks(*c);
  for (auto& child : object.children_) UnlistSubtree(*child);
}

void World::Impl::StopRoutinesBelow(SceneObject& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    scheduler.StopAllOf(c);
    UnlistFromWalks(c);
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) StopRoutinesBelow(*object.children_[i]);
}

// ---- systems ---------------------------------------------------------------------------

WorldSystem* World::SystemAt(std::size_t key) const {
  return key < impl_->systemIndex.size() ? impl_->systemIndex[key] : nullptr;
}

void World::AddSystem(std::size_t key, std::unique_ptr<WorldSystem> system, int order, std::uint8_t phases) {
  if (key >= impl_->systemIndex.size()) impl_->systemIndex.resize(key + 1, nullptr);
  impl_->systemIndex[key] = system.get();
  auto pos = std::upper_bound(impl_->systems.begin(), impl_->systems.end(), order,
                              [](int o, const Impl::SystemEntry& e) { return o < e.order; });
  impl_->systems.insert(pos, Impl::SystemEntry{std::move(system), order, phases});
  impl_->systemsChanged = true;
}

void World::Impl::ListPhases() {
  PhaseLists& p = phaseSystems;
  p.fixedStep.clear();
  p.input.clear();
  p.late.clear();
  p.render.clear();
  for (const SystemEntry& e : systems) {
    if (e.phases & WorldSystem::kFixedStep) p.fixedStep.push_back(e.system.get());
    if (e.phases & WorldSystem::kInput) p.input.push_back(e.system.get());
    if (e.phases & WorldSystem::kLate) p.late.emplace_back(e.system.get(), e.order);
    if (e.phases & WorldSystem::kRender) p.render.push_back(e.system.get());
  }
  systemsChanged = false;
}

// ---- the frame -------------------------------------------------------------------------

void World::Frame(float frameSeconds) {
  World* saved = g_framing;
  g_framing = this;
  Impl& impl = *impl_;
  impl.inFrame = true;
  time_.unscaledDeltaTime = frameSeconds;
  // At most what the fixed steps of one frame cover, so that the track (fixed steps) and the
  // timers, routines and tweens (game time) agree after a hitch.
  time_.deltaTime = std::min(frameSeconds * time_.timeScale, Time::kMaxFrameTime);
  time_.unscaledTime += frameSeconds;
  time_.time += time_.deltaTime;
  ++time_.frameCount;

  // 1. First-frame hooks of everything enabled since the last frame.
  impl.RunPendingStarts();

  // 2. Fixed steps: as many as this frame's game time allows (kMaxStepsPerFrame at most, as the
  //    frame time is capped), each one running the fixed-step hooks, then the systems' step
  //    (physics, whose trigger events are delivered after it).
  impl.accumulator += time_.deltaTime;
  while (impl.accumulator + 1e-7 >= Time::kFixedStep) {
    impl.accumulator -= Time::kFixedStep;
    ++time_.fixedStepCount;
    impl.RunHooks(impl.fixedStepWalk, &Component::OnFixedStep, "OnFixedStep");
    for (WorldSystem* system : impl.PhaseSystems().fixedStep) system->FixedStep(Time::kFixedStep);
  }

  // 3. Messages from the host, then input and UI pointer events.
  impl.DeliverInbox();
  for (WorldSystem* system : impl.PhaseSystems().input) system->Input();

  // 4. First-frame hooks of what steps 2 and 3 enabled, so nothing misses its first update.
  impl.RunPendingStarts();

  // 5. Per-frame hooks.
  impl.RunHooks(impl.updateWalk, &Component::OnUpdate, "OnUpdate");

  // 6. Timers (systems ordered before 0), delayed calls, routines, then tweens and animations.
  const auto& late = impl.PhaseSystems().late;
  for (auto [system, order] : late)
    if (order < 0) system->Late(time_.deltaTime);
  impl.scheduler.RunDelayedCalls();
  impl.scheduler.RunRoutines();
  for (auto [system, order] : late)
    if (order >= 0) system->Late(time_.deltaTime);

  // 7. Render.
  for (WorldSystem* system : impl.PhaseSystems().render) system->Render();
  if (renderer_) renderer_->Render(*this);

  // 8. Deferred destruction: whatever this frame destroyed is gone before the next physics step.
  impl.FlushDestroyed();
  input_.EndFrame();
  impl.inFrame = false;
  g_framing = saved && IsLive(saved) ? saved : nullptr;
}

void World::RunFor(double gameSeconds, float frameSeconds) {
  const double from = time_.time;
  const double end = from + gameSeconds;
  if (time_.timeScale <= 0) return;
  while (!Time::Reached(end, from, time_.time)) Frame(frameSeconds);
}

}  // namespace engine
