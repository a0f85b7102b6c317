/*
 * Implements the waveOut calls over WaveOutDevice objects kept in a process-wide map from handle
 * to device, guarded by g_devicesMutex. waveOutOpen checks the device id, callback kind and
 * format, opens the sink named by the environment, makes a new handle, registers the device and
 * sends WOM_OPEN. Later calls look the device up with Find and forward to it. Find returns a
 * shared_ptr, so the device outlives a concurrent close during the call. Header state lives in
 * dwFlags, changed through atomic_ref. Volume belongs to the process, not to a handle.
 */
#include "platform/audio/wave_out.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/audio/volume.h"
#include "platform/base/log.h"
#include "platform/audio/wave_out_device.h"

using platform::audio::PcmFormat;
using platform::audio::WaveOutDevice;

namespace {
std::mutex g_devicesMutex;
std::map<HWAVEOUT, std::shared_ptr<WaveOutDevice>> g_devices;
// Handles start from 0x5000 and grow by 0x10 under the mutex, so each open gets a value not handed
// out before.
std::uintptr_t g_nextHandle = 0x5000;

std::shared_ptr<WaveOutDevice> Find(HWAVEOUT hwo) {
  std::lock_guard lock(g_devicesMutex);
  auto it = g_devices.find(hwo);
  // Null for unknown or already closed handles, which callers turn into MMSYSERR_INVALHANDLE.
  return it == g_devices.end() ? nullptr : it->second;
}

bool FormatFrom(const WAVEFORMATEX* wfx, PcmFormat* out) {
  // Only integer PCM and IEEE float tags are accepted.
  if (wfx == nullptr || (wfx->wFormatTag != WAVE_FORMAT_PCM && wfx->wFormatTag != WAVE_FORMAT_IEEE_FLOAT)) return false;
  out->isFloat = wfx->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
  out->rate = wfx->nSamplesPerSec;
  out->channels = wfx->nChannels;
  out->bitsPerSample = wfx->wBitsPerSample;
  if (!platform::audio::IsSupportedFormat(*out)) return false;
  // Block align and byte rate must match the derived values; for 44100 Hz stereo 16-bit that means
  // 4 bytes per frame and 176400 bytes per second.
  return wfx->nBlockAlign == out->FrameBytes() && wfx->nAvgBytesPerSec == out->rate * out->FrameBytes();
}

void Debug(const std::string& text) { MORVANE_LOG(audio, Error, "waveOut: %s", text.c_str()); }
}  // namespace

DWORD WaveHeaderFlags(const WAVEHDR* header) {
  // atomic_ref needs a non-const object, hence the const_cast. The acquire load pairs with the
  // atomic updates of the flags.
  return std::atomic_ref<DWORD>(const_cast<WAVEHDR*>(header)->dwFlags).load(std::memory_order_acquire);
}

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  // Only the callback-kind bits of flags choose how notifications are sent.
  const DWORD kind = flags & CALLBACK_TYPEMASK;
  if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION && kind != CALLBACK_EVENT && kind != CALLBACK_WINDOW) {
    return MMSYSERR_INVALFLAG;
  }
  PcmFormat pcm;
  if (!FormatFrom(format, &pcm)) return WAVERR_BADFORMAT;
  // A query returns after the format check, before phwo is looked at, so it needs no handle
  // pointer.
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (phwo == nullptr) return MMSYSERR_INVALPARAM;

  std::string error;
  auto sink = platform::audio::OpenSink(platform::audio::SinkSpecFromEnvironment(), pcm, &error);
  if (!sink) {
    Debug(error);
    return MMSYSERR_NODRIVER;
  }
  HWAVEOUT handle;
  {
    std::lock_guard lock(g_devicesMutex);
    // The handle is reserved under the lock. The device and sink are built outside it, and the
    // lock is taken again to insert.
    handle = reinterpret_cast<HWAVEOUT>(g_nextHandle += 0x10);
  }
  platform::audio::WaveOutNotifier notifier{kind, callback, instance};
  auto device = std::make_shared<WaveOutDevice>(handle, pcm, std::move(sink), notifier);
  {
    std::lock_guard lock(g_devicesMutex);
    g_devices.emplace(handle, device);
  }
  *phwo = handle;
  // WOM_OPEN goes out only after the handle is stored and registered, so a callback can already
  // use it.
  notifier.Notify(handle, WOM_OPEN, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT hwo) {
  auto device = Find(hwo);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!device->Close()) return MMSYSERR_ERROR;  // from the device's own notification
  std::lock_guard lock(g_devicesMutex);
  // The handle leaves the table only once Close succeeded; a failed close keeps it usable.
  g_devices.erase(hwo);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR header, UINT size) {
  if (!Find(hwo)) return MMSYSERR_INVALHANDLE;
  // A header with no data is allowed only when its length is zero.
  if (header == nullptr || size < sizeof(WAVEHDR) || (header->lpData == nullptr && header->dwBufferLength != 0)) {
    return MMSYSERR_INVALPARAM;
  }
  // Preparing only sets the flag; the buffer itself is not touched.
  std::atomic_ref<DWORD>(header->dwFlags).fetch_or(WHDR_PREPARED, std::memory_order_relaxed);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR header, UINT size) {
  if (!Find(hwo)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  // A header still queued keeps its prepared flag.
  if (WaveHeaderFlags(header) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  std::atomic_ref<DWORD>(header->dwFlags).fetch_and(~WHDR_PREPARED, std::memory_order_relaxed);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR header, UINT size) {
  auto device = Find(hwo);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  const DWORD flags = WaveHeaderFlags(header);
  if (!(flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  // The header is refused while already queued, so it cannot sit in the queue twice.
  if (flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  return device->Write(header);
}

MMRESULT waveOutReset(HWAVEOUT hwo) {
  auto device = Find(hwo);
  if (!device) return MMSYSERR_INVALHANDLE;
  device->Reset();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT hwo) {
  auto device = Find(hwo);
  if (!device) return MMSYSERR_INVALHANDLE;
  device->Pause();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT hwo) {
  auto device = Find(hwo);
  if (!device) return MMSYSERR_INVALHANDLE;
  device->Restart();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPositionFrames(HWAVEOUT hwo, std::uint64_t* frames) {
  auto device = Find(hwo);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (frames == nullptr) return MMSYSERR_INVALPARAM;
  *frames = device->PlayedFrames();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, MMTIME* time, UINT size) {
  auto device = Find(hwo);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  const std::uint64_t frames = device->PlayedFrames();
  const PcmFormat& f = device->Format();
  switch (time->wType) {
    case TIME_MS:
      // MMTIME's fields are 32 bits, so positions are truncated to DWORD.
      time->u.ms = static_cast<DWORD>(f.FramesToMs(frames));
      break;
    case TIME_SAMPLES:
      time->u.sample = static_cast<DWORD>(frames);
      break;
    default:
      // Any other requested type, supported or not, is answered in bytes, and wType is rewritten
      // to tell the caller. For example, 2400 mono 16-bit frames give 4800.
      time->wType = TIME_BYTES;
      time->u.cb = static_cast<DWORD>(frames * f.FrameBytes());
      break;
  }
  return MMSYSERR_NOERROR;
}

// The handle is ignored: the volume is process-wide and applies to every open output.
MMRESULT waveOutSetVolume(HWAVEOUT, DWORD volume) {
  platform::audio::SetProcessVolume(volume);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT, DWORD* volume) {
  if (volume == nullptr) return MMSYSERR_INVALPARAM;
  *volume = platform::audio::GetProcessVolume();
  return MMSYSERR_NOERROR;
}
