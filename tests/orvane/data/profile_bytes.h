#pragma once
// The default profile's save file, byte by byte as the file format lays it out.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace Orvane::testing {

inline std::vector<std::uint8_t> DefaultProfileBytes() {
  std::vector<std::uint8_t> b;
  auto bytes = [&](std::initializer_list<std::uint8_t> l) { b.insert(b.end(), l); };
  auto text = [&](std::string_view s) { b.insert(b.end(), s.begin(), s.end()); };
  // 0: SerializationHeaderRecord: type, root id 1, header id -1, version 1.0
  bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  // 17: BinaryLibrary: type, library id 2, 70-byte name
  bytes({0x0C, 0x02, 0x00, 0x00, 0x00, 0x46});
  text("Orvane.Gameplay, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  // 93: ClassWithMembersAndTypes: type, object id 1, 19-byte class name, 9 members
  bytes({0x05, 0x01, 0x00, 0x00, 0x00, 0x13});
  text("Orvane.UserInfoData");
  bytes({0x09, 0x00, 0x00, 0x00});
  // 122: member names
  bytes({0x07}), text("goldNum");
  bytes({0x08}), text("curLevel");
  bytes({0x06}), text("roleID");
  bytes({0x06}), text("bossID");
  bytes({0x0A}), text("musicValue");
  bytes({0x0A}), text("soundValue");
  bytes({0x0A}), text("weathValue");
  bytes({0x0D}), text("hotPixelValue");
  bytes({0x10}), text("unlockLevelIndex");
  // 217: binary types (primitive), 226: primitive types, 235: library id 2
  bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  bytes({0x08, 0x08, 0x08, 0x08, 0x01, 0x01, 0x01, 0x01, 0x08});
  bytes({0x02, 0x00, 0x00, 0x00});
  // 239: values
  bytes({0x00, 0x00, 0x00, 0x00});  // goldNum 0
  bytes({0x01, 0x00, 0x00, 0x00});  // curLevel 1
  bytes({0x69, 0x88, 0x1E, 0x00});  // roleID 2001001
  bytes({0xE9, 0x0C, 0x3D, 0x00});  // bossID 4001001
  bytes({0x01, 0x01, 0x01, 0x01});  // the four switches on
  bytes({0x01, 0x00, 0x00, 0x00});  // unlockLevelIndex 1
  // 263: MessageEnd
  bytes({0x0B});
  return b;
}

}  // namespace Orvane::testing
