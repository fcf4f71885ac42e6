/*
 * Builds and logs the line for a thrown callback, naming the component with its type if there is
 * one, else the object, else neither.
 */
#include "engine/scene/guarded_call.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/object.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"

namespace engine {

void ReportThrown(std::string_view what, CallSite site, const char* message) {
  std::string line = "Exception in " + std::string(what);
  if (site.component) {
    const Component& c = *site.component;
    line += " of '" + c.object().name() + "' (" + c.world().types().NameOf(c) + ")";
  } else if (site.object) {
    line += " of '" + site.object->name() + "'";
  }
  // Null means the exception carried no text.
  if (message) line += std::string(": ") + message;
  LogError(line);
}

}  // namespace engine
