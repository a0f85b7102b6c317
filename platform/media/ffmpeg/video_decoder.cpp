#include "platform/media/ffmpeg/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/media/ffmpeg/codec_block.h"
#include "platform/media/ffmpeg/codec_context.h"
#include "platform/media/ffmpeg/frame_sample.h"
#include "platform/media/ffmpeg/group_start.h"
#include "platform/media/ffmpeg/lead_in_context.h"
#include "platform/media/ffmpeg/picture_buffer_pool.h"
#include "platform/media/ffmpeg/pixel_convert.h"
#include "platform/media/ffmpeg/picture_scaler.h"

namespace {
const AVRational kHundredNs{1, 10'000'000};

// Pictures decoded ahead of the window: a few, and once the window has fallen behind up to
// 16, fewer for large pictures (about 64 MiB of 4:2:0).
constexpr std::size_t kDecodeAheadFew = 4;
// A seek's lead-in at least this long is decoded with several threads.
constexpr REFERENCE_TIME kThreadedLeadInPictures = 16;
std::size_t DecodeAheadMost(int width, int height) {
  constexpr std::size_t kBudget = 64u << 20, kMost = 16, kLeast = 2;
  const std::size_t picture = static_cast<std::size_t>(std::max(width, 1)) * std::max(height, 1) * 3 / 2;
  return std::clamp(kBudget / picture, kLeast, kMost);
}
}  // namespace

CFFmpegVideoDecoder::CFFmpegVideoDecoder() : CFFmpegDecoderFilter("Video Decoder", CLSID_FFmpegVideoDecoder) {}

CFFmpegVideoDecoder::CFFmpegVideoDecoder(const char* name, const CLSID& clsid, std::vector<int> onlyCodecs)
    : CFFmpegDecoderFilter(name, clsid), onlyCodecs_(std::move(onlyCodecs)) {}

CFFmpegVideoDecoder::~CFFmpegVideoDecoder() { CloseCodec(); }

HRESULT CFFmpegVideoDecoder::CheckInputType(const CMediaType& in) {
  const CodecBlock* block = CodecOf(in);
  if (in.majortype != MEDIATYPE_Video || !block) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!onlyCodecs_.empty() &&
      std::find(onlyCodecs_.begin(), onlyCodecs_.end(), block->parameters->codec_id) == onlyCodecs_.end())
    return VFW_E_TYPE_NOT_ACCEPTED;
  if (!HasDecoder(block->parameters)) return VFW_E_TYPE_NOT_ACCEPTED;
  if (block->parameters->width <= 0 || block->parameters->height <= 0) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CFFmpegVideoDecoder::GetMediaType(int position, CMediaType* mt) {
  const CodecBlock* block = CodecOf(input_->CurrentMediaType());
  if (!block) return S_FALSE;
  const int w = block->parameters->width, h = block->parameters->height;
  REFERENCE_TIME perFrame = 400000;
  if (block->frameRate.num > 0 && block->frameRate.den > 0)
    perFrame = av_rescale_q(1, av_inv_q(block->frameRate), kHundredNs);
  switch (position) {
    case 0: *mt = MakeRgbType(MEDIASUBTYPE_RGB32, w, -h, perFrame); return S_OK;
    case 1: *mt = MakeRgbType(MEDIASUBTYPE_RGB24, w, h, perFrame); return S_OK;
    case 2: *mt = MakePlanarType(w, h, perFrame); return S_OK;
    case 3: *mt = MakeDecodedFrameType(w, h, perFrame); return S_OK;
    default: return S_FALSE;
  }
}

HRESULT CFFmpegVideoDecoder::CheckTransform(const CMediaType& in, const CMediaType& out) {
  const CodecBlock* block = CodecOf(in);
  const VIDEOINFOHEADER* vih = out.VideoInfo();
  if (!block || out.majortype != MEDIATYPE_Video || !vih) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!IsConvertibleSubtype(out.subtype) && out.subtype != MEDIASUBTYPE_DecodedFrame) return VFW_E_TYPE_NOT_ACCEPTED;
  const LONG h = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
  if (vih->bmiHeader.biWidth != block->parameters->width || h != block->parameters->height) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CFFmpegVideoDecoder::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = static_cast<LONG>(output_->CurrentMediaType().lSampleSize);
  return *size > 0 ? S_OK : E_FAIL;
}

