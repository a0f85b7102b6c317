/*
 * Starts the video and audio players as detached processes from the program folder. It declines to
 * start the video player when one is already running and that player's own insert-disc setting is
 * exactly TRUE.
 */
#include "programs/discsprite/core/program_launcher.h"

#include <utility>
#include <vector>

#include "platform/base/process.h"
#include "platform/ui/instance_registry.h"
#include "programs/discsprite/core/auto_play.h"
#include "toolkit/core/ini_file.h"

namespace discsprite {

ProgramLauncher::ProgramLauncher(std::filesystem::path programFolder, std::filesystem::path videoIni)
    : programFolder_(std::move(programFolder)), videoIni_(std::move(videoIni)) {}

bool ProgramLauncher::LaunchVideoPlayer(const std::string& argument) const {
  // Only a running player is asked; with none running, the settings file is not read at all.
  if (platform::ui::FindInstanceWindow(kVideoPlayerCaption)) {
    const CIniFile ini(videoIni_.string());
    // The file is reread on every call, and a missing key counts as TRUE, so a running player
    // without the setting also gets no second start.
    if (VideoPlayerPlaysDiscsItself(ini.GetString("MAIN_SETUP", "AutoPlayInsertCd", "TRUE"))) return false;
  }
  std::vector<std::string> args;
  if (!argument.empty()) args.push_back(argument);
  // A positive process id counts as started; the result is false otherwise.
  return platform::StartDetached(VideoPlayerPath(), args) > 0;
}

bool ProgramLauncher::LaunchAudioPlayer() const { return platform::StartDetached(AudioPlayerPath(), {}) > 0; }

}  // namespace discsprite
