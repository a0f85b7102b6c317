// Video decoder on libavcodec. Offers, in order, 32-bit RGB (top-down), 24-bit RGB as a
// bottom-up BGR DIB, planar 4:2:0, and the decoded frame itself by reference (for a renderer
// that converts only what it paints); the downstream pin's own wishes are tried first.
// Frames before the segment start (an accurate seek's lead-in) are decoded and dropped;
// there, pictures that no other picture refers to are skipped, and a second context with
// several threads decodes from the seek up to the next key frame where decoding can start
// afresh (then the single-threaded one takes over again).
#pragma once

#include <atomic>
#include <cstdint>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/ffmpeg/decoder_filter.h"
#include "platform/media/ffmpeg/lead_in_context.h"

class CFrameSamplePool;
struct AVFrame;
struct AVPacket;
struct AVBufferPool;
struct AVCodecContext;
class PictureBufferPool;
class PictureScaler;

inline constexpr CLSID CLSID_FFmpegVideoDecoder = MakeGuid("{7C2E5B19-0D4A-4E8F-B3A6-91F0C2D7E534}");

class CFFmpegVideoDecoder final : public CFFmpegDecoderFilter {
 public:
  CFFmpegVideoDecoder();
  // A restricted variant: takes only the given codecs (AVCodecID values).
  CFFmpegVideoDecoder(const char* name, const CLSID& clsid, std::vector<int> onlyCodecs);
  ~CFFmpegVideoDecoder() override;

  HRESULT CheckInputType(const CMediaType& in) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType& mt) override;
  HRESULT BreakConnect(PIN_DIRECTION dir) override;
  // Paused from running: the lead-in context is warmed for the seeks a paused player waits on.
  HRESULT Pause() override;

  HRESULT Receive(IMediaSample* sample) override;
  // Pictures the codec gave out so far (those it skipped are not counted).
  std::uint64_t DecodedPictures() const { return decodedPictures_; }

 private:
  std::vector<int> onlyCodecs_;  // empty: any codec FFmpeg decodes
  // Opens the codec and, for a window's pictures, the threaded lead-in context beside it
  // (`first`: the stream's first packet).
  bool OpenCodec(IMediaSample* first);
  void CloseCodec();
  HRESULT DrainFrames() override;
  AVCodecContext* DecodingContext() override;
  void FlushDecoder() override;
  HRESULT DeliverFrame(AVFrame* frame);
  // Delivers the picture at `ts` (stream time; AV_NOPTS_VALUE: after the picture before it).
  HRESULT SendPicture(AVFrame* frame, int64_t ts);
  bool HoldsPicture() const;
  // Chooses the context for the next packet: the threaded one from a seek's lead-in, the
  // single-threaded one again from a key frame that starts a closed group.
  HRESULT ChooseContext(IMediaSample* sample, bool leadIn);
  bool OpenLeadInContext();
  // One picture's time in stream time (at the segment's rate).
  REFERENCE_TIME FrameDuration() const;
  // The packet lies well before the segment start: an accurate seek's lead-in.
  bool IsLeadIn(REFERENCE_TIME packetTime, bool showingTime) const;

  std::unique_ptr<PictureBufferPool> pictures_;  // both contexts' pictures
  AVCodecContext* leadInCodec_ = nullptr;  // several threads; taken at the first seek
  LeadInContext leadInOpening_;  // being opened (and warmed), until the first seek
  bool onLeadInCodec_ = false;
  bool segmentStart_ = true;  // no packet since the start, a flush or the end
  bool leadInPicturesMade_ = false;  // the pictures of the threaded context's first lead-in
  // The time of the last picture that came out since the start, a flush or the end.
  std::optional<REFERENCE_TIME> lastPictureTime_;
  AVFrame* heldPicture_ = nullptr;  // a first picture without a time, until the next one
  std::unique_ptr<PictureScaler> scaler_;
  std::shared_ptr<CFrameSamplePool> framePool_;
  AVBufferPool* packetPool_ = nullptr;
  std::size_t packetPoolSize_ = 0;
  int width_ = 0, height_ = 0;
  REFERENCE_TIME frameTime_ = 400000;
  bool decodingTimes_ = false;  // the packets carry decoding slots (CodecBlock::decodingTimes)
  std::atomic<std::uint64_t> decodedPictures_{0};
};
