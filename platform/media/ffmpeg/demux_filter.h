// The demultiplexer: reads a container through the async reader upstream (an AVIOContext
// over IAsyncReader), offers one output pin per video or audio stream with the stream's
// codec parameters, and streams packets on a reading thread and one delivery thread per pin.
// As a network source (no input pin) it opens an "http://", "https://" or "rtp://" address
// itself through FFmpeg's network protocols, giving up on an address that does not answer
// within kNetworkOpenTime, stalls a read for kNetworkReadTimeout, or whose open is aborted
// from another thread (IAMOpenProgress).
// Seeking goes to the keyframe before the target; the packets before it are delivered with
// negative times so the decoders decode and drop them. Answers IAMMediaContent.
#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/mutex.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/codec_block.h"
#include "platform/media/ffmpeg/key_frame_search.h"
#include "platform/media/ffmpeg/packet_queue.h"
#include "platform/media/ffmpeg/show_times.h"

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

inline constexpr CLSID CLSID_FFmpegDemux = MakeGuid("{3F9A1C55-8B2E-4D71-A0C6-5E27D9B41F08}");
inline constexpr CLSID CLSID_NetworkSource = MakeGuid("{7B0E4D21-C3A9-4F5E-9D18-2A6C5B37E0F4}");

// Opening a network address (connect, first answer, stream probing) ends after this long.
inline constexpr int kNetworkOpenTimeMs = 10'000;
// A network read that brings nothing for this long fails.
inline constexpr int kNetworkReadTimeoutMs = 5'000;

class CFFmpegDemux;

class CDemuxInputPin : public CBasePin {
 public:
  explicit CDemuxInputPin(CFFmpegDemux* demux);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT CompleteConnect(IPin* pin) override;
  HRESULT BreakConnect() override;

 private:
  CFFmpegDemux* demux_;
};

class CDemuxOutputPin : public CBaseOutputPin, public IMediaSeeking {
 public:
  CDemuxOutputPin(CFFmpegDemux* demux, int streamIndex, CMediaType type, std::string name);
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

  int StreamIndex() const { return stream_; }
  PacketQueue& Queue() { return queue_; }
  AVRational TimeBase() const { return type_.codec->timeBase; }
  // startOffset: the file's start time in this stream's time base, taken off every stamp.
  void StartDelivery(int64_t startOffset);
  void StopDelivery();
  // A seek: flushes downstream (unless the flush of a seek before is still open) and drops
  // what is queued; the delivery thread ends the flush when it meets the new generation.
  void BeginSeekFlush();

 private:
  // `seen`: the queue's generation the first segment belongs to.
  void DeliveryLoop(int64_t startOffset, unsigned seen);
  // Ends an open seek's flush downstream; the queue's generation then.
  unsigned EndSeekFlush();

  CFFmpegDemux* demux_;
  int stream_;
  CMediaType type_;
  PacketQueue queue_;
  std::thread thread_;
  platform::Mutex flushMutex_;  // a seek's flush and new generation against the flush's end
  bool flushing_ GUARDED_BY(flushMutex_) = false;
};

