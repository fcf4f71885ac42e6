#pragma once
// A template's look drawn with UI images: the wardrobe's cards show each character, hat and
// boss from its own template, so a card always looks like what it sells.
//
//   FillLookPreview(*figure, {"Prefabs/RoleSpine/2001003", "Prefabs/HatSpine/2002001"}, "idle");
//
// The shapes are those of each template's root MeshRenderer and of the children its Poses show
// in the animator state `pose`, in drawing order (sorting order, ties in list order), scaled
// to fit the element's rectangle and centred in it. Circles, rectangles and rounded rectangles
// become images of their size and turn (an ellipse: a rectangle rounded by half its height);
// a polygon is filled by horizontal bands about three canvas units high; a line is a turned
// thin image per segment. The images take no touches. A template that cannot be loaded adds
// nothing (ResManager's error line).
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render.h"

namespace engine {
class SceneObject;
}

namespace Orvane {

/// The shapes `templates` draw in `pose`, in one list (each shape with its renderer's sorting
/// order added and its tint applied, in drawing order).
std::vector<engine::ShapePart> LookShapes(engine::World& world, const std::vector<std::string>& templates,
                                          std::string_view pose);

/// Replaces the children of `area` with images drawing `shapes`, fitted into its rectangle.
void FillLookPreview(engine::SceneObject& area, const std::vector<engine::ShapePart>& shapes);
void FillLookPreview(engine::SceneObject& area, const std::vector<std::string>& templates, std::string_view pose);

}  // namespace Orvane
