#include "platform/media/dvd/dvd_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "platform/media/dvd/pack_splitter.h"
#include "platform/media/dvd/stream_parser.h"
#include "platform/media/ffmpeg/codec_block.h"
#include "platform/media/render/video_renderer.h"

using platform::dvd::DvdNavigator;
using platform::dvd::DvdReadResult;
using platform::media::dvd::SplitPack;
using platform::media::dvd::StreamParser;

namespace {
constexpr std::int64_t kUnits = 10'000'000;
// New pictures after a jump or a still are due this long after "now": time to decode them.
constexpr std::int64_t kLead = 800'000;  // 80 ms
// The reader stays about half a second ahead of the picture: the navigator's answers (domain,
// streams) are those of where it reads.
constexpr int kVideoQueue = 12;
constexpr int kAudioQueue = 24;
// A picture's own span (one frame at 25 fps): a unit starting within it belongs to it.
constexpr std::int64_t kPictureSpan = 400'000;
// Ends an MPEG-2 sequence: the decoder hands over the picture it keeps for reordering.
constexpr std::uint8_t kSequenceEnd[4] = {0, 0, 1, 0xb7};
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005u);
constexpr const char* kLoopingCommands = "The disc's navigation commands loop without playing anything.";
// Reads in a row that give no block: the disc's program goes round without playing.
constexpr int kReadsWithoutBlock = 10000;

AVCodecID AudioCodecOf(int streamId) {
  if (streamId >= 0x80 && streamId <= 0x87) return AV_CODEC_ID_AC3;
  if (streamId >= 0x88 && streamId <= 0x8f) return AV_CODEC_ID_DTS;
  if (streamId >= 0xa0 && streamId <= 0xa7) return AV_CODEC_ID_PCM_DVD;
  if (streamId >= 0xc0 && streamId <= 0xc7) return AV_CODEC_ID_MP2;
  return AV_CODEC_ID_NONE;
}

CMediaType VideoType(int width, int height, bool wide) {
  AVCodecParameters* p = avcodec_parameters_alloc();
  p->codec_type = AVMEDIA_TYPE_VIDEO;
  p->codec_id = AV_CODEC_ID_MPEG2VIDEO;
  p->width = width;
  p->height = height;
  // Display aspect 4:3 or 16:9 over the stored width and height.
  p->sample_aspect_ratio = av_d2q((wide ? 16.0 / 9.0 : 4.0 / 3.0) * height / width, 1000);
  auto block = std::make_shared<CodecBlock>(p);
  avcodec_parameters_free(&p);
  block->frameRate = height == 576 ? AVRational{25, 1} : AVRational{30000, 1001};
  return MakeCodecType(MEDIATYPE_Video, std::move(block));
}

CMediaType AudioType(AVCodecID codec, int channels) {
  AVCodecParameters* p = avcodec_parameters_alloc();
  p->codec_type = AVMEDIA_TYPE_AUDIO;
  p->codec_id = codec;
  p->sample_rate = 48000;
  av_channel_layout_default(&p->ch_layout, channels > 0 ? channels : 2);
  auto block = std::make_shared<CodecBlock>(p);
  avcodec_parameters_free(&p);
  return MakeCodecType(MEDIATYPE_Audio, std::move(block));
}
}  // namespace

// ---- output pin ----

CDvdOutputPin::CDvdOutputPin(CDvdNavigatorSource* source, std::string name, CMediaType type)
    : CBaseOutputPin(source, std::move(name)), type_(std::move(type)) {}

HRESULT CDvdOutputPin::CheckMediaType(const CMediaType& mt) { return mt == type_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }

HRESULT CDvdOutputPin::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = type_;
  return S_OK;
}

HRESULT CDvdOutputPin::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = 512 * 1024;
  return S_OK;
}

// ---- the filter ----

CDvdNavigatorSource::CDvdNavigatorSource() : CBaseFilter("DVD Navigator", CLSID_DvdNavigatorSource) {}

CDvdNavigatorSource::~CDvdNavigatorSource() {
  overlayFeed_->Clear();
  StopStreaming();
  if (navigator_) navigator_->SetJumpListener(nullptr);
}

