// The video renderer: shows 32-bit RGB pictures in a Qt widget.
//
// The widget is made only when the graph first pauses or runs, on the thread of the
// QApplication (graphs built elsewhere for media information never touch Qt). Only that
// thread touches the widget: the client's calls and the streaming thread store the window
// state and the newest picture under a lock and queue work for the GUI thread; the queued
// work holds the shared state, not the renderer, so it may run after the renderer is gone.
// With an owner
// (put_Owner) it is a child widget of the owner's widget, so the owner's other children can
// lie on top of it; without one it is a top-level window. An owner handle names a window of
// the window framework (its registered target gives the widget), or whatever a resolver set
// with SetVideoOwnerResolver turns it into.
// Mouse and key input over the picture is posted to the message-drain window.
#pragma once

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/media/base/base_renderer.h"
#include "platform/media/render/video_picture.h"

class QWidget;

namespace platform::media {
class VideoWidget;
// Turns an owner handle into the widget that parents the video (null: unknown handle).
// Replaces the default lookup through the window registry.
using VideoOwnerResolver = std::function<QWidget*(HWND)>;
void SetVideoOwnerResolver(VideoOwnerResolver resolver);
// The widget for an owner handle: the resolver's answer (called without any lock held), or
// else the registered window's widget. GUI thread only.
QWidget* ResolveVideoOwner(HWND owner);
}  // namespace platform::media

inline constexpr CLSID CLSID_VideoRenderer = MakeGuid("{2D6F8B14-A93C-4E57-8B0D-F41C6E92A370}");

// What the renderer shows, for tests and measurements.
inline constexpr IID IID_IVideoFrameProbe = MakeGuid("{B5A2C6E1-0F73-4D98-A61E-8C3D29F7B40A}");
struct IVideoFrameProbe : IUnknown {
  virtual LONG PresentedCount() = 0;
  // Waits until more than `count` pictures have been presented; false after `timeoutMs`.
  virtual bool WaitForPresented(LONG count, DWORD timeoutMs) = 0;
  virtual QImage CurrentImage() = 0;
  virtual QWidget* Widget() = 0;
  // Stream time (100 ns) of the picture shown last: the one in the window once the renderer
  // has one (the window takes a presented picture a moment later, on its own thread), else
  // the one presented last; -1 before the first with a time.
  virtual REFERENCE_TIME PresentedStart() = 0;

 protected:
  ~IVideoFrameProbe() = default;
};

class CVideoRenderer final : public CBaseRenderer,
                             public IVideoWindow,
                             public IBasicVideo,
                             public IVideoFrameStep,
                             public IVideoFrameProbe {
 public:
  CVideoRenderer();
  ~CVideoRenderer() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseRenderer::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseRenderer::AddRef(); }
  ULONG Release() override { return CBaseRenderer::Release(); }

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  void OnReceiveFirstSample(IMediaSample* sample) override;
  void OnStartStreaming() override;

  // IVideoWindow
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT get_Owner(OAHWND* owner) override;
  HRESULT put_WindowStyle(LONG style) override;
  HRESULT get_WindowStyle(LONG* style) override;
  HRESULT put_MessageDrain(OAHWND drain) override;
  HRESULT get_MessageDrain(OAHWND* drain) override;
  HRESULT put_Visible(LONG visible) override;
  HRESULT get_Visible(LONG* visible) override;
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
  HRESULT put_FullScreenMode(LONG mode) override;
  HRESULT get_FullScreenMode(LONG* mode) override;
  HRESULT SetWindowForeground(LONG focus) override;
  HRESULT HideCursor(LONG hide) override;
  HRESULT IsCursorHidden(LONG* hidden) override;
  // IBasicVideo
  HRESULT GetVideoSize(LONG* width, LONG* height) override;
  HRESULT get_AvgTimePerFrame(REFERENCE_TIME* time) override;
  // IVideoFrameStep
  HRESULT Step(DWORD frames, IUnknown*) override { return CBaseRenderer::Step(frames); }
  HRESULT CanStep(LONG, IUnknown*) override { return CBaseRenderer::CanStep() ? S_OK : S_FALSE; }
  HRESULT CancelStep() override { return CBaseRenderer::CancelStep(); }
  // IVideoFrameProbe
  LONG PresentedCount() override { return presented_; }
  REFERENCE_TIME PresentedStart() override;
  bool WaitForPresented(LONG count, DWORD timeoutMs) override;
  QImage CurrentImage() override;
  QWidget* Widget() override;  // GUI thread only

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  struct Link;

  void Present(IMediaSample* sample);
  // A picture of 32-bit RGB pixels; it keeps `sample` until its last copy is gone.
  static platform::media::VideoPicture PictureOfPixels(IMediaSample* sample, const CMediaType& mt);
  // Stores a change of the window state and has the GUI thread apply it.
  template <typename Change>
  void ChangeWindowState(Change change);

  std::shared_ptr<Link> link_;
  std::atomic<LONG> presented_{0};
  std::atomic<REFERENCE_TIME> presentedStart_{-1};
  std::mutex presentedMutex_;  // only for waits on presentedCv_ (the counts above are atomic)
  std::condition_variable presentedCv_;
};
