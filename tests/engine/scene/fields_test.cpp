// Field declarations of the type registry as a template meets them: an enum field by name, a
// JSON field parsed once when its template is parsed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/json_read.h"
#include "engine/content/resources.h"
#include "engine/render/render.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "tests/support/temp_assets.h"

namespace enginetest {
namespace {

using engine::SceneObject;

// A test component: an enum that keeps its default for an unknown name, and a JSON field
// parsed into a list of ints.
enum class Mood { Calm, Cross };
// The order here is the order in which a problem line lists the names. Matching is exact, so
// "Calm" is not one of them.
constexpr engine::EnumName<Mood> kMoodNames[] = {{Mood::Calm, "calm"}, {Mood::Cross, "cross"}};

struct Ints {
  std::vector<int> values;
};
// Counts the runs of ParseInts across the whole process, so a test that reads it must set it to 0
// first.
int parses = 0;
// Paths built here start at the field itself. The reported line still begins with
// /components/0/ints, because the template's parsing puts the field's own place in front.
Ints ParseInts(const nlohmann::json& j) {
  ++parses;
  const engine::JsonReader reader;
  const engine::JsonPath root;
  // An object has a size as well, so without this check {"a": 1} would enter the loop and be
  // indexed like a list.
  if (!j.is_array()) engine::JsonFail(root, "expected a list of numbers");
  Ints out;
  for (std::size_t i = 0; i < j.size(); ++i)
    out.values.push_back(reader.ReadInt(j[i], engine::JsonPath(root, i), 0, 9));
  return out;
}

class Moody : public engine::Component {
 public:
  // The default is not the enum's zero value, so a default that was kept can be told from a field
  // that was merely zeroed.
  Mood mood = Mood::Cross;
  std::shared_ptr<const Ints> ints;
  // The value is const because instances of one template hold the same parsed list; a change
  // through one would show in the others.
  void SetInts(std::shared_ptr<const Ints> v) { ints = std::move(v); }
};

class Fields : public ::testing::Test {
 protected:
  // The types have to be registered before the first Load, since a template's fields are read
  // through these declarations.
  Fields() {
    engine::ui::RegisterTypes(world.types());
    world.types()
        .Register<Moody>("Moody")
        .EnumField("mood", &Moody::mood, kMoodNames, engine::UnknownName::KeepDefault)
        .JsonField("ints", &Moody::SetInts, &ParseInts);
  }
  /// The object of a one-component template `component` (its JSON members), or nullptr.
  SceneObject* Load(const std::string& component) {
    // Gives a new name on every call, T1, T2 and so on, so no Load meets a template parsed
    // earlier. Tests count on these names: one instantiates T1 again and another expects T2 in a
    // warning.
    const std::string name = "T" + std::to_string(++made_);
    assets.Write("Prefabs/" + name + ".prefab", R"({"name": "x", "components": [)" + component + "]}");
    return world.Instantiate("Prefabs/" + name);
  }
  std::vector<std::string> Lines(const engine::LogCapture& log, engine::LogLevel level) const {
    std::vector<std::string> out;
    for (const engine::LogLine& l : log.Lines())
      if (l.level == level) out.push_back(l.text);
    return out;
  }

