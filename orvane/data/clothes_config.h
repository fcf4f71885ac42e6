#pragma once
// ClothesConfig: the clothes list, reserved under SaveConst::CLITHES_CONFIG_PATH; nothing loads it.
#include <string>
#include <vector>

#include "orvane/core/config_reader.h"

namespace Orvane {

struct ClothesData {
  std::string id;

  friend bool operator==(const ClothesData&, const ClothesData&) = default;
};

struct ClothesConfig {
  std::vector<ClothesData> _DataList;

  friend bool operator==(const ClothesConfig&, const ClothesConfig&) = default;
};

template <>
struct ConfigFormat<ClothesData> {
  static void Read(ConfigNode& node, ClothesData& out);
};

template <>
struct ConfigFormat<ClothesConfig> {
  static void Read(ConfigNode& node, ClothesConfig& out);
};

}  // namespace Orvane
