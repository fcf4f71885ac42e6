// The reader of authored JSON: every type, range, colour form and number limit, and the one
// path and error format.
#include "engine/content/json_read.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/decimal.h"

namespace {

using engine::JsonPath;
using engine::JsonReader;
using nlohmann::json;

// Joins the values with single spaces, each through engine::ShortestText, so a vector or colour
// becomes one string that a table row can spell out. The separator goes in only once something is
// written: {1, 2} gives "1 2", with no space at either end.
std::string Text(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) {
    if (!out.empty()) out += ' ';
    out += engine::ShortestText(v);
  }
  return out;
}

// Each read renders its value as text; a fault renders as "error <path>: <problem>", a number
// fault as "number <path>: <problem>".
using Read = std::function<std::string(const JsonReader&, const json&, const JsonPath&)>;

// Both branches are plain literals; the std::function's return type turns them into the
// std::string that the table compares.
const Read kBool = [](const JsonReader& r, const json& j, const JsonPath& at) {
  return r.ReadBool(j, at) ? "true" : "false";
};
const Read kInt = [](const JsonReader& r, const json& j, const JsonPath& at) {
  return std::to_string(r.ReadInt(j, at));
};
// The bounds are inclusive: 100 is read and 101 is refused, with both bounds named in the message.
const Read kPercent = [](const JsonReader& r, const json& j, const JsonPath& at) {
  return std::to_string(r.ReadInt(j, at, 0, 100));
};
const Read kFloat = [](const JsonReader& r, const json& j, const JsonPath& at) { return Text({r.ReadFloat(j, at)}); };
// Bounds of 0 and 1, both allowed. The finite check comes before the range check, so 1e39 is
// reported as a number fault here and not as a value outside 0 to 1.
const Read kUnit = [](const JsonReader& r, const json& j, const JsonPath& at) {
  return Text({r.ReadFloat(j, at, 0, 1)});
};
// The largest float as upper bound stands for no upper bound, and the wording of the fault depends
// on it: -1 gives "expected a number, 0 or more" instead of naming a range.
const Read kSeconds = [](const JsonReader& r, const json& j, const JsonPath& at) {
  return Text({r.ReadFloat(j, at, 0, std::numeric_limits<float>::max())});
};
const Read kString = [](const JsonReader& r, const json& j, const JsonPath& at) { return r.ReadString(j, at); };
// The fallback {7, 8} uses numbers that no vector row supplies, so a kept component is plain to
// see: {"y": 3} gives "7 3", with x from the fallback and y from the input.
const Read kVec2 = [](const JsonReader& r, const json& j, const JsonPath& at) {
  const engine::Vec2 v = r.ReadVec2(j, at, {7, 8});
  return Text({v.x, v.y});
};
// With false as the last argument a list must have three numbers, so [1, 2] is refused. The object
// form may still leave members out: {"z": 1, "x": 2} keeps the fallback's y and gives "2 8 1".
const Read kVec3 = [](const JsonReader& r, const json& j, const JsonPath& at) {
  const engine::Vec3 v = r.ReadVec3(j, at, {7, 8, 9}, false);
  return Text({v.x, v.y, v.z});
};
// With true as the last argument a list of two is taken and z keeps its fallback, so [1, 2] gives
// "1 2 9". The fault for a wrong length then says "2 or 3 numbers".
const Read kVec3ZOptional = [](const JsonReader& r, const json& j, const JsonPath& at) {
  const engine::Vec3 v = r.ReadVec3(j, at, {7, 8, 9}, true);
  return Text({v.x, v.y, v.z});
};
// All four channels are written out, so rows without an alpha also pin its default of 1. Hex pairs
// are scaled by 255: 33 is 51, and 51 / 255 is 0.2.
const Read kColour = [](const JsonReader& r, const json& j, const JsonPath& at) {
  const engine::Color c = r.ReadColor(j, at);
  return Text({c.r, c.g, c.b, c.a});
};
// The brackets make an empty list visible as "[]", so it can't be mistaken for a read that gave no
// text.
const Read kFloats = [](const JsonReader& r, const json& j, const JsonPath& at) {
  std::string out;
  for (float f : r.ReadFloatList(j, at)) out += (out.empty() ? "" : " ") + Text({f});
  return "[" + out + "]";
};
const Read kStrings = [](const JsonReader& r, const json& j, const JsonPath& at) {
  std::string out;
  for (const std::string& s : r.ReadStringList(j, at)) out += (out.empty() ? "" : ",") + s;
  return "[" + out + "]";
};
// ExpectObject yields no value to render, so the fixed word only shows that it returned without
// throwing.
const Read kObject = [](const JsonReader& r, const json& j, const JsonPath& at) {
  r.ExpectObject(j, at);
  return std::string("object");
};
// Lists and objects both count as levels. [{"a": [1]}] is list, object, list, which is 3 and
// passes; [{"a": [[]]}] adds a fourth, and an empty list counts too. The fault names the value the
// check started from, not the place where the limit is crossed.
const Read kDepth3 = [](const JsonReader& r, const json& j, const JsonPath& at) {
  r.ExpectDepth(j, at, 3);
  return std::string("shallow");
};

