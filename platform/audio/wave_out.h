// Wave output: numbered PCM buffers played in order through the sound device chosen by
// $MORVANE_AUDIO (see sink_factory.h).
//
// Behaviour callers rely on:
// - buffers play in the order written, without gaps while the caller keeps up;
// - a buffer gets WHDR_DONE (and its WOM_DONE notification) once it has been heard, not
//   when it was handed to the device;
// - waveOutReset stops at once, marks every queued buffer done and sets the position to 0;
// - an underrun (the caller fell behind) recovers by itself on the next write;
// - the volume set with waveOutSetVolume is one per process (low word left, high word
//   right, 0..0xFFFF) and applied in software to every open output (channel 0 takes the
//   left word, channel 1 the right one, further channels their mean).
// Every function may be called from any thread except the notification callback, which
// must not call back into wave output (as on the platform this API follows).
#pragma once

#include <cstdint>

#include "platform/base/sync.h"
#include "platform/base/wave_format.h"
#include "platform/base/win_types.h"

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using LPHWAVEOUT = HWAVEOUT*;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;


// Header flags. The device sets and clears WHDR_DONE and WHDR_INQUEUE from its own thread;
// a caller that polls them reads dwFlags with WaveHeaderFlags().
constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_BEGINLOOP = 0x04;
constexpr DWORD WHDR_ENDLOOP = 0x08;
constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEHDR {
  char* lpData = nullptr;
  DWORD dwBufferLength = 0;
  DWORD dwBytesRecorded = 0;
  DWORD_PTR dwUser = 0;
  DWORD dwFlags = 0;
  DWORD dwLoops = 0;
  WAVEHDR* lpNext = nullptr;
  DWORD_PTR reserved = 0;
};
using LPWAVEHDR = WAVEHDR*;

// Reads a header's flags with the ordering the device's updates need (WHDR_DONE seen
// means the device no longer touches the buffer).
DWORD WaveHeaderFlags(const WAVEHDR* header);

// Notification kinds given in fdwOpen.
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000u;
constexpr DWORD CALLBACK_NULL = 0x00000000u;
constexpr DWORD CALLBACK_WINDOW = 0x00010000u;    // dwCallback is an HWND: PostMessage(MM_WOM_*)
constexpr DWORD CALLBACK_FUNCTION = 0x00030000u;  // dwCallback is a WaveOutProc
constexpr DWORD CALLBACK_EVENT = 0x00050000u;     // dwCallback is a CEvent*: Set() on every message
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001u;      // only check that the format can be opened

constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;
constexpr UINT MM_WOM_OPEN = WOM_OPEN;
constexpr UINT MM_WOM_CLOSE = WOM_CLOSE;
constexpr UINT MM_WOM_DONE = WOM_DONE;

// For WOM_DONE, param1 is the WAVEHDR*. Runs on the device's thread.
using WaveOutProc = void (*)(HWAVEOUT hwo, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

constexpr UINT TIME_MS = 0x0001;
constexpr UINT TIME_SAMPLES = 0x0002;
constexpr UINT TIME_BYTES = 0x0004;

struct MMTIME {
  UINT wType = TIME_BYTES;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
  } u{};
};

UINT waveOutGetNumDevs();
// Formats: WAVE_FORMAT_PCM with 8 (unsigned), 16, 24 or 32 (signed little-endian) bits, or
// WAVE_FORMAT_IEEE_FLOAT with 32 bits; 1 to 8 channels; 1000..384000 Hz. nBlockAlign and
// nAvgBytesPerSec must agree with them.
MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
// Resets first (queued buffers are returned done), then closes.
MMRESULT waveOutClose(HWAVEOUT hwo);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR header, UINT size);
MMRESULT waveOutReset(HWAVEOUT hwo);
MMRESULT waveOutPause(HWAVEOUT hwo);
MMRESULT waveOutRestart(HWAVEOUT hwo);
// Position of what has been heard since the open or the last reset.
MMRESULT waveOutGetPosition(HWAVEOUT hwo, MMTIME* time, UINT size);
// 64-bit position in sample frames, for callers that play longer than 32-bit byte counts.
MMRESULT waveOutGetPositionFrames(HWAVEOUT hwo, std::uint64_t* frames);
// Per-process volume: the handle is ignored (may be null).
MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT hwo, DWORD* volume);
