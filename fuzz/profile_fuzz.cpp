// The readers of the save files beside each other (the profile, the wardrobe) on any bytes as a
// save file. The reader takes exactly the writer's form (bytes after the end record aside), so
// whatever it accepts must be written back byte for byte; a profile or a wardrobe it yields must
// come back unchanged through a write and a read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "orvane/core/nrbf.h"
#include "orvane/data/clothes_info_data.h"
#include "orvane/data/user_info_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Orvane;
  const std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  const std::optional<SavedRecord> record = Nrbf::Read(bytes, error);
  if (!record) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  const std::vector<std::uint8_t> written = Nrbf::Write(*record);
  if (written.size() > size || !std::equal(written.begin(), written.end(), data)) std::abort();

  std::string againError;
  if (const std::optional<ClothesInfoData> clothes = ClothesInfoData::FromRecord(*record, error)) {
    const std::optional<SavedRecord> reread = Nrbf::Read(Nrbf::Write(clothes->ToRecord()), againError);
    if (!reread || ClothesInfoData::FromRecord(*reread, againError) != clothes) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  const std::optional<UserInfoData> profile = FromRecord<UserInfoData>(*record, error);
  if (!profile) return 0;
  const std::vector<std::uint8_t> again = Nrbf::Write(ToRecord(*profile));
  const std::optional<SavedRecord> reread = Nrbf::Read(again, againError);
  if (!reread || FromRecord<UserInfoData>(*reread, againError) != profile) std::abort();
  return 0;
}
