#pragma once
// A throw-away data folder for a command that must not touch the player's real profile.
//
//   std::string error;
//   auto scratch = ScratchDataDir::Create(error);   // nullptr: error says why
//   RunSomething(scratch->path());                  // removed with its content at scope exit
//
// The folder is new and private: made by the system under the temporary folder ($TMPDIR or
// /tmp) with a name nobody can pick in advance and mode 0700, so nothing that was there before
// is trusted and no other user can look in or plant files.
#include <filesystem>
#include <memory>
#include <string>

namespace Orvane {

class ScratchDataDir {
 public:
  static std::unique_ptr<ScratchDataDir> Create(std::string& error);
  ~ScratchDataDir();
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit ScratchDataDir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace Orvane