HRESULT CDvdNavigatorSource::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IFileSourceFilter) {
    *out = static_cast<IFileSourceFilter*>(this);
    AddRef();
    return S_OK;
  }
  if (iid == IID_IDvdNavigatorSource) {
    *out = static_cast<IDvdNavigatorSource*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseFilter::QueryOther(iid, out);
}

int CDvdNavigatorSource::GetPinCount() { return (video_ ? 1 : 0) + (audio_ ? 1 : 0); }

CBasePin* CDvdNavigatorSource::GetPin(int index) {
  if (index == 0) return video_.get();
  if (index == 1) return audio_.get();
  return nullptr;
}

HRESULT CDvdNavigatorSource::Load(const char* path, const CMediaType*) {
  if (!path) return E_POINTER;
  if (navigator_) return E_UNEXPECTED;
  std::string error;
  auto navigator = DvdNavigator::Open(path, &error);
  if (!navigator) return VFW_E_UNSUPPORTED_STREAM;
  navigator_ = std::move(navigator);
  path_ = path;
  const bool pal = navigator_->FramesPerSecond() == 25;
  video_ = std::make_unique<CDvdOutputPin>(this, "Video", VideoType(720, pal ? 576 : 480, navigator_->WideScreen()));
  // The audio pin takes the format of the title's first stream (most discs keep one format).
  int audioId = -1, channels = 2;
  if (auto first = navigator_->AudioAttributes(0)) {
    audioId = first->streamId;
    channels = first->channels;
  }
  const AVCodecID codec = AudioCodecOf(audioId) != AV_CODEC_ID_NONE ? AudioCodecOf(audioId) : AV_CODEC_ID_AC3;
  audioCodec_ = codec;
  audio_ = std::make_unique<CDvdOutputPin>(this, "Audio", AudioType(codec, channels));
  video_->SetDeliveryQueue(kVideoQueue, kVideoQueue / 4);
  audio_->SetDeliveryQueue(kAudioQueue, kAudioQueue / 4);
  videoParser_ = std::make_unique<StreamParser>(AV_CODEC_ID_MPEG2VIDEO);
  audioParser_ = std::make_unique<StreamParser>(codec);
  navigator_->SetJumpListener([this](bool jumped) { OnNavigatorJump(jumped); });
  overlayFeed_->SetProvider([this] { return OverlayImage(); });
  return S_OK;
}

HRESULT CDvdNavigatorSource::FollowAudioStream(int streamId) {
  const AVCodecID codec = AudioCodecOf(streamId);
  if (!audio_ || codec == AV_CODEC_ID_NONE) return E_INVALIDARG;
  if (codec == audioCodec_) return S_FALSE;
  if (CurrentState() != State_Stopped || audio_->IsConnected()) return VFW_E_WRONG_STATE;
  int channels = 2;
  for (int n = 0; n < navigator_->AudioStreamCount(); ++n)
    if (auto a = navigator_->AudioAttributes(n); a && a->streamId == streamId) channels = a->channels;
  audio_->SetType(AudioType(codec, channels));
  audioCodec_ = codec;
  audioParser_ = std::make_unique<StreamParser>(codec);
  return S_OK;
}

HRESULT CDvdNavigatorSource::GetCurFile(std::string* path, CMediaType* mt) {
  if (!path) return E_POINTER;
  *path = path_;
  if (mt) *mt = CMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_NULL);
  return S_OK;
}

std::string CDvdNavigatorSource::StreamError() {
  platform::MutexLock lock(errorMutex_);
  return streamError_;
}

HRESULT CDvdNavigatorSource::Pause() {
  const bool starting = CurrentState() == State_Stopped;
  HRESULT hr = CBaseFilter::Pause();
  if (SUCCEEDED(hr) && starting) {
    AttachOverlayToWindow();
    StartStreaming();
  }
  return hr;
}

// The renderers pause before their source, so the video window exists by now (when a
// window can be made at all).
void CDvdNavigatorSource::AttachOverlayToWindow() {
  if (overlayAttached_ || !Graph()) return;
  for (auto& filter : FiltersOf(Graph())) {
    auto probe = filter.As<IVideoFrameProbe>(IID_IVideoFrameProbe);
    if (probe && probe->Widget()) {
      platform::media::AttachOverlay(probe->Widget(), overlayFeed_);
      overlayAttached_ = true;
      probe_ = probe;
      return;
    }
  }
}

