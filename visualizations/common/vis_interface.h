// The contract between a visualization host and a plug-in: the factory export, the
// interface with its ten operations in table order, and the audio block handed over
// with every frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/com.h"
#include "platform/base/guid.h"
#include "platform/base/win_types.h"

inline constexpr IID IID_IVisualization = MakeGuid("{68771FAB-618A-4BFB-9D66-0120DE323D51}");

inline constexpr int kVisWaveformSamples = 512;
inline constexpr int kVisSpectrumBins = 256;

// One frame's audio, read-only for the plug-in.
struct VisData {
  std::int32_t reserved;                                  // not read by the plug-ins
  std::int8_t waveform[2][kVisWaveformSamples];           // signed 8-bit samples per channel
  std::uint8_t spectrum[2][kVisSpectrumBins];             // bin magnitudes, lowest first
};
static_assert(sizeof(VisData) == 1540);
static_assert(offsetof(VisData, waveform) == 4);
static_assert(offsetof(VisData, waveform[1]) == 516);
static_assert(offsetof(VisData, spectrum) == 1028);
static_assert(offsetof(VisData, spectrum[1]) == 1284);

// Slots 0-2 come from IUnknown; the seven below follow in this order. No virtual
// destructor here, so the table holds exactly these ten entries first.
struct IVisualization : IUnknown {
  virtual HRESULT Init(std::int32_t unused) = 0;                                    // slot 3
  virtual HRESULT GetInfo(char* name, char* author, char* description) = 0;          // slot 4
  virtual HRESULT GetOptions(std::int32_t* a, BYTE* b, std::int32_t unused) = 0;     // slot 5
  virtual HRESULT Render(std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                         std::int32_t pitch, std::int32_t bitsPerPixel,
                         const VisData* data) = 0;                                   // slot 6
  virtual HRESULT OnClick(std::int32_t a, std::int32_t b, std::int32_t c) = 0;       // slot 7
  virtual HRESULT SetConfigFile(const char* path) = 0;                               // slot 8
  virtual HRESULT Reserved(std::int32_t unused) = 0;                                 // slot 9

 protected:
  ~IVisualization() = default;
};

// The one export of every plug-in.
using MPACreateVisualizationFn = HRESULT (*)(IVisualization** object);
inline constexpr const char* kCreateVisualizationExport = "MPACreateVisualization";

// The longest info text is 82 characters; hosts pass buffers of at least this size.
inline constexpr std::size_t kVisInfoTextCapacity = 83;
