/*
 * Keeps the settings of the screen effects within range, works out shake and flash from game time,
 * and reads authored volume profiles. Shake and flash store just a start time and a duration;
 * their current state is computed from the time passed in, so nothing has to be updated per frame.
 * Profile parsing adds an override for each key it knows and puts in force only the parameters
 * that were given.
 */
#include "engine/render/effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/json_read.h"
#include "engine/scene/world.h"

namespace engine {
using nlohmann::json;

// NaN is tested first because it would pass through std::clamp unchanged; infinities end at 0 or
// 1.
void Rain2D::SetIntensity(float intensity) {
  if (!std::isnan(intensity)) intensity_ = std::clamp(intensity, 0.0f, 1.0f);
}

void ShadeOutside::SetPointList(const std::vector<float>& xy) {
  points.clear();
  // Testing i + 1 drops an unpaired last number: seven floats give three points.
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) points.push_back({xy[i], xy[i + 1]});
}

std::optional<FieldError> ShadeOutside::CheckPointList(const std::vector<float>& xy) {
  if (xy.size() % 2 != 0 || xy.size() < 6) return FieldError{"", "expected three or more points [x0, y0, x1, y1, ...]"};
  for (float f : xy)
    if (!std::isfinite(f)) return FieldError{"", "expected finite numbers"};
  // Convex: every turn along the outline goes the same way (straight runs allowed).
  const std::size_t n = xy.size() / 2;
  // Direction of the first real turn, 1 or -1; stays 0 while the points run straight.
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n, k = (i + 2) % n;
    const float ax = xy[2 * j] - xy[2 * i], ay = xy[2 * j + 1] - xy[2 * i + 1];
    const float bx = xy[2 * k] - xy[2 * j], by = xy[2 * k + 1] - xy[2 * j + 1];
    // The sign of the cross product of two successive edges gives the turn. For the corners (0,0),
    // (1,0), (1,1) the edges are (1,0) and (0,1), so cross is 1; walked the other way round it
    // would be -1.
    const float cross = ax * by - ay * bx;
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s != 0 && sign != 0 && s != sign) return FieldError{"", "expected a convex polygon"};
    if (s != 0) sign = s;
  }
  // No corner turned at all, as when the points lie on one line.
  if (sign == 0) return FieldError{"", "expected a polygon with an area"};
  return std::nullopt;
}

namespace {

float NonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

// What is left at `now` of an effect that started at `start` for `seconds`: 1 at its start
// falling to 0 at its end; 0 before and after it.
float Remaining(double start, float seconds, double now) {
  const double t = now - start;
  // Written as !(seconds > 0) so that NaN is caught too. It also guards the division below, and
  // makes an effect that was never started, with its duration of 0, read as finished.
  if (!(seconds > 0) || t < 0 || t >= seconds) return 0;
  return 1 - static_cast<float>(t) / seconds;
}

}  // namespace

void ScreenShake::Shake(float strength, float seconds) {
  start_ = world().time().time;
  strength_ = NonNegative(strength);
  seconds_ = NonNegative(seconds);
}

Vec2 ScreenShake::Offset(double now) const {
  const float rest = Remaining(start_, seconds_, now);
  if (rest <= 0) return {};
  // Subtracted as doubles before narrowing, so a large game time does not cost the wobble its
  // precision.
  const auto f = static_cast<float>(now - start_);
  // Squaring makes the fall steeper: with strength 24, halfway through rest is 0.5 and the
  // amplitude is already down to 6.
  const float a = strength_ * rest * rest;  // strong at first, easing to rest
  // Two slow, unrelated wobbles: the same offsets at the same times on every machine.
  constexpr float kTwoPi = 6.2831853f;
  // 13 and 17 cycles per second, with a phase shift on y, keep the two axes from moving in step.
  // The vertical swing reaches at most 0.7 of the amplitude.
  return {a * std::sin(kTwoPi * 13 * f), a * 0.7f * std::sin(kTwoPi * 17 * f + 0.9f)};
}

void ScreenFlash::Flash(Color color, float seconds) {
  start_ = world().time().time;
  color_ = color;
  seconds_ = NonNegative(seconds);
}

// Only alpha fades; outside the flash the colour channels stay as set, so callers have to go by
// alpha.
Color ScreenFlash::At(double now) const {
  return {color_.r, color_.g, color_.b, color_.a * Remaining(start_, seconds_, now)};
}

// Also called by the constructor after min_ and max_ are set; a NaN there leaves the value at 0.
void ClampedFloatParameter::SetValue(float v) {
  if (!std::isnan(v)) value_ = std::clamp(v, min_, max_);
}

void Vignette::SetAllOverrides(bool state) {
  intensity.overrideState = smoothness.overrideState = color.overrideState = center.overrideState = state;
}

void FilmGrain::SetAllOverrides(bool state) { intensity.overrideState = response.overrideState = state; }

void PostVolume::SetWeight(float w) {
  if (!std::isnan(w)) weight_ = std::clamp(w, 0.0f, 1.0f);
}

namespace {

// The limits come from the parameter itself, so the reader and the setter work with the same
// range.
void Clamped(const JsonReader& reader, ClampedFloatParameter& p, const json& v, const JsonPath& at) {
  p.Override(reader.ReadFloat(v, at, p.min(), p.max()));
}

void ReadVignette(const JsonReader& reader, Vignette& o, const json& j, const JsonPath& at) {
  reader.ReadObject(j, at, [&](const std::string& key, const json& v, const JsonPath& here) {
    if (key == "active")
      o.active = reader.ReadBool(v, here);
    else if (key == "intensity")
      Clamped(reader, o.intensity, v, here);
    else if (key == "smoothness")
      Clamped(reader, o.smoothness, v, here);
    else if (key == "color")
      o.color.Override(reader.ReadColor(v, here));
    else if (key == "center")
      o.center.Override(reader.ReadVec2(v, here, o.center.value));
    else
      return false;
    return true;
  });
}

void ReadFilmGrain(const JsonReader& reader, FilmGrain& o, const json& j, const JsonPath& at) {
  reader.ReadObject(j, at, [&](const std::string& key, const json& v, const JsonPath& here) {
    if (key == "active")
      o.active = reader.ReadBool(v, here);
    else if (key == "intensity")
      Clamped(reader, o.intensity, v, here);
    else if (key == "response")
      Clamped(reader, o.response, v, here);
    else
      return false;
    return true;
  });
}

}  // namespace

VolumeProfile ParseVolumeProfile(const json& j) {
  const JsonReader reader;
  const JsonPath root;
  reader.ExpectObject(j, root);
  VolumeProfile p;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const JsonPath here(root, it.key());
    // Add starts with no parameter in force, so an empty "FilmGrain" object yields the override
    // with its defaults and none of them overridden.
    if (it.key() == "Vignette")
      ReadVignette(reader, p.Add<Vignette>(), *it, here);
    else if (it.key() == "FilmGrain")
      ReadFilmGrain(reader, p.Add<FilmGrain>(), *it, here);
    else
      JsonFail(here, "unknown override");
  }
  return p;
}

void PostVolume::SetProfile(std::shared_ptr<const VolumeProfile> profile) {
  // Copying a profile clones its overrides, so later changes here leave the template's alone. A
  // null profile becomes an empty one, because profile() dereferences without a check. References
  // taken from the old profile dangle after this call.
  profile_ = profile ? std::make_unique<VolumeProfile>(*profile) : std::make_unique<VolumeProfile>();
}

}  // namespace engine