HRESULT CFFmpegVideoDecoder::SetMediaType(PIN_DIRECTION dir, const CMediaType& mt) {
  if (dir == PINDIR_OUTPUT) {
    // Pictures passed by reference to a window are decoded ahead in bursts: a decoder woken
    // for every single picture works with cold caches and costs far more. While paused, none
    // is decoded beyond the one the window shows.
    if (mt.subtype == MEDIASUBTYPE_DecodedFrame) {
      const std::size_t most = DecodeAheadMost(width_, height_), few = std::min(kDecodeAheadFew, most);
      output_->SetDeliveryQueue(few, few / 4, most, true);
    } else {
      output_->SetDeliveryQueue(0, 0);
    }
  }
  if (dir == PINDIR_INPUT) {
    CloseCodec();
    const CodecBlock* block = CodecOf(mt);
    width_ = block->parameters->width;
    height_ = block->parameters->height;
    if (block->frameRate.num > 0) frameTime_ = av_rescale_q(1, av_inv_q(block->frameRate), kHundredNs);
    decodingTimes_ = block->decodingTimes;
  }
  return S_OK;
}

HRESULT CFFmpegVideoDecoder::BreakConnect(PIN_DIRECTION dir) {
  if (dir == PINDIR_INPUT) CloseCodec();
  return S_OK;
}

bool CFFmpegVideoDecoder::OpenCodec(IMediaSample* first) {
  if (codec_) return true;
  const CodecBlock* block = CodecOf(input_->CurrentMediaType());
  if (!block) return false;
  const char* threads = std::getenv("MORVANE_DECODE_THREADS");
  // A window's pictures: those playing holds at once (the decode-ahead few, the shown picture,
  // the one being decoded and the references) are made ahead, so that a seek right after
  // opening does not wait for fresh memory.
  const bool window = output_->CurrentMediaType().subtype == MEDIASUBTYPE_DecodedFrame;
  const int ahead = window ? static_cast<int>(std::min(kDecodeAheadFew, DecodeAheadMost(width_, height_))) + 2 : 0;
  pictures_ = std::make_unique<PictureBufferPool>(ahead);
  if (!OpenDecoder(block->parameters, threads ? std::atoi(threads) : 1, pictures_.get())) return false;
  // Only a window's pictures pay for the threaded context ahead (a user waits on the first
  // far seek there). Outputs that take single pictures (picture capture, conversion) open it
  // at their first long lead-in, if ever: cued beside every playback, it kept eight threads
  // and about 11 MiB at 720p for nothing.
  if (!window) return true;
  // The picture a packet's slot belongs to is known from the decoder's delay, which frame
  // threads would add to: such streams decode their lead-ins on the one context.
  if (decodingTimes_) return true;
  BYTE* data = nullptr;
  const LONG size = first->IsSyncPoint() == S_OK && SUCCEEDED(first->GetPointer(&data)) ? first->GetActualDataLength() : 0;
  leadInOpening_.StartOpening(block->parameters, pictures_.get(),
                              std::span<const uint8_t>(data, static_cast<std::size_t>(std::max<LONG>(size, 0))));
  return true;
}

void CFFmpegVideoDecoder::CloseCodec() {
  leadInOpening_.Reset();
  platform::media::FreeCodec(&leadInCodec_);
  onLeadInCodec_ = false;
  leadInPicturesMade_ = false;
  segmentStart_ = true;
  lastPictureTime_.reset();
  av_frame_free(&heldPicture_);
  CloseDecoder();
  pictures_.reset();  // after both contexts
  av_buffer_pool_uninit(&packetPool_);
  scaler_.reset();
}

AVCodecContext* CFFmpegVideoDecoder::DecodingContext() { return onLeadInCodec_ ? leadInCodec_ : codec_; }

void CFFmpegVideoDecoder::FlushDecoder() {
  platform::media::FlushCodec(codec_);
  if (leadInCodec_) platform::media::FlushCodec(leadInCodec_);
  onLeadInCodec_ = false;
  segmentStart_ = true;
  lastPictureTime_.reset();
  if (heldPicture_) av_frame_unref(heldPicture_);
}

HRESULT CFFmpegVideoDecoder::Pause() {
  const bool pausing = CurrentState() == State_Running;
  const HRESULT hr = CFFmpegDecoderFilter::Pause();
  // A paused player is where exact seeks are waited on, while playing never needs the
  // threaded context: its threads' memory is made here, not at every start.
  if (SUCCEEDED(hr) && pausing) leadInOpening_.StartWarming();
  return hr;
}

bool CFFmpegVideoDecoder::OpenLeadInContext() {
  if (leadInCodec_) return true;
  bool picturesMade = false;
  leadInCodec_ = leadInOpening_.Take(&picturesMade);
  leadInPicturesMade_ = leadInPicturesMade_ || picturesMade;
  if (leadInCodec_) return true;
  const CodecBlock* block = CodecOf(input_->CurrentMediaType());
  const int threads = LeadInContext::Threads();
  if (threads == 0 || !block) return false;
  leadInCodec_ = OpenContext(block->parameters, threads, pictures_.get());
  return leadInCodec_ != nullptr;
}

