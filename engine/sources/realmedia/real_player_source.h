// CRealPlayerSource: plays .rm, .ra and .rt files through the outside engine module,
// loaded at Open and freed at Close. The module reports through a CRealClientContext.
#pragma once

#include <atomic>
#include <mutex>

#include "engine/source_base/media_player_base.h"
#include "engine/sources/realmedia/real_client_context.h"
#include "engine/sources/realmedia/real_engine_library.h"
#include "platform/base/mutex.h"

class CRealPlayerSource final : public CMediaPlayerBase, private IRealClientHost {
 public:
  CRealPlayerSource();
  ~CRealPlayerSource() override;

  int Open(const char* address) override;
  int Play(int q) override;
  int Pause(int q) override;
  int Close(int q) override;
  int SeekBackward(int q, int seconds) override;
  int SeekForward(int q, int seconds) override;
  int GetDuration(int* ms) override;
  int GetPosition(int* ms) override;
  int SetPosition(int q, int ms) override;
  int SetVideoOwner(HWND owner) override;
  int SetVideoRect(int x, int y, int w, int h) override;
  int GetVideoSize(int* width, int* height) override;
  int HideCursor(int hide) override;
  int GetState(int* state) override;
  int SetRate(int q, int rateCode) override;
  int GetRate(int* rateCode) override;
  int HasVideo(int* yes) override;
  int GetMediaInfo(const char* address, MediaInfo* info) override;
  int GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) override;
  int SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) override;
  int GrabFrame(int q, int ms, IVMFrame** frame) override;

 private:
  // IRealClientHost (called from the module's threads too)
  void PostPlayerEvent(int category, int code) override;
  HWND VideoOwner() const override { return owner_.load(); }

  bool HasMedia() const { return state_ != kStateNoMedia; }
  void SetState(int state);
  // Begin / pause of the outside player with the state and rate that follow.
  int Begin();
  int PauseOutside();
  int Seek(long long ms);
  // Lets go of whatever the outside engine gave, whatever the state: sink, context, player,
  // engine, library.
  void ReleaseAll();
  ComPtr<CRealClientContext> Context() const;

  CRealEngineLibrary library_;
  IRealEngine* engine_ = nullptr;
  ComPtr<IRealPlayer> player_;
  ComPtr<IRealErrorSinkControl> errorSinkControl_;
  ComPtr<IRealErrorSink> errorSink_;
  mutable platform::Mutex contextMutex_;  // for GetMediaInfo from other threads
  ComPtr<CRealClientContext> context_ GUARDED_BY(contextMutex_);

  std::atomic<int> state_{kStateNoMedia};
  std::atomic<HWND> owner_{nullptr};
  HWND notifyWindow_ = nullptr;
  UINT notifyMessage_ = 0;
  LPARAM notifyParam_ = 0;
};

IVMPlayer* CreateRealPlayerSource();
