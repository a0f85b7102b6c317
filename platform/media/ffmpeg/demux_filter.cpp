#include "platform/media/ffmpeg/demux_filter.h"

#include "platform/base/log.h"
#include "platform/base/log_context.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"
#include "platform/base/gcc_false_reports.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
constexpr int kIoBufferSize = 64 * 1024;
// Packets per stream before the reader waits; once waiting, it reads again when every queue
// is down to kQueueResume (or one ran dry), so it wakes for bursts, not for every packet.
constexpr std::size_t kQueueFull = 96;
constexpr std::size_t kQueueResume = 64;
constexpr REFERENCE_TIME kUnitsPerSecond = 10'000'000;
// How far past the stated duration a time stamp may lie before it counts as damaged.
constexpr REFERENCE_TIME kLateStampMargin = kUnitsPerSecond;

REFERENCE_TIME ToReferenceTime(int64_t ts, AVRational tb) {
  return av_rescale_q(ts, tb, AVRational{1, static_cast<int>(kUnitsPerSecond)});
}

// The bytes of the file could not be read (the system's read-fault error as a result code).
constexpr HRESULT kReadFault = static_cast<HRESULT>(0x8007001Eu);
}  // namespace

int ReadPacketCallback(void* opaque, uint8_t* buffer, int size) {
  auto* demux = static_cast<CFFmpegDemux*>(opaque);
  LONGLONG total = 0, available = 0;
  demux->reader_->Length(&total, &available);
  const LONGLONG left = total - demux->readPosition_;
  if (left <= 0) return AVERROR_EOF;
  const int n = static_cast<int>(std::min<LONGLONG>(left, size));
  // Short of the announced length a short read means the bytes are gone (the file shrank or
  // cannot be read): a failure, not the end of the file.
  if (demux->reader_->SyncRead(demux->readPosition_, n, buffer) != S_OK) {
    demux->readFailed_ = true;
    return AVERROR(EIO);
  }
  demux->readPosition_ += n;
  return n;
}

// Ends a blocking network operation: while opening, at the open deadline; always when the
// reading thread is told to stop.
int InterruptCallback(void* opaque) {
  auto* demux = static_cast<CFFmpegDemux*>(opaque);
  if (demux->quit_) return 1;
  const std::int64_t deadline = demux->openDeadline_;
  return deadline != 0 && av_gettime_relative() > deadline ? 1 : 0;
}

int64_t SeekCallback(void* opaque, int64_t offset, int whence) {
  auto* demux = static_cast<CFFmpegDemux*>(opaque);
  LONGLONG total = 0, available = 0;
  demux->reader_->Length(&total, &available);
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return total;
    case SEEK_SET:
      demux->readPosition_ = offset;
      break;
    case SEEK_CUR:
      demux->readPosition_ += offset;
      break;
    case SEEK_END:
      demux->readPosition_ = total + offset;
      break;
    default:
      return -1;
  }
  return demux->readPosition_;
}

// ---- input pin ----

CDemuxInputPin::CDemuxInputPin(CFFmpegDemux* demux) : CBasePin(demux, "Input", PINDIR_INPUT), demux_(demux) {}

HRESULT CDemuxInputPin::CheckMediaType(const CMediaType& mt) {
  return mt.majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDemuxInputPin::CompleteConnect(IPin* pin) {
  ComPtr<IAsyncReader> reader;
  if (FAILED(pin->QueryInterface(IID_IAsyncReader, reader.PutVoid()))) return VFW_E_TYPE_NOT_ACCEPTED;
  return demux_->OpenContainer(reader.Get());
}

HRESULT CDemuxInputPin::BreakConnect() {
  demux_->CloseContainer();
  return S_OK;
}

// ---- output pins ----

CDemuxOutputPin::CDemuxOutputPin(CFFmpegDemux* demux, int streamIndex, CMediaType type, std::string name)
    : CBaseOutputPin(demux, std::move(name)), demux_(demux), stream_(streamIndex), type_(std::move(type)) {}

HRESULT CDemuxOutputPin::QueryInterface(REFIID iid, void** out) {
  if (out && iid == IID_IMediaSeeking) {
    *out = static_cast<IMediaSeeking*>(this);
    AddRef();
    return S_OK;
  }
  return CBasePin::QueryInterface(iid, out);
}

HRESULT CDemuxOutputPin::CheckMediaType(const CMediaType& mt) {
  return mt.majortype == type_.majortype && mt.subtype == type_.subtype && mt.codec == type_.codec
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDemuxOutputPin::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = type_;
  return S_OK;
}

HRESULT CDemuxOutputPin::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = 256 * 1024;
  return S_OK;
}

