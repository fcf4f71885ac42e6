#pragma once
// EffectManager: owner of the two screen effects — the 2D rain ("RainPrefab2D", governed by
// the weather switch) and the global post-processing volume ("GlobalVolume", governed by the
// hot-pixel switch) with its vignette and film grain. The switches are read at each call;
// the objects are looked up among active objects on first use and cached. A missing object
// makes the operation do nothing and is reported once on the error log until it is found.
#include "engine/scene/cached.h"
#include "orvane/core/singleton.h"

namespace engine {
class FilmGrain;
class PostVolume;
class Rain2D;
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

 protected:
  void OnStart() override;

 private:
  engine::Cached<engine::PostVolume> globalValume;
  engine::Cached<engine::Rain2D> rain2D;
  engine::FilmGrain* globalFilmGrain = nullptr;  // owned by the volume's profile; refreshed at each use
  engine::Vignette* globalVignette = nullptr;
  bool reportedNoVolume = false;  // a missing object is logged once, until it is found again
  bool reportedNoRain = false;
};

}  // namespace Orvane