bool CDvdNavigatorSource::OverlayKey::operator==(const OverlayKey& o) const {
  const auto& a = highlight;
  const auto& b = o.highlight;
  return unit == o.unit && a.shown == b.shown && a.button == b.button && a.x0 == b.x0 && a.y0 == b.y0 &&
         a.x1 == b.x1 && a.y1 == b.y1 && a.colour == b.colour && a.alpha == b.alpha;
}

std::pair<std::uint64_t, QImage> CDvdNavigatorSource::OverlayImage() {
  const std::int64_t now = StreamNow();
  // A unit shows with the pictures it belongs to: not before the renderer shows the first of
  // them (the clock may be there earlier, a new program chain's picture still decoding).
  const std::int64_t shown = probe_ ? probe_->PresentedStart() : now;
  const auto due = [&](const ScheduledSubpicture& s) { return s.at <= now && s.at <= shown + kPictureSpan; };
  std::shared_ptr<const platform::media::dvd::DecodedSubpicture> unit;
  {
    platform::MutexLock lock(subpictureMutex_);
    while (subpictures_.size() > 1 && due(subpictures_[1])) subpictures_.pop_front();
    if (!subpictures_.empty()) {
      const auto& first = subpictures_.front();
      if (due(first) && (first.stop < 0 || now < first.stop)) unit = first.unit;
    }
  }
  if (unit && !unit->forced && !navigator_->SubpictureOn()) unit.reset();
  OverlayKey key;
  key.unit = unit.get();
  if (unit) key.highlight = navigator_->Highlight();
  if (!(key == overlayKey_) || overlayImage_.isNull()) {
    overlayKey_ = key;
    const QSize size = video_ ? QSize(720, navigator_->FramesPerSecond() == 25 ? 576 : 480) : QSize(720, 576);
    overlayImage_ = platform::media::dvd::ComposeSubpicture(unit.get(), navigator_->Palette(), key.highlight, size);
    ++overlayGeneration_;
  }
  return {overlayGeneration_, overlayImage_};
}

void CDvdNavigatorSource::DeliverSubpicture(std::span<const std::uint8_t> data, std::int64_t pts) {
  // The unit's time is that of the run it began in, also when it ends after a break.
  if (pts >= 0) assemblingBase_ = timeline_.StreamTimeOf(pts);
  auto whole = assembler_.Push(data, pts >= 0);
  if (!whole || assemblingBase_ < 0) return;
  auto decoded = platform::media::dvd::DecodeSubpicture(*whole);
  if (!decoded) return;
  const std::int64_t base = assemblingBase_;
  ScheduledSubpicture scheduled;
  scheduled.at = OutputTime(base + decoded->startDelay * 1000 / 9);
  scheduled.stop = decoded->stopDelay >= 0 ? OutputTime(base + decoded->stopDelay * 1000 / 9) : -1;
  scheduled.unit = std::make_shared<const platform::media::dvd::DecodedSubpicture>(std::move(*decoded));
  platform::MutexLock lock(subpictureMutex_);
  subpictures_.push_back(std::move(scheduled));
}

HRESULT CDvdNavigatorSource::Stop() {
  HRESULT hr = CBaseFilter::Stop();
  StopStreaming();
  return hr;
}

HRESULT CDvdNavigatorSource::SetPlayRate(double rate, const std::optional<platform::dvd::DvdTimeCode>& from) {
  if (rate == 0.0 || !navigator_) return E_INVALIDARG;
  if (rate == rate_.load()) return S_OK;
  {
    platform::MutexLock lock(wakeMutex_);
    nextRate_ = rate;
  }
  // The jump takes the rate (queued pictures carry the old rate's times). The navigator's jump
  // to `from` is one with the reader kept out: had the rate changed first, the reader would
  // read on at the new rate from where it was (backwards through the whole title, telling of
  // chapters never shown) until the jump came.
  if (!from || !navigator_->PlayAtTime(*from)) OnNavigatorJump(true);
  return S_OK;
}

