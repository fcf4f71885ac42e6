// engine::ParseJson on any bytes: it reads what the library's parser reads, into the same
// document (the same values of the same kinds), and refuses what the library refuses, with the
// library's error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/content/json_read.h"

namespace {

// The document as written, or the error's text marked as one.
std::string Outcome(const auto& parse) {
  try {
    return "doc " + parse().dump();
  } catch (const nlohmann::json::exception& e) {
    return std::string("error ") + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string ours = Outcome([&] { return engine::ParseJson(text); });
  const std::string theirs = Outcome([&] { return nlohmann::json::parse(text); });
  if (ours != theirs) std::abort();
  return 0;
}
