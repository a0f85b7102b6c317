/*
 * A transform filter that encodes video pictures with one libavcodec encoder described by a
 * VideoCompressorSpec. Pictures come in either as decoded frames by reference or as RGB32, RGB24
 * or I420 samples. Receive opens the encoder on the first sample and scales each picture with
 * libswscale to the size and pixel format the encoder took. It then delivers packets timed by
 * frame number. The output type comes from a one-off probe open of the encoder, so the multiplexer
 * receives its parameters. Quality, key interval and options set through the interfaces only apply
 * at the next open, after StopStreaming has freed the streaming state.
 */
#include "platform/media/codecs/video_compressor.h"

#include "platform/media/codecs/compressor_dialog_service.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/base/log.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"
#include "platform/media/ffmpeg/frame_number.h"
#include "platform/media/ffmpeg/frame_sample.h"
#include "platform/media/ffmpeg/pixel_convert.h"

namespace {
// Takes the PCM subtype and puts the FourCC in its first field. This gives the FourCC subtype that
// CheckTransform requires on the output.
GUID SubtypeOfFourCC(DWORD fourcc) {
  GUID g = MEDIASUBTYPE_PCM;
  g.Data1 = fourcc;
  return g;
}

// The height is taken as an absolute value because top-down pictures store it as negative. A
// missing frame time becomes 400000 units of 100 ns, which is 40 ms, or 25 frames per second.
bool InputSize(const CMediaType& in, int* width, int* height, REFERENCE_TIME* frameTime) {
  const VIDEOINFOHEADER* vih = in.VideoInfo();
  if (in.majortype != MEDIATYPE_Video || !vih) return false;
  *width = vih->bmiHeader.biWidth;
  *height = std::abs(vih->bmiHeader.biHeight);
  *frameTime = vih->AvgTimePerFrame > 0 ? vih->AvgTimePerFrame : 400000;
  return *width > 0 && *height > 0;
}

AVPixelFormat SampleLayout(const CMediaType& mt) {
  // RGB32 is read as BGRA and RGB24 as BGR24, matching the byte order of those samples in memory.
  if (mt.subtype == MEDIASUBTYPE_RGB32) return AV_PIX_FMT_BGRA;
  if (mt.subtype == MEDIASUBTYPE_RGB24) return AV_PIX_FMT_BGR24;
  if (mt.subtype == MEDIASUBTYPE_I420) return AV_PIX_FMT_YUV420P;
  return AV_PIX_FMT_NONE;
}

// The pixel format an encoder is opened with: its first.
AVPixelFormat EncoderPixelFormat(const AVCodec* encoder) {
  // The encoder gets its first listed pixel format, or YUV420P when it lists none.
  return encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
}
}  // namespace

// ---- pins ----

CVideoCompressorInputPin::CVideoCompressorInputPin(CVideoCompressor* filter) : CTransformInputPin(filter, "Input") {}

HRESULT CVideoCompressorInputPin::GetMediaType(int position, CMediaType* mt) {
  // Pictures by reference first: no copy between the decoder and the encoder.
  if (position == 0) {
    *mt = CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_DecodedFrame);
    return S_OK;
  }
  if (position == 1) {
    *mt = CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_I420);
    return S_OK;
  }
  return S_FALSE;
}

CVideoCompressorOutputPin::CVideoCompressorOutputPin(CVideoCompressor* filter)
    : CTransformOutputPin(filter, "Output"), compressor_(filter) {}

HRESULT CVideoCompressorOutputPin::QueryInterface(REFIID iid, void** out) {
  // The pin itself provides IAMVideoCompression; every other interface goes to the base pin.
  if (iid == IID_IAMVideoCompression) {
    if (!out) return E_POINTER;
    *out = static_cast<IAMVideoCompression*>(this);
    AddRef();
    return S_OK;
  }
  return CTransformOutputPin::QueryInterface(iid, out);
}

HRESULT CVideoCompressorOutputPin::put_KeyFrameRate(LONG rate) { return compressor_->SetKeyFrameRate(rate); }
HRESULT CVideoCompressorOutputPin::get_KeyFrameRate(LONG* rate) {
  if (!rate) return E_POINTER;
  *rate = compressor_->KeyFrameRate();
  return S_OK;
}
HRESULT CVideoCompressorOutputPin::put_Quality(double quality) { return compressor_->SetQuality(quality); }
HRESULT CVideoCompressorOutputPin::get_Quality(double* quality) {
  if (!quality) return E_POINTER;
  // The value returned is whatever SetQuality last stored. OpenEncoderAt treats a negative
  // quality_ as no quality chosen.
  if (compressor_->Spec().quality == QualityScale::None) return E_NOTIMPL;
  *quality = compressor_->Quality();
  return S_OK;
}