// On the commanding thread, under the navigator's lock: the reader is not inside Read.
void CDvdNavigatorSource::OnNavigatorJump(bool jumped) {
  {
    platform::MutexLock lock(wakeMutex_);
    if (jumped) {
      if (nextRate_) rate_ = *std::exchange(nextRate_, std::nullopt);
      ++jumps_;
    } else {
      stillReleased_ = true;
    }
  }
  if (jumped && streaming_) {
    // Drops what is queued and frees a reader waiting for room; the reader ends the flush.
    {
      platform::MutexLock lock(wakeMutex_);
      flushPending_ = true;
    }
    if (video_ && video_->IsConnected()) video_->DeliverBeginFlush();
    if (audio_ && audio_->IsConnected()) audio_->DeliverBeginFlush();
  }
  wake_.notify_all();
}

void CDvdNavigatorSource::StartStreaming() {
  platform::MutexLock lock(streamingMutex_);
  if (streaming_ || !navigator_) return;
  quit_ = false;
  lastNow_ = 0;
  {
    platform::MutexLock events(eventsMutex_);
    heldTicks_ = -1;
  }
  {
    platform::MutexLock wake(wakeMutex_);
    readerDone_ = false;
  }
  streaming_ = true;
  // The reader keeps the filter alive: the navigation library may keep it for ever.
  AddRef();
  reader_ = std::thread([this] {
    ReadLoop();
    {
      platform::MutexLock wake(wakeMutex_);
      readerDone_ = true;
    }
    wake_.notify_all();
    Release();
  });
}

void CDvdNavigatorSource::StopStreaming() {
  platform::MutexLock lock(streamingMutex_);
  if (!streaming_) return;
  {
    platform::MutexLock wake(wakeMutex_);
    quit_ = true;
  }
  wake_.notify_all();
  // The last reference may go on the reader itself (after it was left in the library).
  if (reader_.get_id() == std::this_thread::get_id()) {
    reader_.detach();
  } else if (WaitForReader()) {
    reader_.join();
  } else {
    // Inside a library call that does not come back: it is left there, holding this filter.
    reader_.detach();
  }
  streaming_ = false;
}

// True once the reader ended; false when it is inside a library call that does not come back.
bool CDvdNavigatorSource::WaitForReader() {
  platform::MutexLock wake(wakeMutex_);
  // The library is looked at now and then: a stuck reader never wakes this wait.
  while (!wake.WaitFor(wake_, std::chrono::milliseconds(50), [&]() REQUIRES(wakeMutex_) { return readerDone_; })) {
    wake.Unlock();
    const bool stuck = navigator_->Stuck();
    wake.Lock();
    if (stuck && !readerDone_) return false;
  }
  return true;
}

// Stream time now; while paused, where the clock stood when last seen running.
std::int64_t CDvdNavigatorSource::StreamNow() {
  REFERENCE_TIME now = 0;
  if (CurrentState() == State_Running && StreamTime(&now)) lastNow_ = now;
  return lastNow_;
}

void CDvdNavigatorSource::BeginSegment() {
  videoParser_->Reset();
  audioParser_->Reset();
  const std::int64_t from = std::max<std::int64_t>(StreamNow() + kLead, 0);
  timeline_.Restart(from);
  anchor_ = from;
  backTime_ = from;
  backUnitDone_ = true;
  const double rate = rate_ > 0 ? rate_.load() : 1.0;  // backward pictures carry their own times
  if (video_->IsConnected()) video_->DeliverNewSegment(0, kUnits * 3600 * 24, rate);
  if (audio_->IsConnected()) audio_->DeliverNewSegment(0, kUnits * 3600 * 24, rate);
}

