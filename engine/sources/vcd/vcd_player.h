// CVcdPlayer: a Video CD ("disk:X:\" with MPEGAV) as a list of tracks, one played at a time
// through the file player over a fixed MPEG-1 splitter and decoder chain fed by
// CVcdFileSource; at each track's end the disc play mode decides what follows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/interface/player_types.h"
#include "engine/sources/dshow/dshow_player.h"

class CVcdPlayer : public CDShowPlayer {
 public:
  int Open(const char* address) override;
  int Play(int q) override;
  int Close(int q) override;
  int Previous(int q) override;
  int Next(int q) override;
  int GetChapterInfo(int title, int* count, int* current) override;
  int PlayChapter(int q, int title, int n) override;
  int SetPlayMode(int mode) override;
  int GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) override;
  int SetPosition(int q, int ms) override;
  int SeekBackward(int q, int seconds) override;
  int SeekForward(int q, int seconds) override;

  bool AddDecoderFilters(IGraphBuilder* graph) override;
  bool RenderSource(IGraphBuilder* graph, const char* path) override;

  int PlayTrack(int q, int n);

 private:
  // What the end of the current track leads to; true when the EndOfMedia goes to the client.
  bool OnTrackEnd();
  // Remembers where and when playback (re)started, to tell a track that played from one
  // that ended long before its time.
  void MarkStart();
  bool EndedWithoutProgress();

  std::optional<std::vector<std::string>> tracks_;
  int current_ = 0;
  int playMode_ = kDiscPlayNextThenStop;
  bool openingTrack_ = false;
  DWORD startTick_ = 0;
  int startPositionMs_ = 0;
};

IVMPlayer* CreateVcdPlayer();
