#pragma once
// What the targets that read content files share: an input split into files at lines "----",
// and a scratch folder to write them to, removed again when it goes.
//
//   static const fuzzing::ScratchFolder folder("templates");
//   const std::vector<std::string_view> files = fuzzing::SplitFiles(input, 4);
//   folder.Write("Fuzz/0.prefab", files[0]);
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fuzzing {

/// `input` cut at each line "----" into at most `maxFiles` files; the last one keeps the rest.
inline std::vector<std::string_view> SplitFiles(std::string_view input, std::size_t maxFiles) {
  constexpr std::string_view kSeparator = "\n----\n";
  std::vector<std::string_view> files;
  for (std::size_t at = 0; files.size() < maxFiles;) {
    const std::size_t end = files.size() + 1 == maxFiles ? std::string_view::npos : input.find(kSeparator, at);
    files.push_back(input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + kSeparator.size();
  }
  return files;
}

/// A fresh folder of this process: in $TMPDIR when set (scripts/fuzz points it at a scratch
/// folder it removes), else memory-backed where the system has it.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool shm = !std::getenv("TMPDIR") && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0;
    const fs::path base = shm ? fs::path("/dev/shm") : fs::temp_directory_path();
    root_ = base / ("orvane-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  /// Writes `text` to the file at `relative`, creating its folders.
  void Write(const std::filesystem::path& relative, std::string_view text) const {
    const std::filesystem::path file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace fuzzing