HRESULT CFFmpegVideoDecoder::ChooseContext(IMediaSample* sample, bool leadIn) {
  if (segmentStart_) {
    // Threads pay off on a long lead-in only: each holds a picture back before the first
    // comes out.
    REFERENCE_TIME start = 0, stop = 0;
    segmentStart_ = false;
    onLeadInCodec_ = leadIn && !decodingTimes_ && SUCCEEDED(sample->GetTime(&start, &stop)) &&
                     -start > kThreadedLeadInPictures * FrameDuration() && OpenLeadInContext();
    // Its first lead-in: each thread holds a picture more than the playing context.
    if (onLeadInCodec_ && !leadInPicturesMade_) {
      leadInPicturesMade_ = true;
      pictures_->MakeMore(leadInCodec_->thread_count);
    }
    return S_OK;
  }
  if (!onLeadInCodec_ || leadIn || sample->IsSyncPoint() != S_OK) return S_OK;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const CodecBlock* block = CodecOf(input_->CurrentMediaType());
  const AVCodecParameters* parameters = block->parameters;
  const std::span<const uint8_t> extradata(parameters->extradata,
                                           parameters->extradata ? static_cast<std::size_t>(parameters->extradata_size) : 0);
  const std::span<const uint8_t> packet(data, static_cast<std::size_t>(std::max<LONG>(sample->GetActualDataLength(), 0)));
  if (!StartsClosedGroup(parameters->codec_id, extradata, packet, leadInCodec_->has_b_frames > 0)) return S_OK;
  // Every picture the threaded context holds goes out before the first of the new group.
  avcodec_send_packet(leadInCodec_, nullptr);
  const HRESULT hr = DrainFrames();
  platform::media::FlushCodec(leadInCodec_);
  onLeadInCodec_ = false;
  return hr;
}