HRESULT CDemuxOutputPin::GetCapabilities(DWORD* c) {
  if (!c) return E_POINTER;
  *c = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetCurrentPos;
  return S_OK;
}

HRESULT CDemuxOutputPin::GetDuration(LONGLONG* d) {
  if (!d) return E_POINTER;
  *d = demux_->Duration();
  return S_OK;
}

HRESULT CDemuxOutputPin::GetCurrentPosition(LONGLONG* p) {
  if (!p) return E_POINTER;
  *p = demux_->Position();
  return S_OK;
}

HRESULT CDemuxOutputPin::GetStopPosition(LONGLONG* s) {
  if (!s) return E_POINTER;
  const REFERENCE_TIME stop = demux_->StopPosition();
  *s = stop >= 0 ? stop : demux_->Duration();
  return S_OK;
}

HRESULT CDemuxOutputPin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  const DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
  if (stopHow == AM_SEEKING_AbsolutePositioning) {
    if (!stop) return E_POINTER;
    demux_->SetStopPosition(std::max<REFERENCE_TIME>(*stop, 0));
  }
  // One pin moves the whole file while streaming; while stopped any pin sets the start.
  if (!demux_->IsMasterPin(this) && demux_->CurrentState() != State_Stopped) return S_OK;
  const DWORD how = currentFlags & AM_SEEKING_PositioningBitsMask;
  if (how == AM_SEEKING_NoPositioning) return S_OK;
  if (!current) return E_POINTER;
  REFERENCE_TIME target = how == AM_SEEKING_AbsolutePositioning ? *current : demux_->Position() + *current;
  return demux_->Seek(std::max<REFERENCE_TIME>(target, 0));
}

HRESULT CDemuxOutputPin::SetRate(double rate) {
  if (!(rate > 0.0)) return E_INVALIDARG;
  if (demux_->IsMasterPin(this)) demux_->SetRateValue(rate);
  return S_OK;
}

HRESULT CDemuxOutputPin::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  *rate = demux_->Rate();
  return S_OK;
}

void CDemuxOutputPin::StartDelivery(REFERENCE_TIME segmentStart, double rate, int64_t startOffset) {
  thread_ = std::thread([this, segmentStart, rate, startOffset] { DeliveryLoop(segmentStart, rate, startOffset); });
}

void CDemuxOutputPin::StopDelivery() {
  queue_.Abort();
  if (thread_.joinable()) thread_.join();
  queue_.Clear();
}

void CDemuxOutputPin::DeliveryLoop(REFERENCE_TIME segmentStart, double rate, int64_t startOffset) {
  const auto context = platform::log::ScopedContext::Whole(demux_->LogContext());
  const REFERENCE_TIME stopAt = demux_->StopPosition();
  DeliverNewSegment(segmentStart, stopAt >= 0 ? stopAt : kOpenSegmentStop, rate);
  const AVRational tb = type_.codec->timeBase;
  const bool decodingTimes = type_.codec->decodingTimes;
  bool first = true;
  while (AVPacket* packet = queue_.Pop()) {
    // A packet of decoding slots goes at its slot, also where FFmpeg gave it a time to show.
    int64_t ts = decodingTimes && packet->dts != AV_NOPTS_VALUE ? packet->dts
                 : packet->pts != AV_NOPTS_VALUE              ? packet->pts
                                                               : packet->dts;
    REFERENCE_TIME start = 0, stop = 0;
    const REFERENCE_TIME* startp = nullptr;
    const REFERENCE_TIME* stopp = nullptr;
    if (ts != AV_NOPTS_VALUE) {
      ts -= startOffset;
      const REFERENCE_TIME mediaTime = ToReferenceTime(ts, tb);
      // A damaged stamp far past the end would hold its stream (and the end of the media)
      // back for minutes: the packet goes on without a time, to be played at once.
      if (demux_->IsBeyondTheEnd(mediaTime)) ts = AV_NOPTS_VALUE;
    }
    if (ts != AV_NOPTS_VALUE) {
      start = static_cast<REFERENCE_TIME>((ToReferenceTime(ts, tb) - segmentStart) / rate);
      stop = start + static_cast<REFERENCE_TIME>(ToReferenceTime(std::max<int64_t>(packet->duration, 0), tb) / rate);
      startp = &start;
      stopp = packet->duration > 0 ? &stop : nullptr;
    }
    const HRESULT hr = DeliverBytes(packet->data, packet->size, startp, stopp,
                                   (packet->flags & AV_PKT_FLAG_KEY) != 0, first);
    av_packet_free(&packet);
    first = false;
    if (hr == S_OK) continue;
    if (IsFlushOrStopResult(hr) || queue_.Aborted()) return;  // flushing or stopping: the stream goes on elsewhere
    // The filters downstream failed: the graph hears of it once, and the stream ends here.
    demux_->ReportStreamError(hr);
    DeliverEndOfStream();
    return;
  }
  if (queue_.Ended()) DeliverEndOfStream();
}

