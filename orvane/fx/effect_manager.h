#pragma once
// EffectManager: owner of the screen effects — the 2D rain ("RainPrefab2D", governed by the
// weather switch) and the global post-processing volume ("GlobalVolume", governed by the
// hot-pixel switch, the player's screen-effects switch) with its vignette and film grain; and,
// also behind the hot-pixel switch, the camera's shake and flash and the shade outside the
// boss's beam. The switches are read at each call; the objects are looked up among active
// objects on first use and cached. A missing volume or rain makes the operation do nothing and
// is reported once on the error log until it is found; a camera without a shake or a flash
// (a headless play field has no camera at all) quietly shows none.
#include "engine/scene/cached.h"
#include "orvane/core/singleton.h"

#include "engine/base/math.h"

namespace engine {
class FilmGrain;
class PostVolume;
class Rain2D;
class ScreenFlash;
class ScreenShake;
class ShadeOutside;
class Vignette;
}  // namespace engine

namespace Orvane {

class EffectManager : public MonoSingleton<EffectManager> {
 public:
  engine::PostVolume* GlobalValume();
  engine::Rain2D* Rain2D();
  engine::FilmGrain* FlobalFilmGrain();  // added to the profile on first use if missing
  engine::Vignette* GlobalVignette();    // likewise

  void SetValumeShow(bool isOn);
  void SetRain2DShow(bool isOn);
  /// With the weather switch on: the rain's intensity at once, or tweened over `time` seconds.
  void SetRain2DIntensity(float intensity);
  void SetRain2DIntensity(float intensity, float time);
  /// With the hot-pixel switch on: the film grain's active flag.
  void SetFilmGrain(bool isOn);
  /// With the hot-pixel switch on and isOn true: the vignette's intensity tweened to `target`
  /// over `time` seconds, or set at once.
  void SetVignetteByTween(bool isOn, float time, float target);
  void SetVignetteByTween(bool isOn, float target);

  /// The first active camera's ScreenShake and ScreenFlash; null when there is none.
  engine::ScreenShake* CameraShake();
  engine::ScreenFlash* CameraFlash();
  /// With the hot-pixel switch on: the world's picture shakes by up to `strength` pixels of a
  /// 1920-high screen, settling over `seconds`.
  void Shake(float strength, float seconds);
  /// With the hot-pixel switch on: `color` over the world's picture, fading over `seconds`.
  void Flash(engine::Color color, float seconds);
  /// Shows `shade` exactly while the hot-pixel switch is on (enabled or disabled now).
  void SetShadeShow(engine::ShadeOutside& shade);

 protected:
  void OnStart() override;

 private:
  engine::Cached<engine::PostVolume> globalValume;
  engine::Cached<engine::Rain2D> rain2D;
  engine::Cached<engine::ScreenShake> cameraShake;
  engine::Cached<engine::ScreenFlash> cameraFlash;
  engine::FilmGrain* globalFilmGrain = nullptr;  // owned by the volume's profile; refreshed at each use
  engine::Vignette* globalVignette = nullptr;
  bool reportedNoVolume = false;  // a missing object is logged once, until it is found again
  bool reportedNoRain = false;
};

}  // namespace Orvane