// After jumps: ends the flush they began and starts a new segment. True when there was one.
bool CDvdNavigatorSource::CatchUpWithJumps(std::uint64_t* seen) {
  const std::uint64_t now = jumps_;
  if (now == *seen) return false;
  *seen = now;
  bool flushed;
  {
    platform::MutexLock lock(wakeMutex_);
    flushed = std::exchange(flushPending_, false);
  }
  {
    platform::MutexLock lock(eventsMutex_);
    heldTicks_ = PresentedTicksLocked(StreamNow());
    marks_.clear();
  }
  {
    platform::MutexLock lock(subpictureMutex_);
    subpictures_.clear();
  }
  assembler_.Reset();
  if (flushed && video_->IsConnected()) video_->DeliverEndFlush();
  if (flushed && audio_->IsConnected()) audio_->DeliverEndFlush();
  BeginSegment();
  // What was read before the jump and is not due yet is due with the first picture after it
  // (the picture on show stays until then): the place before the jump stays told until the
  // picture changes, and the navigator's notes are never lost.
  platform::MutexLock lock(eventsMutex_);
  for (auto& e : events_) e.at = std::min(e.at, anchor_);
  return true;
}

std::int64_t CDvdNavigatorSource::OutputTime(std::int64_t mediaTime) const {
  if (rate_.load() < 0) return backTime_;
  return anchor_ + static_cast<std::int64_t>(static_cast<double>(mediaTime - anchor_) / rate_.load());
}

// Takes the navigator's new events: due at once, or when what is read now will be shown.
void CDvdNavigatorSource::CollectEvents(bool due) {
  auto fresh = navigator_->TakeEvents();
  if (fresh.empty()) return;
  const std::int64_t at = due ? std::numeric_limits<std::int64_t>::min() : OutputTime(timeline_.End());
  platform::MutexLock lock(eventsMutex_);
  for (const auto& e : fresh) events_.push_back({e, at});
}

std::vector<platform::dvd::DvdEvent> CDvdNavigatorSource::TakeDueEvents() {
  if (!navigator_) return {};
  // A reader left inside the library tells nothing itself.
  if (navigator_->Stuck()) FailStreaming(E_FAIL, kLoopingCommands);
  bool reading;
  {
    platform::MutexLock lock(streamingMutex_);
    reading = streaming_;
  }
  if (!reading) CollectEvents(true);  // nothing is queued ahead: all is due
  const std::int64_t now = StreamNow();
  std::vector<platform::dvd::DvdEvent> out;
  platform::MutexLock lock(eventsMutex_);
  while (!events_.empty() && (!reading || events_.front().at <= now)) {
    out.push_back(events_.front().event);
    events_.pop_front();
  }
  return out;
}

std::int64_t CDvdNavigatorSource::PresentedTitleTicks() {
  const std::int64_t now = StreamNow();
  platform::MutexLock lock(eventsMutex_);
  return PresentedTicksLocked(now);
}

// The unit on show and how far into it the clock is, never past its last picture.
std::int64_t CDvdNavigatorSource::PresentedTicksLocked(std::int64_t now) const {
  if (marks_.empty()) return heldTicks_;
  const TitleMark* shown = nullptr;
  for (const auto& m : marks_)
    if (m.at <= now) shown = &m;
  if (!shown) return heldTicks_ >= 0 ? heldTicks_ : marks_.front().ticks;  // the first is still to come
  if (shown->ticks < 0) return -1;
  const double rate = rate_.load();
  if (rate <= 0) return shown->ticks;  // backwards: the unit's first picture
  const auto into = static_cast<std::int64_t>(static_cast<double>(now - shown->at) * rate * 9 / 1000);
  return shown->ticks + std::min(into, shown->length);
}

// Continuous media time, then scaled by the rate from where the rate began. Taken as the
// packet is read: the parsers hand a frame over only once the next one begins, maybe after the
// time line moved on to a new program chain.
std::int64_t CDvdNavigatorSource::PacketStart(std::int64_t pts) const {
  if (pts < 0 || !timeline_.Started()) return -1;
  return OutputTime(timeline_.StreamTimeOf(pts));
}

void CDvdNavigatorSource::DeliverFrame(CDvdOutputPin* pin, const std::uint8_t* data, int size, REFERENCE_TIME start,
                                       bool key) {
  if (!pin->IsConnected()) return;
  const HRESULT hr = pin->DeliverBytes(data, size, start >= 0 ? &start : nullptr, nullptr, key);
  if (hr == S_OK || hr == S_FALSE || quit_) return;  // S_FALSE: flushing for a jump
  if (IsFlushOrStopResult(hr)) {
    // The graph stops its renderers before this filter: give it time instead of racing on.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return;
  }
  FailStreaming(hr, "The decoders refused the disc's data.");
}

