#include "orvane/register.h"

#include <utility>

#include "engine/content/content.h"
#include "engine/scene/types.h"
#include "engine/ui/ui_types.h"
#include "orvane/core/core_types.h"
#include "orvane/fx/sound_effects.h"
#include "orvane/game/game_types.h"
#include "orvane/sdk/sdk_types.h"
#include "orvane/tools/level_test/level_test_types.h"
#include "orvane/ui/panels/panel_types.h"
#include "orvane/ui/ui_types.h"

namespace Orvane {

void RegisterTypes(engine::ComponentTypes& types) {
  // Each subsystem registers its own types; bases before the types that inherit them. The
  // engine's UI widgets come first: the game's panels are built from them.
  engine::ui::RegisterTypes(types);
  RegisterCoreTypes(types);
  RegisterUiTypes(types);
  RegisterFxTypes(types);
  RegisterGameTypes(types);
  RegisterSdkTypes(types);
  RegisterPanelTypes(types);
  RegisterLevelTestTypes(types);
}

std::shared_ptr<engine::Content> MakeGameContent(std::vector<std::filesystem::path> roots) {
  auto content = std::make_shared<engine::Content>(std::move(roots));
  RegisterTypes(content->types);
  return content;
}

}  // namespace Orvane