// ---- the filter ----

CFFmpegDemux::CFFmpegDemux()
    : CBaseFilter("Demultiplexer", CLSID_FFmpegDemux), input_(std::make_unique<CDemuxInputPin>(this)) {}

CFFmpegDemux::CFFmpegDemux(const char* name, const CLSID& clsid, std::string onlyFormat)
    : CBaseFilter(name, clsid), onlyFormat_(std::move(onlyFormat)), input_(std::make_unique<CDemuxInputPin>(this)) {}

CFFmpegDemux::CFFmpegDemux(NetworkSource)
    : CBaseFilter("Network Source", CLSID_NetworkSource), network_(true), input_(std::make_unique<CDemuxInputPin>(this)) {}

CFFmpegDemux::~CFFmpegDemux() {
  StopStreaming(false);
  CloseContainer();
}

HRESULT CFFmpegDemux::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IAMMediaContent) {
    *out = static_cast<IAMMediaContent*>(this);
    AddRef();
    return S_OK;
  }
  if (network_ && iid == IID_IFileSourceFilter) {
    *out = static_cast<IFileSourceFilter*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseFilter::QueryOther(iid, out);
}

int CFFmpegDemux::GetPinCount() { return (network_ ? 0 : 1) + static_cast<int>(outputs_.size()); }

CBasePin* CFFmpegDemux::GetPin(int index) {
  if (network_) ++index;  // no input pin
  if (index == 0) return input_.get();
  if (index > 0 && index <= static_cast<int>(outputs_.size())) return outputs_[static_cast<std::size_t>(index - 1)].get();
  return nullptr;
}

HRESULT CFFmpegDemux::OpenContainer(IAsyncReader* reader) {
  CloseContainer();
  logContext_ = platform::log::CurrentContext();
  reader_ = ComPtr<IAsyncReader>(reader);
  readPosition_ = 0;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  io_ = avio_alloc_context(buffer, kIoBufferSize, 0, this, ReadPacketCallback, nullptr, SeekCallback);
  format_ = avformat_alloc_context();
  if (!io_ || !format_) {
    CloseContainer();
    return E_OUTOFMEMORY;
  }
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  const AVInputFormat* only = onlyFormat_.empty() ? nullptr : av_find_input_format(onlyFormat_.c_str());
  int error = 0;
  if ((!onlyFormat_.empty() && !only) || (error = avformat_open_input(&format_, nullptr, only, nullptr)) < 0 ||
      (error = avformat_find_stream_info(format_, nullptr)) < 0) {
    MORVANE_LOG(media, Error, "demultiplexer: cannot open the %s container: %s",
                onlyFormat_.empty() ? "probed" : onlyFormat_.c_str(),
                only || onlyFormat_.empty() ? platform::media::FfmpegErrorText(error).c_str() : "FFmpeg has no such format");
    CloseContainer();
    return VFW_E_UNSUPPORTED_STREAM;
  }
  return CreateOutputPins();
}

HRESULT CFFmpegDemux::Load(const char* address, const CMediaType*) {
  if (!address) return E_POINTER;
  if (!network_) return E_NOTIMPL;
  address_ = address;
  return OpenAddress(address_);
}

HRESULT CFFmpegDemux::GetCurFile(std::string* address, CMediaType* mt) {
  if (!address) return E_POINTER;
  *address = address_;
  if (mt) *mt = CMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_NULL);
  return S_OK;
}

