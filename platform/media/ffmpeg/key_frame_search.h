// Where reading must begin so that the picture at a time can be decoded: at the last key frame
// of the leading video stream shown at or before that time.
//
// Containers with an index (MP4, AVI, Matroska) land there when asked for the time. Those
// without one (MPEG program and transport streams) land on a packet before the time, usually
// inside a group of pictures. There the search reads from a little before the time (the
// longest distance between key frames met so far) on to the first picture past it, and keeps
// what it read from the last key frame on, so that nothing is read twice; when that stretch
// holds no key frame, it starts twice as far back. The cost follows the length of a group of
// pictures, not the place in the file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct AVFormatContext;
struct AVPacket;
class ShowTimes;

struct PacketDeleter {
  void operator()(AVPacket* packet) const;
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// A copy of the packet whose data is its own (the demultiplexers fill pooled buffers that go
// back to their pool through a reference count only libavutil sees); null when out of memory.
PacketPtr CopyPacket(const AVPacket* packet);

class KeyFrameSearch {
 public:
  // How far back from the time the search may start (AV_TIME_BASE units).
  static constexpr std::int64_t kLongestSpan = 64 * 1'000'000LL;

  // `times` completes the packets read (owned by the caller, kept for the file's life).
  KeyFrameSearch(AVFormatContext* format, ShowTimes* times);

  // Seeks to the key frame of stream `lead` (a video stream; -1: none) at or before `ts`
  // (AV_TIME_BASE units of the container, its start time included). Returns the packets read
  // from there of the streams `wanted` (by index), in file order: reading the container on
  // continues after them.
  std::vector<PacketPtr> SeekTo(int lead, std::int64_t ts, const std::vector<bool>& wanted);

  // What the searches have learnt about the file.
  std::optional<bool> LandsOnKeyFrames() const { return landsOnKeyFrames_; }
  std::int64_t Span() const { return span_; }

 private:
  struct Scan {
    std::vector<PacketPtr> packets;  // from the key frame on, or from where reading began
    bool foundKey = false;    // a key frame shown at or before the time
    bool sawPicture = false;  // a packet of the leading stream was read
    bool firstIsKey = false;  // and the first one was a key frame
  };
  // Reads from where the file stands up to the first picture of `lead` shown after `ts`
  // (`firstPictureOnly`: up to the first picture).
  Scan ReadTo(int lead, std::int64_t ts, bool firstPictureOnly, const std::vector<bool>& wanted);
  void Seek(std::int64_t ts);
  void NoteKeyFrame(std::int64_t time);

  AVFormatContext* format_;
  ShowTimes* times_;
  std::optional<bool> landsOnKeyFrames_;
  std::int64_t span_;  // how far before the time the scan starts
  std::optional<std::int64_t> lastKey_;  // time of the last key frame met in a scan
};