// One row of the table. The json text is the value alone, and the path is supplied separately by
// the loop. The read is held by pointer to one of the constants above, so the rows share them and
// copy no std::function. The expected text is either the rendered value or the prefixed fault.
struct Case {
  const char* name;
  const char* json;
  const Read* read;
  const char* expected;
};

// Every value sits at /field/2 of its document.
TEST(JsonReader, EveryReadTakesItsFormsAndRefusesTheRestAtItsPath) {
  const Case cases[] = {
      {"bool", "true", &kBool, "true"},
      {"bool from a number", "1", &kBool, "error /field/2: expected true or false"},
      {"int", "-42", &kInt, "-42"},
      {"int, largest", "2147483647", &kInt, "2147483647"},
      {"int, smallest", "-2147483648", &kInt, "-2147483648"},
      {"int beyond 32 bits", "2147483648", &kInt, "error /field/2: integer out of range"},
      {"int below 32 bits", "-2147483649", &kInt, "error /field/2: integer out of range"},
      {"int beyond 64 bits", "18446744073709551615", &kInt, "error /field/2: integer out of range"},
      {"int with a fraction", "1.5", &kInt, "error /field/2: expected an integer"},
      {"int written as a float", "1.0", &kInt, "error /field/2: expected an integer"},
      {"int from a string", "\"1\"", &kInt, "error /field/2: expected an integer"},
      {"int in range", "100", &kPercent, "100"},
      {"int out of range", "101", &kPercent, "error /field/2: expected an integer from 0 to 100"},
      {"float", "0.25", &kFloat, "0.25"},
      {"float from an integer", "3", &kFloat, "3"},
      {"float, largest", "3.4028234e38", &kFloat, "3.4028235e+38"},
      {"float beyond 32 bits", "1e39", &kFloat, "number /field/2: number out of range (not a finite 32-bit float)"},
      {"float 1e300", "-1e300", &kFloat, "number /field/2: number out of range (not a finite 32-bit float)"},
      {"float just beyond 32 bits", "3.5e38", &kFloat,
       "number /field/2: number out of range (not a finite 32-bit float)"},
      {"float null", "null", &kFloat, "error /field/2: expected a number"},
      {"float in range", "1", &kUnit, "1"},
      {"float out of range", "1.5", &kUnit, "error /field/2: expected a number from 0 to 1"},
      {"float not finite before its range", "1e39", &kUnit,
       "number /field/2: number out of range (not a finite 32-bit float)"},
      {"float with no top", "-1", &kSeconds, "error /field/2: expected a number, 0 or more"},
      {"string", "\"a/b\"", &kString, "a/b"},
      {"string from a number", "5", &kString, "error /field/2: expected a string"},
      {"vec2 list", "[1, 2]", &kVec2, "1 2"},
      {"vec2 members, one kept", R"({"y": 3})", &kVec2, "7 3"},
      {"vec2 three numbers", "[1, 2, 3]", &kVec2, "error /field/2: expected 2 numbers"},
      {"vec2 unknown member", R"({"x": 1, "w": 2})", &kVec2, "error /field/2/w: unknown key"},
      {"vec2 element not finite", "[1, 1e39]", &kVec2,
       "number /field/2/1: number out of range (not a finite 32-bit float)"},
      {"vec2 a number", "5", &kVec2, "error /field/2: expected a vector ([x, y] or {\"x\", \"y\"})"},
      {"vec3 list", "[1, 2, 3]", &kVec3, "1 2 3"},
      {"vec3 two numbers", "[1, 2]", &kVec3, "error /field/2: expected 3 numbers"},
      {"vec3 members", R"({"z": 1, "x": 2})", &kVec3, "2 8 1"},
      {"vec3 member not a number", R"({"z": "a"})", &kVec3, "error /field/2/z: expected a number"},
      {"vec3, z optional", "[1, 2]", &kVec3ZOptional, "1 2 9"},
      {"vec3, z optional, four", "[1, 2, 3, 4]", &kVec3ZOptional, "error /field/2: expected 2 or 3 numbers"},
      {"colour #RRGGBB", "\"#FF0033\"", &kColour, "1 0 0.2 1"},
      {"colour #RRGGBBAA, lower case", "\"#ff003333\"", &kColour, "1 0 0.2 0.2"},
      {"colour bad hex digit", "\"#FF00GG\"", &kColour, "error /field/2: bad hex digit in colour"},
      {"colour short hex", "\"#FFF\"", &kColour,
       "error /field/2: expected a colour (\"#RRGGBB\", \"#RRGGBBAA\", [r, g, b(, a)] or {\"r\", \"g\", \"b\"(, "
       "\"a\")})"},
      {"colour name", "\"red\"", &kColour,
       "error /field/2: expected a colour (\"#RRGGBB\", \"#RRGGBBAA\", [r, g, b(, a)] or {\"r\", \"g\", \"b\"(, "
       "\"a\")})"},
      {"colour [r, g, b]", "[0.5, 0, 1]", &kColour, "0.5 0 1 1"},
      {"colour [r, g, b, a]", "[0.5, 0, 1, 0.25]", &kColour, "0.5 0 1 0.25"},
      {"colour two numbers", "[1, 1]", &kColour,
       "error /field/2: expected a colour (\"#RRGGBB\", \"#RRGGBBAA\", [r, g, b(, a)] or {\"r\", \"g\", \"b\"(, "
       "\"a\")})"},
      {"colour channel above 1", "[0, 2, 0]", &kColour, "error /field/2/1: expected a number from 0 to 1"},
      {"colour channel not finite", "[0, 0, 1e300]", &kColour,
       "number /field/2/2: number out of range (not a finite 32-bit float)"},
      {"colour members", R"({"r": 1, "g": 0.5, "b": 0})", &kColour, "1 0.5 0 1"},
      {"colour members with alpha", R"({"a": 0.5, "r": 1, "g": 0.5, "b": 0})", &kColour, "1 0.5 0 0.5"},
      {"colour members without blue", R"({"r": 1, "g": 0.5})", &kColour,
       "error /field/2: expected the channels \"r\", \"g\" and \"b\""},
      {"colour unknown member", R"({"r": 1, "g": 0.5, "b": 0, "h": 1})", &kColour, "error /field/2/h: unknown key"},
      {"colour member below 0", R"({"r": -1, "g": 0.5, "b": 0})", &kColour,
       "error /field/2/r: expected a number from 0 to 1"},
      {"float list", "[1, 2.5]", &kFloats, "[1 2.5]"},
      {"float list, empty", "[]", &kFloats, "[]"},
      {"float list element", "[1, true]", &kFloats, "error /field/2/1: expected a number"},
      {"float list a number", "1", &kFloats, "error /field/2: expected a list of numbers"},
      {"string list", R"(["a", "b"])", &kStrings, "[a,b]"},
      {"string list element", R"(["a", 1])", &kStrings, "error /field/2/1: expected a string"},
      {"object", "{}", &kObject, "object"},
      {"object, a list", "[]", &kObject, "error /field/2: expected an object"},
      {"depth at the limit", R"([{"a": [1]}])", &kDepth3, "shallow"},
      {"depth beyond the limit", R"([{"a": [[]]}])", &kDepth3, "error /field/2: nested more than 3 levels deep"},
  };
  // Built without a callback, so an unknown member is an error; the rows for "w" and "h" rely on
  // that.
  const JsonReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsed by the library, so the rows test the reader apart from engine::ParseJson. 1e39 is a
    // valid double here and fails only when it is narrowed to a float.
    const json doc = json::parse(c.json);
    // The path is built by hand, step by step from the root, and need not match the parsed value:
    // the reader only extends it and reports it. The std::size_t makes the last step an index and
    // not a key.
    const JsonPath root;
    const JsonPath field(root, "field");
    const JsonPath at(field, std::size_t{2});
    std::string got;
    // The prefix records which exception type arrived, so a number fault thrown as a plain
    // JsonError fails its row even when the message is right. JsonNumberError is caught first to
    // keep its own prefix if it is also a JsonError.
    try {
      got = (*c.read)(reader, doc, at);
    } catch (const engine::JsonNumberError& e) {
      got = std::string("number ") + e.what();
    } catch (const engine::JsonError& e) {
      got = std::string("error ") + e.what();
    }
    EXPECT_EQ(got, c.expected);
  }
}