HRESULT CFFmpegDemux::OpenAddress(const std::string& address) {
  logContext_ = platform::log::CurrentContext();
  static std::once_flag networkReady;
  std::call_once(networkReady, [] { avformat_network_init(); });
  CloseContainer();
  quit_ = false;
  format_ = avformat_alloc_context();
  if (!format_) return E_OUTOFMEMORY;
  format_->interrupt_callback.callback = InterruptCallback;
  format_->interrupt_callback.opaque = this;
  AVDictionary* options = nullptr;
  av_dict_set_int(&options, "rw_timeout", std::int64_t{kNetworkReadTimeoutMs} * 1000, 0);
  openDeadline_ = av_gettime_relative() + std::int64_t{kNetworkOpenTimeMs} * 1000;
  int result = avformat_open_input(&format_, address.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (result >= 0) result = avformat_find_stream_info(format_, nullptr);
  openDeadline_ = 0;
  if (result < 0) {
    MORVANE_LOG(media, Error, "demultiplexer: cannot open the network address: %s", platform::media::FfmpegErrorText(result).c_str());
    CloseContainer();
    return VFW_E_UNSUPPORTED_STREAM;
  }
  return CreateOutputPins();
}

MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN
HRESULT CFFmpegDemux::CreateOutputPins() {
  duration_ = format_->duration != AV_NOPTS_VALUE ? format_->duration * 10 : 0;
  durationKnown_ = duration_ > 0 && format_->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
  if (format_->duration_estimation_method != AVFMT_DURATION_FROM_STREAM) MeasureDuration();
  int videos = 0, audios = 0;
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    AVStream* st = format_->streams[i];
    const AVMediaType kind = st->codecpar->codec_type;
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
    if (kind != AVMEDIA_TYPE_VIDEO && kind != AVMEDIA_TYPE_AUDIO) continue;
    if (st->codecpar->codec_id == AV_CODEC_ID_NONE) continue;
    auto block = std::make_shared<CodecBlock>(st->codecpar);
    block->timeBase = st->time_base;
    block->frameRate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
    const bool video = kind == AVMEDIA_TYPE_VIDEO;
    // An AVI file has one picture per slot, in decoding order; the times FFmpeg gives some of
    // its packets are those slots too.
    block->decodingTimes = video && format_->iformat && std::strcmp(format_->iformat->name, "avi") == 0;
    std::string name = video ? "Video" : "Audio";
    const int n = video ? videos++ : audios++;
    if (n > 0) name += " " + std::to_string(n + 1);
    if (duration_ == 0 && st->duration != AV_NOPTS_VALUE) duration_ = std::max(duration_, ToReferenceTime(st->duration, st->time_base));
    outputs_.push_back(std::make_unique<CDemuxOutputPin>(
        this, static_cast<int>(i), MakeCodecType(video ? MEDIATYPE_Video : MEDIATYPE_Audio, std::move(block)), name));
  }
  // Video pins first: the video stream leads seeking. Then the sound stream marked as the
  // default, so that whoever takes the first sound pin takes it.
  std::stable_sort(outputs_.begin(), outputs_.end(), [&](const auto& a, const auto& b) {
    const auto rank = [&](const auto& pin) {
      const AVStream* st = format_->streams[pin->StreamIndex()];
      if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return 0;
      return (st->disposition & AV_DISPOSITION_DEFAULT) ? 1 : 2;
    };
    return rank(a) < rank(b);
  });
  if (outputs_.empty()) {
    CloseContainer();
    return VFW_E_UNSUPPORTED_STREAM;
  }
  return S_OK;
}
MORVANE_STRING_RESTRICT_FALSE_REPORT_END

