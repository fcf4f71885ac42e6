#pragma once
// Reading a component field that holds structured JSON (a list of mesh parts, a table of poses):
// the values inside are read exactly like ordinary template fields, and a problem names its
// JSON path.
//
//   return CatchAuthored<std::vector<ShapePart>>(error, [&] { return ReadParts(j); });
//   ... const Vec2 size = ReadAuthored<Vec2>(FieldKind::Vec2, j["size"], at + "/size");
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/types.h"

namespace engine {

/// Thrown inside a CatchAuthored body; carries the JSON path and the problem.
struct AuthoredError {
  std::string path;
  std::string problem;
};

[[noreturn]] inline void FailAuthored(std::string path, std::string problem) {
  throw AuthoredError{std::move(path), std::move(problem)};
}

/// One value of `kind` at `at` (a path relative to the field), or an AuthoredError.
template <class T>
T ReadAuthored(FieldKind kind, const nlohmann::json& j, const std::string& at) {
  FieldError e;
  std::optional<FieldValue> v = ReadAuthoredValue(kind, j, &e);
  if (!v) FailAuthored(at + e.path, e.problem);
  return std::get<T>(*v);
}

/// Runs `body`; an AuthoredError (or a JSON library error) becomes `error` and nullopt.
template <class T, class F>
std::optional<T> CatchAuthored(FieldError* error, F&& body) {
  try {
    return body();
  } catch (const AuthoredError& e) {
    if (error) *error = {e.path, e.problem};
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = {"", e.what()};
  }
  return std::nullopt;
}

}  // namespace engine
