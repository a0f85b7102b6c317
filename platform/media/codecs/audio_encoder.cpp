/*
 * Converts interleaved PCM into the packets of one target wave format. Open sets up libswresample
 * to go from the input's rate, channels and sample layout to the target's, and also a libavcodec
 * encoder unless the target is PCM. Feed runs samples through the resampler into per-plane pending
 * buffers. EmitPcm cuts those buffers into frames of the encoder's size, and Encode hands each
 * packet to the caller's sink with the index of its first sample. Drain flushes the resampler,
 * then the pending tail, then the encoder, in that order. Open and the destructor both call Close,
 * so one object can be reopened for another format.
 */
#include "platform/media/codecs/audio_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

#include "platform/base/log.h"
#include "platform/media/codecs/audio_codecs.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"
#include "platform/media/core/interfaces.h"

namespace {
// Integer PCM is mapped by sample width: 8-bit becomes unsigned, and 16-bit and 32-bit become
// signed. Any other width yields AV_SAMPLE_FMT_NONE, which Open refuses. IEEE float is checked
// first and always taken as 32-bit float.
AVSampleFormat PcmLayout(const WAVEFORMATEX& wf) {
  if (wf.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return AV_SAMPLE_FMT_FLT;
  switch (wf.wBitsPerSample) {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    case 32: return AV_SAMPLE_FMT_S32;
    default: return AV_SAMPLE_FMT_NONE;
  }
}
// A PCM target is cut into packets of this many samples. It is also the frame length when an
// opened encoder reports a frame_size of 0.
constexpr int kPcmChunk = 4096;  // samples per PCM packet
}  // namespace

AudioEncoder::~AudioEncoder() { Close(); }

// The libav free functions take null and reset the pointers they free, so Close works in any
// state. Resetting samplesOut_ makes a reopened stream number its samples from 0 again.
void AudioEncoder::Close() {
  swr_free(&swr_);
  avcodec_free_context(&codec_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  pending_.clear();
  pendingFrames_ = 0;
  samplesOut_ = 0;
}

HRESULT AudioEncoder::Open(const WAVEFORMATEX& input, const std::vector<BYTE>& target) {
  // Closing first means every failure return below leaves the object closed, with IsOpen false.
  Close();
  // The target must hold at least a whole WAVEFORMATEX header. Extra bytes after it are allowed.
  if (target.size() < sizeof(WAVEFORMATEX)) return E_INVALIDARG;
  input_ = input;
  target_ = WaveHeaderOf(target);
  const AVSampleFormat inLayout = PcmLayout(input);
  if (inLayout == AV_SAMPLE_FMT_NONE || input.nChannels == 0 || input.nSamplesPerSec == 0) return VFW_E_TYPE_NOT_ACCEPTED;
  if (target_.nChannels == 0 || target_.nSamplesPerSec == 0) return VFW_E_TYPE_NOT_ACCEPTED;
  // A PCM target skips libavcodec entirely and uses only the resampler. An 8-bit target gets
  // unsigned samples, and every other width gets 16-bit signed samples.
  pcmTarget_ = target_.wFormatTag == WAVE_FORMAT_PCM;
  AVSampleFormat outLayout;
  if (pcmTarget_) {
    outLayout = target_.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    frameSize_ = kPcmChunk;
  } else {
    const char* name = AudioEncoderForTag(target_.wFormatTag);
    const AVCodec* encoder = name ? avcodec_find_encoder_by_name(name) : nullptr;
    if (!encoder) {
      MORVANE_LOG(media, Error, "audio encoder: FFmpeg has no encoder for format tag 0x%04X", target_.wFormatTag);
      return VFW_E_TYPE_NOT_ACCEPTED;
    }
    codec_ = avcodec_alloc_context3(encoder);
    if (!codec_) return E_OUTOFMEMORY;
    codec_->sample_rate = static_cast<int>(target_.nSamplesPerSec);
    av_channel_layout_default(&codec_->ch_layout, target_.nChannels);
    // The bit rate comes from the header's byte rate. For example, 16000 bytes/s becomes 128000
    // bit/s.
    codec_->bit_rate = static_cast<int64_t>(target_.nAvgBytesPerSec) * 8;
    // The encoder gets the first sample format it lists, or 16-bit signed when it lists none.
    codec_->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // With a time base of one sample, pts and packet durations below count samples.
    codec_->time_base = AVRational{1, codec_->sample_rate};
    // The ADPCM encoders take their block length from the target's nBlockAlign.
    if (target_.wFormatTag == WAVE_FORMAT_ADPCM || target_.wFormatTag == WAVE_FORMAT_IMA_ADPCM)
      av_opt_set_int(codec_->priv_data, "block_size", target_.nBlockAlign, 0);
    if (const int error = avcodec_open2(codec_, encoder, nullptr); error < 0) {
      MORVANE_LOG(media, Error, "audio encoder %s: cannot open for %lu Hz, %u channels: %s", name,
                  static_cast<unsigned long>(target_.nSamplesPerSec), static_cast<unsigned>(target_.nChannels),
                  platform::media::FfmpegErrorText(error).c_str());
      // Close frees the half-set-up context, so a refused format leaves nothing open.
      Close();
      return VFW_E_TYPE_NOT_ACCEPTED;
    }
    outLayout = codec_->sample_fmt;
    frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : kPcmChunk;
    // The parameters are copied only after avcodec_open2, so they include any extradata the
    // encoder produced. A PCM target never reaches this branch, so Parameters stays null for it.
    auto block = std::make_shared<CodecBlock>(nullptr);
    avcodec_parameters_from_context(block->parameters, codec_);
    block->timeBase = codec_->time_base;
    parameters_ = std::move(block);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) {
      Close();
      return E_OUTOFMEMORY;
    }
  }
  // Both sides use the default layout for their channel count. One resampler pass then converts
  // rate, channel layout and sample format together.
  AVChannelLayout inCh, outCh;
  av_channel_layout_default(&inCh, input.nChannels);
  av_channel_layout_default(&outCh, target_.nChannels);
  int error = swr_alloc_set_opts2(&swr_, &outCh, outLayout, static_cast<int>(target_.nSamplesPerSec), &inCh, inLayout,
                                  static_cast<int>(input.nSamplesPerSec), 0, nullptr);
  if (error >= 0) error = swr_init(swr_);
  if (error < 0) {
    MORVANE_LOG(media, Error, "audio encoder: cannot set up the resampler from %lu Hz to %lu Hz: %s",
                static_cast<unsigned long>(input.nSamplesPerSec), static_cast<unsigned long>(target_.nSamplesPerSec),
                platform::media::FfmpegErrorText(error).c_str());
    Close();
    return E_FAIL;
  }
  // A planar layout keeps one pending buffer per channel, and an interleaved layout keeps a single
  // buffer holding every channel. For example, stereo planar float gives two buffers with
  // sampleBytes_ 4.
  planar_ = av_sample_fmt_is_planar(outLayout) != 0;
  sampleBytes_ = av_get_bytes_per_sample(outLayout);
  pending_.assign(planar_ ? target_.nChannels : 1, {});
  return S_OK;
}

HRESULT AudioEncoder::Feed(const BYTE* pcm, std::size_t bytes, const PacketSink& sink) {
  if (!swr_) return E_UNEXPECTED;
  // One input frame is channels times bytes per sample. For 16-bit stereo that is 4, so 4096 bytes
  // become 1024 frames, and any trailing partial frame is dropped by the division. Widths under 8
  // bits give 0 and are refused.
  const std::size_t frameBytes = static_cast<std::size_t>(input_.nChannels) * (input_.wBitsPerSample / 8);
  if (frameBytes == 0) return E_UNEXPECTED;
  return Convert(pcm, static_cast<int>(bytes / frameBytes), sink);
}

HRESULT AudioEncoder::Convert(const BYTE* pcm, int frames, const PacketSink& sink) {
  // room is the most samples the resampler can return for this call, buffered samples included.
  // Each plane grows by that much past its used part, so swr_convert writes straight after the
  // samples already pending.
  const int room = swr_get_out_samples(swr_, frames);
  if (room < 0) return E_FAIL;
  const std::size_t planeBytes = static_cast<std::size_t>(room) * sampleBytes_ * (planar_ ? 1 : target_.nChannels);
  std::vector<uint8_t*> planes;
  for (auto& plane : pending_) {
    const std::size_t used = static_cast<std::size_t>(pendingFrames_) * sampleBytes_ * (planar_ ? 1 : target_.nChannels);
    plane.resize(used + planeBytes);
    planes.push_back(plane.data() + used);
  }
  const uint8_t* in[1] = {pcm};
  // A null pcm with 0 frames makes swr_convert flush what it still buffers; Drain relies on this.
  const int got = swr_convert(swr_, planes.data(), room, pcm ? in : nullptr, frames);
  if (got < 0) return E_FAIL;
  pendingFrames_ += got;
  // The planes are trimmed back from the room reserved above to the samples actually received.
  for (auto& plane : pending_) plane.resize(static_cast<std::size_t>(pendingFrames_) * sampleBytes_ * (planar_ ? 1 : target_.nChannels));
  return EmitPcm(sink, false);
}

// Only whole frames of frameSize_ go out, unless all is set, in which case the short remainder
// follows them. The consumed samples are erased from the front once, after the loop. For example,
// with a frame size of 1152 and 3000 samples pending, two frames go out and 696 samples stay; with
// all set, a third frame of 696 goes out.
HRESULT AudioEncoder::EmitPcm(const PacketSink& sink, bool all) {
  const std::size_t perFrame = static_cast<std::size_t>(sampleBytes_) * (planar_ ? 1 : target_.nChannels);
  int offset = 0;
  HRESULT result = S_OK;
  while (result == S_OK && (pendingFrames_ - offset >= frameSize_ || (all && pendingFrames_ > offset))) {
    const int n = std::min(frameSize_, pendingFrames_ - offset);
    if (pcmTarget_) {
      // For a PCM target the converted bytes themselves are the packet, numbered from samplesOut_.
      result = sink(pending_[0].data() + static_cast<std::size_t>(offset) * perFrame, static_cast<std::size_t>(n) * perFrame,
                    samplesOut_, n);
      samplesOut_ += n;
    } else {
      av_frame_unref(frame_);
      // A short final frame is padded to the full frame size, unless the encoder accepts variable
      // frame sizes. The silence written over the whole buffer first keeps that padding silent.
      frame_->nb_samples = n < frameSize_ && !(codec_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? frameSize_ : n;
      frame_->format = codec_->sample_fmt;
      av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
      frame_->sample_rate = codec_->sample_rate;
      if (av_frame_get_buffer(frame_, 0) < 0) return E_OUTOFMEMORY;
      av_samples_set_silence(frame_->extended_data, 0, frame_->nb_samples, target_.nChannels, codec_->sample_fmt);
      for (std::size_t p = 0; p < pending_.size(); ++p)
        std::memcpy(frame_->extended_data[p], pending_[p].data() + static_cast<std::size_t>(offset) * perFrame,
                    static_cast<std::size_t>(n) * perFrame);
      // pts is the index of the frame's first sample. samplesOut_ advances by the real count n,
      // not by the padded length.
      frame_->pts = samplesOut_;
      samplesOut_ += n;
      result = Encode(frame_, sink);
    }
    offset += n;
  }
  if (offset > 0) {
    for (auto& plane : pending_) plane.erase(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(offset * perFrame));
    pendingFrames_ -= offset;
  }
  return result;
}

// A null frame starts the encoder's flush. Every packet ready is then passed on, and EAGAIN or EOF
// ends the loop with S_OK. A missing pts counts as 0, a negative pts is raised to 0, and a missing
// duration falls back to frameSize_. A sink result other than S_OK stops the loop and is returned.
HRESULT AudioEncoder::Encode(AVFrame* frame, const PacketSink& sink) {
  if (avcodec_send_frame(codec_, frame) < 0) return E_FAIL;
  for (;;) {
    const int err = avcodec_receive_packet(codec_, packet_);
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return S_OK;
    if (err < 0) return err == AVERROR(ENOMEM) ? E_OUTOFMEMORY : E_FAIL;
    const int64_t first = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : 0;
    const int64_t samples = packet_->duration > 0 ? packet_->duration : frameSize_;
    const HRESULT hr = sink(packet_->data, static_cast<std::size_t>(packet_->size), std::max<int64_t>(first, 0), samples);
    av_packet_unref(packet_);
    if (hr != S_OK) return hr;
  }
}

// The resampler's tail is converted first so it joins the pending samples. The pending tail then
// goes out, short frame included, and only then is the encoder flushed. An encoder that was never
// opened gives S_OK.
HRESULT AudioEncoder::Drain(const PacketSink& sink) {
  if (!swr_) return S_OK;
  if (HRESULT hr = Convert(nullptr, 0, sink); hr != S_OK) return hr;
  if (HRESULT hr = EmitPcm(sink, true); hr != S_OK) return hr;
  if (codec_) return Encode(nullptr, sink);
  return S_OK;
}
