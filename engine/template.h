#pragma once
// Object templates: a parsed, validated tree of scene objects that the World deep-copies.
// Templates are parsed once and shared; instantiation never fails.
//
//   if (auto t = world.resources().LoadTemplate("Prefabs/BarrierSpine/2001")) world.Instantiate(*t, &layer);
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/types.h"

namespace engine {

struct TemplateComponent {
  const ComponentType* type = nullptr;
  bool enabled = true;
  std::vector<std::pair<const FieldBinding*, FieldValue>> fields;
};

struct TemplateNode {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position{};
  float rotation = 0;
  Vec3 scale{1, 1, 1};
  std::vector<TemplateComponent> components;
  std::vector<TemplateNode> children;
};

/// A template file (.prefab: one root) or a scene file (.scene: several roots).
struct Template {
  std::string path;  // resource path it was loaded from
  std::vector<TemplateNode> roots;
  std::size_t objects = 0;  // scene objects in all roots, nested templates expanded
  std::size_t depth = 0;    // deepest nesting of objects (a lone root: 1)
  std::size_t bytes = 0;    // source text behind it: its file's, and that of every template it
                            // refers to, once per reference
};

}  // namespace engine
