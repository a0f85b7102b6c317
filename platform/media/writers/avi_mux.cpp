/*
 * Multiplexes the streams arriving on a growing set of input pins into an AVI file through FFmpeg
 * and sends the file's bytes out through one output pin. Pausing from stopped opens an AVI context
 * whose custom I/O calls back into WriteBytes and SeekBytes, adds one stream per connected input
 * and writes the header. Each received sample then becomes a packet placed by its start time, and
 * once every stream has ended the trailer is written and end-of-stream goes downstream. Bytes go
 * out as samples stamped with their file offset until downstream answers flushing or stopped;
 * after that they go straight to the peer's IStream, which Stop relies on. mutex_ guards the
 * FFmpeg context and per-pin stream state.
 */
#include "platform/media/writers/avi_mux.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/base/log.h"
#include "platform/media/codecs/audio_codecs.h"
#include "platform/media/ffmpeg/codec_block.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"

namespace {
// The same size is used for FFmpeg's I/O buffer and for the output pin's buffers.
constexpr int kIoBufferSize = 256 * 1024;
const CLSID kAviMuxClsid = CLSID_AviDest;

// opaque is the CAviMux that StartFile passed to avio_alloc_context.
int WritePacketCallback(void* opaque, uint8_t* data, int size) {
  return static_cast<CAviMux*>(opaque)->WriteBytes(data, size);
}
int64_t SeekCallback(void* opaque, int64_t offset, int whence) { return static_cast<CAviMux*>(opaque)->SeekBytes(offset, whence); }

// Raw video counts only with a video header, no codec block, and one of the RGB32, RGB24 or I420
// subtypes.
bool IsRawVideo(const CMediaType& mt) {
  return mt.majortype == MEDIATYPE_Video && mt.VideoInfo() && !mt.codec &&
         (mt.subtype == MEDIASUBTYPE_RGB32 || mt.subtype == MEDIASUBTYPE_RGB24 || mt.subtype == MEDIASUBTYPE_I420);
}

// Only plain PCM audio counts as raw sound here.
bool IsPcm(const CMediaType& mt) {
  const WAVEFORMATEX* wf = mt.Wave();
  return mt.majortype == MEDIATYPE_Audio && wf && wf->wFormatTag == WAVE_FORMAT_PCM;
}

// Fills a stream's parameters from the connection type.
bool DescribeStream(const CMediaType& mt, AVStream* st) {
  AVCodecParameters* par = st->codecpar;
  // Encoded streams take their parameters from the codec block. Video uses the frame duration in
  // 100 ns units as the time base, or 400000 when none is given, reduced. For example
  // 400000/10000000 reduces to 1/25, which gives a frame rate of 25. Audio uses one tick per
  // sample, or 1/1 when the rate is unknown.
  if (mt.codec && mt.codec->parameters) {
    avcodec_parameters_copy(par, mt.codec->parameters);
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      const VIDEOINFOHEADER* vih = mt.VideoInfo();
      const REFERENCE_TIME frame = vih && vih->AvgTimePerFrame > 0 ? vih->AvgTimePerFrame : 400000;
      st->time_base = AVRational{static_cast<int>(frame), 10'000'000};
      av_reduce(&st->time_base.num, &st->time_base.den, st->time_base.num, st->time_base.den, INT32_MAX);
      st->avg_frame_rate = av_inv_q(st->time_base);
    } else {
      st->time_base = AVRational{1, par->sample_rate > 0 ? par->sample_rate : 1};
    }
    return true;
  }
  if (IsRawVideo(mt)) {
    const VIDEOINFOHEADER* vih = mt.VideoInfo();
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_RAWVIDEO;
    par->width = vih->bmiHeader.biWidth;
    // The height is taken as an absolute value, so a negative biHeight still gives the row count.
    par->height = std::abs(vih->bmiHeader.biHeight);
    if (mt.subtype == MEDIASUBTYPE_I420) {
      par->format = AV_PIX_FMT_YUV420P;
      // I420 is stored as planar YUV 4:2:0 with its FourCC as the codec tag.
      par->codec_tag = MKTAG('I', '4', '2', '0');
    } else {
      // RGB32 and RGB24 are given as BGRA and BGR24, the byte order in which these subtypes store
      // their pixels.
      par->format = mt.subtype == MEDIASUBTYPE_RGB32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
      par->bits_per_coded_sample = mt.subtype == MEDIASUBTYPE_RGB32 ? 32 : 24;
    }
    const REFERENCE_TIME frame = vih->AvgTimePerFrame > 0 ? vih->AvgTimePerFrame : 400000;
    st->time_base = AVRational{static_cast<int>(frame), 10'000'000};
    av_reduce(&st->time_base.num, &st->time_base.den, st->time_base.num, st->time_base.den, INT32_MAX);
    st->avg_frame_rate = av_inv_q(st->time_base);
    return true;
  }
  if (IsPcm(mt)) {
    const WAVEFORMATEX* wf = mt.Wave();
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    // 8-bit samples are unsigned and 24- and 32-bit samples are signed little-endian; every other
    // width is written as 16-bit signed.
    par->codec_id = wf->wBitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : wf->wBitsPerSample == 24 ? AV_CODEC_ID_PCM_S24LE
                    : wf->wBitsPerSample == 32 ? AV_CODEC_ID_PCM_S32LE : AV_CODEC_ID_PCM_S16LE;
    par->sample_rate = static_cast<int>(wf->nSamplesPerSec);
    av_channel_layout_default(&par->ch_layout, wf->nChannels);
    par->block_align = wf->nBlockAlign;
    par->bits_per_coded_sample = wf->wBitsPerSample;
    par->bit_rate = static_cast<int64_t>(wf->nAvgBytesPerSec) * 8;
    // One tick per sample frame, e.g. 1/48000 for 48 kHz sound.
    st->time_base = AVRational{1, static_cast<int>(wf->nSamplesPerSec)};
    return true;
  }
  // Any other type cannot be described, and StartFile then fails with VFW_E_TYPE_NOT_ACCEPTED.
  return false;
}
}  // namespace