HRESULT CFFmpegVideoDecoder::Receive(IMediaSample* sample) {
  CAutoLock lock(&receiveLock_);
  if (!OpenCodec(sample)) return E_FAIL;
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  const bool leadIn = timed && IsLeadIn(start, sample->IsShowingTime() == S_OK);
  if (HRESULT hr = ChooseContext(sample, leadIn); hr != S_OK) return hr;
  AVCodecContext* context = DecodingContext();
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  // Decoders read a little past the end of a packet: give them a zero-padded copy, in a
  // buffer from a pool so that playing allocates nothing per packet.
  av_packet_unref(packet_);
  const int size = sample->GetActualDataLength();
  if (size < 0) return E_FAIL;
  const std::size_t needed = static_cast<std::size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE;
  if (!packetPool_ || packetPoolSize_ < needed) {
    av_buffer_pool_uninit(&packetPool_);
    packetPoolSize_ = std::max<std::size_t>(needed * 2, 64 * 1024);
    packetPool_ = av_buffer_pool_init(packetPoolSize_, nullptr);
    if (!packetPool_) return E_OUTOFMEMORY;
  }
  packet_->buf = av_buffer_pool_get(packetPool_);
  if (!packet_->buf) return E_OUTOFMEMORY;
  packet_->data = packet_->buf->data;
  packet_->size = size;
  if (size > 0) std::memcpy(packet_->data, data, static_cast<std::size_t>(size));
  std::memset(packet_->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  // Nothing before an accurate seek's target is shown, so pictures that no other picture
  // refers to are not decoded there at all.
  context->skip_frame = leadIn ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
  packet_->pts = timed && !decodingTimes_ ? start : AV_NOPTS_VALUE;
  packet_->dts = timed && decodingTimes_ ? start : AV_NOPTS_VALUE;
  if (sample->IsSyncPoint() == S_OK) packet_->flags |= AV_PKT_FLAG_KEY;
  const int err = avcodec_send_packet(context, packet_);
  av_packet_unref(packet_);
  if (err < 0 && err != AVERROR(EAGAIN)) return DecoderResult(err);  // a damaged packet is skipped
  return DrainFrames();
}

REFERENCE_TIME CFFmpegVideoDecoder::FrameDuration() const {
  const double rate = input_->SegmentRate() > 0 ? input_->SegmentRate() : 1.0;
  return static_cast<REFERENCE_TIME>(frameTime_ / rate);
}

bool CFFmpegVideoDecoder::IsLeadIn(REFERENCE_TIME packetTime, bool showingTime) const {
  // A picture that ends before the target is not shown.
  if (showingTime) return packetTime + FrameDuration() < 0;
  // A packet's time may be its decoding time, up to the reordering depth before the time of
  // its picture: pictures that close to the target are decoded whole.
  const int reorder = std::max(codec_->has_b_frames, 2) + 1;
  return packetTime + reorder * FrameDuration() < 0;
}

HRESULT CFFmpegVideoDecoder::DrainFrames() {
  for (;;) {
    const int err = avcodec_receive_frame(DecodingContext(), frame_);
    // At the end a held picture goes out as it came: no other picture gives it a time.
    if (err == AVERROR_EOF && HoldsPicture()) {
      const HRESULT hr = SendPicture(heldPicture_, AV_NOPTS_VALUE);
      av_frame_unref(heldPicture_);
      if (hr != S_OK) return hr;
    }
    if (err < 0) return DecoderResult(err);
    ++decodedPictures_;
    const HRESULT hr = DeliverFrame(frame_);
    av_frame_unref(frame_);
    if (hr != S_OK) return hr;
  }
}

bool CFFmpegVideoDecoder::HoldsPicture() const { return heldPicture_ && heldPicture_->buf[0]; }

HRESULT CFFmpegVideoDecoder::DeliverFrame(AVFrame* frame) {
  int64_t ts = frame->best_effort_timestamp;
  const REFERENCE_TIME duration = FrameDuration();
  // Slots in decoding order: a decoder that reorders gives a picture out when the packet its
  // delay later arrives, so the picture's own slot is that packet's less the delay.
  if (decodingTimes_ && frame->pkt_dts != AV_NOPTS_VALUE)
    ts = frame->pkt_dts - DecodingContext()->has_b_frames * duration;
  // A first picture without a time (a program stream's first key picture may carry none, and
  // read again from the first byte it has none FFmpeg can derive) waits for the next picture
  // and is shown one picture before it: untimed, whoever takes pictures by time drops it.
  if (!lastPictureTime_ && ts == AV_NOPTS_VALUE) {
    if (HoldsPicture()) {
      const HRESULT hr = SendPicture(heldPicture_, AV_NOPTS_VALUE);
      av_frame_unref(heldPicture_);
      if (hr != S_OK) return hr;
    }
    if (!heldPicture_ && !(heldPicture_ = av_frame_alloc())) return E_OUTOFMEMORY;
    av_frame_move_ref(heldPicture_, frame);
    return S_OK;
  }
  if (HoldsPicture()) {
    const HRESULT hr = SendPicture(heldPicture_, ts - duration);
    av_frame_unref(heldPicture_);
    if (hr != S_OK) return hr;
  }
  return SendPicture(frame, ts);
}

HRESULT CFFmpegVideoDecoder::SendPicture(AVFrame* frame, int64_t ts) {
  const REFERENCE_TIME duration = FrameDuration();
  // Pictures come out in showing order. One without a time, or with a time no later than the
  // picture before it, follows that picture: streams that stamp only some pictures (the others
  // carry their decoding time, which repeats a time already shown) and damaged stamps would
  // otherwise give two pictures one time, and whoever takes them by time drops one. A step back
  // of a second or more is a new run of times (a disc's next program chain), kept as it is.
  constexpr int64_t kNewRunOfTimes = 10'000'000;
  if (lastPictureTime_ && (ts == AV_NOPTS_VALUE ||
                           (ts <= *lastPictureTime_ && *lastPictureTime_ - ts < kNewRunOfTimes)))
    ts = *lastPictureTime_ + duration;
  if (ts != AV_NOPTS_VALUE) lastPictureTime_ = ts;
  if (ts != AV_NOPTS_VALUE && ts + duration / 2 < 0) return S_OK;  // lead-in of an accurate seek
  if (ts != AV_NOPTS_VALUE && ts >= input_->SegmentEndStreamTime()) return S_OK;  // at or past the stop
  const CMediaType& mt = output_->CurrentMediaType();
  ComPtr<IMediaSample> out;
  if (mt.subtype == MEDIASUBTYPE_DecodedFrame) {
    if (!framePool_) framePool_ = CFrameSamplePool::Create();
    out = framePool_->Take(frame);
    if (!out) return E_OUTOFMEMORY;
  } else {
    if (HRESULT hr = output_->GetDeliveryBuffer(out.Put()); FAILED(hr)) return hr;
    BYTE* dst = nullptr;
    out->GetPointer(&dst);
    if (!scaler_) scaler_ = std::make_unique<PictureScaler>();
    if (!ConvertFrame(frame, mt, dst, scaler_.get())) return S_OK;
    out->SetActualDataLength(static_cast<LONG>(mt.lSampleSize));
  }
  if (ts != AV_NOPTS_VALUE) {
    REFERENCE_TIME start = ts, stop = ts + duration;
    out->SetTime(&start, &stop);
  }
  out->SetSyncPoint(TRUE);
  return output_->Deliver(out.Get());
}
