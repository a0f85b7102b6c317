// Common base of the engine object and every source player: identity, reference count,
// an event queue, and "not supported" (3) for every player operation.
#pragma once

#include <new>
#include <utility>

#include "engine/interface/ivm_player.h"
#include "engine/interface/player_event_queue.h"
#include "platform/base/com.h"

// Every slot of IVMPlayer gets a body here. A source player overrides only the slots it supports
// and inherits identity and counting unchanged.
class CMediaPlayerBase : public IVMPlayer {
 public:
  CMediaPlayerBase() = default;
  ~CMediaPlayerBase() override = default;
  // Copying is deleted because each object deletes itself when its own count runs out; a copy
  // would share nothing with the original's count.
  CMediaPlayerBase(const CMediaPlayerBase&) = delete;
  CMediaPlayerBase& operator=(const CMediaPlayerBase&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;  // sources may answer more interfaces
  // AddRef and Release are final, so counting and self-deletion work the same for every player and
  // for CreatePlayerObject.
  ULONG AddRef() final;
  ULONG Release() final;

  // Each default returns kPlayerNotSupported (3) without touching its output arguments; the test
  // checks that an int output stays 0 and a frame pointer stays null.
  int Open(const char*) override { return kPlayerNotSupported; }
  int Play(int) override { return kPlayerNotSupported; }
  int Pause(int) override { return kPlayerNotSupported; }
  int Close(int) override { return kPlayerNotSupported; }
  int StepFrame(int) override { return kPlayerNotSupported; }
  int Previous(int) override { return kPlayerNotSupported; }
  int Next(int) override { return kPlayerNotSupported; }
  int SeekBackward(int, int) override { return kPlayerNotSupported; }
  int SeekForward(int, int) override { return kPlayerNotSupported; }
  int GetDuration(int*) override { return kPlayerNotSupported; }
  int GetPosition(int*) override { return kPlayerNotSupported; }
  int SetPosition(int, int) override { return kPlayerNotSupported; }
  int SetVideoOwner(HWND) override { return kPlayerNotSupported; }
  int SetVideoRect(int, int, int, int) override { return kPlayerNotSupported; }
  int ShowVideo(int) override { return kPlayerNotSupported; }
  int GetVideoSize(int*, int*) override { return kPlayerNotSupported; }
  int HideCursor(int) override { return kPlayerNotSupported; }
  int GetState(int*) override { return kPlayerNotSupported; }
  int SetRate(int, int) override { return kPlayerNotSupported; }
  int GetRate(int*) override { return kPlayerNotSupported; }
  // Counting Open as slot 3, as the test does, each ReservedNN falls at position NN in this list.
  // For example, Reserved23 follows GetRate at 22, and Reserved45 follows SetNotifyWindow at 44.
  int Reserved23(int, int) override { return kPlayerNotSupported; }
  int Reserved24(int) override { return kPlayerNotSupported; }
  int SetVolume(int, int) override { return kPlayerNotSupported; }
  int GetVolume(int*) override { return kPlayerNotSupported; }
  int HasVideo(int*) override { return kPlayerNotSupported; }
  int HasAudio(int*) override { return kPlayerNotSupported; }
  int GetFileTypeCounts(int*, int*) override { return kPlayerNotSupported; }
  int GetFileTypeInfo(int, int*, char*, int, int*, char*, int, int*) override {
    return kPlayerNotSupported;
  }
  int EnumCdDrives(int*, char*, int, int*) override { return kPlayerNotSupported; }
  int IsFullScreen(int*) override { return kPlayerNotSupported; }
  int SetFullScreen(int) override { return kPlayerNotSupported; }
  int GetTitleInfo(int*, int*) override { return kPlayerNotSupported; }
  int GetChapterInfo(int, int*, int*) override { return kPlayerNotSupported; }
  int PlayChapter(int, int, int) override { return kPlayerNotSupported; }
  int GetDiscType(const char*, int*) override { return kPlayerNotSupported; }
  int SetChannelMode(int, int) override { return kPlayerNotSupported; }
  int GetChannelMode(int*) override { return kPlayerNotSupported; }
  int SetSpectrumCallback(int, int, int, int, int, int, SpectrumCallback, void*) override {
    return kPlayerNotSupported;
  }
  int SetEqualizer(int, int, const int*, int) override { return kPlayerNotSupported; }
  int GetMediaInfo(const char*, MediaInfo*) override { return kPlayerNotSupported; }
  int GetEvent(int*, int*, std::intptr_t*, int) override { return kPlayerNotSupported; }
  int SetNotifyWindow(HWND, UINT, LPARAM) override { return kPlayerNotSupported; }
  int Reserved45(int) override { return kPlayerNotSupported; }
  int GrabFrame(int, int, IVMFrame**) override { return kPlayerNotSupported; }
  int SetPlayMode(int) override { return kPlayerNotSupported; }
  int SelectAtPosition(int, int) override { return kPlayerNotSupported; }
  int ActivateAtPosition(int, int) override { return kPlayerNotSupported; }
  int SelectRelativeButton(int, int) override { return kPlayerNotSupported; }
  int ActivateButton(int) override { return kPlayerNotSupported; }
  int GetSubpictureInfo(int*, int*, int*) override { return kPlayerNotSupported; }
  int SelectSubpicture(int, int, int) override { return kPlayerNotSupported; }
  int GetSubpictureLanguage(int, int*, char*, int) override { return kPlayerNotSupported; }
  int GetAudioStreamInfo(int*, int*) override { return kPlayerNotSupported; }
  int SelectAudioStream(int, int) override { return kPlayerNotSupported; }
  int GetAudioStreamLanguage(int, int*, char*, int) override { return kPlayerNotSupported; }
  int GetAngleInfo(int*, int*) override { return kPlayerNotSupported; }
  int SelectAngle(int, int) override { return kPlayerNotSupported; }
  int Reserved60(int, int) override { return kPlayerNotSupported; }
  int Reserved61(int) override { return kPlayerNotSupported; }
  int Reserved62(int, int, int, int) override { return kPlayerNotSupported; }
  int SetClosedCaptions(int, int) override { return kPlayerNotSupported; }
  int GetClosedCaptions(int*) override { return kPlayerNotSupported; }
  int MenuCommand(int, int) override { return kPlayerNotSupported; }

  // The current reference count (for the process-wide engine pointer's liveness check).
  ULONG ReferenceCount() const { return refCount_.Value(); }

  // Added after the interface's slots, for the engine object: from any thread, asks an Open
  // under way on another thread (a network address that is slow to answer) to give up as soon
  // as it can; that Open then fails. The default cannot: the Open runs on to its end.
  virtual void CancelOpen() {}

 protected:
  // Subclasses post and read their events through this queue; there is one queue per player
  // object.
  CPlayerEventQueue& EventQueue() { return eventQueue_; }

 private:
  CPlayerEventQueue eventQueue_;
  // The count starts at zero, so a player built with plain new has no reference until someone
  // calls AddRef; CreatePlayerObject supplies the first one.
  RefCount refCount_{0};
};

// Factory shape of every source player: a new object with one reference, or null.
template <typename Player, typename... Args>
IVMPlayer* CreatePlayerObject(Args&&... args) {
  // The nothrow new yields null when allocation fails. In that case no AddRef is made and null is
  // returned; otherwise the caller receives a count of 1 and owns that reference.
  auto* player = new (std::nothrow) Player(std::forward<Args>(args)...);
  if (player != nullptr) player->AddRef();
  return player;
}