void CFFmpegDemux::CloseContainer() {
  StopStreaming(false);
  for (auto& pin : outputs_) {
    if (IPin* peer = pin->GetConnected()) {
      peer->Disconnect();
      pin->Disconnect();
    }
  }
  // Pins may still be held by callers that enumerated them; they live as long as the filter.
  for (auto& pin : outputs_) retired_.push_back(std::move(pin));
  outputs_.clear();
  if (format_) avformat_close_input(&format_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  reader_.Reset();
  duration_ = 0;
  durationKnown_ = false;
}

bool CFFmpegDemux::IsBeyondTheEnd(REFERENCE_TIME mediaTime) const {
  return durationKnown_ && mediaTime > duration_ + kLateStampMargin;
}

bool CFFmpegDemux::IsMasterPin(const CDemuxOutputPin* pin) {
  for (auto& p : outputs_)
    if (p->IsConnected()) return p.get() == pin;
  return false;
}

HRESULT CFFmpegDemux::Pause() {
  const bool starting = CurrentState() == State_Stopped;
  HRESULT hr = CBaseFilter::Pause();
  if (SUCCEEDED(hr) && starting) StartStreaming();
  return hr;
}

HRESULT CFFmpegDemux::Stop() {
  HRESULT hr = CBaseFilter::Stop();
  StopStreaming(false);
  return hr;
}

void CFFmpegDemux::StartStreaming() {
  platform::MutexLock lock(streamingMutex_);
  if (streaming_ || !format_) return;
  const REFERENCE_TIME target = position_;
  quit_ = false;  // before the seek, which a network source's interrupt check would end
  // A stream from the network starts where it is: it may not seek at all.
  if (!network_ || target != 0) {
    SeekToKeyFrameBefore(target / 10 + (format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0));
  }
  readFailed_ = false;
  errorReported_ = false;
  for (auto& pin : outputs_) {
    pin->Queue().Clear();
    pin->Queue().onTaken = [this](std::size_t left) {
      if (left != kQueueResume && left != 0) return;
      { std::lock_guard room(roomMutex_); }
      room_.notify_all();
    };
    if (pin->IsConnected()) pin->StartDelivery(target, rate_, StartOffsetOf(pin->StreamIndex(), pin->TimeBase()));
  }
  reader_thread_ = std::thread([this] { ReadLoop(); });
  streaming_ = true;
}

// Read here, before the threads start: the reading thread's demuxer may set the start times
// while it reads.
int64_t CFFmpegDemux::StartOffsetOf(int stream, AVRational timeBase) const {
  if (format_->streams[stream]->start_time == AV_NOPTS_VALUE || format_->start_time == AV_NOPTS_VALUE) return 0;
  return av_rescale_q(format_->start_time, AV_TIME_BASE_Q, timeBase);
}

void CFFmpegDemux::StopStreaming(bool flush) {
  platform::MutexLock lock(streamingMutex_);
  if (!streaming_) return;
  if (flush)
    for (auto& pin : outputs_)
      if (pin->IsConnected()) pin->DeliverBeginFlush();
  quit_ = true;
  for (auto& pin : outputs_) pin->Queue().Abort();
  {
    std::lock_guard room(roomMutex_);
  }
  room_.notify_all();
  if (reader_thread_.joinable()) reader_thread_.join();
  for (auto& pin : outputs_) pin->StopDelivery();
  if (flush)
    for (auto& pin : outputs_)
      if (pin->IsConnected()) pin->DeliverEndFlush();
  streaming_ = false;
}

void CFFmpegDemux::SeekToKeyFrameBefore(int64_t ts) {
  int lead = -1;
  for (auto& pin : outputs_)
    if (pin->IsConnected() && format_->streams[pin->StreamIndex()]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      lead = pin->StreamIndex();
      break;
    }
  const int64_t start = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
  int64_t at = ts;
  int64_t step = AV_TIME_BASE;
  for (int tries = 0;; ++tries) {
    SeekFile(at);
    if (lead < 0 || at <= start || tries == kKeyFrameSearchSteps || FirstPictureIsKey(lead)) break;
    at = std::max(start, at - step);
    step *= 2;
  }
  if (lead >= 0) SeekFile(at);
}

// Sought with no stream named, a container with an index of its own (MP4, Matroska) moves every
// stream to the time of the sample found for its first (video) stream: a stream that starts
// earlier, sound before a picture that starts late, would lose its beginning. The start is
// sought through the stream that starts first. MPEG program and transport streams are sought by
// reading time stamps at byte positions, where the default stream's start is the start of the
// file (seeking by the sound there skips pictures stored before it).
void CFFmpegDemux::SeekFile(int64_t ts) {
  const int64_t start = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
  int first = -1;
  if (ts <= start && !(format_->iformat->flags & AVFMT_TS_DISCONT))
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      const AVStream* st = format_->streams[i];
      if (st->start_time == AV_NOPTS_VALUE) continue;
      if (first < 0 || av_compare_ts(st->start_time, st->time_base, format_->streams[first]->start_time,
                                     format_->streams[first]->time_base) < 0)
        first = static_cast<int>(i);
    }
  if (first >= 0) {
    const int64_t at = format_->streams[first]->start_time;
    if (avformat_seek_file(format_, first, INT64_MIN, at, at, 0) >= 0) return;
  }
  avformat_seek_file(format_, -1, INT64_MIN, ts, ts, 0);
}