bool CDvdNavigatorSource::DeliverBackward(const std::uint8_t* block, const DvdReadResult& read) {
  if (read.vobuStartPts >= 0) {
    backUnitDone_ = false;
    backUnitLength_ = std::max<std::int64_t>(read.vobuEndPts - read.vobuStartPts, 0) * 1000 / 9;
    videoParser_->Reset();
    platform::MutexLock lock(eventsMutex_);
    marks_.push_back({backTime_, read.titleTicks, 0});
    while (marks_.size() > 1 && marks_[1].at <= StreamNow()) marks_.pop_front();
    return true;
  }
  if (backUnitDone_) return true;
  const auto split = SplitPack({block, static_cast<std::size_t>(platform::dvd::kDvdBlockSize)});
  if (split.scrambled) {
    FailStreaming(kAccessDenied, "The disc is scrambled and cannot be played here.");
    return true;
  }
  for (const auto& payload : split.payloads) {
    if (payload.streamId != 0xe0 || backUnitDone_) continue;
    videoParser_->Push(payload.data, -1, [&](const std::uint8_t* d, int n, std::int64_t, bool key) {
      if (backUnitDone_ || !key) return;
      // The picture is due now; a sequence end makes the decoder hand it over at once.
      const REFERENCE_TIME start = backTime_;
      video_->DeliverBytes(d, n, &start, nullptr, true);
      video_->DeliverBytes(kSequenceEnd, 4, nullptr, nullptr, false);
      backUnitDone_ = true;
    });
  }
  if (!backUnitDone_) return true;
  backTime_ += static_cast<std::int64_t>(static_cast<double>(backUnitLength_) / -rate_.load());
  return navigator_->StepBackOneUnit();
}

void CDvdNavigatorSource::DeliverPack(const std::uint8_t* block, const DvdReadResult& read) {
  if (read.vobuStartPts >= 0) {
    // A unit that does not follow the one before begins a new run (another program chain):
    // the last picture of the old run shows now, not once the new run's pictures come.
    if (timeline_.BeginUnit(read.vobuStartPts, read.vobuEndPts)) DeliverHeldPicture();
    platform::MutexLock lock(eventsMutex_);
    const std::int64_t length = std::max<std::int64_t>(read.vobuEndPts - read.vobuStartPts, 0);
    marks_.push_back({OutputTime(timeline_.StreamTimeOf(read.vobuStartPts)), read.titleTicks, length});
    while (marks_.size() > 1 && marks_[1].at <= StreamNow()) marks_.pop_front();
  }
  const auto split = SplitPack({block, static_cast<std::size_t>(platform::dvd::kDvdBlockSize)});
  if (split.scrambled) {
    FailStreaming(kAccessDenied, "The disc is scrambled and cannot be played here.");
    return;
  }
  const int subpictureId = 0x20 + navigator_->ActiveSubpicturePhysical();
  if (subpictureId != subpictureId_) {
    subpictureId_ = subpictureId;
    assembler_.Reset();
    platform::MutexLock lock(subpictureMutex_);
    subpictures_.clear();
  }
  const int audioId = navigator_->ActiveAudioStreamId();
  if (audioId != audioStreamId_) {
    audioStreamId_ = audioId;
    audioParser_->Reset();
  }
  for (const auto& payload : split.payloads) {
    const std::int64_t pts = payload.pts.value_or(-1);
    if (payload.streamId == 0xe0) {
      videoParser_->Push(payload.data, PacketStart(pts), [&](const std::uint8_t* d, int n, std::int64_t t, bool key) {
        DeliverFrame(video_.get(), d, n, t, key);
      });
    } else if (payload.streamId == subpictureId) {
      DeliverSubpicture(payload.data, pts);
    } else if (payload.streamId == audioId && AudioCodecOf(audioId) == audioCodec_) {
      audioParser_->Push(payload.data, PacketStart(pts), [&](const std::uint8_t* d, int n, std::int64_t t, bool key) {
        DeliverFrame(audio_.get(), d, n, t, key);
      });
    }
  }
}

