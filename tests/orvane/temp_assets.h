/*
 * Gives a test a folder of its own under the system's temporary directory. The constructor clears
 * and creates it, Write fills it, and the destructor deletes it with its contents.
 */
#pragma once
// A throw-away asset root for tests that need content written on the fly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace orvane_test {

class TempAssets {
 public:
  TempAssets() {
    // gtest reports null outside a running test, so create this only in a test body or fixture.
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "orvane-" + std::string(info->test_suite_name()) + "-" + std::string(info->name()) + "-" +
                       std::to_string(::getpid());
    // Parameterised names contain slashes, which would otherwise nest folders.
    std::replace(name.begin(), name.end(), '/', '_');
    root_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempAssets() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  const std::filesystem::path& root() const { return root_; }

  /// Writes `text` to `relative` (e.g. "Config/Level/00001.asset") below the root.
  std::filesystem::path Write(std::string_view relative, std::string_view text) const {
    const std::filesystem::path file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace orvane_test
