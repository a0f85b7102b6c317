// C interface of the MP3 encoder library. One encode at a time per process: configure,
// detect, process frame by frame, then close and end the coder.
#pragma once

#include <cstdint>

#define MPGE_EXPORT extern "C" __attribute__((visibility("default")))

// Items of MPGE_setConfigure (value, pointer) and MPGE_getConfigure.
enum MpgeItem : unsigned {
  kMpgeInput = 1,          // value kMpgeInputFile + file name, or kMpgeInputMemory + MpgeMemoryInput*
  kMpgeOutput = 2,         // value 0, file name
  kMpgeMode = 3,           // 0 mono, 1 stereo, 2 joint, 3 mid/side stereo, 4 dual channel
  kMpgeBitRate = 4,        // kbit/s
  kMpgePsyAnalysis = 8,    // 1: slower, more careful analysis
  kMpgeLowPass = 9,        // 1: fixed 16 kHz low-pass instead of the automatic one
  kMpgeUnitMmx = 10,       // 10..15: use the processor unit (1) or not (0)
  kMpgeUnit3dNow = 11,
  kMpgeUnitSse = 12,
  kMpgeUnitEx3dNow = 13,
  kMpgeUnitSpc1 = 14,
  kMpgeUnitSpc2 = 15,
  kMpgeFrameCount = 15,    // MPGE_getConfigure: number of 1152-sample frames (uint32_t)
  kMpgeEmphasis = 17,      // 0 none, 1 50/15 ms, 3 CCITT
  kMpgeVbrLevel = 18,      // 0..9, turns VBR on
  kMpgeProcessors = 19,
  kMpgeOutputFormat = 26,  // 0 MP3, 1 RIFF WAVE, 2 RIFF RMP3
  kMpgeVbrRange = 30,      // value = lowest, pointer = highest kbit/s
  kMpgeExtFilter = 31,     // value = pass-band end, pointer = stop-band start, % of Nyquist
  kMpgeMsSetting = 32,     // value = threshold, pointer = power, 0..100
};

constexpr uintptr_t kMpgeInputFile = 0;
constexpr uintptr_t kMpgeInputMemory = 2;

// Memory input: the encoder pulls PCM through `read` (0 = go on, 1 = input ended).
struct MpgeMemoryInput {
  int (*read)(void* context, void* buffer, unsigned long length);
  long size;  // bytes, -1 = unknown
  int bits;
  int rate;
  int channels;
  void* context;
};

// Results (0 = success everywhere; MPGE_processFrame answers 1 at the end).
enum MpgeResult : int {
  kMpgeOk = 0,
  kMpgeFinished = 1,
  kMpgeNoInput = 2,
  kMpgeBadInput = 3,
  kMpgeNoOutput = 4,
  kMpgeBadSetting = 5,
  kMpgeRefused = 6,
  kMpgeReadError = 7,
  kMpgeWriteError = 8,
  kMpgeNotConfigured = 9,
  kMpgeInternalError = 11,  // out of memory or another failure inside the library
};

// Processor-unit bits of MPGE_getUnitStates.
constexpr unsigned kMpgeUnitBitMmx = 0x2;
constexpr unsigned kMpgeUnitBit3dNow = 0x4;
constexpr unsigned kMpgeUnitBitSse = 0x8;
constexpr unsigned kMpgeUnitBitEx3dNow = 0x20;

constexpr unsigned kMpgeVersionCode = 0x030A;  // 3.10: major in bits 8-15, minor in 0-7
constexpr int kMpgeVersionTextBytes = 512;

MPGE_EXPORT int MPGE_initializeWork();
MPGE_EXPORT int MPGE_setConfigure(unsigned item, uintptr_t value, uintptr_t pointer);
MPGE_EXPORT int MPGE_getConfigure(unsigned item, void* answer);
MPGE_EXPORT int MPGE_detectConfigure();
MPGE_EXPORT int MPGE_processFrame();
MPGE_EXPORT int MPGE_closeCoder();
MPGE_EXPORT int MPGE_endCoder();
MPGE_EXPORT int MPGE_getUnitStates(unsigned* units);
MPGE_EXPORT int MPGE_getVersion(unsigned* code, char* text);

// Function types, for callers that bind the library at run time.
using MpgeInitializeWorkFn = int (*)();
using MpgeSetConfigureFn = int (*)(unsigned, uintptr_t, uintptr_t);
using MpgeGetConfigureFn = int (*)(unsigned, void*);
using MpgeDetectConfigureFn = int (*)();
using MpgeProcessFrameFn = int (*)();
using MpgeCloseCoderFn = int (*)();
using MpgeEndCoderFn = int (*)();
using MpgeGetUnitStatesFn = int (*)(unsigned*);
using MpgeGetVersionFn = int (*)(unsigned*, char*);