// The run of pictures broke: the parser's last frame goes out, then a sequence end so that the
// decoder lets go of the picture it keeps for reordering.
void CDvdNavigatorSource::DeliverHeldPicture() {
  bool held = false;
  videoParser_->Drain([&](const std::uint8_t* d, int n, std::int64_t start, bool key) {
    held = true;
    DeliverFrame(video_.get(), d, n, start, key);
  });
  if (held) DeliverFrame(video_.get(), kSequenceEnd, 4, -1, false);
}

// Shows the held picture, then waits for the still's end.
void CDvdNavigatorSource::HoldStill(int seconds, std::uint64_t seen) {
  DeliverHeldPicture();
  platform::MutexLock lock(wakeMutex_);
  const auto ended = [&]() REQUIRES(wakeMutex_) { return quit_ || stillReleased_ || jumps_ != seen; };
  if (seconds == 0xff) {
    lock.Wait(wake_, ended);
  } else {
    lock.WaitFor(wake_, std::chrono::seconds(seconds), ended);
  }
  stillReleased_ = false;
  lock.Unlock();
  const std::int64_t now = StreamNow();
  if (now >= 0) timeline_.NotBefore(now + kLead);
}

void CDvdNavigatorSource::WaitForCommand(std::uint64_t seen) {
  platform::MutexLock lock(wakeMutex_);
  lock.Wait(wake_, [&]() REQUIRES(wakeMutex_) { return quit_ || jumps_ != seen; });
}

// The program's last picture and sound go out before the streams end.
void CDvdNavigatorSource::EndProgram() {
  DeliverHeldPicture();
  audioParser_->Drain([&](const std::uint8_t* d, int n, std::int64_t start, bool key) {
    DeliverFrame(audio_.get(), d, n, start, key);
  });
  EndStreams();
}

void CDvdNavigatorSource::EndStreams() {
  if (video_->IsConnected()) video_->DeliverEndOfStream();
  if (audio_->IsConnected()) audio_->DeliverEndOfStream();
}

void CDvdNavigatorSource::FailStreaming(HRESULT hr, const std::string& why) {
  {
    platform::MutexLock lock(errorMutex_);
    if (!streamError_.empty()) return;
    streamError_ = why;
  }
  NotifyEvent(EC_ERRORABORT, hr, 0);
}

void CDvdNavigatorSource::ReadLoop() {
  std::uint64_t seen = jumps_;
  {
    platform::MutexLock lock(wakeMutex_);
    seen = jumps_;
    if (std::exchange(flushPending_, false)) {  // a jump just before the run began
      if (video_->IsConnected()) video_->DeliverEndFlush();
      if (audio_->IsConnected()) audio_->DeliverEndFlush();
    }
  }
  BeginSegment();
  std::uint8_t block[platform::dvd::kDvdBlockSize];
  int withoutBlock = 0;
  while (!quit_) {
    CatchUpWithJumps(&seen);
    if (!StreamError().empty()) {
      EndStreams();
      WaitForCommand(seen);
      continue;
    }
    const DvdReadResult read = navigator_->Read(block);
    CatchUpWithJumps(&seen);
    CollectEvents(false);
    withoutBlock = read.kind == DvdReadResult::Kind::Block ? 0 : withoutBlock + 1;
    if (withoutBlock > kReadsWithoutBlock) {
      FailStreaming(E_FAIL, kLoopingCommands);
      continue;
    }
    switch (read.kind) {
      case DvdReadResult::Kind::Block:
        if (rate_.load() > 0) {
          DeliverPack(block, read);
        } else if (!DeliverBackward(block, read)) {
          WaitForCommand(seen);  // the title's first picture stays until a command
        }
        break;
      case DvdReadResult::Kind::Still: HoldStill(read.stillSeconds, seen); break;
      case DvdReadResult::Kind::End:
        EndProgram();
        WaitForCommand(seen);
        break;
      case DvdReadResult::Kind::Error:
        FailStreaming(E_FAIL, "The disc could not be read: " + navigator_->LastError());
        EndStreams();
        WaitForCommand(seen);
        break;
      default: break;  // cells, jumps and palettes need nothing here
    }
  }
}