bool CFFmpegDemux::FirstPictureIsKey(int stream) {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return true;
  bool key = true;  // nothing read: nothing to gain by going back
  for (int n = 0; n < 1000 && av_read_frame(format_, packet) >= 0; ++n) {
    const bool found = packet->stream_index == stream;
    if (found) key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(packet);
    if (found) break;
  }
  av_packet_free(&packet);
  return key;
}

HRESULT CFFmpegDemux::Seek(REFERENCE_TIME target) {
  if (!format_) return VFW_E_NOT_CONNECTED;
  const bool active = CurrentState() != State_Stopped;
  if (active) StopStreaming(true);
  position_ = target;
  if (active) StartStreaming();
  return S_OK;
}

// A copy of the packet that is the delivery thread's alone. The demultiplexers fill pooled
// buffers (the transport stream's payloads) that go back to their pool through a reference
// count only libavutil sees: a packet sharing such a buffer was seen filled again by the
// reading thread while the delivery thread still read it. Compressed data is small beside
// the decoding.
AVPacket* CFFmpegDemux::TakeForDelivery(AVPacket* packet) {
  AVPacket* taken = av_packet_alloc();
  if (!taken) return nullptr;
  if (av_new_packet(taken, packet->size) < 0 || av_packet_copy_props(taken, packet) < 0) {
    av_packet_free(&taken);
    return nullptr;
  }
  if (packet->size > 0) std::memcpy(taken->data, packet->data, static_cast<std::size_t>(packet->size));
  return taken;
}

