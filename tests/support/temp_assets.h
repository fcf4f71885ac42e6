#pragma once
// A throw-away folder for tests (an asset root, a data folder): files written on the fly under
// a fresh temporary folder that is removed again when the object goes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class TempAssets {
 public:
  // A name no other test can hold, in this process or another: a random one, made anew until
  // the folder is new (a process id would not do: under node every wasm process has the same).
  TempAssets() {
    std::random_device random;
    do {
      char name[40];
      std::snprintf(name, sizeof name, "orvane-test-%08x%08x", random(), random());
      root_ = std::filesystem::temp_directory_path() / name;
    } while (!std::filesystem::create_directory(root_));
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  const std::filesystem::path& root() const { return root_; }

  /// Writes `text` to the file at `relative`, creating folders; returns the full path.
  std::filesystem::path Write(const std::string& relative, std::string_view text) const {
    return WriteBytes(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  std::filesystem::path WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
    const std::filesystem::path file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace testsupport
