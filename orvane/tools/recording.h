#pragma once
// Recording a windowed session as a script of the scripted-run format, to replay it headless to
// the same outcome (the same deaths, gold, panels and profile): a bug report is a file.
//
//   SessionRecorder recorder(world);                       // before the scene loads
//   frontEnd.SetBeforeFrame([&](float dt, const auto& input) { recorder.BeforeFrame(dt, input); });
//   ... recorder.Write("bug.script", &error);               // once the session ended
//   build/orvane --headless --script bug.script [the session's --assets]
//
// A replay plays on the recorded profile kept in memory (ApplyReplaySetup), in a throw-away
// data folder: it never reads or writes a player's profile.
//
// The script holds:
//   #@ host recorded      the host's replies are in the script: the replay's host stays silent
//   #@ profile BASE64     the profile the session started from, in the save file's bytes
//   #@ clothes BASE64     and the wardrobe beside it (none: nothing bought)
//   T frames DT DT ...    the time of each of the next frames (at most 60 to a line)
//   T inputs JSON         what reached the game for the frame after T: pointer events (in pixels
//                         of the UI's 1080x1920 reference screen), keys, typed text, host messages
//   T quit                the session's end
// T is the script time (ScriptTime: the frames' seconds, running on through a pause) after
// the frame before, written so that it reads back exactly. Every
// frame's time is in the script but the first, which is 1/60 s in a session as in a replay.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_record.h"
#include "engine/platform/inbox.h"

namespace engine {
class World;
}

namespace Orvane {

class ScriptActions;

class SessionRecorder {
 public:
  static constexpr std::size_t kFramesPerLine = 60;

  /// Starts recording `world`'s session, from its profile as the game loads it (once: the
  /// recorder loads it now when nothing has yet, and never reads the save file itself).
  explicit SessionRecorder(engine::World& world);

  /// Before each frame: the frame's time and the input the front end queued for it. The host
  /// messages waiting in the World's inbox are noted too (and left there, in order).
  void BeforeFrame(float frameSeconds, const std::vector<engine::InputRecord>& input);
  /// The whole recording as script text, ending at the current script time; `closing` lines
  /// (actions, such as checks of what the session reached) run there, before its quit.
  std::string Text(const std::vector<std::string>& closing = {}) const;
  /// Writes Text() to `file`, replacing it whole (engine::ReplaceFile); false and `error` set when
  /// it cannot, and then `file` is as it was.
  bool Write(const std::filesystem::path& file, std::string* error) const;
  std::size_t frames() const { return frames_.size(); }

 private:
  struct Frame {
    double before;  // script time before the frame
    float seconds;
    std::string inputs;  // JSON array, empty when nothing came
  };
  engine::World& world_;
  std::vector<std::uint8_t> profile_;
  std::vector<std::uint8_t> clothes_;
  std::vector<Frame> frames_;
};

/// The actions a recording needs, added to the scripted run's table: "frames" and "inputs".
void AddRecordingActions(ScriptActions& actions);

/// What a script's "#@" lines ask of the run that replays it.
struct ReplaySetup {
  bool hostRecorded = false;
  std::optional<std::vector<std::uint8_t>> profile;
  std::optional<std::vector<std::uint8_t>> clothes;  // with a profile only
  /// A recorded session (either of the first two lines): it plays on the profile it carries,
  /// never on a player's.
  bool IsRecording() const { return hostRecorded || profile.has_value(); }
};
/// Reads the "#@ host", "#@ profile" and "#@ clothes" lines; `error` set for a profile or a
/// wardrobe that is not base64.
ReplaySetup ReadReplaySetup(std::string_view script, std::string* error);
/// Sets `world` up, before its scene loads, to replay: the host's replies come from the script
/// and the profile and the wardrobe are the recorded ones, kept in memory (StartingProfile,
/// StartingClothes), so that the replay reads and writes no save folder.
void ApplyReplaySetup(const ReplaySetup& setup, engine::World& world);

std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace Orvane
