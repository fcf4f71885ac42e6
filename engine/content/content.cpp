/*
 * Fills the type registry during construction, before a caller can load a template.
 */
#include "engine/content/content.h"

#include <utility>

#include "engine/internal/engine_types.h"

namespace engine {

Content::Content(std::vector<std::filesystem::path> roots) : resources(types, std::move(roots)) {
  RegisterEngineTypes(types);
}

}  // namespace engine
