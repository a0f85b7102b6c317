// Starting the suite's players from the program folder, with an argument vector.
#pragma once

#include <filesystem>
#include <string>

namespace discsprite {
// The caption of VarnPlayer's main window, by which a running one is found.
inline constexpr const char* kVideoPlayerCaption = "MorvaneLumora III";

class ProgramLauncher {
 public:
  // videoIni: VarnPlayer's settings file, read afresh at every decision.
  ProgramLauncher(std::filesystem::path programFolder, std::filesystem::path videoIni);

  std::filesystem::path VideoPlayerPath() const { return programFolder_ / "varnplayer"; }
  std::filesystem::path AudioPlayerPath() const { return programFolder_ / "varnamp"; }

  // Starts VarnPlayer (with `argument` unless it is empty), except when a running VarnPlayer
  // has its own auto-play on: that one gets the disc from its engine. True when started.
  bool LaunchVideoPlayer(const std::string& argument = {}) const;
  bool LaunchAudioPlayer() const;

 private:
  std::filesystem::path programFolder_;
  std::filesystem::path videoIni_;
};
}  // namespace discsprite
