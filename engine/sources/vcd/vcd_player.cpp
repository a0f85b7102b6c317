/*
 * Plays a Video CD as a numbered track list. Open collects the MPEGAV .dat files under the drive
 * root as file addresses, and PlayTrack opens one of them through the base file player, whose
 * graph is built from the fixed MPEG-1 filter chain and a CVcdFileSource. GetEvent watches for end
 * of media and, depending on the play mode, moves to another track, repeats, stops with an error
 * or passes the event on. Seeks and track starts record a start time and position so that a track
 * ending far too early can be recognised.
 */
#include "engine/sources/vcd/vcd_player.h"

#include <strings.h>

#include <cstring>

#include "engine/graph/media_module.h"
#include "engine/sources/vcd/vcd_file_source.h"
#include "engine/sources/vcd/vcd_track_list.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/disc/disc_file_view.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/graph/filter_registry.h"

namespace {

// Returns the first pin that reports an output direction, or an empty pointer when enumeration
// fails or no such pin exists.
ComPtr<IPin> FirstOutputPin(IBaseFilter* filter) {
  ComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Put()))) return {};
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    // Attach takes over the reference Next returned, so each skipped pin is released when held
    // goes out of scope.
    ComPtr<IPin> held = ComPtr<IPin>::Attach(pin);
    PIN_DIRECTION direction;
    if (SUCCEEDED(held->QueryDirection(&direction)) && direction == PINDIR_OUTPUT) return held;
  }
  return {};
}
}  // namespace

int CVcdPlayer::Open(const char* address) {
  // Needs "disk:" in any case plus at least three more characters; for "disk:E:\" the root is the
  // three characters "E:\".
  if (!address || std::strlen(address) <= 7 || strncasecmp(address, "disk:", 5) != 0) return kPlayerBadArgument;
  // Close(0) here runs outside a track change, so it also drops any previous track list.
  Close(0);
  const std::string root(address + 5, 3);
  std::vector<std::string> names;
  for (const auto& entry : platform::disc::FindDiscEntries(root + "MPEGAV\\*.dat"))
    if (!entry.isFolder) names.push_back(entry.name);
  // The list is kept even when empty, so later track calls find no valid number.
  tracks_ = VcdTrackAddresses(root, std::move(names));
  current_ = 0;
  if (tracks_->empty()) MORVANE_LOG(engine, Error, "Video CD %s: no MPEGAV track files", root.c_str());
  return tracks_->empty() ? kPlayerFailed : kPlayerOk;
}

// Before any track has been started, Play starts track 1; after that it resumes the current track.
int CVcdPlayer::Play(int q) { return current_ > 0 ? CDShowPlayer::Play(q) : PlayTrack(q, 1); }

int CVcdPlayer::PlayTrack(int q, int n) {
  if (!tracks_ || n < 1 || n > static_cast<int>(tracks_->size())) return kPlayerNotNow;
  // A nonzero q only checks that the track number is valid.
  if (q) return kPlayerOk;
  current_ = n;
  // A track that cannot be opened is reported; Next and Previous step past it. (The file
  // player's Open closes the old track through Close, which must keep the list.)
  openingTrack_ = true;
  // Track n is stored at index n - 1; current_ is already set, so a failed open still leaves it on
  // that track.
  const int opened = CDShowPlayer::Open((*tracks_)[n - 1].c_str());
  openingTrack_ = false;
  if (opened != kPlayerOk) return kPlayerFailed;
  // Recording the start after Play gives EndedWithoutProgress the position that playback really
  // begins from.
  CDShowPlayer::Play(0);
  MarkStart();
  PostEvent(kEventCategoryNotify, kEventMediaChanged);
  return kPlayerOk;
}

int CVcdPlayer::Close(int q) {
  const int result = CDShowPlayer::Close(q);
  // Only a close with q zero from outside PlayTrack forgets the list.
  if (q == 0 && !openingTrack_) {
    tracks_.reset();
    current_ = 0;
  }
  return result;
}

int CVcdPlayer::Previous(int q) { return current_ <= 1 ? kPlayerNotNow : PlayTrack(q, current_ - 1); }

int CVcdPlayer::Next(int q) {
  // At the last track, or with no list, there is nothing to step to.
  if (!tracks_ || current_ >= static_cast<int>(tracks_->size())) return kPlayerNotNow;
  return PlayTrack(q, current_ + 1);
}

int CVcdPlayer::GetChapterInfo(int, int* count, int* current) {
  if (!tracks_) return kPlayerNotNow;
  if (count) *count = static_cast<int>(tracks_->size());
  if (current) *current = current_;
  return kPlayerOk;
}

int CVcdPlayer::PlayChapter(int q, int, int n) { return PlayTrack(q, n); }

int CVcdPlayer::SetPlayMode(int mode) {
  playMode_ = mode;
  return kPlayerOk;
}

void CVcdPlayer::MarkStart() {
  startTick_ = GetTickCount();
  // An unknown position counts as the track's start.
  if (CDShowPlayer::GetPosition(&startPositionMs_) != kPlayerOk) startPositionMs_ = 0;
}

