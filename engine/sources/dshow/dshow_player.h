// CDShowPlayer: plays any file or address no other source claims through a filter graph,
// with the audio tap in the playback graph and a second, silent graph of the same file
// whose frame capture filter delivers pictures for GrabFrame.
#pragma once

#include <mutex>
#include <string>

#include "engine/source_base/graph_player_base.h"
#include "engine/filters/audio_tap_filter.h"
#include "engine/filters/frame_capture_filter.h"
#include "platform/base/mutex.h"
#include "platform/media/core/interfaces.h"

class CDShowPlayer : public CGraphPlayerBase {
 public:
  CDShowPlayer();
  ~CDShowPlayer() override;

  int Open(const char* address) override;
  int Play(int q) override;
  int Pause(int q) override;
  int Close(int q) override;
  int StepFrame(int q) override;
  int SeekBackward(int q, int seconds) override;
  int SeekForward(int q, int seconds) override;
  int GetDuration(int* ms) override;
  int GetPosition(int* ms) override;
  int SetPosition(int q, int ms) override;
  int SetVideoOwner(HWND owner) override;
  int SetVideoRect(int x, int y, int w, int h) override;
  int ShowVideo(int visible) override;
  int HideCursor(int hide) override;
  int GetState(int* state) override;
  int SetRate(int q, int rateCode) override;
  int GetRate(int* rateCode) override;
  int SetChannelMode(int q, int mode) override;
  int GetChannelMode(int* mode) override;
  int SetSpectrumCallback(int q, int windowMs, int intervalMs, int kind, int barCount, int maxHeight,
                          SpectrumCallback callback, void* user) override;
  int SetEqualizer(int q, int preamp, const int* bands, int count) override;
  int GetMediaInfo(const char* address, MediaInfo* info) override;
  int GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) override;
  int GrabFrame(int q, int ms, IVMFrame** frame) override;
  void CancelOpen() override;

  // Adds filters before the file is rendered; here none.
  virtual bool AddDecoderFilters(IGraphBuilder* graph);
  // Builds the graph for the file; here the graph's RenderFile.
  virtual bool RenderSource(IGraphBuilder* graph, const char* path);

 protected:
  bool HasMedia() const override { return state_ != kStateNoMedia; }
  void SetState(int state);

 private:
  bool BuildGraph(const std::string& path);
  void BuildCaptureGraph(const std::string& path);
  void ReleaseAll();
  int SeekTo(LONGLONG position);
  int DescribeGraph(IGraphBuilder* graph, MediaInfo* info);
  // The open graph for callers on other threads: a counted reference taken under the lock,
  // so Close on the client thread cannot free it while they read it.
  ComPtr<IGraphBuilder> SharedGraph() const;
  void ShareGraph(ComPtr<IGraphBuilder> graph);

  // The graph being built, for CancelOpen on another thread; false once the open is cancelled.
  bool BeginBuilding(ComPtr<IGraphBuilder> graph);
  bool EndBuilding();

  platform::Mutex openMutex_;
  bool openCancelled_ GUARDED_BY(openMutex_) = false;
  ComPtr<IGraphBuilder> buildingGraph_ GUARDED_BY(openMutex_);

  mutable platform::Mutex sharedGraphMutex_;
  ComPtr<IGraphBuilder> sharedGraph_ GUARDED_BY(sharedGraphMutex_);  // graph_ while media is open
  ComPtr<IMediaSeeking> seeking_;
  ComPtr<IAudioTapControl> tap_;
  ComPtr<IGraphBuilder> captureGraph_;
  ComPtr<CFrameCaptureFilter> capture_;

  int state_ = kStateNoMedia;
  int rateCode_ = kRateNormal;
  int channelMode_ = kChannelStereo;
  int rect_[4] = {0, 0, 0, 0};
};

IVMPlayer* CreateDShowPlayer();