// The same document goes through both modes. Without a callback the unknown "w" throws; with one
// it is reported once by its path and skipped, and the "y" after it is still read.
TEST(JsonReader, UnknownMembersFailOrAreToldAndSkipped) {
  const json doc = json::parse(R"({"x": 1, "w": 2, "y": 3})");
  const JsonPath root;
  EXPECT_THROW(JsonReader().ReadVec2(doc, root), engine::JsonError);
  std::vector<std::string> told;
  const JsonReader lenient([&told](const JsonPath& at) { told.push_back(at.str()); });
  const engine::Vec2 v = lenient.ReadVec2(doc, root);
  EXPECT_EQ(v, (engine::Vec2{1, 3}));
  EXPECT_EQ(told, (std::vector<std::string>{"/w"}));
}

// A "~" in a key becomes "~0" and a "/" becomes "~1", as in JSON Pointer. The key holds both,
// which pins the order: replacing "/" first would have its new "~" escaped again, giving "~01". An
// empty key still adds its slash, so it stays distinct from its parent.
TEST(JsonPathFormat, PointersEscapeTheirKeysAndTheDocumentIsWrittenSlash) {
  const JsonPath root;
  const JsonPath a(root, "a/b~c");
  const JsonPath i(a, std::size_t{0});
  const JsonPath empty(i, "");
  EXPECT_EQ(root.str(), "");
  EXPECT_EQ(a.str(), "/a~1b~0c");
  EXPECT_EQ(i.str(), "/a~1b~0c/0");
  EXPECT_EQ(empty.str(), "/a~1b~0c/0/");

  // The root's path is the empty string, which would leave a gap in the line, so the formatter
  // writes "/" in its place.
  EXPECT_EQ(engine::JsonErrorLine("asset", "Config/A.asset", engine::JsonError("", "expected an object")),
            "Malformed asset Config/A.asset: /: expected an object");
  EXPECT_EQ(engine::JsonErrorLine("template", "P.prefab", engine::JsonError(i.str(), "expected a number")),
            "Malformed template P.prefab: /a~1b~0c/0: expected a number");
  // JsonFail must not return; if it did, ADD_FAILURE would report it, since otherwise the checks
  // in the handler would be passed over in silence.
  try {
    engine::JsonFail(i, "bad");
    ADD_FAILURE() << "JsonFail returned";
  } catch (const engine::JsonError& e) {
    // The path and the problem are kept apart as well as joined by ": " in what(), so a caller can
    // use either without splitting the message.
    EXPECT_EQ(e.path, "/a~1b~0c/0");
    EXPECT_EQ(e.problem, "bad");
    EXPECT_STREQ(e.what(), "/a~1b~0c/0: bad");
  }
}

}  // namespace