// A track that ends in less than half the time left when it (re)started did not really
// play (its data cannot be read): starting it again would end at once again.
bool CVcdPlayer::EndedWithoutProgress() {
  // A 60000 ms track started at 0 that ends after 20 s gives 40000 < 60000, so no progress; ending
  // after 40 s counts as played. DWORD subtraction keeps the elapsed time right across a tick
  // counter wrap.
  int duration = 0;
  if (CDShowPlayer::GetDuration(&duration) != kPlayerOk) return false;
  const long long left = static_cast<long long>(duration) - startPositionMs_;
  return static_cast<long long>(GetTickCount() - startTick_) * 2 < left;
}

int CVcdPlayer::SetPosition(int q, int ms) {
  const int result = CDShowPlayer::SetPosition(q, ms);
  // Only a performed seek (q zero) restarts the progress measure, since the time left has changed.
  if (result == kPlayerOk && !q) MarkStart();
  return result;
}

int CVcdPlayer::SeekBackward(int q, int seconds) {
  const int result = CDShowPlayer::SeekBackward(q, seconds);
  if (result == kPlayerOk && !q) MarkStart();
  return result;
}

int CVcdPlayer::SeekForward(int q, int seconds) {
  const int result = CDShowPlayer::SeekForward(q, seconds);
  if (result == kPlayerOk && !q) MarkStart();
  return result;
}

bool CVcdPlayer::OnTrackEnd() {
  // Measured before any track change, because PlayTrack resets the start mark.
  const bool noProgress = EndedWithoutProgress();
  switch (playMode_) {
    case kDiscPlayNextThenStop:
      // The end reaches the client only when there is no next track; a next track that fails to
      // open swallows it.
      return Next(0) == kPlayerNotNow;
    case kDiscPlayRepeatTrack:
      if (noProgress) {
        // Reported once; the track stops.
        CDShowPlayer::Close(0);
        PostEvent(kEventCategoryError, kEventPlaybackError);
        return false;
      }
      // Restarting the same track also resets the start mark through PlayTrack.
      PlayTrack(0, current_);
      return false;
    case kDiscPlayWrap:
      // Only a failed last track stops the wrap; a stalled earlier track is followed by the next
      // one.
      if (noProgress && current_ == static_cast<int>(tracks_->size())) {
        CDShowPlayer::Close(0);
        PostEvent(kEventCategoryError, kEventPlaybackError);
        return false;
      }
      // Past the last track, playback returns to track 1.
      if (Next(0) == kPlayerNotNow) PlayTrack(0, 1);
      return false;
    default:
      // Other modes pass the end of media to the caller unchanged.
      return true;
  }
}

int CVcdPlayer::GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) {
  for (;;) {
    int c = 0, k = 0;
    std::intptr_t p = 0;
    if (CDShowPlayer::GetEvent(&c, &k, &p, timeoutMs) != kPlayerOk) return kPlayerFailed;
    // An end of media handled by OnTrackEnd is not returned; the loop waits for the next event
    // instead. A failing base GetEvent ends the call with kPlayerFailed.
    if (k != kEventEndOfMedia || !tracks_ || OnTrackEnd()) {
      if (category) *category = c;
      if (code) *code = k;
      if (param) *param = p;
      return kPlayerOk;
    }
  }
}

bool CVcdPlayer::AddDecoderFilters(IGraphBuilder* graph) {
  const struct {
    const CLSID& clsid;
    const char* name;
  } chain[] = {
      {CLSID_Mpeg1StreamSplitter, "MPEG-1 Stream Splitter"},
      {CLSID_Mpeg1VideoDecoder, "MPEG-1 Video Decoder"},
      {CLSID_Mpeg1AudioDecoder, "MPEG-1 Audio Decoder"},
  };
  // The standard filters are registered before the registry is asked to create them.
  engine::graph::RegisterStandardFilters();
  for (const auto& filter : chain) {
    ComPtr<IBaseFilter> created = CFilterRegistry::Default().Create(filter.clsid);
    // Stops at the first filter that cannot be created or added; filters added before it stay in
    // the graph.
    if (!created || FAILED(graph->AddFilter(created.Get(), filter.name))) return false;
  }
  return true;
}

bool CVcdPlayer::RenderSource(IGraphBuilder* graph, const char* path) {
  // The source joins the graph before Load opens the track file, and a failed load leaves it
  // there.
  ComPtr<CVcdFileSource> source(new CVcdFileSource());
  if (FAILED(graph->AddFilter(source.Get(), CVcdFileSource::kName))) return false;
  if (FAILED(source->Load(path, nullptr))) return false;
  ComPtr<IPin> output = FirstOutputPin(source.Get());
  return !output || SUCCEEDED(graph->Render(output.Get()));
}

IVMPlayer* CreateVcdPlayer() { return CreatePlayerObject<CVcdPlayer>(); }