// ---- pins ----

CAviMuxInputPin::CAviMuxInputPin(CAviMux* mux, int number)
    : CBaseInputPin(mux, number < 10 ? "Input 0" + std::to_string(number) : "Input " + std::to_string(number)), mux_(mux) {}

// Encoded video or audio with codec parameters is accepted unless its format type is
// FORMAT_FFmpegCodec; other types must be raw video or PCM.
HRESULT CAviMuxInputPin::CheckMediaType(const CMediaType& mt) {
  if (mt.codec && mt.codec->parameters && (mt.majortype == MEDIATYPE_Video || mt.majortype == MEDIATYPE_Audio) &&
      mt.formattype != FORMAT_FFmpegCodec)
    return S_OK;
  return IsRawVideo(mt) || IsPcm(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Each completed connection lets the mux add a pin, so an unconnected input is always on offer.
HRESULT CAviMuxInputPin::CompleteConnect(IPin*) {
  mux_->AddFreePin();
  return S_OK;
}

HRESULT CAviMuxInputPin::Receive(IMediaSample* sample) {
  // A sample the base pin rejects is returned with the base's result and never reaches the file.
  if (HRESULT hr = CBaseInputPin::Receive(sample); hr != S_OK) return hr;
  return mux_->Write(this, sample);
}

HRESULT CAviMuxInputPin::EndOfStream() {
  // End-of-stream is refused with CheckStreaming's result when the pin is not streaming.
  if (HRESULT hr = CheckStreaming(); hr != S_OK) return hr;
  return mux_->EndStream(this);
}

CAviMuxOutputPin::CAviMuxOutputPin(CAviMux* mux) : CBaseOutputPin(mux, "AVI Out") {}

HRESULT CAviMuxOutputPin::CheckMediaType(const CMediaType& mt) {
  return mt.majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAviMuxOutputPin::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = CMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_Avi);
  return S_OK;
}

// Four output buffers, each as large as FFmpeg's I/O buffer.
HRESULT CAviMuxOutputPin::DecideBufferSize(LONG* count, LONG* size) {
  *count = 4;
  *size = kIoBufferSize;
  return S_OK;
}

// ---- filter ----

ComPtr<IBaseFilter> CAviMux::Create() { return ComPtr<IBaseFilter>(static_cast<CBaseFilter*>(new CAviMux())); }

// Starts with one input, named "Input 01" because numbers below 10 get a leading zero, and the
// output pin.
CAviMux::CAviMux() : CBaseFilter("AVI Mux", kAviMuxClsid), output_(std::make_unique<CAviMuxOutputPin>(this)) {
  AddFreePin();
}

CAviMux::~CAviMux() {
  std::lock_guard lock(mutex_);
  FreeFile();
}

// The filter itself answers IMediaSeeking; the seeking methods below work from upstream peers and
// from what has been written.
HRESULT CAviMux::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IMediaSeeking) {
    *out = static_cast<IMediaSeeking*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseFilter::QueryOther(iid, out);
}