  testsupport::TempAssets assets;
  // Must stay below assets: its initialiser reads their root, and it is destroyed before them.
  engine::World world{{.assetRoots = {assets.root()}}};
  int made_ = 0;
};

TEST_F(Fields, AnEnumFieldTakesEachOfItsNamesAndRefusesTheTemplateForAnyOtherListingThem) {
  struct Case {
    const char* type;
    const char* field;
    const char* good;
    std::function<bool(SceneObject&)> holds;  // the good name's value arrived
    const char* expected;                     // the problem of a wrong name
  };
  const std::vector<Case> cases = {
      {"Text", "alignment", "lowerRight",
       [](SceneObject& o) {
         return o.GetComponent<engine::ui::Text>()->alignment() == engine::ui::TextAlignment::LowerRight;
       },
       R"(expected "upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter", "middleRight", "lowerLeft", "lowerCenter" or "lowerRight")"},
      {"Slider", "direction", "topToBottom",
       [](SceneObject& o) {
         return o.GetComponent<engine::ui::Slider>()->direction() == engine::ui::SliderDirection::TopToBottom;
       },
       R"(expected "leftToRight", "rightToLeft", "bottomToTop" or "topToBottom")"},
      {"ScrollRect", "movementType", "clamped",
       [](SceneObject& o) {
         return o.GetComponent<engine::ui::ScrollRect>()->movementType == engine::ui::MovementType::Clamped;
       },
       R"(expected "unrestricted", "elastic" or "clamped")"},
      {"InputField", "contentType", "decimalNumber",
       [](SceneObject& o) {
         return o.GetComponent<engine::ui::InputField>()->contentType() == engine::ui::InputContentType::DecimalNumber;
       },
       R"(expected "standard", "integerNumber" or "decimalNumber")"},
      {"SpriteRenderer", "shape", "polygon",
       [](SceneObject& o) { return o.GetComponent<engine::SpriteRenderer>()->shape == engine::SpriteShape::Polygon; },
       R"(expected "rect", "roundedRect", "circle", "polygon", "line" or "image")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Leaves the JSON open after the colon, as in {"type": "Slider", "direction": and so on. The
    // good name gets its quotes below, while the wrong ones already carry theirs.
    const std::string head = std::string(R"({"type": ")") + c.type + R"(", ")" + c.field + R"(": )";
    SceneObject* good = Load(head + '"' + c.good + "\"}");
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(c.holds(*good));
    // A name in the wrong case, an empty one and one with a trailing blank: none may be trimmed or
    // folded into a match.
    for (const char* wrong : {R"("Middle")", R"("")", R"("lowerRight ")"}) {
      // A new capture for each wrong value keeps the count of one error from including the
      // previous value's line.
      engine::LogCapture log;
      EXPECT_EQ(Load(head + wrong + "}"), nullptr) << wrong;
      const std::vector<std::string> errors = Lines(log, engine::LogLevel::Error);
      ASSERT_EQ(errors.size(), 1u) << wrong;
      // Searches within the line because the template's file name may stand before the path.
      EXPECT_NE(errors[0].find(std::string("/components/0/") + c.field + ": " + c.expected), std::string::npos)
          << errors[0];
    }
  }
}

TEST_F(Fields, AnEnumFieldThatKeepsItsDefaultLoadsTheTemplateWithAWarning) {
  engine::LogCapture log;
  SceneObject* calm = Load(R"({"type": "Moody", "mood": "calm"})");
  ASSERT_NE(calm, nullptr);
  EXPECT_EQ(calm->GetComponent<Moody>()->mood, Mood::Calm);
  // The second Load of this test, hence T2 in the warning expected below.
  SceneObject* odd = Load(R"({"type": "Moody", "mood": "Calm"})");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->GetComponent<Moody>()->mood, Mood::Cross) << "the default";
  const std::vector<std::string> warnings = Lines(log, engine::LogLevel::Warning);
  // The valid name must stay silent, so the single warning belongs to the second template.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("T2.prefab: /components/0/mood: expected \"calm\" or \"cross\"; the default is kept"),
            std::string::npos)
      << warnings[0];
  EXPECT_TRUE(Lines(log, engine::LogLevel::Error).empty());
}

TEST_F(Fields, AJsonFieldIsParsedOnceForEveryInstanceAndAFaultRefusesTheTemplateAtItsPath) {
  parses = 0;
  SceneObject* a = Load(R"({"type": "Moody", "ints": [1, 2, 3]})");
  ASSERT_NE(a, nullptr);
  // Instantiates the first template again by name. Another Load would write a new file, and that
  // would be parsed on its own.
  SceneObject* b = world.Instantiate("Prefabs/T1");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a->GetComponent<Moody>()->ints, nullptr);
  EXPECT_EQ(a->GetComponent<Moody>()->ints->values, (std::vector<int>{1, 2, 3}));
  // Compares the pointers, not the lists, so two equal copies would fail.
  EXPECT_EQ(a->GetComponent<Moody>()->ints, b->GetComponent<Moody>()->ints) << "one parsed value, shared";
  EXPECT_EQ(parses, 1);

  struct Bad {
    const char* json;
    const char* where;  // the error line's path and problem
  };
  // The index in the path is that of the faulty element: 30 is element 2 and above the limit of 9,
  // "two" is element 1. A fault in the list as a whole is reported at the field, with no index.
  for (const Bad& bad : {Bad{"[1, 2, 30]", "/components/0/ints/2: expected an integer from 0 to 9"},
                         Bad{R"({"a": 1})", "/components/0/ints: expected a list of numbers"},
                         Bad{R"([1, "two"])", "/components/0/ints/1: expected an integer"}}) {
    SCOPED_TRACE(bad.json);
    engine::LogCapture log;
    EXPECT_EQ(Load(std::string(R"({"type": "Moody", "ints": )") + bad.json + "}"), nullptr);
    const std::vector<std::string> errors = Lines(log, engine::LogLevel::Error);
    // One faulty field gives one line; the refused template must not add a second error of its
    // own.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(bad.where), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace enginetest
