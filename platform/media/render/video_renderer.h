// The video renderer: shows 32-bit RGB pictures in a Qt widget.
//
// The widget is made only when the graph first pauses or runs, on the thread of the
// QApplication (graphs built elsewhere for media information never touch Qt). With an owner
// (put_Owner) it is a child widget of the owner's widget, so the owner's other children can
// lie on top of it; without one it is a top-level window. An owner handle names a window of
// the window framework (its registered target gives the widget), or whatever a resolver set
// with SetVideoOwnerResolver turns it into.
// Mouse and key input over the picture is posted to the message-drain window.
#pragma once

#include <QImage>
#include <QPointer>

#include <atomic>
#include <functional>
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
}  // namespace platform::media

inline constexpr CLSID CLSID_VideoRenderer = MakeGuid("{2D6F8B14-A93C-4E57-8B0D-F41C6E92A370}");

// What the renderer shows, for tests and measurements.
inline constexpr IID IID_IVideoFrameProbe = MakeGuid("{B5A2C6E1-0F73-4D98-A61E-8C3D29F7B40A}");
struct IVideoFrameProbe : IUnknown {
  virtual LONG PresentedCount() = 0;
  virtual QImage CurrentImage() = 0;
  virtual QWidget* Widget() = 0;

 protected:
  ~IVideoFrameProbe() = default;
};

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;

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
  QImage CurrentImage() override;
  QWidget* Widget() override;

  // Called by the widget for input over the picture.
  void ForwardInput(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  void Present(IMediaSample* sample);
  // A picture of 32-bit RGB pixels; it keeps `sample` until its last copy is gone.
  static platform::media::VideoPicture PictureOfPixels(IMediaSample* sample, const CMediaType& mt);
  void ApplyWindowState();
  // Runs `fn` on the widget's thread (now when already there).
  void OnGuiThread(std::function<void()> fn, bool wait);

  std::mutex mutex_;
  QPointer<platform::media::VideoWidget> widget_;
  platform::media::VideoPicture picture_;
  std::atomic<LONG> presented_{0};
  OAHWND owner_ = 0;
  OAHWND drain_ = 0;
  LONG style_ = 0;
  LONG visible_ = OATRUE;
  RECT position_{0, 0, 0, 0};
  bool positionSet_ = false;
  bool fullScreen_ = false;
  bool cursorHidden_ = false;
};