class CFFmpegDemux final : public CBaseFilter, public IAMMediaContent, public IFileSourceFilter, public IAMOpenProgress {
 public:
  struct NetworkSource {};
  CFFmpegDemux();
  // The network source: Load opens the address, the filter has output pins only.
  explicit CFFmpegDemux(NetworkSource);
  // A restricted variant: opens only containers of the named FFmpeg format ("mpeg").
  CFFmpegDemux(const char* name, const CLSID& clsid, std::string onlyFormat);
  ~CFFmpegDemux() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseFilter::AddRef(); }
  ULONG Release() override { return CBaseFilter::Release(); }

  int GetPinCount() override;
  CBasePin* GetPin(int index) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;

  HRESULT get_AuthorName(std::string* author) override;
  HRESULT get_Title(std::string* title) override;

  HRESULT Load(const char* address, const CMediaType* mt) override;
  HRESULT GetCurFile(std::string* address, CMediaType* mt) override;

  // The network source's open: AbortOperation ends it (and any later one) at FFmpeg's next
  // interrupt check.
  HRESULT QueryProgress(LONGLONG* total, LONGLONG* current) override;
  HRESULT AbortOperation() override;

  // Called by the pins.
  HRESULT OpenContainer(IAsyncReader* reader);
  HRESULT OpenAddress(const std::string& address);
  void CloseContainer();
  bool IsMasterPin(const CDemuxOutputPin* pin);
  HRESULT Seek(REFERENCE_TIME target);
  REFERENCE_TIME Duration() const { return duration_; }
  // Whether a packet's media time lies so far past a duration the container states (not one
  // guessed from the bit rate) that it can only be damaged.
  bool IsBeyondTheEnd(REFERENCE_TIME mediaTime) const;
  REFERENCE_TIME Position() const { return position_; }
  // Media time at which every stream ends; negative: the end of the file.
  REFERENCE_TIME StopPosition() const { return stop_; }
  const std::string& LogContext() const { return logContext_; }
  void SetStopPosition(REFERENCE_TIME stop) { stop_ = stop; }
  double Rate() const { return rate_; }
  void SetRateValue(double rate) { rate_ = rate; }
  // A stream failed (unreadable bytes, a failed delivery): EC_ERRORABORT, once per run.
  void ReportStreamError(HRESULT hr);

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  std::string onlyFormat_;  // empty: whatever FFmpeg recognises
  const bool network_ = false;
  std::string address_;  // the network source's address
  std::string logContext_;  // the opening thread's, for the lines of the filter's own threads
  std::atomic<std::int64_t> openDeadline_{0};  // av_gettime_relative; 0: none
  std::atomic<bool> openAborted_{false};       // set once by AbortOperation
  HRESULT CreateOutputPins();
  void StartStreaming();
  int64_t StartOffsetOf(int stream, AVRational timeBase) const;
  // Moves the file to the key frame of the leading video stream at or before `ts`
  // (AV_TIME_BASE units, container time) and queues what the search read from there.
  void SeekToKeyFrameBefore(int64_t ts);
  void StopStreaming();
  // The target of a seek in AV_TIME_BASE units of the container.
  int64_t ContainerTime(REFERENCE_TIME position) const;
  void ReadLoop();
  std::string Metadata(std::initializer_list<const char*> keys);
  // Media time at which the packet is decoded (its time stamp, the file's start taken off).
  std::optional<REFERENCE_TIME> DecodingTime(const AVPacket* packet) const;
  bool PastStop(const AVPacket* packet) const;
  bool IsPastSegmentStart(const AVPacket* packet) const;
  void MeasureDuration();

  std::unique_ptr<CDemuxInputPin> input_;
  std::vector<std::unique_ptr<CDemuxOutputPin>> outputs_;
  std::vector<std::unique_ptr<CDemuxOutputPin>> retired_;
  ComPtr<IAsyncReader> reader_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  std::unique_ptr<ShowTimes> showTimes_;  // of the open file
  std::unique_ptr<KeyFrameSearch> keyFrames_;  // what seeks learnt of the open file
  LONGLONG readPosition_ = 0;
  bool readFailed_ = false;  // the reader could not give bytes within the file's length
  // The reading thread and a seek take turns on the container; a seek starts a new
  // generation of the pins' queues, and the reading thread follows.
  platform::Mutex formatMutex_;
  unsigned readGeneration_ GUARDED_BY(formatMutex_) = 0;
  bool readEnded_ GUARDED_BY(formatMutex_) = false;  // the end of the file or the stop position
  std::atomic<unsigned> seeks_{0};  // for the reading thread's waits
  std::atomic<bool> seekWaiting_{false};  // a seek waits for the container: a network read gives up
  std::atomic<bool> errorReported_{false};
  REFERENCE_TIME duration_ = 0;
  bool durationKnown_ = false;  // stated by the container, not estimated from the bit rate
  std::atomic<REFERENCE_TIME> position_{0};  // media time of the segment start
  std::atomic<REFERENCE_TIME> stop_{-1};
  std::atomic<double> rate_{1.0};
  platform::Mutex streamingMutex_;  // serialises start, stop and seek
  bool streaming_ GUARDED_BY(streamingMutex_) = false;
  std::thread reader_thread_;
  std::atomic<bool> quit_{false};
  std::mutex roomMutex_;  // only for waits on room_ (the queues have their own locks)
  std::condition_variable room_;  // a queue gave up a packet, or a seek moved the file

  friend int ReadPacketCallback(void*, uint8_t*, int);
  friend int InterruptCallback(void*);
  friend int64_t SeekCallback(void*, int64_t, int);
};
