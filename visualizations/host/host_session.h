// One plug-in object fed frame by frame from an audio source into a buffer kept from
// frame to frame, as a host does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/com.h"
#include "visualizations/common/vis_interface.h"
#include "visualizations/host/audio_source.h"
#include "visualizations/host/vis_data_builder.h"

namespace vishost {
struct SessionOptions {
  int width = 320;
  int height = 240;
  bool bottomUp = false;
  double framesPerSecond = 60.0;
  std::optional<std::filesystem::path> iniFile;
};

class CHostSession {
 public:
  // Names the INI file (when given) and initialises the object.
  CHostSession(ComPtr<IVisualization> object, std::unique_ptr<IAudioSource> audio, const SessionOptions& options);

  // Renders the next frame (the first is frame 1); the plug-in's result.
  HRESULT RenderNext();
  // Renders up to and including the given frame number.
  HRESULT RenderThrough(int frame);
  int FramesRendered() const { return frame_; }

  // A new frame size: a new buffer, black.
  void Resize(int width, int height);
  void Click(int x, int y);

  int Width() const { return options_.width; }
  int Height() const { return options_.height; }
  // The picture as 0xFFRRGGBB values, top row first.
  std::vector<std::uint32_t> TopDownPixels() const;
  IVisualization* Object() const { return object_.Get(); }
  HRESULT InitResult() const { return initResult_; }

 private:
  VisData NextAudio();

  ComPtr<IVisualization> object_;
  std::unique_ptr<IAudioSource> audio_;
  SessionOptions options_;
  CVisDataBuilder builder_;
  std::vector<std::uint32_t> pixels_;
  int frame_ = 0;
  HRESULT initResult_ = S_OK;
};

// Writes a picture as PNG; false when it could not be written.
bool WritePng(const std::filesystem::path& file, const std::vector<std::uint32_t>& topDown, int width, int height);
// Reads a PNG as 0xFFRRGGBB values top row first; false when it cannot be read.
bool ReadPng(const std::filesystem::path& file, std::vector<std::uint32_t>& topDown, int& width, int& height);
}  // namespace vishost