// ---- filter ----

ComPtr<IBaseFilter> CVideoCompressor::Create(const VideoCompressorSpec& spec) {
  // Returns null when the encoder is missing, so a category entry can fail to bind. The cast picks
  // the CTransformFilter base for the conversion to IBaseFilter.
  if (!LibavcodecHasEncoder(spec.encoder)) return {};
  return ComPtr<IBaseFilter>(static_cast<CTransformFilter*>(new CVideoCompressor(spec)));
}

CVideoCompressor::CVideoCompressor(const VideoCompressorSpec& spec)
    : CTransformFilter(spec.description, CLSID_VideoCompressor), spec_(spec), options_(DefaultOptionValues(spec)) {
  input_ = std::make_unique<CVideoCompressorInputPin>(this);
  output_ = std::make_unique<CVideoCompressorOutputPin>(this);
}

// Frees any encoder, scaler and frames still held.
CVideoCompressor::~CVideoCompressor() { StopStreaming(); }

HRESULT CVideoCompressor::QueryOther(REFIID iid, void** out) {
  // The filter itself, not a pin, provides the dialog interface.
  if (iid == IID_IAMVfwCompressDialogs) {
    *out = static_cast<IAMVfwCompressDialogs*>(this);
    AddRef();
    return S_OK;
  }
  return CTransformFilter::QueryOther(iid, out);
}

