#include "engine/render/effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/json_read.h"

namespace engine {
using nlohmann::json;

void Rain2D::SetIntensity(float intensity) {
  if (!std::isnan(intensity)) intensity_ = std::clamp(intensity, 0.0f, 1.0f);
}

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
  profile_ = profile ? std::make_unique<VolumeProfile>(*profile) : std::make_unique<VolumeProfile>();
}

}  // namespace engine
