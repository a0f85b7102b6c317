/*
 * Decodes compressed audio with libavcodec into interleaved PCM in the output pin's wave format.
 * Receive opens the codec on first use, copies each sample into a padded packet and drains every
 * frame the codec returns. DeliverFrame resamples each frame, then cuts and trims its bytes
 * against the segment's start and end. Receive shares receiveLock_ with the base filter's
 * end-of-stream and flush handling, so Receive never runs while those use the codec.
 */
#include "platform/media/ffmpeg/audio_decoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstring>

#include "platform/base/log.h"
#include "platform/media/ffmpeg/codec_block.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"

namespace {

// An accurate seek's lead-in reaches back to the video's key frame, seconds before the
// segment start. Sound that ends this long before the start is not decoded at all; what is
// decoded before it primes the decoder (overlapping windows, a bit reservoir, a pre-roll),
// so the sound from the start on comes out as decoded from further back.
constexpr REFERENCE_TIME kPrimingTime = 2'500'000;

// A sample without a stop time of its own reports one unit after its start: its end is not
// known, and it may reach past the start.
bool EndsBeforePriming(REFERENCE_TIME start, REFERENCE_TIME stop) {
  // Times are segment times, with 0 as the segment start. Example: a stop of -3,000,000 plus
  // kPrimingTime is -500,000, so the sample is skipped. A stop of -2,000,000 gives 500,000, so
  // that sample is decoded and primes the codec. A stop of start + 1 is never skipped.
  return stop > start + 1 && stop + kPrimingTime < 0;
}

// Only unsigned 8-bit and 24-bit PCM keep their width; every other codec is offered as 16-bit.
int NativeBits(const AVCodecParameters* p) {
  switch (p->codec_id) {
    case AV_CODEC_ID_PCM_U8: return 8;
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE: return 24;
    default: return 16;
  }
}
}  // namespace

CFFmpegAudioDecoder::CFFmpegAudioDecoder() : CFFmpegDecoderFilter("Audio Decoder", CLSID_FFmpegAudioDecoder) {}

CFFmpegAudioDecoder::CFFmpegAudioDecoder(const char* name, const CLSID& clsid, std::vector<int> onlyCodecs)
    : CFFmpegDecoderFilter(name, clsid), onlyCodecs_(std::move(onlyCodecs)) {}

CFFmpegAudioDecoder::~CFFmpegAudioDecoder() { CloseCodec(); }

// Callers check CodecOf first, as GetMediaType and CheckTransform do. Channels are capped at two,
// so a 5.1 stream is offered as stereo and the resampler mixes it down.
CMediaType CFFmpegAudioDecoder::NativePcmType(const CMediaType& in) {
  const CodecBlock* block = CodecOf(in);
  const AVCodecParameters* p = block->parameters;
  const int channels = std::min(p->ch_layout.nb_channels, 2);
  return MakePcmType(channels, p->sample_rate, NativeBits(p));
}

