// MIDI file source: a Standard MIDI File (or one wrapped in a RIFF "RMID" file) is streamed
// from its output pin as 16-bit stereo PCM, synthesised (midi_synthesiser.h) with the GM sound font
// block by block as the graph takes it (seekable, with a duration read from the file's
// events, so loading synthesises nothing).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/midi_song.h"
#include "platform/media/ffmpeg/midi_synthesiser.h"

inline constexpr CLSID CLSID_MidiSource = MakeGuid("{C4E19A07-5B3D-42F6-9E80-1D7A6B2C0F95}");

// The Standard MIDI File inside `bytes`: the bytes themselves, or the "data" chunk of a
// RIFF RMID file. Nothing when the bytes are neither.
std::optional<std::vector<BYTE>> UnwrapMidiFile(const std::vector<BYTE>& bytes);
bool LooksLikeMidi(const std::string& path, const std::vector<BYTE>& head);

class CMidiSource;

class CMidiOutputPin : public CBaseOutputPin, public IMediaSeeking {
 public:
  explicit CMidiOutputPin(CMidiSource* source);
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return CBasePin::AddRef(); }
  ULONG Release() override { return CBasePin::Release(); }
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;

  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetCurrentPosition(LONGLONG* position) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;

 private:
  CMidiSource* source_;
};

class CMidiSource final : public CBaseFilter, public IFileSourceFilter {
 public:
  static constexpr int kRate = 44100;
  CMidiSource();
  ~CMidiSource() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseFilter::AddRef(); }
  ULONG Release() override { return CBaseFilter::Release(); }

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  HRESULT Load(const char* fileName, const CMediaType* mt) override;
  HRESULT GetCurFile(std::string* fileName, CMediaType* mt) override;

  REFERENCE_TIME Duration() const;
  REFERENCE_TIME Position() const { return position_; }
  double Rate() const { return rate_; }
  void SetRateValue(double rate) { rate_ = rate; }
  HRESULT Seek(REFERENCE_TIME target);

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  void StartStreaming();
  void StopStreaming(bool flush);
  void StreamLoop(REFERENCE_TIME from, double rate);

  std::unique_ptr<CMidiOutputPin> output_;
  std::string path_;
  std::vector<BYTE> smf_;
  std::optional<MidiSong> song_;
  std::unique_ptr<MidiSynthesiser> synth_;  // used by the streaming thread only
  std::atomic<REFERENCE_TIME> position_{0};
  std::atomic<double> rate_{1.0};
  std::thread thread_;
  std::atomic<bool> quit_{false};
  // Guarded by streamingMutex_, which serialises start and stop:
  bool streaming_ = false;
  std::mutex streamingMutex_;
};
