#pragma once
// ClothesConfig: one page of the wardrobe, at SaveConst::CLITHES_CONFIG_PATH + the page's name
// ("Config/Clothes/Role", "Config/Clothes/Hat", "Config/Clothes/Boss"):
//
//   {"previewPose": "idle", "_DataList": [{"id": "2001001", "name": "Sunny", "price": 0}, ...]}
//
// Each entry is an item on sale: `id` names its template (the page's template folder + id;
// the hats' "0" is no hat and has none), `name` is what its card says, `price` its cost in
// gold (0: owned from the start). `previewPose` is the animator state the cards draw the
// templates in (the children that state shows are drawn with them).
#include <string>
#include <vector>

#include "orvane/core/config_reader.h"

namespace Orvane {

struct ClothesData {
  std::string id;
  std::string name;
  int price = 0;

  friend bool operator==(const ClothesData&, const ClothesData&) = default;
};

struct ClothesConfig {
  std::vector<ClothesData> _DataList;
  std::string previewPose;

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