HRESULT CFFmpegAudioDecoder::CheckInputType(const CMediaType& in) {
  const CodecBlock* block = CodecOf(in);
  if (in.majortype != MEDIATYPE_Audio || !block) return VFW_E_TYPE_NOT_ACCEPTED;
  const AVCodecParameters* p = block->parameters;
  if (!onlyCodecs_.empty() && std::find(onlyCodecs_.begin(), onlyCodecs_.end(), p->codec_id) == onlyCodecs_.end())
    return VFW_E_TYPE_NOT_ACCEPTED;
  if (!HasDecoder(p) || p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CFFmpegAudioDecoder::GetMediaType(int position, CMediaType* mt) {
  if (position != 0 || !CodecOf(input_->CurrentMediaType())) return S_FALSE;
  *mt = NativePcmType(input_->CurrentMediaType());
  return S_OK;
}

HRESULT CFFmpegAudioDecoder::CheckTransform(const CMediaType& in, const CMediaType& out) {
  if (!CodecOf(in)) return VFW_E_TYPE_NOT_ACCEPTED;
  const CMediaType native = NativePcmType(in);
  // Only the native layout itself is accepted, since DeliverFrame converts to whatever the
  // output's wave format says.
  return out.majortype == native.majortype && out.subtype == native.subtype && out.format == native.format
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CFFmpegAudioDecoder::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = 64 * 1024;
  return S_OK;
}

HRESULT CFFmpegAudioDecoder::BreakConnect(PIN_DIRECTION dir) {
  // The next connection then opens a decoder for its own type on its first Receive.
  if (dir == PINDIR_INPUT) CloseCodec();
  return S_OK;
}

bool CFFmpegAudioDecoder::OpenCodec() {
  // Needs both the input's codec block and the output's wave format, and decodes on one thread.
  if (codec_) return true;
  const CodecBlock* block = CodecOf(input_->CurrentMediaType());
  const WAVEFORMATEX* wf = output_->CurrentMediaType().Wave();
  if (!block || !wf) return false;
  return OpenDecoder(block->parameters, 1);
}

void CFFmpegAudioDecoder::CloseCodec() {
  CloseDecoder();
  swr_free(&swr_);
  av_channel_layout_uninit(&swrInLayout_);
}

HRESULT CFFmpegAudioDecoder::Receive(IMediaSample* sample) {
  CAutoLock lock(&receiveLock_);
  if (!OpenCodec()) return E_FAIL;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  if (timed && EndsBeforePriming(start, stop)) return S_OK;
  // Decoders read a little past the end of a packet: give them a zero-padded copy.
  av_packet_unref(packet_);
  const int size = sample->GetActualDataLength();
  if (av_new_packet(packet_, size) < 0) return E_OUTOFMEMORY;
  if (size > 0) std::memcpy(packet_->data, data, static_cast<std::size_t>(size));
  // The context's packet time base is 100 ns, so the sample's start goes in unchanged and comes
  // back as the frame's best-effort time stamp.
  packet_->pts = timed ? start : AV_NOPTS_VALUE;
  const int err = avcodec_send_packet(codec_, packet_);
  ++decodedPackets_;
  av_packet_unref(packet_);
  // EAGAIN falls through to draining. Other errors pass through DecoderResult, which answers S_OK
  // for damaged data.
  if (err < 0 && err != AVERROR(EAGAIN)) return DecoderResult(err);  // a damaged packet is skipped
  return DrainFrames();
}

HRESULT CFFmpegAudioDecoder::DrainFrames() {
  for (;;) {
    // Ends only through an error code (EAGAIN and EOF map to S_OK) or through a delivery that did
    // not return S_OK.
    if (const int err = avcodec_receive_frame(codec_, frame_); err < 0) return DecoderResult(err);
    const HRESULT hr = DeliverFrame(frame_);
    av_frame_unref(frame_);
    if (hr != S_OK) return hr;
  }
}

HRESULT CFFmpegAudioDecoder::DeliverFrame(AVFrame* frame) {
  const WAVEFORMATEX* wf = output_->CurrentMediaType().Wave();
  const int outChannels = wf->nChannels, bits = wf->wBitsPerSample;
  const AVSampleFormat outFormat = bits == 8 ? AV_SAMPLE_FMT_U8 : bits == 16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S32;
  if (swr_ && (swrInFormat_ != frame->format || swrInRate_ != frame->sample_rate ||
               av_channel_layout_compare(&swrInLayout_, &frame->ch_layout) != 0))
    swr_free(&swr_);
  if (!swr_) {
    av_channel_layout_uninit(&swrInLayout_);
    if (av_channel_layout_copy(&swrInLayout_, &frame->ch_layout) < 0) return E_OUTOFMEMORY;
    swrInFormat_ = frame->format;
    swrInRate_ = frame->sample_rate;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels);
    int error = swr_alloc_set_opts2(&swr_, &outLayout, outFormat, static_cast<int>(wf->nSamplesPerSec),
                                    &frame->ch_layout, static_cast<AVSampleFormat>(frame->format), frame->sample_rate,
                                    0, nullptr);
    if (error >= 0) error = swr_init(swr_);
    if (error < 0) {
      MORVANE_LOG(media, Error, "audio decoder: cannot set up the resampler from %d Hz to %lu Hz: %s",
                  frame->sample_rate, static_cast<unsigned long>(wf->nSamplesPerSec),
                  platform::media::FfmpegErrorText(error).c_str());
      swr_free(&swr_);
      return E_FAIL;
    }
  }
  // The bound counts samples the resampler still holds, and converted_ is sized for that many
  // interleaved frames.
  const int maxOut = swr_get_out_samples(swr_, frame->nb_samples);
  const int sampleBytes = av_get_bytes_per_sample(outFormat);
  converted_.resize(static_cast<std::size_t>(maxOut) * outChannels * sampleBytes);
  uint8_t* outPlanes[1] = {converted_.data()};
  const int got = swr_convert(swr_, outPlanes, maxOut, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (got <= 0) return S_OK;
  std::size_t bytes = static_cast<std::size_t>(got) * outChannels * sampleBytes;
  if (bits == 24) {  // 32-bit samples keep their top three bytes
    BYTE* p = converted_.data();
    const std::size_t samples = bytes / 4;
    // Bytes 1..3 of each 4-byte sample move to offset 3i. The target never passes the source (3i <
    // 4i + 1), so one forward pass in place works.
    for (std::size_t i = 0; i < samples; ++i) std::memmove(p + i * 3, p + i * 4 + 1, 3);
    bytes = samples * 3;
  }
  const REFERENCE_TIME rateUnits = 10'000'000;
  const double rate = input_->SegmentRate() > 0 ? input_->SegmentRate() : 1.0;
  REFERENCE_TIME start = frame->best_effort_timestamp;
  const std::size_t frameBytes = static_cast<std::size_t>(wf->nBlockAlign);
  // Output duration, divided by the playback rate. Example: 1,024 frames at 48,000 Hz give 213,333
  // units at rate 1 and 106,666 at rate 2.
  REFERENCE_TIME length = static_cast<REFERENCE_TIME>(static_cast<double>(bytes / frameBytes) * rateUnits / wf->nSamplesPerSec / rate);
  const BYTE* data = converted_.data();
  if (start != AV_NOPTS_VALUE) {
    if (start + length <= 0) return S_OK;  // lead-in of an accurate seek
    if (start < 0) {                       // cut the part before the segment start
      // Stamps are segment times already scaled by the rate, so the rate is multiplied back in.
      // Example: a start of -100,000 at 48,000 Hz and rate 1 cuts 480 frames, which is 1,920 bytes
      // of 16-bit stereo.
      const std::size_t cutFrames = static_cast<std::size_t>(static_cast<double>(-start) * rate * wf->nSamplesPerSec / rateUnits);
      const std::size_t cut = std::min(bytes, cutFrames * frameBytes);
      data += cut;
      bytes -= cut;
      length += start;
      start = 0;
    }
  }
  if (start != AV_NOPTS_VALUE) {
    // Trim to the sample at the segment's stop.
    const REFERENCE_TIME end = input_->SegmentEndStreamTime();
    if (start >= end) return S_OK;
    if (end != kOpenSegmentStop && start + length > end) {
      // Example: end - start = 50,000 at 48,000 Hz and rate 1 keeps 240 frames.
      const std::size_t keepFrames = static_cast<std::size_t>(
          std::llround(static_cast<double>(end - start) * rate * wf->nSamplesPerSec / rateUnits));
      bytes = std::min(bytes, keepFrames * frameBytes);
      length = end - start;
    }
  }
  if (bytes == 0) return S_OK;
  REFERENCE_TIME stop = start + length;
  const bool timed = start != AV_NOPTS_VALUE;
  // A frame without a time stamp goes out untimed.
  return output_->DeliverBytes(data, static_cast<LONG>(bytes), timed ? &start : nullptr, timed ? &stop : nullptr, true);
}
