/*
 * Drives one plug-in object through successive frames: the constructor sizes the pixel buffer,
 * passes the ini file and then calls Init; RenderNext builds the audio block for the current frame
 * number from the source and renders into the buffer in the configured row order. TopDownPixels
 * undoes that row order for saving, and WritePng and ReadPng move such top-down buffers to and
 * from PNG files through Qt.
 */
#include "visualizations/host/host_session.h"

#include <QImage>
#include <cmath>

namespace vishost {
CHostSession::CHostSession(ComPtr<IVisualization> object, std::unique_ptr<IAudioSource> audio,
                           const SessionOptions& options)
    : object_(std::move(object)), audio_(std::move(audio)), options_(options) {
  Resize(options_.width, options_.height);
  if (!object_) return;
  if (options_.iniFile) object_->SetConfigFile(options_.iniFile->c_str());
  initResult_ = object_->Init(0);
}

void CHostSession::Resize(int width, int height) {
  options_.width = std::max(width, 0);
  options_.height = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(options_.width) * options_.height, 0);
}

VisData CHostSession::NextAudio() {
  float left[kVisWaveformSamples], right[kVisWaveformSamples];
  // The audio position is the frame's start time in samples: frame 3 at 44100 Hz and 60 fps gives
  // floor(3 * 44100 / 60) = 2205.
  const auto position = static_cast<std::int64_t>(std::floor(frame_ * audio_->SampleRate() / options_.framesPerSecond));
  audio_->Read(position, kVisWaveformSamples, left, right);
  return builder_.Build(left, right);
}

HRESULT CHostSession::RenderNext() {
  if (!object_) return E_POINTER;
  const VisData data = NextAudio();
  // The counter advances after the audio is taken, so the first render reads from sample 0.
  ++frame_;
  const int pitch = options_.width * 4;
  // A zero-size frame passes a null pointer rather than the data of an empty vector.
  std::uint32_t* base = pixels_.empty() ? nullptr : pixels_.data();
  return object_->Render(base, options_.width, options_.height, options_.bottomUp ? -pitch : pitch, 32, &data);
}

HRESULT CHostSession::RenderThrough(int frame) {
  HRESULT hr = S_OK;
  while (frame_ < frame && SUCCEEDED(hr)) hr = RenderNext();
  return hr;
}

void CHostSession::Click(int x, int y) {
  if (object_) object_->OnClick(x, y, 0);
}

std::vector<std::uint32_t> CHostSession::TopDownPixels() const {
  std::vector<std::uint32_t> out(pixels_.size());
  const int w = options_.width, h = options_.height;
  for (int y = 0; y < h; ++y) {
    // In a bottom-up session the buffer's first row is the image's bottom, so buffer row h - 1 - y
    // is image row y.
    const int row = options_.bottomUp ? h - 1 - y : y;
    for (int x = 0; x < w; ++x)
      out[static_cast<std::size_t>(y) * w + x] = 0xFF000000u | (pixels_[static_cast<std::size_t>(row) * w + x] & 0x00FFFFFFu);
  }
  return out;
}

bool WritePng(const std::filesystem::path& file, const std::vector<std::uint32_t>& topDown, int width, int height) {
  if (width <= 0 || height <= 0 || topDown.size() != static_cast<std::size_t>(width) * height) return false;
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = topDown[static_cast<std::size_t>(y) * width + x] | 0xFF000000u;
  }
  return image.save(QString::fromStdString(file.string()), "PNG");
}

bool ReadPng(const std::filesystem::path& file, std::vector<std::uint32_t>& topDown, int& width, int& height) {
  QImage image;
  if (!image.load(QString::fromStdString(file.string()), "PNG")) return false;
  image = image.convertToFormat(QImage::Format_RGB32);
  width = image.width();
  height = image.height();
  topDown.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) topDown[static_cast<std::size_t>(y) * width + x] = line[x] | 0xFF000000u;
  }
  return true;
}
}  // namespace vishost
