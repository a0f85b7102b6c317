// Common base of the source players that play through a filter graph (the file player and the
// DVD player): the graph's control, event, window and sound interfaces, the video window's
// owner, the notify window, and the player operations that only ask those interfaces.
#pragma once

#include "engine/source_base/media_player_base.h"
#include "platform/media/core/interfaces.h"

class CGraphPlayerBase : public CMediaPlayerBase {
 public:
  int GetVideoSize(int* width, int* height) override;
  int HasVideo(int* yes) override;
  int HasAudio(int* yes) override;
  int IsFullScreen(int* on) override;
  int SetFullScreen(int on) override;
  int SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) override;

 protected:
  // True while a graph is open.
  virtual bool HasMedia() const = 0;
  void PostEvent(int category, int code, std::intptr_t param = 0);

  // Takes the control, event, window, picture and sound interfaces of graph_; false when one
  // is missing.
  bool TakeGraphInterfaces();
  // Stops the graph, lets go of the notify and owner windows (the video window hidden first)
  // and releases the graph and its interfaces.
  void ReleaseGraph();
  // Puts the video window into `owner` with `style`, its messages going there too; false
  // when the window refuses one of them.
  bool PlaceVideoWindow(HWND owner, LONG style);
  // The notify window set before the graph was built, given to the new graph.
  void RestoreNotifyWindow();
  // The graph's frame stepper when it can step a picture now, else null.
  ComPtr<IVideoFrameStep> FrameStepper();

  ComPtr<IGraphBuilder> graph_;
  ComPtr<IMediaControl> control_;
  ComPtr<IMediaEventEx> events_;
  ComPtr<IVideoWindow> window_;
  ComPtr<IBasicVideo> video_;
  ComPtr<IBasicAudio> audio_;

  HWND owner_ = nullptr;
  HWND notifyWindow_ = nullptr;
  UINT notifyMessage_ = 0;
  LPARAM notifyParam_ = 0;
};
