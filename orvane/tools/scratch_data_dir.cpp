/*
 * Creates the folder first and the object only after that, so an existing ScratchDataDir owns a
 * folder that was really made, and a failed Create leaves nothing to remove.
 */
#include "orvane/tools/scratch_data_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace Orvane {

std::unique_ptr<ScratchDataDir> ScratchDataDir::Create(std::string& error) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) {
    error = "no temporary folder: " + ec.message();
    return nullptr;
  }
  std::string name = (base / "orvane-simulate-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X characters, so name must be writable and end
  // with them.
  if (::mkdtemp(name.data()) == nullptr) {  // a new folder, mode 0700
    error = "cannot make a temporary folder in \"" + base.string() +
            "\": " + std::error_code(errno, std::generic_category()).message();
    return nullptr;
  }
  return std::unique_ptr<ScratchDataDir>(new ScratchDataDir(name));
}

ScratchDataDir::~ScratchDataDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);  // links inside are removed, never followed
}

}  // namespace Orvane