void CFFmpegDemux::ReadLoop() {
  const auto context = platform::log::ScopedContext::Whole(logContext_);
  AVPacket* packet = av_packet_alloc();
  std::vector<PacketQueue*> queues(format_->nb_streams, nullptr);
  for (auto& pin : outputs_)
    if (pin->IsConnected()) queues[static_cast<std::size_t>(pin->StreamIndex())] = &pin->Queue();
  // A queue holds `limit` packets or more and none is empty (a paused renderer must not
  // starve the others).
  auto held = [&](std::size_t limit) {
    bool above = false, empty = false;
    for (PacketQueue* q : queues) {
      if (!q) continue;
      const std::size_t n = q->Size();
      above = above || n >= limit;
      empty = empty || n == 0;
    }
    return above && !empty;
  };
  while (!quit_) {
    if (held(kQueueFull)) {
      std::unique_lock lock(roomMutex_);
      room_.wait_for(lock, std::chrono::milliseconds(250), [&] { return quit_ || !held(kQueueResume + 1); });
      continue;
    }
    const int err = av_read_frame(format_, packet);
    if (err < 0) {
      if (quit_) break;  // a network read interrupted by the stop
      // Bytes that could not be read, or a container the demultiplexer gave up on before
      // the end of the file, are a failure; the streams still end with what was read.
      if (readFailed_ || (err != AVERROR_EOF && !avio_feof(format_->pb)))
        ReportStreamError(readFailed_ ? kReadFault : E_FAIL);
      break;
    }
    const std::size_t index = static_cast<std::size_t>(packet->stream_index);
    PacketQueue* q = packet->stream_index >= 0 && index < queues.size() ? queues[index] : nullptr;
    if (q && PastStop(packet)) {
      // Every frame shown before the stop is decoded before this packet: the stream ends.
      q->SetEnded();
      queues[index] = nullptr;
      if (std::all_of(queues.begin(), queues.end(), [](PacketQueue* left) { return left == nullptr; })) {
        av_packet_unref(packet);
        break;
      }
      q = nullptr;
    }
    if (AVPacket* taken = q ? TakeForDelivery(packet) : nullptr) q->Push(taken);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  if (!quit_)
    for (PacketQueue* q : queues)
      if (q) q->SetEnded();
}

// A duration estimated from the declared bit rate is often far off (a raw MPEG video stream
// declares the largest rate its header can hold), and one taken from the first and last time
// stamps is as far off when one of them is damaged: the packets' time stamps are read instead,
// to the end of the file when it is small enough, and the duration is the span of the largest
// run of time stamps without a gap of more than kStampGap (a damaged stamp stands apart). A
// larger file with a bit rate estimate has the time read so far scaled to its size.
void CFFmpegDemux::MeasureDuration() {
  constexpr int64_t kMeasureBytes = 8 << 20;
  constexpr REFERENCE_TIME kStampGap = 10 * kUnitsPerSecond;
  const bool fromBitRate = format_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
  const int64_t size = avio_size(format_->pb);
  if (size <= 0 || (!fromBitRate && size > kMeasureBytes)) return;
  AVPacket* packet = av_packet_alloc();
  if (!packet) return;
  std::vector<std::pair<REFERENCE_TIME, REFERENCE_TIME>> stamps;  // start, end
  bool ended = false;
  while (avio_tell(format_->pb) < kMeasureBytes) {
    const int err = av_read_frame(format_, packet);
    if (err < 0) {
      ended = err == AVERROR_EOF || avio_feof(format_->pb);
      break;
    }
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (ts != AV_NOPTS_VALUE) {
      const AVRational tb = format_->streams[packet->stream_index]->time_base;
      const REFERENCE_TIME at = ToReferenceTime(ts, tb);
      stamps.emplace_back(at, at + ToReferenceTime(std::max<int64_t>(packet->duration, 0), tb));
    }
    av_packet_unref(packet);
  }
  const int64_t read = avio_tell(format_->pb);
  av_packet_free(&packet);
  av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE);
  if (stamps.empty() || read <= 0 || (!ended && !fromBitRate)) return;
  std::sort(stamps.begin(), stamps.end());
  std::size_t bestCount = 0;
  REFERENCE_TIME bestSpan = 0;
  for (std::size_t begin = 0; begin < stamps.size();) {
    std::size_t end = begin + 1;
    REFERENCE_TIME last = stamps[begin].second;
    while (end < stamps.size() && stamps[end].first - stamps[end - 1].first <= kStampGap) last = std::max(last, stamps[end++].second);
    if (end - begin > bestCount) {
      bestCount = end - begin;
      bestSpan = last - stamps[begin].first;
    }
    begin = end;
  }
  if (bestSpan <= 0) return;
  duration_ = ended ? bestSpan : static_cast<REFERENCE_TIME>(static_cast<double>(bestSpan) * size / read);
  durationKnown_ = ended;
}

bool CFFmpegDemux::PastStop(const AVPacket* packet) const {
  const REFERENCE_TIME stop = stop_;
  if (stop < 0) return false;
  const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  if (ts == AV_NOPTS_VALUE) return false;
  const AVStream* st = format_->streams[packet->stream_index];
  REFERENCE_TIME at = ToReferenceTime(ts, st->time_base);
  if (format_->start_time != AV_NOPTS_VALUE) at -= format_->start_time * 10;
  return at >= stop;
}

void CFFmpegDemux::ReportStreamError(HRESULT hr) {
  if (errorReported_.exchange(true)) return;  // once per run of the streams
  NotifyEvent(EC_ERRORABORT, hr, 0);
}

// The container's names first; then the streams' own (Ogg keeps its comments on the stream).
std::string CFFmpegDemux::Metadata(std::initializer_list<const char*> keys) {
  if (!format_) return {};
  std::vector<const AVDictionary*> dictionaries = {format_->metadata};
  for (const auto& pin : outputs_) dictionaries.push_back(format_->streams[pin->StreamIndex()]->metadata);
  for (const AVDictionary* dictionary : dictionaries)
    for (const char* key : keys)
      if (AVDictionaryEntry* e = av_dict_get(dictionary, key, nullptr, 0); e && e->value && *e->value) return e->value;
  return {};
}

HRESULT CFFmpegDemux::get_AuthorName(std::string* author) {
  if (!author) return E_POINTER;
  *author = Metadata({"author", "artist", "album_artist", "composer"});
  return S_OK;
}

HRESULT CFFmpegDemux::get_Title(std::string* title) {
  if (!title) return E_POINTER;
  *title = Metadata({"title"});
  return S_OK;
}
