#pragma once
// The World: owner of the scene tree and of everything that runs it — the frame loop, time,
// the scheduler of delayed calls and routines, world systems (physics, tweens, ...), the
// resource store and the platform services. One World is current at a time (the game's static
// lookups use it).
//
//   engine::World world({.assetRoots = {"Assets/Resources"}});  world.LoadScene("Scenes/Main"); world.RunFor(5);
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/random.h"
#include "engine/base/type_key.h"
#include "engine/input/input.h"
#include "engine/platform/inbox.h"
#include "engine/platform/platform.h"
#include "engine/scene/object.h"
#include "engine/scene/types.h"
#include "engine/time/time.h"

namespace engine {

struct Content;
class Resources;
struct Template;
struct TemplateNode;

/// A subsystem the frame loop drives at fixed points. Created on first use by World::System<T>(),
/// which needs T(World&); T may set kOrder to run its Late phase before (< 0) or after (>= 0)
/// the World's delayed calls and routines. The frame loop calls a system only in the phases
/// its type overrides (publicly).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void FixedStep(float /*step*/) {}  // after the fixed-step hooks (physics)
  virtual void Input() {}                    // UI pointer events
  virtual void Late(float /*dt*/) {}         // timers, tweens, animations
  virtual void Render() {}

  /// The phases above, as bits of a system type's set.
  enum Phase : std::uint8_t { kFixedStep = 1, kInput = 2, kLate = 4, kRender = 8 };
  /// The phases T overrides.
  template <class T>
  static constexpr std::uint8_t PhasesOf() {
    std::uint8_t phases = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedStep), void (WorldSystem::*)(float)>) phases |= kFixedStep;
    if constexpr (!std::is_same_v<decltype(&T::Input), void (WorldSystem::*)()>) phases |= kInput;
    if constexpr (!std::is_same_v<decltype(&T::Late), void (WorldSystem::*)(float)>) phases |= kLate;
    if constexpr (!std::is_same_v<decltype(&T::Render), void (WorldSystem::*)()>) phases |= kRender;
    return phases;
  }
};

/// Backend seam: draws the World once per frame (the headless backend has none).
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(World& world) = 0;
};

struct WorldOptions {
  std::vector<std::filesystem::path> assetRoots = {};  // earlier roots win
  /// Content shared with other Worlds (engine/content/content.h), its asset roots in place of
  /// `assetRoots`; none: the World makes its own over `assetRoots`.
  std::shared_ptr<Content> content = nullptr;
  std::filesystem::path dataDir = DefaultDataDir();
  /// `dataDir` is a tool's throw-away folder (Platform::scratchData).
  bool scratchData = false;
  std::uint64_t seed = 0x0C0FFEE;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The World whose frame is running; between frames, the World created last of those still
  /// alive, whatever order Worlds are destroyed in (nullptr when none is alive).
  static World* Current();

  // Objects.
  /// A new empty active object, a root or the last child of `parent`.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  /// Deep-copies a template (as a root, or the last child of `parent` keeping the template's
  /// local values); its components are created and enabled before this returns when active.
  SceneObject& Instantiate(const Template& t, SceneObject* parent = nullptr);
  /// Loads the template at resource path `path`; nullptr (and nothing created) when missing or
  /// malformed.
  SceneObject* Instantiate(std::string_view path, SceneObject* parent = nullptr);
  /// Marks the object and its subtree; the end-of-frame flush disables them, calls OnDestroy
  /// (children first) and frees them. Safe to call twice or from any hook.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  /// Keeps a root object (and its subtree) through scene loads.
  void SurviveSceneLoad(SceneObject& root);
  /// Replaces every root not marked to survive with the roots of the scene file at `path`.
  /// Inside a frame the swap happens at the end-of-frame flush, otherwise at once.
  /// False (and nothing changed) when the scene is missing or malformed.
  bool LoadScene(std::string_view path);

  // Global lookups (active objects only, in tree order).
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  /// The first active object, in tree order, for which `pred` holds.
  SceneObject* FindIf(const std::function<bool(const SceneObject&)>& pred) const;
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    ForEachActive([&](SceneObject& o) {
      for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = *o.component(i);
        if (T* t = c.As<T>(); t && !c.destroyPending()) out.push_back(t);
      }
      return true;
    });
    return out;
  }
  std::size_t rootCount() const;
  /// The one copy of a tag's text that the objects carrying it share.
  const std::string& InternTag(std::string tag);
  SceneObject* root(std::size_t i) const;

  // The frame loop.
  /// Runs one frame of `frameSeconds` real time.
  void Frame(float frameSeconds);
  /// Runs frames of `frameSeconds` until `gameSeconds` of game time have passed (Time::Reached).
  void RunFor(double gameSeconds, float frameSeconds = 1.0f / 60.0f);

  // Services.
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  ComponentTypes& types();
  Resources& resources();
  Random& random() { return random_; }
  Input& input() { return input_; }
  Inbox& inbox() { return inbox_; }
  Platform& platform() { return platform_; }
  void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
  /// Hears of the changes of watched transforms (Transform::Watch); the physics system's index.
  TransformWatcher* transformWatcher() const { return transformWatcher_; }
  void SetTransformWatcher(TransformWatcher* watcher) { transformWatcher_ = watcher; }
  /// Counts the changes that can alter how a world direction maps into an object's space: a
  /// transform turned or scaled anew, an object given a new parent. What a transform remembers of
  /// its chain of ancestors holds while the count stays (Transform::InverseTransformDirection).
  std::uint64_t shapeChanges() const { return shapeChanges_; }
  void CountShapeChange() { ++shapeChanges_; }

  template <class T>
  T& System() {
    if (T* found = FindSystem<T>()) return *found;
    int order = 0;
    if constexpr (requires { T::kOrder; }) order = T::kOrder;
    auto s = std::make_unique<T>(*this);
    T& ref = *s;
    AddSystem(TypeKey<T>(), std::move(s), order, WorldSystem::PhasesOf<T>());
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    return static_cast<T*>(SystemAt(TypeKey<T>()));
  }

  /// Delivers a trigger contact to the enabled components of `target`; `other` is the collider
  /// it touched. Used by the physics system after each step.
  void DeliverTrigger(SceneObject& target, Collider2D& other, bool begin);

  /// Calls `method` on every component of `object` whose type registers it; the count called.
  /// A component whose method takes a value that `value` does not convert to is not called and
  /// not counted (a warning names it).
  int CallMethod(SceneObject& object, std::string_view method, const Value& value);

 private:
  friend class SceneObject;
  friend class Component;
  friend class Scheduler;
  struct Impl;  // engine/internal/world_impl.h

  WorldSystem* SystemAt(std::size_t key) const;
  void AddSystem(std::size_t key, std::unique_ptr<WorldSystem> system, int order, std::uint8_t phases);
  /// Calls `fn` on the active objects in tree order until it returns false.
  void ForEachActive(const std::function<bool(SceneObject&)>& fn) const;

  // The services handed out above; the rest is the Impl's.
  Time time_;
  std::shared_ptr<Content> content_;
  Random random_;
  Input input_;
  Inbox inbox_;
  Platform platform_;
  Renderer* renderer_ = nullptr;
  TransformWatcher* transformWatcher_ = nullptr;
  std::uint64_t shapeChanges_ = 1;  // above 0, which no remembered chain holds
  std::unique_ptr<Impl> impl_;  // last: the scene goes before the services it uses
};

}  // namespace engine
