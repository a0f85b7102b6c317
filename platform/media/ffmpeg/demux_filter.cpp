#include "platform/media/ffmpeg/demux_filter.h"

#include "platform/base/log.h"
#include "platform/base/log_context.h"
#include "platform/media/base/network_address.h"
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
#include <optional>
#include <vector>

namespace {
constexpr int kIoBufferSize = 64 * 1024;
// Packets per stream before the reader waits; once waiting, it reads again when every queue
// is down to kQueueResume (or one ran dry), so it wakes for bursts, not for every packet.
constexpr std::size_t kQueueFull = 96;
constexpr std::size_t kQueueResume = 64;
// While paused, reading stops this far past the segment start (what is shown after a seek,
// and the pictures the decoders hold back), until a queue runs dry (a frame step) or it runs.
constexpr REFERENCE_TIME kPausedReadAhead = 5'000'000;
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
// reading thread is told to stop, or a seek waits for it.
int InterruptCallback(void* opaque) {
  auto* demux = static_cast<CFFmpegDemux*>(opaque);
  if (demux->quit_ || demux->seekWaiting_ || demux->openAborted_) return 1;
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

void CDemuxOutputPin::StartDelivery(int64_t startOffset) {
  // Taken here: a seek may begin a new generation before the thread runs.
  const unsigned generation = queue_.Generation();
  thread_ = std::thread([this, startOffset, generation] { DeliveryLoop(startOffset, generation); });
}

void CDemuxOutputPin::StopDelivery() {
  queue_.Abort();
  if (thread_.joinable()) thread_.join();
  EndSeekFlush();
  queue_.Clear();
}

void CDemuxOutputPin::BeginSeekFlush() {
  platform::MutexLock lock(flushMutex_);
  if (!flushing_) {
    DeliverBeginFlush();
    flushing_ = true;
  }
  queue_.NewGeneration();
}

unsigned CDemuxOutputPin::EndSeekFlush() {
  platform::MutexLock lock(flushMutex_);
  if (flushing_) {
    DeliverEndFlush();
    flushing_ = false;
  }
  return queue_.Generation();
}

// Runs from the start of streaming to the stop, across seeks: each new generation of the
// queue ends the seek's flush and begins a new segment.
void CDemuxOutputPin::DeliveryLoop(int64_t startOffset, unsigned seen) {
  const auto context = platform::log::ScopedContext::Whole(demux_->LogContext());
  const AVRational tb = type_.codec->timeBase;
  const bool decodingTimes = type_.codec->decodingTimes;
  REFERENCE_TIME segmentStart = 0;
  double rate = 1.0;
  bool first = true;
  bool finished = false;  // the end went down, or the filters downstream failed
  auto beginSegment = [&] {
    segmentStart = demux_->Position();
    rate = demux_->Rate();
    const REFERENCE_TIME stopAt = demux_->StopPosition();
    DeliverNewSegment(segmentStart, stopAt >= 0 ? stopAt : kOpenSegmentStop, rate);
    first = true;
    finished = false;
  };
  beginSegment();
  for (;;) {
    PacketQueue::Taken taken = queue_.Pop(seen);
    if (taken.aborted) return;  // stopping
    PacketPtr packet(taken.packet);
    if (taken.generation != seen) {
      seen = EndSeekFlush();
      beginSegment();
      if (taken.generation != seen) continue;  // a later seek began meanwhile
    }
    if (taken.ended && !finished) {
      DeliverEndOfStream();
      finished = true;
    }
    if (!packet || finished) continue;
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
    // A packet of a reordering stream that has only its decoding time is shown up to the
    // reordering depth later.
    const bool showingTime = !decodingTimes && packet->pts != AV_NOPTS_VALUE;
    const HRESULT hr = DeliverBytes(packet->data, packet->size, startp, stopp,
                                   (packet->flags & AV_PKT_FLAG_KEY) != 0, first, showingTime);
    first = false;
    // Refused while flushing or stopping: a seek or the stop decides what follows.
    if (hr == S_OK || IsFlushOrStopResult(hr)) continue;
    // The filters downstream failed: the graph hears of it once, and the stream ends here
    // (until a seek starts it again).
    demux_->ReportStreamError(hr);
    DeliverEndOfStream();
    finished = true;
  }
}

// ---- the filter ----

CFFmpegDemux::CFFmpegDemux()
    : CBaseFilter("Demultiplexer", CLSID_FFmpegDemux), input_(std::make_unique<CDemuxInputPin>(this)) {}

CFFmpegDemux::CFFmpegDemux(const char* name, const CLSID& clsid, std::string onlyFormat)
    : CBaseFilter(name, clsid), onlyFormat_(std::move(onlyFormat)), input_(std::make_unique<CDemuxInputPin>(this)) {}

CFFmpegDemux::CFFmpegDemux(NetworkSource)
    : CBaseFilter("Network Source", CLSID_NetworkSource), network_(true), input_(std::make_unique<CDemuxInputPin>(this)) {}

CFFmpegDemux::~CFFmpegDemux() {
  StopStreaming();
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
  if (network_ && iid == IID_IAMOpenProgress) {
    *out = static_cast<IAMOpenProgress*>(this);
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

HRESULT CFFmpegDemux::QueryProgress(LONGLONG*, LONGLONG*) { return E_NOTIMPL; }

HRESULT CFFmpegDemux::AbortOperation() {
  openAborted_ = true;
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
  int result = avformat_open_input(&format_, WithLowerCaseScheme(address).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (result >= 0) result = avformat_find_stream_info(format_, nullptr);
  openDeadline_ = 0;
  if (result >= 0 && openAborted_) result = AVERROR_EXIT;
  if (result < 0) {
    MORVANE_LOG(media, Error, "demultiplexer: cannot open the network address: %s",
                openAborted_ ? "the open was aborted" : platform::media::FfmpegErrorText(result).c_str());
    CloseContainer();
    return VFW_E_UNSUPPORTED_STREAM;
  }
  return CreateOutputPins();
}

MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN
HRESULT CFFmpegDemux::CreateOutputPins() {
  duration_ = format_->duration != AV_NOPTS_VALUE ? format_->duration * 10 : 0;
  durationKnown_ = duration_ > 0 && format_->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
  // Measuring reads ahead and goes back to the start: a stream from the network may not go
  // back at all (a server without ranges), and reading megabytes ahead delays its start.
  if (format_->duration_estimation_method != AVFMT_DURATION_FROM_STREAM && !network_) MeasureDuration();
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
  showTimes_ = std::make_unique<ShowTimes>(format_);
  keyFrames_ = std::make_unique<KeyFrameSearch>(format_, showTimes_.get());
  return S_OK;
}
MORVANE_STRING_RESTRICT_FALSE_REPORT_END

void CFFmpegDemux::CloseContainer() {
  StopStreaming();
  for (auto& pin : outputs_) {
    if (IPin* peer = pin->GetConnected()) {
      peer->Disconnect();
      pin->Disconnect();
    }
  }
  // Pins may still be held by callers that enumerated them; they live as long as the filter.
  for (auto& pin : outputs_) retired_.push_back(std::move(pin));
  outputs_.clear();
  keyFrames_.reset();
  showTimes_.reset();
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

HRESULT CFFmpegDemux::Run(REFERENCE_TIME start) {
  const HRESULT hr = CBaseFilter::Run(start);
  {
    std::lock_guard room(roomMutex_);  // reading held while paused goes on
  }
  room_.notify_all();
  return hr;
}

HRESULT CFFmpegDemux::Stop() {
  HRESULT hr = CBaseFilter::Stop();
  StopStreaming();
  return hr;
}

int64_t CFFmpegDemux::ContainerTime(REFERENCE_TIME position) const {
  return position / 10 + (format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0);
}

void CFFmpegDemux::StartStreaming() {
  platform::MutexLock lock(streamingMutex_);
  if (streaming_ || !format_) return;
  const REFERENCE_TIME target = position_;
  quit_ = false;  // before the seek, which a network source's interrupt check would end
  for (auto& pin : outputs_) pin->Queue().Clear();
  {
    platform::MutexLock reading(formatMutex_);
    readFailed_ = false;  // a failure while seeking is met again by the reading thread
    readEnded_ = false;
    errorReported_ = false;
    // A stream from the network starts where it is: it may not seek at all.
    if (!network_ || target != 0) SeekToKeyFrameBefore(ContainerTime(target));
  }
  for (auto& pin : outputs_) {
    pin->Queue().onTaken = [this](std::size_t left) {
      if (left != kQueueResume && left != 0) return;
      { std::lock_guard room(roomMutex_); }
      room_.notify_all();
    };
    if (pin->IsConnected()) pin->StartDelivery(StartOffsetOf(pin->StreamIndex(), pin->TimeBase()));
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

void CFFmpegDemux::StopStreaming() {
  platform::MutexLock lock(streamingMutex_);
  if (!streaming_) return;
  quit_ = true;
  for (auto& pin : outputs_) pin->Queue().Abort();
  {
    std::lock_guard room(roomMutex_);
  }
  room_.notify_all();
  if (reader_thread_.joinable()) reader_thread_.join();
  for (auto& pin : outputs_) pin->StopDelivery();
  streaming_ = false;
}

void CFFmpegDemux::SeekToKeyFrameBefore(int64_t ts) {
  int lead = -1;
  std::vector<bool> wanted(format_->nb_streams, false);
  for (auto& pin : outputs_) {
    if (!pin->IsConnected()) continue;
    wanted[static_cast<std::size_t>(pin->StreamIndex())] = true;
    if (lead < 0 && format_->streams[pin->StreamIndex()]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
      lead = pin->StreamIndex();
  }
  for (PacketPtr& packet : keyFrames_->SeekTo(lead, ts, wanted)) {
    const auto pin = std::find_if(outputs_.begin(), outputs_.end(), [&](const auto& p) {
      return p->IsConnected() && p->StreamIndex() == packet->stream_index;
    });
    if (pin != outputs_.end()) (*pin)->Queue().Push(packet.release());
  }
}

// While streaming, the threads stay: the pins flush downstream and drop what they hold, the
// file is moved here (the reading thread waits meanwhile) and what the search read is queued;
// each delivery thread ends its flush and begins the new segment when it sees the new
// generation of its queue, and the reading thread reads on from there.
HRESULT CFFmpegDemux::Seek(REFERENCE_TIME target) {
  if (!format_) return VFW_E_NOT_CONNECTED;
  platform::MutexLock lock(streamingMutex_);
  position_ = target;
  if (!streaming_) return S_OK;  // reading starts there
  for (auto& pin : outputs_)
    if (pin->IsConnected()) pin->BeginSeekFlush();
  {
    seekWaiting_ = true;
    platform::MutexLock reading(formatMutex_);
    seekWaiting_ = false;
    ++readGeneration_;
    ++seeks_;
    readEnded_ = false;
    readFailed_ = false;
    errorReported_ = false;
    if (!network_ || target != 0) SeekToKeyFrameBefore(ContainerTime(target));
  }
  {
    std::lock_guard room(roomMutex_);
  }
  room_.notify_all();
  return S_OK;
}

void CFFmpegDemux::ReadLoop() {
  const auto context = platform::log::ScopedContext::Whole(logContext_);
  PacketPtr packet(av_packet_alloc());
  if (!packet) return;
  // This generation's queue of each stream read (null: not read, or ended at the stop), and
  // the queue's generation then.
  std::vector<PacketQueue*> queues;
  std::vector<unsigned> generations(format_->nb_streams, 0);
  std::optional<unsigned> seen;
  std::size_t lead = 0;  // the first stream read
  bool pastSegmentStart = false;  // the leading stream was read kPausedReadAhead past it
  // A queue holds `limit` packets or more, or (while paused) reading is far enough past the
  // segment start, and none is empty (a paused renderer must not starve the others).
  auto held = [&](std::size_t limit) {
    bool above = pastSegmentStart && CurrentState() == State_Paused, empty = false;
    for (PacketQueue* q : queues) {
      if (!q) continue;
      const std::size_t n = q->Size();
      above = above || n >= limit;
      empty = empty || n == 0;
    }
    return above && !empty;
  };
  while (!quit_) {
    platform::MutexLock reading(formatMutex_);
    if (quit_) break;
    if (seen != readGeneration_) {
      seen = readGeneration_;
      pastSegmentStart = false;
      queues.assign(format_->nb_streams, nullptr);
      lead = queues.size();
      for (auto& pin : outputs_)
        if (pin->IsConnected()) {
          const auto index = static_cast<std::size_t>(pin->StreamIndex());
          if (lead == queues.size()) lead = index;  // video pins come first
          queues[index] = &pin->Queue();
          generations[index] = pin->Queue().Generation();
        }
    }
    if (readEnded_ || held(kQueueFull)) {
      // Until a queue drained, or a seek moved the file.
      const unsigned seeks = seeks_;
      const bool ended = readEnded_;
      reading.Unlock();
      std::unique_lock room(roomMutex_);
      room_.wait_for(room, std::chrono::milliseconds(250),
                     [&] { return quit_ || seeks_ != seeks || (!ended && !held(kQueueResume + 1)); });
      continue;
    }
    const int err = av_read_frame(format_, packet.get());
    if (err < 0) {
      if (quit_ || seekWaiting_) continue;  // a network read given up for the stop or a seek
      // Bytes that could not be read, or a container the demultiplexer gave up on before
      // the end of the file, are a failure; the streams still end with what was read.
      if (readFailed_ || (err != AVERROR_EOF && !avio_feof(format_->pb)))
        ReportStreamError(readFailed_ ? kReadFault : E_FAIL);
      readEnded_ = true;
      for (std::size_t i = 0; i < queues.size(); ++i)
        if (queues[i]) queues[i]->SetEndedIf(generations[i]);
      continue;
    }
    showTimes_->Complete(packet.get());
    const std::size_t index = static_cast<std::size_t>(packet->stream_index);
    PacketQueue* q = packet->stream_index >= 0 && index < queues.size() ? queues[index] : nullptr;
    if (q && index == lead && !pastSegmentStart) pastSegmentStart = IsPastSegmentStart(packet.get());
    if (q && PastStop(packet.get())) {
      // Every frame shown before the stop is decoded before this packet: the stream ends.
      q->SetEndedIf(generations[index]);
      queues[index] = nullptr;
      readEnded_ = std::all_of(queues.begin(), queues.end(), [](PacketQueue* left) { return left == nullptr; });
      q = nullptr;
    }
    if (PacketPtr taken = q ? CopyPacket(packet.get()) : nullptr) q->PushIf(taken.release(), generations[index]);
    av_packet_unref(packet.get());
  }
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

std::optional<REFERENCE_TIME> CFFmpegDemux::DecodingTime(const AVPacket* packet) const {
  const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  if (ts == AV_NOPTS_VALUE) return std::nullopt;
  REFERENCE_TIME at = ToReferenceTime(ts, format_->streams[packet->stream_index]->time_base);
  if (format_->start_time != AV_NOPTS_VALUE) at -= format_->start_time * 10;
  return at;
}

bool CFFmpegDemux::PastStop(const AVPacket* packet) const {
  const REFERENCE_TIME stop = stop_;
  if (stop < 0) return false;
  const std::optional<REFERENCE_TIME> at = DecodingTime(packet);
  return at && *at >= stop;
}

bool CFFmpegDemux::IsPastSegmentStart(const AVPacket* packet) const {
  const std::optional<REFERENCE_TIME> at = DecodingTime(packet);
  return at && *at > position_ + kPausedReadAhead;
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
