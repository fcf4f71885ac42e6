#include "orvane/fx/effect_manager.h"

#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/scene/world.h"
#include "engine/time/tween.h"
#include "orvane/data/user_manager.h"

namespace Orvane {
namespace {

// The component T on the active object `name`, through `cache`. A miss is logged once
// (`reported` remembers it) until the object is found again.
template <class T>
T* Lookup(engine::World& world, engine::Cached<T>& cache, const char* name, const char* component, bool& reported) {
  return cache.Get([&]() -> T* {
    engine::SceneObject* object = world.Find(name);
    T* found = object ? object->GetComponent<T>() : nullptr;
    if (found) {
      reported = false;
    } else if (!reported) {
      engine::LogError(std::string("EffectManager: no active scene object \"") + name + "\" with a " + component);
      reported = true;
    }
    return found;
  });
}

// The profile's override of kind T, added (nothing in force) when the profile has none.
template <class T>
T* OverrideOf(engine::PostVolume* volume) {
  if (!volume) return nullptr;
  T* found = nullptr;
  if (volume->profile().TryGet(found)) return found;
  return &volume->profile().Add<T>(false);
}

// The T on the object of the first active camera (the one the world is drawn through).
template <class T>
T* OnCamera(engine::World& world, engine::Cached<T>& cache) {
  return cache.Get([&]() -> T* {
    engine::SceneObject* camera =
        world.FindIf([](const engine::SceneObject& o) { return o.GetComponent<engine::Camera>() != nullptr; });
    return camera ? camera->GetComponent<T>() : nullptr;
  });
}

}  // namespace

engine::PostVolume* EffectManager::GlobalValume() {
  return Lookup(world(), globalValume, "GlobalVolume", "PostVolume", reportedNoVolume);
}

engine::Rain2D* EffectManager::Rain2D() { return Lookup(world(), rain2D, "RainPrefab2D", "Rain2D", reportedNoRain); }

// The overrides are owned by the profile; they are taken from it again at each use, so a
// volume that was replaced or an override that was removed never leaves a stale pointer here.
engine::FilmGrain* EffectManager::FlobalFilmGrain() {
  globalFilmGrain = OverrideOf<engine::FilmGrain>(GlobalValume());
  return globalFilmGrain;
}

engine::Vignette* EffectManager::GlobalVignette() {
  globalVignette = OverrideOf<engine::Vignette>(GlobalValume());
  return globalVignette;
}

void EffectManager::SetValumeShow(bool isOn) {
  if (engine::PostVolume* volume = GlobalValume()) volume->object().SetActive(isOn);
}

void EffectManager::SetRain2DShow(bool isOn) {
  if (engine::Rain2D* rain = Rain2D()) rain->object().SetActive(isOn);
}

void EffectManager::SetRain2DIntensity(float intensity) {
  if (!UserManager::Instance().WeathValue()) return;
  if (engine::Rain2D* rain = Rain2D()) rain->SetIntensity(intensity);
}

void EffectManager::SetRain2DIntensity(float intensity, float time) {
  if (!UserManager::Instance().WeathValue() || !Rain2D()) return;
  // Read and written through the property at every step; a running tween is left to run.
  world().System<engine::Tweens>().Float(
      [this] {
        engine::Rain2D* rain = Rain2D();
        return rain ? rain->intensity() : 0.0f;
      },
      [this](float v) {
        if (engine::Rain2D* rain = Rain2D()) rain->SetIntensity(v);
      },
      intensity, time, ref());
}

void EffectManager::SetFilmGrain(bool isOn) {
  if (!UserManager::Instance().HotPixelValue()) return;
  if (engine::FilmGrain* grain = FlobalFilmGrain()) grain->active = isOn;
}

void EffectManager::SetVignetteByTween(bool isOn, float time, float target) {
  if (!UserManager::Instance().HotPixelValue() || !isOn || !GlobalVignette()) return;
  world().System<engine::Tweens>().Float(
      [this] {
        engine::Vignette* vignette = GlobalVignette();
        return vignette ? vignette->intensity.value() : 0.0f;
      },
      [this](float v) {
        if (engine::Vignette* vignette = GlobalVignette()) vignette->intensity.SetValue(v);
      },
      target, time, ref());
}

void EffectManager::SetVignetteByTween(bool isOn, float target) {
  if (!UserManager::Instance().HotPixelValue() || !isOn) return;
  if (engine::Vignette* vignette = GlobalVignette()) vignette->intensity.SetValue(target);
}

engine::ScreenShake* EffectManager::CameraShake() { return OnCamera(world(), cameraShake); }

engine::ScreenFlash* EffectManager::CameraFlash() { return OnCamera(world(), cameraFlash); }

void EffectManager::Shake(float strength, float seconds) {
  if (!UserManager::Instance().HotPixelValue()) return;
  if (engine::ScreenShake* shake = CameraShake()) shake->Shake(strength, seconds);
}

void EffectManager::Flash(engine::Color color, float seconds) {
  if (!UserManager::Instance().HotPixelValue()) return;
  if (engine::ScreenFlash* flash = CameraFlash()) flash->Flash(color, seconds);
}

void EffectManager::SetShadeShow(engine::ShadeOutside& shade) {
  shade.SetEnabled(UserManager::Instance().HotPixelValue());
}

void EffectManager::OnStart() {
  if (!GlobalValume()) return;
  SetValumeShow(UserManager::Instance().HotPixelValue());
  if (Rain2D()) SetRain2DShow(UserManager::Instance().WeathValue());
}

}  // namespace Orvane
