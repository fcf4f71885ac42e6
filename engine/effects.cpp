/*
 * Holds the setters of the screen effects' parameters and the reader that builds a volume profile
 * from JSON. The setters clamp into range and ignore NaN, while the JSON readers reject a wrong
 * value and name its path. Failures inside the readers are thrown by Fail and stop at
 * ParseVolumeProfile, which turns them into a FieldError and a null result. CheckProfile and
 * SetProfileJson share that parser, so they accept the same input.
 */
#include "engine/effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace engine {
using nlohmann::json;

void Rain2D::SetIntensity(float intensity) {
  // NaN needs its own test: it compares false with both bounds, so std::clamp would hand it
  // through. 1.7 becomes 1.
  if (!std::isnan(intensity)) intensity_ = std::clamp(intensity, 0.0f, 1.0f);
}

void ClampedFloatParameter::SetValue(float v) {
  if (!std::isnan(v)) value_ = std::clamp(v, min_, max_);
}

void Vignette::SetAllOverrides(bool state) {
  // Leaves active and the values alone. A parameter added to Vignette has to join this chain to be
  // switched with the rest.
  intensity.overrideState = smoothness.overrideState = color.overrideState = center.overrideState = state;
}

void FilmGrain::SetAllOverrides(bool state) { intensity.overrideState = response.overrideState = state; }

void PostVolume::SetWeight(float w) {
  if (!std::isnan(w)) weight_ = std::clamp(w, 0.0f, 1.0f);
}

namespace {

// Not derived from std::exception, so ParseVolumeProfile needs a separate catch for it.
struct ParseError {
  std::string path;
  std::string problem;
};

[[noreturn]] void Fail(std::string path, std::string problem) { throw ParseError{std::move(path), std::move(problem)}; }

float Number(const json& v, const std::string& at) {
  // The type is tested first because a type error thrown by get() would reach the caller without a
  // path.
  if (!v.is_number() || !std::isfinite(v.get<double>())) Fail(at, "expected a number");
  return v.get<float>();
}

void Clamped(ClampedFloatParameter& p, const json& v, const std::string& at) {
  const float f = Number(v, at);
  // Checked before Override so that an out-of-range number in a profile is reported instead of
  // silently altered.
  if (f < p.min() || f > p.max())
    Fail(at, "expected a number from " + std::to_string(p.min()) + " to " + std::to_string(p.max()));
  p.Override(f);
}

Color ColorValue(const json& v, const std::string& at) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(at, "expected [r, g, b] or [r, g, b, a]");
  // Braces evaluate left to right, so the first bad component is the one reported, for example at
  // "Vignette/color/1". Alpha stays 1 when only three are given.
  Color c{Number(v[0], at + "/0"), Number(v[1], at + "/1"), Number(v[2], at + "/2"), 1};
  if (v.size() == 4) c.a = Number(v[3], at + "/3");
  return c;
}

Vec2 Vec2Value(const json& v, const std::string& at) {
  if (!v.is_array() || v.size() != 2) Fail(at, "expected [x, y]");
  return {Number(v[0], at + "/0"), Number(v[1], at + "/1")};
}

bool Flag(const json& v, const std::string& at) {
  if (!v.is_boolean()) Fail(at, "expected true or false");
  return v.get<bool>();
}

void ReadVignette(Vignette& o, const json& j, const std::string& at) {
  if (!j.is_object()) Fail(at, "expected an object");
  // Keys left out keep the defaults; an unknown key fails, so a misspelt name does not pass
  // unnoticed.
  for (auto& [key, v] : j.items()) {
    const std::string here = at + "/" + key;
    if (key == "active") o.active = Flag(v, here);
    else if (key == "intensity") Clamped(o.intensity, v, here);
    else if (key == "smoothness") Clamped(o.smoothness, v, here);
    else if (key == "color") o.color.Override(ColorValue(v, here));
    else if (key == "center") o.center.Override(Vec2Value(v, here));
    else Fail(here, "unknown key");
  }
}

void ReadFilmGrain(FilmGrain& o, const json& j, const std::string& at) {
  if (!j.is_object()) Fail(at, "expected an object");
  for (auto& [key, v] : j.items()) {
    const std::string here = at + "/" + key;
    if (key == "active") o.active = Flag(v, here);
    else if (key == "intensity") Clamped(o.intensity, v, here);
    else if (key == "response") Clamped(o.response, v, here);
    else Fail(here, "unknown key");
  }
}

}  // namespace

std::unique_ptr<VolumeProfile> ParseVolumeProfile(const json& j, FieldError* error) {
  try {
    if (!j.is_object()) Fail("", "expected an object");
    // Owned inside the try, so a half-read profile is freed when a reader throws. An empty object
    // gives a profile with no overrides.
    auto p = std::make_unique<VolumeProfile>();
    for (auto& [key, v] : j.items()) {
      if (key == "Vignette") ReadVignette(p->Add<Vignette>(), v, key);
      else if (key == "FilmGrain") ReadFilmGrain(p->Add<FilmGrain>(), v, key);
      else Fail(key, "unknown override");
    }
    return p;
  } catch (const ParseError& e) {
    if (error) *error = {e.path, e.problem};
  } catch (const json::exception& e) {
    if (error) *error = {"", e.what()};
  }
  return nullptr;
}

std::optional<FieldError> PostVolume::CheckProfile(const std::shared_ptr<const json>& j) {
  if (!j) return FieldError{"", "expected a profile"};
  FieldError e;
  // The parsed profile is discarded; only the success or the error matters here.
  if (!ParseVolumeProfile(*j, &e)) return e;
  return std::nullopt;
}

void PostVolume::SetProfileJson(const std::shared_ptr<const json>& j) {
  // Preset for a null j, where the parser never runs to fill it in.
  FieldError e{"", "expected a profile"};
  std::unique_ptr<VolumeProfile> p = j ? ParseVolumeProfile(*j, &e) : nullptr;
  if (!p) {
    LogError("Volume profile: " + (e.path.empty() ? "/" : "/" + e.path) + ": " + e.problem);
    // A failed read does not keep the previous profile: an empty one replaces it, so profile_ is
    // non-null after this call.
    profile_ = std::make_unique<VolumeProfile>();
    return;
  }
  profile_ = std::move(p);
}

}  // namespace engine
