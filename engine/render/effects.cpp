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

std::unique_ptr<VolumeProfile> ParseVolumeProfile(const json& j, FieldError* error) {
  try {
    const JsonReader reader;
    const JsonPath root;
    reader.ExpectObject(j, root);
    auto p = std::make_unique<VolumeProfile>();
    for (auto it = j.begin(); it != j.end(); ++it) {
      const JsonPath here(root, it.key());
      if (it.key() == "Vignette")
        ReadVignette(reader, p->Add<Vignette>(), *it, here);
      else if (it.key() == "FilmGrain")
        ReadFilmGrain(reader, p->Add<FilmGrain>(), *it, here);
      else
        JsonFail(here, "unknown override");
    }
    return p;
  } catch (const JsonError& e) {
    if (error) *error = {e.path, e.problem};
  } catch (const json::exception& e) {
    if (error) *error = {"", e.what()};
  }
  return nullptr;
}

std::optional<FieldError> PostVolume::CheckProfile(const std::shared_ptr<const json>& j) {
  if (!j) return FieldError{"", "expected a profile"};
  FieldError e;
  if (!ParseVolumeProfile(*j, &e)) return e;
  return std::nullopt;
}

void PostVolume::SetProfileJson(const std::shared_ptr<const json>& j) {
  FieldError e{"", "expected a profile"};
  std::unique_ptr<VolumeProfile> p = j ? ParseVolumeProfile(*j, &e) : nullptr;
  if (!p) {
    LogError("Volume profile: " + std::string(JsonError(e.path, e.problem).what()));
    profile_ = std::make_unique<VolumeProfile>();
    return;
  }
  profile_ = std::move(p);
}

}  // namespace engine