// A new input is added only when every existing input is connected; its number is the input count
// plus one, e.g. the second input becomes "Input 02".
void CAviMux::AddFreePin() {
  for (auto& pin : inputs_)
    if (!pin->IsConnected()) return;  // one free pin is enough
  inputs_.push_back(std::make_unique<CAviMuxInputPin>(this, static_cast<int>(inputs_.size()) + 1));
}

int CAviMux::GetPinCount() { return static_cast<int>(inputs_.size()) + 1; }

// Inputs come first and the output comes last. With two inputs, indices 0 and 1 are inputs, 2 is
// the output, and GetPinCount is 3.
CBasePin* CAviMux::GetPin(int index) {
  if (index >= 0 && index < static_cast<int>(inputs_.size())) return inputs_[static_cast<std::size_t>(index)].get();
  if (index == static_cast<int>(inputs_.size())) return output_.get();
  return nullptr;
}

// Only a pause from stopped opens a new file; a pause from running leaves the open file alone. If
// the file cannot be started, the filter is put back to stopped and the error is returned.
HRESULT CAviMux::Pause() {
  CAutoLock lock(&filterLock_);
  const bool starting = CurrentState() == State_Stopped;
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr) || !starting) return hr;
  hr = StartFile();
  if (FAILED(hr)) CBaseFilter::Stop();
  return hr;
}

// Any earlier context is freed first, and the output must be connected before a file can begin.
HRESULT CAviMux::StartFile() {
  std::lock_guard lock(mutex_);
  FreeFile();
  if (!output_->IsConnected()) return VFW_E_NOT_CONNECTED;
  if (avformat_alloc_output_context2(&format_, nullptr, "avi", nullptr) < 0 || !format_) return E_OUTOFMEMORY;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  io_ = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, WritePacketCallback, SeekCallback);
  if (!io_) {
    av_free(buffer);
    FreeFile();
    return E_OUTOFMEMORY;
  }
  // Marked seekable so the muxer can go back through SeekBytes and rewrite earlier bytes of the
  // file.
  io_->seekable = AVIO_SEEKABLE_NORMAL;
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  position_ = size_ = 0;
  writeError_ = S_OK;
  direct_ = false;
  for (auto& pin : inputs_) {
    // Per-pin state is reset for every pin. Unconnected pins keep a null stream, so Write refuses
    // them and EndStream and GetCurrentPosition pass over them. Stream indices follow the order of
    // inputs_.
    pin->stream = nullptr;
    pin->ended = false;
    pin->begun = false;
    pin->written = 0;
    if (!pin->IsConnected()) continue;
    AVStream* st = avformat_new_stream(format_, nullptr);
    if (!st || !DescribeStream(pin->CurrentMediaType(), st)) {
      MORVANE_LOG(media, Error, "AVI multiplexer: the AVI container cannot hold an input's stream type");
      FreeFile();
      return VFW_E_TYPE_NOT_ACCEPTED;
    }
    pin->stream = st;
  }
  if (format_->nb_streams == 0) {
    FreeFile();
    return VFW_E_NOT_CONNECTED;
  }
  // A failure that WriteBytes recorded takes precedence over FFmpeg's own result, so a refused
  // byte fails the header even when FFmpeg reports success.
  if (const int error = avformat_write_header(format_, nullptr); error < 0 || FAILED(writeError_)) {
    const HRESULT hr = FAILED(writeError_) ? writeError_ : E_FAIL;
    MORVANE_LOG(media, Error, "AVI multiplexer: cannot write the header: %s (0x%08X)",
                error < 0 ? platform::media::FfmpegErrorText(error).c_str() : "the output refused the bytes",
                static_cast<unsigned>(hr));
    FreeFile();
    return hr;
  }
  // The only place finished_ becomes false: after a successful header. FreeFile and FinishFile set
  // it back to true.
  finished_ = false;
  return S_OK;
}

