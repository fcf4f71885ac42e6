#pragma once
// Screen effects: 2D rain, a post-processing volume with vignette and film-grain overrides, a
// shade outside a lit area, and the camera's shake and flash. These hold the parameters and
// visibility the game sets; a renderer reads them to draw. An effect is shown while its object
// is active in the hierarchy and the component enabled.
//
//   { "type": "PostVolume", "profile": { "Vignette": { "intensity": 0.4 }, "FilmGrain": {} } }
//   { "type": "ShadeOutside", "points": [-1, 0, 1, 0, 4, -9, -4, -9], "color": "#00000038" }
//   camera.GetComponent<engine::ScreenShake>()->Shake(24, 0.35f);   // on the camera's object
//   camera.GetComponent<engine::ScreenFlash>()->Flash({1, 0.1f, 0.1f, 0.45f}, 0.35f);
//
// Shakes and flashes run on game time (World::time().time), so a replayed session draws the
// same frames.
//
// In an authored profile, every parameter given is overridden (in force); the rest keep their
// defaults, not in force.
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"
#include "engine/scene/object.h"
#include "engine/scene/types.h"

namespace engine {

/// 2D rain over the scene; intensity 0 (none) to 1 (heaviest).
class Rain2D : public Component {
 public:
  float intensity() const { return intensity_; }
  /// Clamped to [0, 1]; a value that is not a number is ignored.
  void SetIntensity(float intensity);
  bool visible() const { return isActiveAndEnabled(); }

 private:
  float intensity_ = 0;
};

/// Darkens the screen outside a convex polygon of its object (a beam of light, say) while it is
/// shown: "points" [x0, y0, x1, y1, ...] in the object's local units, "color" the darkness.
class ShadeOutside : public Component {
 public:
  std::vector<Vec2> points;
  Color color{0, 0, 0, 0.25f};

  void SetPointList(const std::vector<float>& xy);
  /// At least three points, finite, making a convex polygon (either way round).
  static std::optional<FieldError> CheckPointList(const std::vector<float>& xy);
  bool visible() const { return isActiveAndEnabled(); }
};

/// A short shake of the world's picture (the UI stays still), on the object of the camera it is
/// drawn through. Shake(strength, seconds) starts one, replacing a shake still running: the view
/// moves up to `strength` pixels of a 1920-pixel-high screen (scaled with the screen), easing to
/// rest over `seconds`.
class ScreenShake : public Component {
 public:
  /// Non-finite or negative values are taken as 0 (no shake).
  void Shake(float strength, float seconds);
  /// The view's offset at game time `now`, pixels of a 1920-high screen; (0, 0) at rest.
  Vec2 Offset(double now) const;
  bool visible() const { return isActiveAndEnabled(); }

 private:
  double start_ = 0;
  float strength_ = 0, seconds_ = 0;
};

/// A flash of colour over the world's picture and the other screen effects (under the UI), on
/// the object of the camera it is drawn through. Flash(color, seconds) starts one, replacing a
/// flash still running: `color` at its alpha, fading to nothing over `seconds`.
class ScreenFlash : public Component {
 public:
  void Flash(Color color, float seconds);
  /// The colour laid over the screen at game time `now`; alpha 0 when there is none.
  Color At(double now) const;
  bool visible() const { return isActiveAndEnabled(); }

 private:
  double start_ = 0;
  Color color_{0, 0, 0, 0};
  float seconds_ = 0;
};

/// One parameter of an override: a value, and whether it is in force. Setting the value does
/// not put it in force; Override does both.
template <class T>
struct VolumeParameter {
  T value{};
  bool overrideState = false;
  void Override(T v) {
    value = v;
    overrideState = true;
  }
};

/// A float parameter kept inside [min, max]; values that are not numbers are ignored.
class ClampedFloatParameter {
 public:
  ClampedFloatParameter(float value, float min, float max) : min_(min), max_(max) { SetValue(value); }
  float value() const { return value_; }
  void SetValue(float v);
  void Override(float v) {
    SetValue(v);
    overrideState = true;
  }
  float min() const { return min_; }
  float max() const { return max_; }
  bool overrideState = false;

