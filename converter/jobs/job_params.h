// The parameter records a caller gives a conversion job (the job keeps a copy of the bytes;
// pointers inside point to data the option pages own, which outlive the job).
#pragma once

#include "platform/base/wave_format.h"

struct VideoCompressorSelection {
  DWORD fccHandler = 0;
  const void* state = nullptr;  // the compressor's saved state block
  DWORD stateSize = 0;
};

struct AviJobParams {
  const VideoCompressorSelection* video = nullptr;  // null: uncompressed video
  const WAVEFORMATEX* audio = nullptr;              // null: the decoder's audio
  DWORD quality = 10000;                            // 0..10000
};

struct Mp3JobParams {
  const WAVEFORMATEX* format = nullptr;  // an MPEG Layer-3 format (18 + cbSize bytes)
};

struct WavOptions {
  DWORD useAdvanced = 0;
  DWORD channels = 2;
  DWORD samplesPerSec = 44100;
  DWORD bitsPerSample = 16;
};

enum ConverterEventCategory : int { Notify = 0x10001, Warning = 0x10002, Error = 0x10003 };

enum ConverterEventCode : int {
  ConversionComplete = 0x20002,
  ConversionAborted = 0x40001,
  SourceNotRendered = 0x40003,
  GraphNotCreated = 0x40007,
  GraphNotRunning = 0x40009,
};
