#pragma once
// Object templates: a parsed, validated tree of scene objects that the World deep-copies.
// Templates are parsed once and shared, also by the templates made from them; instantiation
// never fails.
//
//   if (auto t = world.resources().LoadTemplate("Prefabs/BarrierSpine/2001")) world.Instantiate(*t, &layer);
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/types.h"

namespace engine {

struct TemplateComponent {
  const ComponentType* type = nullptr;
  bool enabled = true;
  std::vector<std::pair<const FieldBinding*, FieldValue>> fields;
};

/// One object of a template. An object made from another template (its "template") shares that
/// template's root as `base` rather than copying it: the base's name, tag, components and
/// children are this object's too (components and children authored here come after the
/// base's), so a chain of templates costs what its files hold, not one expansion per link.
struct TemplateNode {
  std::shared_ptr<const TemplateNode> base;  // nullptr: made from no template
  std::optional<std::string> name, tag;      // authored here; else the base's
  // The base's, or as authored here.
  bool active = true;
  Vec3 position{};
  float rotation = 0;
  Vec3 scale{1, 1, 1};
  std::vector<TemplateComponent> components;  // authored here
  std::vector<TemplateNode> children;         // authored here

  /// The object's name: "" when neither it nor a base names it.
  const std::string& Name() const;
  /// The object's tag: "Untagged" when neither it nor a base tags it.
  const std::string& Tag() const;
  /// Every component of the object in order, the base's first.
  template <class F>
  void ForEachComponent(F&& f) const {
    if (base) base->ForEachComponent(f);
    for (const TemplateComponent& c : components) f(c);
  }
  /// Every child of the object in order, the base's first.
  template <class F>
  void ForEachChild(F&& f) const {
    if (base) base->ForEachChild(f);
    for (const TemplateNode& c : children) f(c);
  }
};

/// A template file (.prefab: one root) or a scene file (.scene: several roots).
struct Template {
  std::string path;  // resource path it was loaded from
  std::vector<TemplateNode> roots;
  std::size_t objects = 0;  // scene objects in all roots, nested templates expanded
  std::size_t depth = 0;    // deepest nesting of objects (a lone root: 1)
  std::size_t bytes = 0;    // source text an instance is copied from: its file's, and that of
                            // every template it refers to, once per reference
};

inline const std::string& TemplateNode::Name() const {
  static const std::string kNone;
  for (const TemplateNode* n = this; n; n = n->base.get())
    if (n->name) return *n->name;
  return kNone;
}

inline const std::string& TemplateNode::Tag() const {
  static const std::string kUntagged = "Untagged";
  for (const TemplateNode* n = this; n; n = n->base.get())
    if (n->tag) return *n->tag;
  return kUntagged;
}

}  // namespace engine