 private:
  float value_ = 0;
  float min_, max_;
};

/// One effect's settings inside a profile; `active` switches the whole override.
class VolumeOverride {
 public:
  virtual ~VolumeOverride() = default;
  bool active = true;
  /// Puts every parameter in force (or out of it).
  virtual void SetAllOverrides(bool state) = 0;
  virtual std::unique_ptr<VolumeOverride> Clone() const = 0;
};

class Vignette : public VolumeOverride {
 public:
  ClampedFloatParameter intensity{0, 0, 1};
  ClampedFloatParameter smoothness{0.2f, 0.01f, 1};
  VolumeParameter<Color> color{{0, 0, 0, 1}};
  VolumeParameter<Vec2> center{{0.5f, 0.5f}};
  void SetAllOverrides(bool state) override;
  std::unique_ptr<VolumeOverride> Clone() const override { return std::make_unique<Vignette>(*this); }
};

class FilmGrain : public VolumeOverride {
 public:
  ClampedFloatParameter intensity{0, 0, 1};
  ClampedFloatParameter response{0.8f, 0, 1};
  void SetAllOverrides(bool state) override;
  std::unique_ptr<VolumeOverride> Clone() const override { return std::make_unique<FilmGrain>(*this); }
};

/// The overrides of a volume, at most one of each kind. A copy has overrides of its own.
class VolumeProfile {
 public:
  VolumeProfile() = default;
  VolumeProfile(const VolumeProfile& other) {
    for (const auto& o : other.overrides_) overrides_.push_back(o->Clone());
  }
  VolumeProfile(VolumeProfile&&) = default;
  VolumeProfile& operator=(VolumeProfile other) {
    overrides_ = std::move(other.overrides_);
    return *this;
  }

  /// True and `out` set when the profile has a T.
  template <class T>
  bool TryGet(T*& out) const {
    static_assert(std::is_base_of_v<VolumeOverride, T>);
    for (const auto& o : overrides_)
      if (auto* t = dynamic_cast<T*>(o.get())) return out = t, true;
    out = nullptr;
    return false;
  }
  template <class T>
  bool Has() const {
    T* t = nullptr;
    return TryGet(t);
  }
  /// Adds a T with every parameter in force when `overrides`, else none (the default). A
  /// profile that already has a T keeps it and returns it.
  template <class T>
  T& Add(bool overrides = false) {
    T* existing = nullptr;
    if (TryGet(existing)) return *existing;
    auto o = std::make_unique<T>();
    o->SetAllOverrides(overrides);
    T& ref = *o;
    overrides_.push_back(std::move(o));
    return ref;
  }
  template <class T>
  bool Remove() {
    for (auto it = overrides_.begin(); it != overrides_.end(); ++it)
      if (dynamic_cast<T*>(it->get())) {
        overrides_.erase(it);
        return true;
      }
    return false;
  }
  std::size_t size() const { return overrides_.size(); }

 private:
  std::vector<std::unique_ptr<VolumeOverride>> overrides_;
};

/// Parses an authored profile; a problem throws JsonError at its path (a JSON pointer relative
/// to the profile object). Keys: "Vignette" {active, intensity, smoothness, color, center},
/// "FilmGrain" {active, intensity, response}.
VolumeProfile ParseVolumeProfile(const nlohmann::json& j);

/// A post-processing volume; its profile belongs to this component (instances do not share it).
class PostVolume : public Component {
 public:
  bool isGlobal = true;

  PostVolume() : profile_(std::make_unique<VolumeProfile>()) {}
  VolumeProfile& profile() { return *profile_; }
  const VolumeProfile& profile() const { return *profile_; }
  float weight() const { return weight_; }
  void SetWeight(float w);
  bool visible() const { return isActiveAndEnabled(); }

  /// The template's "profile" field arrives here; the volume takes a copy of its own.
  void SetProfile(std::shared_ptr<const VolumeProfile> profile);

 private:
  std::unique_ptr<VolumeProfile> profile_;
  float weight_ = 1;
};

}  // namespace engine
