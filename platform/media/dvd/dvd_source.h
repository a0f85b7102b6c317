// The DVD navigator source: reads the disc's blocks through a DvdNavigator on a thread of its
// own and delivers the elementary streams (MPEG-2 video; the active audio stream as AC-3, MPEG
// audio, LPCM or DTS) as whole frames, with time stamps made continuous across cells and
// program chains. Jumps ordered through the navigator flush what is queued downstream; stills
// hold the last picture until the navigator lets them end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <deque>
#include <vector>

#include "platform/base/mutex.h"
#include "platform/dvd/dvd_navigator.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/dvd/dvd_timeline.h"
#include "platform/media/dvd/subpicture.h"
#include "platform/media/render/video_overlay.h"
#include "platform/media/render/video_renderer.h"

inline constexpr CLSID CLSID_DvdNavigatorSource = MakeGuid("{8B1D6E2A-3F47-4C90-A5D8-1E6B7C2F9A34}");
inline constexpr IID IID_IDvdNavigatorSource = MakeGuid("{5C7E9A13-2B4D-4F86-9E1A-7D3C8B6F2E05}");

// What the DVD player asks of the source beyond the graph's interfaces.
struct IDvdNavigatorSource : IUnknown {
  // The navigator of the loaded disc (owned by the source), or null.
  virtual platform::dvd::DvdNavigator* Navigator() = 0;
  // Plays at `rate`: forwards when positive, backwards (by the first picture of each video
  // object unit) when negative. From `from` in the title being read when given (the picture on
  // show), else from where reading is: the new rate and the new place take effect together,
  // so nothing is read at the new rate from the old place.
  virtual HRESULT SetPlayRate(double rate, const std::optional<platform::dvd::DvdTimeCode>& from) = 0;
  // Why streaming stopped with an error (empty when it did not).
  virtual std::string StreamError() = 0;
  // The audio pin's stream format follows the audio stream with packet id `streamId`
  // (0x80+n AC-3, ...). S_FALSE when it already does; only while stopped, and the pin must be
  // connected again afterwards when it changed.
  virtual HRESULT FollowAudioStream(int streamId) = 0;
  virtual IPin* AudioPin() = 0;
  // The navigator's events whose pictures are on show by now (the reader works ahead of them).
  virtual std::vector<platform::dvd::DvdEvent> TakeDueEvents() = 0;
  // Where the picture on show is in its title (90 kHz), -1 when unknown.
  virtual std::int64_t PresentedTitleTicks() = 0;

 protected:
  ~IDvdNavigatorSource() = default;
};

namespace platform::media::dvd {
class StreamParser;
}

class CDvdNavigatorSource;

class CDvdOutputPin : public CBaseOutputPin {
 public:
  CDvdOutputPin(CDvdNavigatorSource* source, std::string name, CMediaType type);
  void SetType(CMediaType type) { type_ = std::move(type); }
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;

 private:
  CMediaType type_;
};