HRESULT CVideoCompressor::CheckInputType(const CMediaType& in) {
  int w = 0, h = 0;
  REFERENCE_TIME t = 0;
  if (!InputSize(in, &w, &h, &t)) return VFW_E_TYPE_NOT_ACCEPTED;
  // Decoded frames are accepted with any pixel format, since the scaler converts them. Plain
  // samples must be one of the three layouts SampleLayout knows.
  if (in.subtype != MEDIASUBTYPE_DecodedFrame && SampleLayout(in) == AV_PIX_FMT_NONE) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CVideoCompressor::CheckTransform(const CMediaType& in, const CMediaType& out) {
  if (CheckInputType(in) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  // The output is accepted only as this compressor's own FourCC subtype.
  return out.majortype == MEDIATYPE_Video && out.subtype == SubtypeOfFourCC(spec_.fourcc) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Several encoders take only sizes that are a multiple of 2 or 4 (H.264, Huffyuv, Video 1,
// Cinepak): a picture they refuse is encoded at the nearest smaller size they take, scaled.
AVCodecContext* CVideoCompressor::OpenEncoder() const {
  // Sizes are rounded down to multiples of 1, 2, 4, 8 and then 16, and the first size the encoder
  // opens at wins. Alignments below the chroma subsampling are skipped, and so are sizes already
  // tried. For example, 650x490 in YUV420P tries 650x490, then 648x488, then 640x480. A tiny side
  // never rounds to 0, because it is raised to the alignment.
  int w = 0, h = 0;
  REFERENCE_TIME frameTime = 0;
  if (!InputSize(input_->CurrentMediaType(), &w, &h, &frameTime)) return nullptr;
  const AVCodec* encoder = avcodec_find_encoder_by_name(spec_.encoder);
  if (!encoder) {
    MORVANE_LOG(media, Error, "video compressor: FFmpeg has no encoder %s", spec_.encoder);
    return nullptr;
  }
  // Subsampled chroma needs whole groups of samples: such sizes are not even tried (a refused
  // open can leave memory behind in the encoder library).
  int chromaShiftX = 0, chromaShiftY = 0;
  av_pix_fmt_get_chroma_sub_sample(EncoderPixelFormat(encoder), &chromaShiftX, &chromaShiftY);
  // The shifts are log2 of the subsampling. YUV420P has 1 and 1, giving a least alignment of 2,
  // and formats without subsampling give 1.
  const int least = 1 << std::max(chromaShiftX, chromaShiftY);
  int triedWidth = 0, triedHeight = 0;
  for (int alignment : {1, 2, 4, 8, 16}) {
    if (alignment < least) continue;
    const int alignedWidth = std::max(w / alignment * alignment, alignment);
    const int alignedHeight = std::max(h / alignment * alignment, alignment);
    if (alignedWidth == triedWidth && alignedHeight == triedHeight) continue;  // refused already
    triedWidth = alignedWidth;
    triedHeight = alignedHeight;
    if (AVCodecContext* c = OpenEncoderAt(encoder, alignedWidth, alignedHeight, frameTime)) return c;
  }
  MORVANE_LOG(media, Error, "video compressor: encoder %s takes no size near %dx%d", spec_.encoder, w, h);
  return nullptr;
}

// Returns an opened context, or null on failure, because avcodec_free_context sets c to null.
AVCodecContext* CVideoCompressor::OpenEncoderAt(const AVCodec* encoder, int w, int h, REFERENCE_TIME frameTime) const {
  AVCodecContext* c = avcodec_alloc_context3(encoder);
  if (!c) return nullptr;
  c->width = w;
  c->height = h;
  // The frame time over 10^7 ticks is reduced to a fraction. For example, 400000/10000000 becomes
  // a time base of 1/25 and a frame rate of 25/1.
  AVRational tb{static_cast<int>(frameTime), 10'000'000};
  av_reduce(&tb.num, &tb.den, tb.num, tb.den, INT32_MAX);
  c->time_base = tb;
  c->framerate = av_inv_q(tb);
  c->pix_fmt = EncoderPixelFormat(encoder);
  c->codec_tag = spec_.fourcc;
  c->max_b_frames = 0;  // the file has no reordering
  // A thread count of 0 lets libavcodec choose the number of threads itself.
  c->thread_count = 0;
  auto value = [&](const char* key, int fallback) {
    auto it = options_.find(key);
    return it != options_.end() ? it->second : fallback;
  };
  // A key interval of 0 leaves the encoder's own GOP length in place.
  if (const int keyInterval = value(kOptionKeyInterval, 0); keyInterval > 0) c->gop_size = keyInterval;
  const bool byRate = value(kOptionRateMode, 0) == 1;
  // In rate mode the kbit/s option becomes bits per second, so 1800 gives 1,800,000, and quality
  // is ignored.
  if (byRate) {
    c->bit_rate = static_cast<int64_t>(value(kOptionDataRate, 1800)) * 1000;
  } else if (quality_ >= 0 && spec_.quality == QualityScale::QScale) {
    // Quality 1 maps to qscale 2 and quality 0 to 31. Quality 0.5 gives lround(16.5) = 17. The
    // result is clamped to 2..31 and converted to lambda units.
    const int qscale = static_cast<int>(std::lround(31.0 - quality_ * 29.0));
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * std::clamp(qscale, 2, 31);
  }
  if (spec_.quality == QualityScale::Crf) {
    static const char* presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"};
    // The preset index is clamped to 0..8 before the array is indexed.
    av_opt_set(c->priv_data, "preset", presets[std::clamp(value(kOptionPreset, 5), 0, 8)], 0);
    // CRF is 51 - 33 × quality, so quality 1 gives 18, quality 0 gives 51, and no quality chosen
    // gives 23. In rate mode CRF is left unset, so the bit rate governs.
    if (!byRate) av_opt_set_double(c->priv_data, "crf", quality_ >= 0 ? 51.0 - quality_ * 33.0 : 23.0, 0);
  }
  if (const int error = avcodec_open2(c, encoder, nullptr); error < 0) {
    // The refusal is logged only as Info because OpenEncoder goes on to try the next size.
    MORVANE_LOG(media, Info, "video compressor: encoder %s refuses %dx%d: %s", spec_.encoder, w, h,
                platform::media::FfmpegErrorText(error).c_str());
    avcodec_free_context(&c);
  }
  return c;
}

// The probe open is freed as soon as its parameters are copied. When it fails, the type keeps the
// input size and has no codec block, and GetMediaType then reports S_FALSE. biSizeImage assumes 3
// bytes per pixel, matching the 24 in biBitCount.
CMediaType CVideoCompressor::MakeOutputType() const {
  int w = 0, h = 0;
  REFERENCE_TIME frameTime = 0;
  if (!InputSize(input_->CurrentMediaType(), &w, &h, &frameTime)) return {};
  CMediaType mt(MEDIATYPE_Video, SubtypeOfFourCC(spec_.fourcc));
  VIDEOINFOHEADER vih;
  // The encoder's parameters (extradata included) go with the type for the multiplexer.
  if (AVCodecContext* probe = OpenEncoder()) {
    w = probe->width;  // the size the encoder took
    h = probe->height;
    auto block = std::make_shared<CodecBlock>(nullptr);
    avcodec_parameters_from_context(block->parameters, probe);
    block->timeBase = probe->time_base;
    block->frameRate = probe->framerate;
    avcodec_free_context(&probe);
    mt.codec = std::move(block);
  }
  vih.rcSource = RECT{0, 0, w, h};
  vih.rcTarget = vih.rcSource;
  vih.AvgTimePerFrame = frameTime;
  vih.bmiHeader.biWidth = w;
  vih.bmiHeader.biHeight = h;
  vih.bmiHeader.biBitCount = 24;
  vih.bmiHeader.biCompression = spec_.fourcc;
  vih.bmiHeader.biSizeImage = static_cast<DWORD>(w * h * 3);
  mt.SetFormat(FORMAT_VideoInfo, vih);
  // Compressed samples vary in size, and the temporal flag is taken from the spec.
  mt.bFixedSizeSamples = false;
  mt.bTemporalCompression = (spec_.flags & VIDCF_TEMPORAL) != 0;
  return mt;
}

HRESULT CVideoCompressor::GetMediaType(int position, CMediaType* mt) {
  // Only one output type is ever offered.
  if (position != 0) return S_FALSE;
  *mt = MakeOutputType();
  return mt->codec ? S_OK : S_FALSE;
}

HRESULT CVideoCompressor::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  int w = 0, h = 0;
  REFERENCE_TIME t = 0;
  InputSize(input_->CurrentMediaType(), &w, &h, &t);
  *size = std::max(w * h * 4 + 4096, 64 * 1024);
  return S_OK;
}

HRESULT CVideoCompressor::SetMediaType(PIN_DIRECTION dir, const CMediaType& mt) {
  // Only the input type matters here. Its frame time is kept in frameTime_ for timing the output
  // packets, and the width and height are discarded.
  if (dir == PINDIR_INPUT) {
    int w = 0, h = 0;
    InputSize(mt, &w, &h, &frameTime_);
  }
  return S_OK;
}

HRESULT CVideoCompressor::SetQuality(double quality) {
  if (spec_.quality == QualityScale::None) return E_NOTIMPL;
  // Written as a negated range test so that NaN is refused as well.
  if (!(quality >= 0.0 && quality <= 1.0)) return E_INVALIDARG;
  quality_ = quality;
  return S_OK;
}

HRESULT CVideoCompressor::SetKeyFrameRate(LONG rate) {
  if (rate < 0) return E_INVALIDARG;
  auto spec = std::find_if(spec_.options.begin(), spec_.options.end(),
                           [](const CodecOptionSpec& o) { return std::strcmp(o.key, kOptionKeyInterval) == 0; });
  if (spec == spec_.options.end()) return E_NOTIMPL;
  // The rate is clamped to the option's range, so 5000 becomes 1000. A compressor without a key
  // interval option returns E_NOTIMPL above.
  options_[kOptionKeyInterval] = std::clamp<int>(rate, spec->minimum, spec->maximum);
  return S_OK;
}

LONG CVideoCompressor::KeyFrameRate() const {
  auto it = options_.find(kOptionKeyInterval);
  // Returns 0 when the key interval option is absent.
  return it != options_.end() ? it->second : 0;
}

HRESULT CVideoCompressor::ShowDialog(bool query, HWND parent) {
  // The dialog is the program's (registered with SetCompressorDialog); it edits the state block.
  if (spec_.options.empty() || !HasCompressorDialog()) return S_FALSE;
  if (query) return S_OK;
  int size = 0;
  // The first call only asks for the block size, and the second fills the buffer. The edited block
  // then goes through SetState, which leaves the options unchanged when it refuses the block.
  GetState(nullptr, &size);
  std::vector<BYTE> state(static_cast<std::size_t>(size));
  if (FAILED(GetState(state.data(), &size))) return E_FAIL;
  if (!RunCompressorDialog(parent, spec_, state)) return S_FALSE;
  return SetState(state.data(), static_cast<int>(state.size()));
}

HRESULT CVideoCompressor::GetState(void* state, int* size) {
  if (!size) return E_POINTER;
  const std::vector<BYTE> block = WriteCodecState(spec_.fourcc, options_);
  // A null buffer asks for the size needed. A buffer that is too short gets E_INVALIDARG, and on
  // success *size becomes the number of bytes written.
  if (!state) {
    *size = static_cast<int>(block.size());
    return S_OK;
  }
  if (*size < static_cast<int>(block.size())) return E_INVALIDARG;
  std::memcpy(state, block.data(), block.size());
  *size = static_cast<int>(block.size());
  return S_OK;
}

HRESULT CVideoCompressor::SetState(const void* state, int size) {
  if (!state || size <= 0) return E_POINTER;
  // The block is parsed into a copy, so on a refusal the options stay as they were and the reason
  // is printed to stderr.
  CodecOptionValues values = options_;
  const CodecStateResult result =
      ReadCodecState(static_cast<const BYTE*>(state), static_cast<std::size_t>(size), spec_.fourcc, spec_.options, &values);
  if (result != CodecStateResult::Ok) {
    std::fprintf(stderr, "%s: %s\n", spec_.name, DescribeCodecStateResult(result));
    return VFW_E_INVALIDMEDIATYPE;
  }
  options_ = std::move(values);
  return S_OK;
}

// Answers compressor driver messages from the ICINFO and state functions. GETINFO returns the
// bytes copied, or 0 when the buffer is too small. GETSTATE with a null buffer returns the size.
// SETSTATE returns the accepted size, or 0 on refusal.
LONG CVideoCompressor::SendDriverMessage(int message, std::intptr_t param1, std::intptr_t param2) {
  switch (message) {
    case ICM_GETINFO: {
      if (!param1 || param2 < static_cast<std::intptr_t>(sizeof(ICINFO))) return 0;
      const ICINFO info = MakeCompressorInfo(spec_);
      std::memcpy(reinterpret_cast<void*>(param1), &info, sizeof info);
      return static_cast<LONG>(sizeof info);
    }
    case ICM_GETSTATE: {
      int size = static_cast<int>(param2);
      if (!param1) {
        GetState(nullptr, &size);
        return size;
      }
      return SUCCEEDED(GetState(reinterpret_cast<void*>(param1), &size)) ? ICERR_OK : ICERR_BADFORMAT;
    }
    case ICM_SETSTATE:
      return SUCCEEDED(SetState(reinterpret_cast<const void*>(param1), static_cast<int>(param2))) ? static_cast<LONG>(param2)
                                                                                                  : 0;
    case ICM_CONFIGURE:
      // A param1 of -1 only asks whether a configuration dialog exists.
      if (param1 == -1) return ShowDialog(true, nullptr) == S_OK ? ICERR_OK : ICERR_UNSUPPORTED;
      return SUCCEEDED(ShowDialog(false, reinterpret_cast<HWND>(param1))) ? ICERR_OK : ICERR_UNSUPPORTED;
    default: return ICERR_UNSUPPORTED;
  }
}

AVFrame* CVideoCompressor::PictureOf(IMediaSample* sample) {
  const CMediaType& in = input_->CurrentMediaType();
  // Decoded frames are used directly from the sample's own AVFrame, with no copy.
  if (in.subtype == MEDIASUBTYPE_DecodedFrame) {
    ComPtr<IDecodedFrame> decoded;
    if (FAILED(sample->QueryInterface(IID_IDecodedFrame, decoded.PutVoid()))) return nullptr;
    return const_cast<AVFrame*>(decoded->Frame());
  }
  const VIDEOINFOHEADER* vih = in.VideoInfo();
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  // source_ is reused for every sample and only points into the sample's buffer, so it is valid
  // only while that sample is being handled.
  if (!source_) source_ = av_frame_alloc();
  if (!source_ || !vih || !data) return nullptr;
  const AVPixelFormat layout = SampleLayout(in);
  const int w = vih->bmiHeader.biWidth, h = std::abs(vih->bmiHeader.biHeight);
  source_->format = layout;
  source_->width = w;
  source_->height = h;
  if (layout == AV_PIX_FMT_YUV420P) {
    // I420 planes are taken as tightly packed, with an alignment of 1.
    av_image_fill_arrays(source_->data, source_->linesize, data, layout, w, h, 1);
  } else {
    // RGB rows are padded to 4 bytes. For example, RGB24 at width 101 takes 303 bytes, rounded up
    // to 304.
    const int stride = ((w * (layout == AV_PIX_FMT_BGRA ? 4 : 3)) + 3) & ~3;
    // For bottom-up pictures, the start is set on the last stored row with a negative stride, so
    // the scaler reads the top row first.
    if (vih->bmiHeader.biHeight > 0) {  // bottom-up rows
      source_->data[0] = data + static_cast<std::ptrdiff_t>(stride) * (h - 1);
      source_->linesize[0] = -stride;
    } else {
      source_->data[0] = data;
      source_->linesize[0] = stride;
    }
  }
  return source_;
}

HRESULT CVideoCompressor::Receive(IMediaSample* sample) {
  CAutoLock lock(&receiveLock_);
  if (!codec_) {
    // The encoder opens on the first sample, when the input type is known. scaled_ is given the
    // size and pixel format the encoder actually took.
    codec_ = OpenEncoder();
    if (!codec_) return E_FAIL;
    scaled_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!scaled_ || !packet_) return E_OUTOFMEMORY;
    scaled_->format = codec_->pix_fmt;
    scaled_->width = codec_->width;
    scaled_->height = codec_->height;
    if (av_frame_get_buffer(scaled_, 0) < 0) return E_OUTOFMEMORY;
    // Resetting the last pts lets the first picture after a (re)open always go through.
    lastPts_ = INT64_MIN;
  }
  REFERENCE_TIME start = 0, stop = 0;
  // A sample without a time is dropped, returning S_OK.
  if (sample->GetTime(&start, &stop) != S_OK) return S_OK;  // a picture without a time has no place
  AVFrame* picture = PictureOf(sample);
  if (!picture) return E_UNEXPECTED;
  // Pictures are placed by time: the frame number is the start time in frames.
  const int64_t pts = FrameNumberAt(start, AVRational{static_cast<int>(frameTime_), 10'000'000});
  // Pictures at or before the last frame number are dropped, so the encoder only ever sees
  // increasing pts.
  if (pts <= lastPts_) return S_OK;
  lastPts_ = pts;
  // The encoder may still hold a reference to the previous picture. av_frame_make_writable gives
  // scaled_ a buffer of its own before it is overwritten.
  if (av_frame_make_writable(scaled_) < 0) return E_OUTOFMEMORY;
  // The cached context is reused while the source geometry stays the same. It also scales down to
  // the aligned size when the encoder took a smaller one.
  sws_ = sws_getCachedContext(sws_, picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                              codec_->width, codec_->height, codec_->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) {
    MORVANE_LOG(media, Error, "video compressor: no scaler from %dx%d to %dx%d", picture->width, picture->height,
                codec_->width, codec_->height);
    return E_FAIL;
  }
  sws_scale(sws_, picture->data, picture->linesize, 0, picture->height, scaled_->data, scaled_->linesize);
  scaled_->pts = pts;
  return Encode(scaled_);
}

HRESULT CVideoCompressor::Encode(AVFrame* frame) {
  const int err = avcodec_send_frame(codec_, frame);
  // A null frame starts the flush, and EOF from a repeated flush is not treated as an error.
  if (err < 0 && err != AVERROR_EOF) return err == AVERROR(ENOMEM) ? E_OUTOFMEMORY : E_FAIL;
  return DeliverPackets();
}

HRESULT CVideoCompressor::DeliverPackets() {
  for (;;) {
    const int err = avcodec_receive_packet(codec_, packet_);
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return S_OK;
    if (err < 0) return E_FAIL;
    // Packet times are frame number times frame time. For example, pts 3 at 400000 gives 1,200,000
    // to 1,600,000, and the key flag is passed through.
    const REFERENCE_TIME start = packet_->pts * frameTime_, stop = start + frameTime_;
    const HRESULT hr = output_->DeliverBytes(packet_->data, packet_->size, &start, &stop,
                                             (packet_->flags & AV_PKT_FLAG_KEY) != 0);
    av_packet_unref(packet_);
    if (hr != S_OK) return hr;
  }
}

HRESULT CVideoCompressor::EndOfStream() {
  {
    CAutoLock lock(&receiveLock_);
    // Flushing under the receive lock delivers the encoder's last packets before the state is
    // freed and the end of stream is passed downstream.
    if (codec_) Encode(nullptr);
    StopStreaming();
  }
  return CTransformFilter::EndOfStream();
}

HRESULT CVideoCompressor::EndFlush() {
  {
    CAutoLock lock(&receiveLock_);
    // Freeing the encoder makes the next sample reopen it with fresh state and a fresh last pts.
    StopStreaming();
  }
  return CTransformFilter::EndFlush();
}

void CVideoCompressor::StopStreaming() {
  // Each free takes null, so this runs in any state, including a second time from the destructor.
  // sws_freeContext does not reset the pointer, so it is reset by hand.
  avcodec_free_context(&codec_);
  av_frame_free(&scaled_);
  av_frame_free(&source_);
  av_packet_free(&packet_);
  sws_freeContext(sws_);
  sws_ = nullptr;
}
