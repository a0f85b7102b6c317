// The graph manager: holds filters, connects them automatically, runs them on one clock,
// collects their events, seeks them, and answers the window, video, audio and frame-step
// interfaces for whichever filter offers them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/mutex.h"
#include "platform/base/sync.h"
#include "platform/media/core/interfaces.h"
#include "platform/media/graph/filter_registry.h"

inline constexpr CLSID CLSID_FilterGraph = MakeGuid("{E2B8A2D7-6C4B-4F1E-9A45-1D7C3E0B58F2}");

class CFilterGraph final : public IGraphBuilder,
                           public IMediaControl,
                           public IMediaEventEx,
                           public IMediaEventSink,
                           public IMediaSeeking,
                           public IVideoWindow,
                           public IBasicVideo,
                           public IBasicAudio,
                           public IVideoFrameStep {
 public:
  // A graph over the given registry (the process's registered filters by default).
  static ComPtr<IGraphBuilder> Create(const CFilterRegistry* registry = nullptr);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override;

  // IFilterGraph / IGraphBuilder
  HRESULT AddFilter(IBaseFilter* filter, const char* name) override;
  HRESULT RemoveFilter(IBaseFilter* filter) override;
  HRESULT EnumFilters(IEnumFilters** filters) override;
  HRESULT FindFilterByName(const char* name, IBaseFilter** filter) override;
  HRESULT ConnectDirect(IPin* output, IPin* input, const CMediaType* mt) override;
  HRESULT Reconnect(IPin* pin) override;
  HRESULT Disconnect(IPin* pin) override;
  HRESULT Connect(IPin* output, IPin* input) override;
  HRESULT Render(IPin* output) override;
  HRESULT RenderFile(const char* file, const char* playList) override;
  HRESULT Abort() override;

  // IMediaControl
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG timeoutMs, FILTER_STATE* state) override;

  // IMediaEventEx / IMediaEventSink
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) override;
  HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
  HRESULT WaitForCompletion(LONG timeoutMs, LONG* code) override;
  HRESULT SetNotifyWindow(OAHWND hwnd, LONG message, LONG_PTR instance) override;
  HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

  // IMediaSeeking
  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetCurrentPosition(LONGLONG* position) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;

  // IVideoWindow (forwarded)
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
  // IBasicVideo (forwarded)
  HRESULT GetVideoSize(LONG* width, LONG* height) override;
  HRESULT get_AvgTimePerFrame(REFERENCE_TIME* time) override;
  // IBasicAudio (forwarded)
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;
  // IVideoFrameStep (forwarded)
  HRESULT Step(DWORD frames, IUnknown* stepObject) override;
  HRESULT CanStep(LONG multiple, IUnknown* stepObject) override;
  HRESULT CancelStep() override;

 private:
  explicit CFilterGraph(const CFilterRegistry* registry);
  ~CFilterGraph();

  struct Entry {
    ComPtr<IBaseFilter> filter;
    std::string name;
  };
  struct Event {
    LONG code;
    LONG_PTR param1;
    LONG_PTR param2;
  };

  std::vector<ComPtr<IBaseFilter>> NewestFirst();
  std::vector<ComPtr<IBaseFilter>> DownstreamFirst();
  std::vector<ComPtr<IBaseFilter>> Renderers();
  std::vector<ComPtr<IMediaSeeking>> SeekingRenderers();
  template <typename T>
  ComPtr<T> FirstOffering(REFIID iid);

  HRESULT RenderPin(IPin* output, int depth);
  HRESULT RenderOutputsOf(IBaseFilter* filter, int depth);
  // Names the source being loaded (null: none), which an Abort tells; false once aborted.
  bool StartLoading(ComPtr<IAMOpenProgress> source);
  HRESULT TryRenderThrough(IPin* output, IBaseFilter* filter, int depth);
  HRESULT ConnectVia(IPin* output, IPin* input, int depth);
  std::string UniqueName(const char* name) REQUIRES(graphLock_);

  void QueueEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
  // Starts counting renderer ends anew; `clearAbort` also forgets an abort already queued.
  void ResetCompletion(bool clearAbort = true);
  void ClearAbort();
  REFERENCE_TIME ClockNow() REQUIRES(graphLock_);
  HRESULT PauseFilters();
  HRESULT RunFilters(REFERENCE_TIME start);
  HRESULT SeekRenderers(REFERENCE_TIME target);

  RefCount refs_{0};
  const CFilterRegistry* registry_;
  const int number_;  // names the graph in the log
  CCritSec graphLock_;
  std::vector<Entry> filters_ GUARDED_BY(graphLock_);  // in the order added

  FILTER_STATE state_ GUARDED_BY(graphLock_) = State_Stopped;
  ComPtr<IReferenceClock> clock_ GUARDED_BY(graphLock_);
  REFERENCE_TIME runStart_ GUARDED_BY(graphLock_) = 0;       // reference time of stream time 0
  std::atomic<REFERENCE_TIME> pausedStreamTime_{0};
  REFERENCE_TIME seekBase_ GUARDED_BY(graphLock_) = 0;       // media time of stream time 0
  bool seekPending_ GUARDED_BY(graphLock_) = false;          // seekBase_ is to be applied at the next pause from stopped
  double rate_ GUARDED_BY(graphLock_) = 1.0;

  // Abort: set once, never cleared; the source being loaded is told through its open progress.
  platform::Mutex abortMutex_;
  bool buildAborted_ GUARDED_BY(abortMutex_) = false;
  ComPtr<IAMOpenProgress> loading_ GUARDED_BY(abortMutex_);

  platform::Mutex eventMutex_;
  std::condition_variable eventCv_;
  std::deque<Event> events_ GUARDED_BY(eventMutex_);
  std::set<IBaseFilter*> renderersToComplete_ GUARDED_BY(eventMutex_);
  std::set<IBaseFilter*> completed_ GUARDED_BY(eventMutex_);
  bool completeQueued_ GUARDED_BY(eventMutex_) = false;
  bool aborted_ GUARDED_BY(eventMutex_) = false;   // EC_ERRORABORT queued since the last start or seek
  bool finished_ GUARDED_BY(eventMutex_) = false;  // completion or abort, for WaitForCompletion
  LONG finishCode_ GUARDED_BY(eventMutex_) = 0;
  HWND notifyWindow_ GUARDED_BY(eventMutex_) = nullptr;
  UINT notifyMessage_ GUARDED_BY(eventMutex_) = 0;
  LONG_PTR notifyInstance_ GUARDED_BY(eventMutex_) = 0;
};
