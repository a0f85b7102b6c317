// The AVI multiplexer on libavformat's avi muxer. One free input pin always; its output is a
// byte stream whose samples carry their byte range as times (start = offset), written through
// a seekable I/O context (OpenDML past 1 GiB). Video is placed by time stamp, so a dropped
// picture cannot shift the sound. Its IMediaSeeking reports the last time written as the
// position and the sources' duration; positions set through it go upstream.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/base/base_filter.h"
#include "platform/media/core/writer_interfaces.h"

inline constexpr GUID MEDIASUBTYPE_Avi = MakeGuid("{E436EB88-524F-11CE-9F53-0020AF0BA770}");

struct AVFormatContext;
struct AVIOContext;
struct AVStream;
class CAviMux;

class CAviMuxInputPin final : public CBaseInputPin {
 public:
  CAviMuxInputPin(CAviMux* mux, int number);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT CompleteConnect(IPin* pin) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT ReceiveCanBlock() override { return S_FALSE; }

  AVStream* stream = nullptr;
  bool ended = false;
  bool begun = false;          // a sample was written
  REFERENCE_TIME written = 0;  // start of the latest sample written (under the mux's mutex)

 private:
  CAviMux* mux_;
};

class CAviMuxOutputPin final : public CBaseOutputPin {
 public:
  explicit CAviMuxOutputPin(CAviMux* mux);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
};

class CAviMux final : public CBaseFilter, public IMediaSeeking {
 public:
  static ComPtr<IBaseFilter> Create();
  CAviMux();
  ~CAviMux() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseFilter::AddRef(); }
  ULONG Release() override { return CBaseFilter::Release(); }

  int GetPinCount() override;
  CBasePin* GetPin(int index) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetCurrentPosition(LONGLONG* position) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;

  // Called by the pins.
  void AddFreePin();
  HRESULT Write(CAviMuxInputPin* pin, IMediaSample* sample);
  HRESULT EndStream(CAviMuxInputPin* pin);

  // Empty chunks before a video stream's first picture at `first` (in its time base).
  int WriteLeadIn(CAviMuxInputPin* pin, int64_t first);

  // The I/O context's callbacks.
  int WriteBytes(const uint8_t* data, int size);
  int64_t SeekBytes(int64_t offset, int whence);

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  HRESULT StartFile();
  void FinishFile();  // trailer, under mutex_
  void FreeFile();
  std::vector<ComPtr<IMediaSeeking>> UpstreamSeekers();

  std::vector<std::unique_ptr<CAviMuxInputPin>> inputs_;
  std::unique_ptr<CAviMuxOutputPin> output_;
  // Guarded by mutex_ (FFmpeg's write callback runs under it, out of the analysis' sight):
  std::mutex mutex_;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  bool finished_ = true;
  bool direct_ = false;     // writes go through the writer's IStream (the downstream is stopped)
  HRESULT writeError_ = S_OK;
  int64_t position_ = 0;    // write position of the I/O context
  int64_t size_ = 0;
};