// The sample is read before the lock is taken. Writing is refused with VFW_E_WRONG_STATE when no
// file is open, the file is finished, or the pin has no stream.
HRESULT CAviMux::Write(CAviMuxInputPin* pin, IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = sample->GetTime(&start, &stop) == S_OK;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const LONG length = sample->GetActualDataLength();
  std::lock_guard lock(mutex_);
  if (!format_ || finished_ || !pin->stream) return VFW_E_WRONG_STATE;
  AVPacket* packet = av_packet_alloc();
  if (!packet) return E_OUTOFMEMORY;
  if (av_new_packet(packet, length) < 0) {
    av_packet_free(&packet);
    return E_OUTOFMEMORY;
  }
  if (length > 0) std::memcpy(packet->data, data, static_cast<std::size_t>(length));
  packet->stream_index = pin->stream->index;
  // The start time is converted from 100 ns units to the stream's time base, rounding to the
  // nearest value. For example, on a 1/25 stream a start of 800000 becomes 2. The minimum and
  // maximum values pass through unchanged.
  if (timed) {
    // Placed by time: a picture's number is its start time in frames.
    packet->pts = packet->dts = av_rescale_q_rnd(start, AVRational{1, 10'000'000}, pin->stream->time_base,
                                                 static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
  } else {
    packet->pts = packet->dts = AV_NOPTS_VALUE;
  }
  // Sync points become key packets.
  if (sample->IsSyncPoint() == S_OK) packet->flags |= AV_PKT_FLAG_KEY;
  int err = 0;
  // The lead-in is tried only on the pin's first sample and only if that sample is timed; begun is
  // set either way, so a later timed sample gets no lead-in.
  if (!pin->begun && timed) err = WriteLeadIn(pin, packet->pts);
  pin->begun = true;
  if (err >= 0) err = av_interleaved_write_frame(format_, packet);
  av_packet_free(&packet);
  // EINVAL, which FFmpeg returns for a packet it cannot place, is not logged.
  if (err < 0 && err != AVERROR(EINVAL))
    MORVANE_LOG(media, Error, "AVI multiplexer: cannot write a packet: %s", platform::media::FfmpegErrorText(err).c_str());
  // Once the output has refused bytes, every later Write returns that same error.
  if (FAILED(writeError_)) return writeError_;
  // written advances only for timed samples and never moves back; it advances even when the muxer
  // left the packet out.
  if (timed) pin->written = std::max(pin->written, start);
  // A packet the container cannot place (a time that goes back) is left out.
  return err == AVERROR(ENOMEM) ? E_OUTOFMEMORY : S_OK;
}

// Every stream of the file starts at its time 0: a video stream whose first picture comes later
// starts with empty chunks (no picture is shown there), so that it keeps its place beside the
// sound. One empty chunk at 0 is enough: the container fills the slots up to the next packet.
// (Sound has no times in the file: a job gives it silence before its first sample.)
int CAviMux::WriteLeadIn(CAviMuxInputPin* pin, int64_t first) {
  // Only a video stream whose first packet comes after 0 gets the lead-in. The lead-in packet
  // carries no data and is timed at 0, e.g. before a first picture at 3.
  if (first <= 0 || pin->stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return 0;
  AVPacket* packet = av_packet_alloc();
  if (!packet) return AVERROR(ENOMEM);
  packet->stream_index = pin->stream->index;
  packet->pts = packet->dts = 0;
  const int err = av_interleaved_write_frame(format_, packet);
  av_packet_free(&packet);
  return err;
}

// Pins without a stream do not count. The trailer is written under the lock, but end-of-stream is
// delivered only after the lock is released.
HRESULT CAviMux::EndStream(CAviMuxInputPin* pin) {
  bool all = true;
  {
    std::lock_guard lock(mutex_);
    pin->ended = true;
    for (auto& p : inputs_)
      if (p->stream && !p->ended) all = false;
    if (all) FinishFile();
  }
  if (!all) return S_OK;
  return output_->DeliverEndOfStream();
}

// Does nothing without a context or when the file is already finished. Flushing the I/O context
// pushes FFmpeg's buffered bytes through WriteBytes. The caller holds mutex_.
void CAviMux::FinishFile() {
  if (!format_ || finished_) return;
  if (const int error = av_write_trailer(format_); error < 0)
    MORVANE_LOG(media, Error, "AVI multiplexer: cannot finish the file: %s", platform::media::FfmpegErrorText(error).c_str());
  avio_flush(io_);
  finished_ = true;
}

// Frees the context and the custom I/O context together with its buffer. It can be called more
// than once, and it sets finished_ so Write refuses until the next StartFile.
void CAviMux::FreeFile() {
  if (format_) avformat_free_context(format_);
  format_ = nullptr;
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  finished_ = true;
}

// direct_ is set before the trailer is written, so those last bytes go through the peer's IStream
// rather than as samples.
HRESULT CAviMux::Stop() {
  CAutoLock lock(&filterLock_);
  {
    // The writer downstream is stopped first: the rest of the file goes through its IStream.
    std::lock_guard fileLock(mutex_);
    direct_ = true;
    FinishFile();
    FreeFile();
  }
  return CBaseFilter::Stop();
}

// Each block goes out as a sample stamped with its byte range, e.g. 4096 bytes at offset 8192
// carry 8192..12288. A flush or stop answer switches to direct writing for the rest of the file,
// and StartFile clears that flag again. In direct mode the peer's IStream is seeked to the offset
// and written. The first failure is kept in writeError_, and FFmpeg gets AVERROR(EIO).
int CAviMux::WriteBytes(const uint8_t* data, int size) {
  if (size <= 0) return 0;
  HRESULT hr = E_FAIL;
  if (!direct_) {
    const REFERENCE_TIME start = position_, stop = position_ + size;
    hr = output_->DeliverBytes(data, size, &start, &stop, true);
    if (IsFlushOrStopResult(hr)) direct_ = true;
  }
  if (direct_) {
    ComPtr<IStream> stream;
    if (IPin* peer = output_->GetConnected()) peer->QueryInterface(IID_IStream, stream.PutVoid());
    hr = stream ? stream->Seek(position_, STREAM_SEEK_SET, nullptr) : E_FAIL;
    ULONG written = 0;
    if (SUCCEEDED(hr)) hr = stream->Write(data, static_cast<ULONG>(size), &written);
  }
  if (FAILED(hr)) {
    if (SUCCEEDED(writeError_)) writeError_ = hr;
    return AVERROR(EIO);
  }
  // size_ is the furthest offset written so far, which SeekBytes reports as the file size.
  position_ += size;
  size_ = std::max(size_, position_);
  return size;
}

// The force flag is masked off. Seeking only moves position_, which the next WriteBytes uses as
// its offset; AVSEEK_SIZE reports size_, and an unknown whence gives -1.
int64_t CAviMux::SeekBytes(int64_t offset, int whence) {
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size_;
    case SEEK_SET: position_ = offset; break;
    case SEEK_CUR: position_ += offset; break;
    case SEEK_END: position_ = size_ + offset; break;
    default: return -1;
  }
  return position_;
}

// ---- seeking ----

std::vector<ComPtr<IMediaSeeking>> CAviMux::UpstreamSeekers() {
  // Collects the IMediaSeeking of each connected input's peer; peers without it are skipped.
  std::vector<ComPtr<IMediaSeeking>> out;
  for (auto& pin : inputs_) {
    ComPtr<IMediaSeeking> s;
    if (IPin* peer = pin->GetConnected()) peer->QueryInterface(IID_IMediaSeeking, s.PutVoid());
    if (s) out.push_back(s);
  }
  return out;
}

HRESULT CAviMux::GetCapabilities(DWORD* capabilities) {
  if (!capabilities) return E_POINTER;
  *capabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetDuration | AM_SEEKING_CanSeekAbsolute;
  return S_OK;
}

// Reports the longest upstream duration. With no upstream answer it returns E_NOTIMPL and a
// duration of 0.
HRESULT CAviMux::GetDuration(LONGLONG* duration) {
  if (!duration) return E_POINTER;
  bool any = false;
  LONGLONG longest = 0;
  for (auto& s : UpstreamSeekers()) {
    LONGLONG d = 0;
    if (SUCCEEDED(s->GetDuration(&d))) {
      longest = std::max(longest, d);
      any = true;
    }
  }
  *duration = longest;
  return any ? S_OK : E_NOTIMPL;
}

// How far the whole file has got: a stream that is still running and behind (a slow video
// encoder) holds the position back; a stream that has ended does not.
HRESULT CAviMux::GetCurrentPosition(LONGLONG* position) {
  // Example: video still running with 2 s written and audio ended at 5 s gives 2 s; once both have
  // ended it gives 5 s. Before anything is written it gives 0.
  if (!position) return E_POINTER;
  std::lock_guard lock(mutex_);
  std::optional<REFERENCE_TIME> running;
  REFERENCE_TIME furthest = 0;
  for (auto& pin : inputs_) {
    if (!pin->stream) continue;
    furthest = std::max(furthest, pin->written);
    if (!pin->ended) running = std::min(running.value_or(pin->written), pin->written);
  }
  *position = running.value_or(furthest);
  return S_OK;
}

// The first upstream peer that answers gives the stop position.
HRESULT CAviMux::GetStopPosition(LONGLONG* stop) {
  if (!stop) return E_POINTER;
  for (auto& s : UpstreamSeekers())
    if (SUCCEEDED(s->GetStopPosition(stop))) return S_OK;
  return E_NOTIMPL;
}

// Each upstream seeker gets its own copies of the positions, so the caller's values are not
// changed. The result is E_NOTIMPL unless some seeker succeeds, and then it is the last success.
HRESULT CAviMux::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  HRESULT result = E_NOTIMPL;
  for (auto& s : UpstreamSeekers()) {
    LONGLONG c = current ? *current : 0, e = stop ? *stop : 0;
    const HRESULT hr = s->SetPositions(current ? &c : nullptr, currentFlags, stop ? &e : nullptr, stopFlags);
    if (SUCCEEDED(hr)) result = hr;
  }
  return result;
}

// Only normal speed is accepted.
HRESULT CAviMux::SetRate(double rate) { return rate == 1.0 ? S_OK : E_NOTIMPL; }

HRESULT CAviMux::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  *rate = 1.0;
  return S_OK;
}
