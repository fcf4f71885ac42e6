#pragma once
// What a World reads its content through: the component type registry and the resource store
// that parses templates against it. A World makes its own over its asset roots; Worlds handed
// the same one (WorldOptions::content) share what it has parsed, so that a tool playing many
// Worlds one after another over the same roots reads and checks each file once:
//
//   auto content = std::make_shared<engine::Content>(roots);   // the engine's types registered
//   Orvane::RegisterTypes(content->types);                      // once, before the first World
//   for (...) { engine::World world({.content = content, .dataDir = ...}); ... }
//
// Parsed templates are immutable and every instance is a copy, so a World sees no trace of
// the Worlds before it; what a failed load logged is logged once, in the World that met it.
// One thread at a time uses a Content (the thread of the Worlds that share it).
#include <filesystem>
#include <vector>

#include "engine/content/resources.h"
#include "engine/scene/types.h"

namespace engine {

struct Content {
  explicit Content(std::vector<std::filesystem::path> roots);
  Content(const Content&) = delete;
  Content& operator=(const Content&) = delete;

  ComponentTypes types;
  Resources resources;  // parses against `types`
};

}  // namespace engine