class CDvdNavigatorSource final : public CBaseFilter, public IFileSourceFilter, public IDvdNavigatorSource {
 public:
  CDvdNavigatorSource();
  ~CDvdNavigatorSource() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseFilter::AddRef(); }
  ULONG Release() override { return CBaseFilter::Release(); }

  int GetPinCount() override;
  CBasePin* GetPin(int index) override;
  HRESULT Pause() override;
  HRESULT Stop() override;

  // Opens the disc (a folder, an image or a device).
  HRESULT Load(const char* path, const CMediaType* mt) override;
  HRESULT GetCurFile(std::string* path, CMediaType* mt) override;

  platform::dvd::DvdNavigator* Navigator() override { return navigator_.get(); }
  HRESULT SetPlayRate(double rate, const std::optional<platform::dvd::DvdTimeCode>& from) override;
  std::string StreamError() override;
  HRESULT FollowAudioStream(int streamId) override;
  IPin* AudioPin() override { return audio_.get(); }
  std::vector<platform::dvd::DvdEvent> TakeDueEvents() override;
  std::int64_t PresentedTitleTicks() override;

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  void OnNavigatorJump(bool jumped);
  void StartStreaming();
  void StopStreaming();
  bool WaitForReader();
  void ReadLoop();
  bool CatchUpWithJumps(std::uint64_t* seen);
  void BeginSegment();
  void DeliverPack(const std::uint8_t* block, const platform::dvd::DvdReadResult& read);
  // Backward play: the unit's first picture, then the unit before it. False at the title's start.
  bool DeliverBackward(const std::uint8_t* block, const platform::dvd::DvdReadResult& read);
  std::int64_t PacketStart(std::int64_t pts) const;
  void DeliverFrame(CDvdOutputPin* pin, const std::uint8_t* data, int size, REFERENCE_TIME start, bool key);
  void DeliverHeldPicture();
  void HoldStill(int seconds, std::uint64_t seen);
  void WaitForCommand(std::uint64_t seen);
  void FailStreaming(HRESULT hr, const std::string& why);
  void EndProgram();
  void EndStreams();
  std::int64_t StreamNow();
  std::int64_t OutputTime(std::int64_t mediaTime) const;
  void CollectEvents(bool due);

  struct TimedEvent {
    platform::dvd::DvdEvent event;
    std::int64_t at;  // stream time; due once the clock reaches it
  };
  struct TitleMark {
    std::int64_t at;      // stream time where a unit begins
    std::int64_t ticks;   // its place in the title
    std::int64_t length;  // how long its pictures last (90 kHz); 0 for one picture held
  };
  std::int64_t PresentedTicksLocked(std::int64_t now) const REQUIRES(eventsMutex_);
  // Sub-pictures: the active stream's units, each shown from `at` until the next (or `stop`).
  struct ScheduledSubpicture {
    std::int64_t at, stop;
    std::shared_ptr<const platform::media::dvd::DecodedSubpicture> unit;
  };
  void DeliverSubpicture(std::span<const std::uint8_t> data, std::int64_t pts);
  void AttachOverlayToWindow();
  std::pair<std::uint64_t, QImage> OverlayImage();
  platform::media::dvd::SubpictureAssembler assembler_;
  std::int64_t assemblingBase_ = -1;  // media time (100 ns) of the unit being gathered
  int subpictureId_ = -1;
  platform::Mutex subpictureMutex_;
  std::deque<ScheduledSubpicture> subpictures_ GUARDED_BY(subpictureMutex_);
  std::shared_ptr<platform::media::OverlayFeed> overlayFeed_ = std::make_shared<platform::media::OverlayFeed>();
  bool overlayAttached_ = false;
  ComPtr<IVideoFrameProbe> probe_;  // the renderer showing the pictures (when there is one)
  // Overlay drawing (GUI thread): what the last image showed.
  struct OverlayKey {
    const void* unit = nullptr;
    platform::dvd::DvdHighlight highlight;
    bool operator==(const OverlayKey& o) const;
  };
  OverlayKey overlayKey_;
  std::uint64_t overlayGeneration_ = 0;
  QImage overlayImage_;

  platform::Mutex eventsMutex_;
  std::deque<TimedEvent> events_ GUARDED_BY(eventsMutex_);
  std::deque<TitleMark> marks_ GUARDED_BY(eventsMutex_);
  // Where the picture on show was when a jump or a new rate dropped the marks: it stays on
  // show until the first picture read after it is due.
  std::int64_t heldTicks_ GUARDED_BY(eventsMutex_) = -1;

  std::string path_;
  std::unique_ptr<platform::dvd::DvdNavigator> navigator_;
  std::unique_ptr<CDvdOutputPin> video_;
  std::unique_ptr<CDvdOutputPin> audio_;
  int audioCodec_ = 0;  // AVCodecID of the audio pin
  std::unique_ptr<platform::media::dvd::StreamParser> videoParser_;
  std::unique_ptr<platform::media::dvd::StreamParser> audioParser_;
  int audioStreamId_ = -1;
  platform::media::dvd::DvdTimeline timeline_;
  std::int64_t anchor_ = 0;  // stream time where the current rate began
  std::atomic<double> rate_{1.0};  // changes with a jump only
  std::optional<double> nextRate_ GUARDED_BY(wakeMutex_);  // taken by the next jump
  std::atomic<std::int64_t> lastNow_{0};
  std::int64_t backTime_ = 0;        // backward play: when the next picture shows
  std::int64_t backUnitLength_ = 0;  // and how long the unit it comes from lasts (100 ns)
  bool backUnitDone_ = true;

  platform::Mutex streamingMutex_;  // serialises start and stop
  bool streaming_ = false;
  std::thread reader_;
  std::atomic<bool> quit_{false};

  platform::Mutex wakeMutex_;
  std::condition_variable wake_;  // a jump, a still's end, or quitting
  std::atomic<std::uint64_t> jumps_{0};
  bool stillReleased_ GUARDED_BY(wakeMutex_) = false;
  bool flushPending_ GUARDED_BY(wakeMutex_) = false;       // a jump began a flush downstream that the reader ends
  bool readerDone_ GUARDED_BY(wakeMutex_) = true;
  platform::Mutex errorMutex_;
  std::string streamError_ GUARDED_BY(errorMutex_);
};
