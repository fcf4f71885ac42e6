/*
 * Logs one error and returns normally, so the caller itself must skip the step.
 */
#include "orvane/core/missing.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/object.h"

namespace Orvane {

void Missing(const engine::SceneObject& where, std::string_view what) {
  engine::LogError("'" + where.name() + "': no " + std::string(what));
}

}  // namespace Orvane