// ParseJson builds the document the library's own parser does, and fails where it fails: the
// same values of the same kinds (an integer stays an integer, -0.0 stays negative), the same
// error. Its own scanner reads most text; the rest goes to the library's parser.
TEST(ParseJsonText, GivesTheLibrarysDocumentAndItsErrors) {
  // Each round opens an object and a list, so the text nests 2000 levels deep around a single 1.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += R"({"a": [)";
  deep += "1";
  for (int i = 0; i < 1000; ++i) deep += "]}";
  // These are std::string and not char pointers because a text may hold a NUL. The last one passes
  // its length, 45, since a plain literal would be cut at the NUL and lose the ", 2" after it.
  const std::string documents[] = {
      "{}",
      "[]",
      "0",
      "-1",
      "18446744073709551615",
      "1.5e300",
      "\"a\\u00e9\\n\"",
      "null",
      "true",
      R"({"a": 1, "b": [1, 2.5, "x", null, {}, []], "c": {"d": {"e": false}}})",
      R"({"a": 1, "a": 2})",  // the last one holds, as in the library
      R"([[[]], [{}], {"k": [{"k": []}]}])",
      deep,
      // Numbers at the edges of each kind: integers of 64 bits, signed below zero, doubles beyond.
      "[-0, 0, -0.0, 0.0, 1.0, -1.5, 0.1, 0.3, 123.456, 165.1, 1e3, 1E-3, 2.5e+2, -2.5e-2]",
      "[9223372036854775807, 9223372036854775808, -9223372036854775808, -9223372036854775809]",
      "[18446744073709551616, 99999999999999999999, -99999999999999999999, 123456789012345678901234]",
      "[0.123456789012345, 0.1234567890123456, 1234567890123456.5, 9007199254740993.0, 4.9e-324, 1e-400]",
      "[1.7976931348623157e308, 2.2250738585072014e-308, 5e-324, 123e-20, 1e22, 1e23]",
      // Strings: every escape, UTF-8 of every length, a NUL and a pair of surrogates escaped.
      R"(["\"\\\/\b\f\n\r\t", "\u0000\u001f\u00E9\u20ac\uFFFF", "\ud83d\ude00", "é€😀", "\u007f"])",
      "\"\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\"",
      " \t\r\n{ \"k\" \t:\n[ 1 ,\r2 ] , \"\" : \"\" } \n",
      "\xef\xbb\xbf{\"after a byte-order mark\": 1}",
      std::string("{\"the library ends the text at a NUL\": 1}\0, 2", 45),
  };
  for (const std::string& text : documents) {
    // Only the first 60 characters, as the deep text is about 9000 long.
    SCOPED_TRACE(text.substr(0, 60));
    // Initialised with "=" and not braces, which on some compilers would wrap the document in a
    // list of one.
    const nlohmann::json theirs = nlohmann::json::parse(text);
    const nlohmann::json ours = engine::ParseJson(text);
    // Equality alone is too weak: the library compares numbers by value across kinds, so 1 equals
    // 1.0 and -0.0 equals 0.0. The dump on the next line tells them apart.
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours.dump(), theirs.dump());  // the kinds too: 1 and 1.0, -0.0 and 0.0
  }
  // Beside broken syntax the list holds numbers too large for a double (1e400), lone or mismatched
  // surrogate escapes, raw control characters, and bytes that are not UTF-8: overlong forms, an
  // encoded surrogate, a code point above U+10FFFF and a sequence cut short. The text with the NUL
  // gives its length, 5, to keep the closing quote and bracket.
  const std::string bad[] = {
      "",
      " ",
      "{",
      "[1,]",
      "{\"a\" 1}",
      "1 2",
      "nul",
      "\"open",
      "[01]",
      "[-]",
      "[1.]",
      "[.5]",
      "[1e]",
      "[+1]",
      "[1e400]",
      "[-1e400]",
      "{\"a\":1,}",
      "{,}",
      "[,1]",
      "{\"a\":}",
      "{1:2}",
      "[\"\\x\"]",
      "[\"\\u12\"]",
      "[\"\\ud800\"]",
      "[\"\\udc00\"]",
      "[\"\\ud800\\u0041\"]",
      "[\"tab\there\"]",
      std::string("[\"\0\"]", 5),
      "\"\xc0\x80\"",
      "\"\xe0\x80\x80\"",
      "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xff\"",
      "\"\xc2\"",
      "[1]]",
      "{}}",
      "[true false]",
      "[tru]",
      "// a comment\n{}",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    // Stays empty unless the library throws, which is how the check below knows that the text
    // really is refused.
    std::string theirs;
    try {
      const nlohmann::json read = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // a parse error, or a number out of range
      theirs = e.what();
    }
    // An ASSERT, because without a library error there is nothing to compare with. It ends the
    // whole test, so later texts are not tried.
    ASSERT_FALSE(theirs.empty()) << "the library reads it";
    try {
      const nlohmann::json read = engine::ParseJson(text);
      ADD_FAILURE() << "read";
    } catch (const nlohmann::json::exception& e) {
      // The library's messages begin with the exception's name and number, so equal text also
      // means the same kind of error, though the handler catches the common base class. A parse
      // error's message gives the position too, so ParseJson must report the same place.
      EXPECT_EQ(e.what(), theirs);
    }
  }
}
