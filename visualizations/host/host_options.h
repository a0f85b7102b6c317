// The host's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "visualizations/host/audio_source.h"

namespace vishost {
struct HostOptions {
  std::string plugin;                       // "zirkalon", "quendrix" or a path
  std::optional<std::string> soundFile;     // --wav
  SignalKind signal = SignalKind::Music;    // --signal
  int width = 320;
  int height = 240;
  bool bottomUp = false;
  double framesPerSecond = 60.0;
  int frames = 0;                           // 0: up to the last saved frame
  std::vector<int> saveFrames{1, 100, 400};
  std::filesystem::path outFolder = ".";
  std::optional<std::filesystem::path> iniFile;
  std::optional<unsigned> seed;             // fixed random seed (reproducible frames)
  std::optional<unsigned> frameMs;          // clock step per frame; default 1000 / fps for files
  bool window = false;
  bool timing = false;
};

// Parses argv; false with a message in error for an unknown or malformed argument.
bool ParseHostOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error);
const char* HostUsage();
}  // namespace vishost
