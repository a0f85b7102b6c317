// "VP Wave Dest": passes wave samples to a file writer as a byte stream behind room for a
// RIFF/WAVE header, and writes that header through the writer's IStream when streaming stops.
#pragma once

#include <atomic>

#include "converter/filters/writer_progress.h"
#include "platform/media/base/transform_filter.h"

inline constexpr CLSID CLSID_WaveDestFilter = MakeGuid("{397820A5-CCFE-4F28-8203-4CFF89DD3A40}");
inline constexpr GUID MEDIASUBTYPE_WAVE = MakeGuid("{E436EB8B-524F-11CE-9F53-0020AF0BA770}");

HRESULT CreateWaveDestFilter(IBaseFilter** out);

class CWaveDestFilter final : public CTransformFilter, public IWriterProgress {
 public:
  CWaveDestFilter();
  HRESULT QueryInterface(REFIID iid, void** out) override { return CTransformFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CTransformFilter::AddRef(); }
  ULONG Release() override { return CTransformFilter::Release(); }

  HRESULT CheckInputType(const CMediaType& in) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  HRESULT GetProgress(LONGLONG* current, LONGLONG* total) override;

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  HRESULT Deliver(const BYTE* data, LONG length, IMediaSample* timing);
  HRESULT WriteHeader();

  DWORD dataBytes_ = 0;
  DWORD headerSize_ = 0;
  std::atomic<LONGLONG> current_{0};
  std::atomic<LONGLONG> total_{0};
};
