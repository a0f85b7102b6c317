// The audio compressor filter of one wave format tag (the PCM converter for tag 1): PCM in,
// the chosen format out. Its output pin lists the tag's standard formats as capabilities and
// takes the format to produce through IAMStreamConfig; not registered for automatic
// connection.
#pragma once

#include <memory>
#include <vector>

#include "platform/media/base/transform_filter.h"
#include "platform/media/codecs/audio_encoder.h"
#include "platform/media/core/writer_interfaces.h"

inline constexpr CLSID CLSID_AudioCompressor = MakeGuid("{6A1E4F20-3B7C-4D85-9E12-7C0B5A9D3E61}");

class CAudioCompressor;

class CAudioCompressorOutputPin final : public CTransformOutputPin, public IAMStreamConfig {
 public:
  explicit CAudioCompressorOutputPin(CAudioCompressor* filter);
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return CBasePin::AddRef(); }
  ULONG Release() override { return CBasePin::Release(); }

  HRESULT SetFormat(const CMediaType* mt) override;
  HRESULT GetFormat(CMediaType* mt) override;
  HRESULT GetNumberOfCapabilities(int* count, int* size) override;
  HRESULT GetStreamCaps(int index, CMediaType* mt, BYTE* caps) override;

 private:
  CAudioCompressor* compressor_;
};

class CAudioCompressor final : public CTransformFilter {
 public:
  // The filter for `tag`, named after it; null when this libavcodec cannot encode it.
  static ComPtr<IBaseFilter> Create(WORD tag, std::string friendlyName);
  CAudioCompressor(WORD tag, std::string friendlyName);

  HRESULT CheckInputType(const CMediaType& in) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType& mt) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  void StopStreaming() override;

  WORD Tag() const { return tag_; }
  const std::vector<std::vector<BYTE>>& Capabilities() const { return capabilities_; }
  // The media type of a whole wave format of this tag (with the encoder's parameters).
  CMediaType OutputType(const std::vector<BYTE>& format);
  // Chooses the format to produce; reconnects a connected output. Stopped only.
  HRESULT ChooseFormat(const CMediaType& mt);
  CMediaType ChosenType();

 private:
  bool Accepts(const std::vector<BYTE>& format) const;
  HRESULT Deliver(const BYTE* data, std::size_t size, int64_t firstSample, int64_t samples);

  WORD tag_;
  std::vector<std::vector<BYTE>> capabilities_;
  std::vector<BYTE> chosen_;  // empty: follow the input (PCM) or the first capability
  AudioEncoder encoder_;
  bool baseSet_ = false;
  REFERENCE_TIME base_ = 0;  // stream time of the first output sample
};
