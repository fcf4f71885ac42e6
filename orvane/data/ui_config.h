#pragma once
// UIConfig: how the panel manager treats one panel, the asset at
// SaveConst::UI_CONFIG_PATH + panel name. PanelType is authored as its value or its name.
#include <string>

#include "orvane/core/config_reader.h"

namespace Orvane {

enum class PanelType : int { Layer = 0, Pop = 1, Title = 2, Mask = 3 };

struct UIConfig {
  std::string panelName;  // as authored; panels are identified by the asset's resource name
  PanelType type = PanelType::Layer;

  friend bool operator==(const UIConfig&, const UIConfig&) = default;
};

template <>
struct ConfigFormat<PanelType> {
  static constexpr ConfigEnumName kNames[] = {{"Layer", 0}, {"Pop", 1}, {"Title", 2}, {"Mask", 3}};
};

template <>
struct ConfigFormat<UIConfig> {
  static void Read(ConfigNode& node, UIConfig& out);
};

}  // namespace Orvane
