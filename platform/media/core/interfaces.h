// The filter-graph interfaces: filters, pins, samples, graph control, events, seeking, clock,
// and the window, video, audio and frame-step interfaces that a graph answers.
#pragma once

#include <string>
#include <vector>

#include "platform/base/com.h"
#include "platform/base/guid.h"
#include "platform/base/win_types.h"
#include "platform/media/core/media_types.h"

using OAHWND = std::intptr_t;
using LONG_PTR = std::intptr_t;
inline constexpr LONG OATRUE = -1;
inline constexpr LONG OAFALSE = 0;

enum FILTER_STATE : int { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION : int { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Results of graph operations.
constexpr HRESULT VFW_S_PARTIAL_RENDER = 0x00040242;
constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204u);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT VFW_E_NOT_COMMITTED = static_cast<HRESULT>(0x80040211u);
constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217u);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022Au);
constexpr HRESULT VFW_E_NO_CLOCK = static_cast<HRESULT>(0x80040213u);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x8004028Bu);
constexpr HRESULT VFW_E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);

// Event codes of the graph's event interface.
// The stop of a segment that runs to the end of its stream.
inline constexpr REFERENCE_TIME kOpenSegmentStop = INT64_MAX;

constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_USERABORT = 0x02;
constexpr LONG EC_ERRORABORT = 0x03;
constexpr LONG EC_PAUSED = 0x0E;
constexpr LONG EC_STEP_COMPLETE = 0x24;
// Our own: after an EC_ERRORABORT (which no EC_COMPLETE follows), every renderer has played
// what still reached it. A client that plays on after an abort ends there.
constexpr LONG EC_ABORTED_STREAMS_ENDED = 0x8001;

// Seeking flags (the low two bits choose how a position is given).
constexpr DWORD AM_SEEKING_NoPositioning = 0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 1;
constexpr DWORD AM_SEEKING_RelativePositioning = 2;
constexpr DWORD AM_SEEKING_IncrementalPositioning = 3;
constexpr DWORD AM_SEEKING_PositioningBitsMask = 3;
constexpr DWORD AM_SEEKING_SeekToKeyFrame = 4;
// Capabilities.
constexpr DWORD AM_SEEKING_CanSeekAbsolute = 0x1;
constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x8;
constexpr DWORD AM_SEEKING_CanGetDuration = 0x100;

// Window styles the video window understands.
constexpr LONG WS_CHILD = 0x40000000;
constexpr LONG WS_POPUP = static_cast<LONG>(0x80000000u);
constexpr LONG WS_VISIBLE = 0x10000000;

// Filter merits: registered filters are tried highest first; below DO_NOT_USE never.
constexpr DWORD MERIT_PREFERRED = 0x800000;
constexpr DWORD MERIT_NORMAL = 0x600000;
constexpr DWORD MERIT_UNLIKELY = 0x400000;
constexpr DWORD MERIT_DO_NOT_USE = 0x200000;

inline constexpr IID IID_IMediaSample = MakeGuid("{1C96DC7B-7F74-482A-B0C7-E47D4E66D987}");
inline constexpr IID IID_IMemAllocator = MakeGuid("{6EA90CE5-6CA1-4AF2-8454-D6D837220C27}");
inline constexpr IID IID_IPin = MakeGuid("{D9075348-4340-4144-82B2-46B477B3FD8F}");
inline constexpr IID IID_IMemInputPin = MakeGuid("{77EF9B81-79AC-4BB3-A500-218436C08D50}");
inline constexpr IID IID_IEnumPins = MakeGuid("{185D8D2B-33DD-43A3-8FE4-B6CA5604226A}");
inline constexpr IID IID_IEnumFilters = MakeGuid("{F1B22A82-ECAD-4D4D-A3A0-64C6B31DE896}");
inline constexpr IID IID_IMediaFilter = MakeGuid("{F1F27EDA-C385-4712-B237-B90E68A7CB9B}");
inline constexpr IID IID_IBaseFilter = MakeGuid("{CF15BD5E-F362-49CF-BC4B-141B6F3CA7D9}");
inline constexpr IID IID_IReferenceClock = MakeGuid("{0FF1350C-E74E-42AD-AF48-004AB7FDC62D}");
inline constexpr IID IID_IFilterGraph = MakeGuid("{64EE9A7E-F10F-45CF-9AD7-FFED29580F80}");
inline constexpr IID IID_IGraphBuilder = MakeGuid("{1093E38E-DB1F-494E-A5AE-5EA67B92526D}");
inline constexpr IID IID_IMediaControl = MakeGuid("{7DE489F1-4364-4984-AC88-E7932286CDEF}");
inline constexpr IID IID_IMediaEventEx = MakeGuid("{34092004-3479-4105-AA8A-E97FD0D05DD6}");
inline constexpr IID IID_IMediaEventSink = MakeGuid("{31617152-D971-41D9-9D29-9E88F8AF31B2}");
inline constexpr IID IID_IMediaSeeking = MakeGuid("{14609DE8-4B0D-4802-97FE-63B5F8593FF5}");
inline constexpr IID IID_IVideoWindow = MakeGuid("{AEAFEF91-A385-4E04-9DD4-FE6F8EB0EF83}");
inline constexpr IID IID_IBasicVideo = MakeGuid("{D3EA6439-2DA7-47F1-AAD2-F135E4DA3CD4}");
inline constexpr IID IID_IBasicAudio = MakeGuid("{1E8E5FE4-8FFA-459C-8265-296907B1D383}");
inline constexpr IID IID_IVideoFrameStep = MakeGuid("{E46A9787-2B71-444D-A4B5-1FAB7B708D6A}");
inline constexpr IID IID_IAMMediaContent = MakeGuid("{D59FB796-6C7D-4336-B690-ACB3598A9E3F}");
inline constexpr IID IID_IFileSourceFilter = MakeGuid("{35042C79-B292-41CD-82E4-D597DA6BF88A}");
inline constexpr IID IID_IAsyncReader = MakeGuid("{CB10D422-F1A2-4A5E-BD48-1B93A6B3C543}");

struct IBaseFilter;
struct IFilterGraph;

struct IMediaSample : IUnknown {
  virtual HRESULT GetPointer(BYTE** buffer) = 0;
  virtual LONG GetSize() = 0;
  virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;  // VFW_E_SAMPLE_TIME_NOT_SET -> E_FAIL
  virtual HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) = 0;
  virtual HRESULT IsSyncPoint() = 0;  // S_OK or S_FALSE
  virtual HRESULT SetSyncPoint(BOOL sync) = 0;
  virtual HRESULT IsPreroll() = 0;
  virtual HRESULT SetPreroll(BOOL preroll) = 0;
  virtual HRESULT IsDiscontinuity() = 0;
  virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
  // S_OK: the start time is when the picture is shown (not its decoding time, which may lie up
  // to the reordering depth earlier). S_FALSE when not known.
  virtual HRESULT IsShowingTime() = 0;
  virtual HRESULT SetShowingTime(BOOL showing) = 0;
  virtual LONG GetActualDataLength() = 0;
  virtual HRESULT SetActualDataLength(LONG length) = 0;

 protected:
  ~IMediaSample() = default;
};

struct IMemAllocator : IUnknown {
  // Buffers of at least `bufferSize` bytes; at most `count` outstanding (0: unlimited).
  virtual HRESULT SetProperties(LONG count, LONG bufferSize) = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT Decommit() = 0;  // wakes waiters; GetBuffer then fails
  virtual HRESULT GetBuffer(IMediaSample** sample) = 0;

 protected:
  ~IMemAllocator() = default;
};

struct PIN_INFO {
  IBaseFilter* pFilter = nullptr;  // holds a reference
  PIN_DIRECTION dir = PINDIR_INPUT;
  std::string achName;
};

struct IPin : IUnknown {
  // Output pin: connect to `receivePin`, with `mt` (may be partial) or any agreed type.
  virtual HRESULT Connect(IPin* receivePin, const CMediaType* mt) = 0;
  virtual HRESULT ReceiveConnection(IPin* connector, const CMediaType& mt) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT ConnectedTo(IPin** pin) = 0;  // VFW_E_NOT_CONNECTED when not
  virtual HRESULT ConnectionMediaType(CMediaType* mt) = 0;
  virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
  virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
  virtual HRESULT QueryAccept(const CMediaType& mt) = 0;
  // The types this pin prefers, best first.
  virtual HRESULT EnumMediaTypes(std::vector<CMediaType>* types) = 0;
  virtual HRESULT EndOfStream() = 0;
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;

 protected:
  ~IPin() = default;
};

struct IMemInputPin : IUnknown {
  virtual HRESULT Receive(IMediaSample* sample) = 0;
  virtual HRESULT ReceiveCanBlock() = 0;

 protected:
  ~IMemInputPin() = default;
};

struct IEnumPins : IUnknown {
  virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;

 protected:
  ~IEnumPins() = default;
};

struct IEnumFilters : IUnknown {
  virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;

 protected:
  ~IEnumFilters() = default;
};

struct IReferenceClock : IUnknown {
  virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;

 protected:
  ~IReferenceClock() = default;
};

struct IMediaFilter : IUnknown {
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  // `start`: the reference time that stream time 0 corresponds to.
  virtual HRESULT Run(REFERENCE_TIME start) = 0;
  // VFW_S_STATE_INTERMEDIATE while a renderer has no sample to show yet.
  virtual HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) = 0;
  virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
  virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;

 protected:
  ~IMediaFilter() = default;
};

struct FILTER_INFO {
  std::string achName;
  IFilterGraph* pGraph = nullptr;  // holds a reference
};

struct IBaseFilter : IMediaFilter {
  virtual HRESULT EnumPins(IEnumPins** pins) = 0;
  virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
  // The graph keeps a reference to the filter, the filter none to the graph.
  virtual HRESULT JoinFilterGraph(IFilterGraph* graph, const char* name) = 0;
  virtual HRESULT GetClassID(CLSID* clsid) = 0;

 protected:
  ~IBaseFilter() = default;
};

struct IFilterGraph : IUnknown {
  virtual HRESULT AddFilter(IBaseFilter* filter, const char* name) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;  // disconnects its pins first
  virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;  // newest first
  virtual HRESULT FindFilterByName(const char* name, IBaseFilter** filter) = 0;
  virtual HRESULT ConnectDirect(IPin* output, IPin* input, const CMediaType* mt) = 0;
  virtual HRESULT Reconnect(IPin* pin) = 0;
  virtual HRESULT Disconnect(IPin* pin) = 0;

 protected:
  ~IFilterGraph() = default;
};

struct IGraphBuilder : IFilterGraph {
  // Connects, adding registered filters between the two pins when needed.
  virtual HRESULT Connect(IPin* output, IPin* input) = 0;
  virtual HRESULT Render(IPin* output) = 0;
  // UTF-8 path. S_OK, VFW_S_PARTIAL_RENDER when only some streams render.
  virtual HRESULT RenderFile(const char* file, const char* playList) = 0;
  // From any thread: the RenderFile under way (a network address that is slow to answer)
  // and every later one end as soon as they can, failing with E_ABORT.
  virtual HRESULT Abort() = 0;

 protected:
  ~IGraphBuilder() = default;
};

struct IMediaControl : IUnknown {
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetState(LONG timeoutMs, FILTER_STATE* state) = 0;

 protected:
  ~IMediaControl() = default;
};

struct IMediaEventSink : IUnknown {
  virtual HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;

 protected:
  ~IMediaEventSink() = default;
};

struct IMediaEventEx : IUnknown {
  virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) = 0;
  virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
  virtual HRESULT WaitForCompletion(LONG timeoutMs, LONG* code) = 0;
  // Posts `message` (wParam 0, lParam `instance`) for every queued event; null stops.
  virtual HRESULT SetNotifyWindow(OAHWND hwnd, LONG message, LONG_PTR instance) = 0;

 protected:
  ~IMediaEventEx() = default;
};

struct IMediaSeeking : IUnknown {
  virtual HRESULT GetCapabilities(DWORD* capabilities) = 0;
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* position) = 0;
  virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
  virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
  virtual HRESULT SetRate(double rate) = 0;
  virtual HRESULT GetRate(double* rate) = 0;

 protected:
  ~IMediaSeeking() = default;
};

struct IVideoWindow : IUnknown {
  virtual HRESULT put_Owner(OAHWND owner) = 0;
  virtual HRESULT get_Owner(OAHWND* owner) = 0;
  virtual HRESULT put_WindowStyle(LONG style) = 0;
  virtual HRESULT get_WindowStyle(LONG* style) = 0;
  virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
  virtual HRESULT get_MessageDrain(OAHWND* drain) = 0;
  virtual HRESULT put_Visible(LONG visible) = 0;
  virtual HRESULT get_Visible(LONG* visible) = 0;
  virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
  virtual HRESULT put_FullScreenMode(LONG mode) = 0;
  virtual HRESULT get_FullScreenMode(LONG* mode) = 0;
  virtual HRESULT SetWindowForeground(LONG focus) = 0;
  virtual HRESULT HideCursor(LONG hide) = 0;
  virtual HRESULT IsCursorHidden(LONG* hidden) = 0;

 protected:
  ~IVideoWindow() = default;
};

struct IBasicVideo : IUnknown {
  virtual HRESULT GetVideoSize(LONG* width, LONG* height) = 0;
  virtual HRESULT get_AvgTimePerFrame(REFERENCE_TIME* time) = 0;

 protected:
  ~IBasicVideo() = default;
};

struct IBasicAudio : IUnknown {
  virtual HRESULT put_Volume(LONG volume) = 0;  // -10000 (silence) .. 0 (full), hundredths of dB
  virtual HRESULT get_Volume(LONG* volume) = 0;
  virtual HRESULT put_Balance(LONG balance) = 0;  // -10000 (left) .. 10000 (right)
  virtual HRESULT get_Balance(LONG* balance) = 0;

 protected:
  ~IBasicAudio() = default;
};

struct IVideoFrameStep : IUnknown {
  virtual HRESULT Step(DWORD frames, IUnknown* stepObject) = 0;
  virtual HRESULT CanStep(LONG multiple, IUnknown* stepObject) = 0;  // S_OK or S_FALSE
  virtual HRESULT CancelStep() = 0;

 protected:
  ~IVideoFrameStep() = default;
};

struct IAMMediaContent : IUnknown {
  virtual HRESULT get_AuthorName(std::string* author) = 0;  // UTF-8
  virtual HRESULT get_Title(std::string* title) = 0;

 protected:
  ~IAMMediaContent() = default;
};

struct IFileSourceFilter : IUnknown {
  virtual HRESULT Load(const char* fileName, const CMediaType* mt) = 0;  // UTF-8 path
  virtual HRESULT GetCurFile(std::string* fileName, CMediaType* mt) = 0;

 protected:
  ~IFileSourceFilter() = default;
};

// A source that opens its file slowly (a network address) and can give up from another thread.
inline constexpr IID IID_IAMOpenProgress = MakeGuid("{5C8E2B47-91D3-4A06-B7E5-0F63A8D1C29E}");
struct IAMOpenProgress : IUnknown {
  virtual HRESULT QueryProgress(LONGLONG* total, LONGLONG* current) = 0;
  // The open under way (and any later one) fails as soon as it can.
  virtual HRESULT AbortOperation() = 0;

 protected:
  ~IAMOpenProgress() = default;
};

// Random access to a byte stream (the output of a file source).
struct IAsyncReader : IUnknown {
  // Reads exactly `length` bytes at `position`; S_FALSE when fewer were there (rest zeroed).
  virtual HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) = 0;
  virtual HRESULT Length(LONGLONG* total, LONGLONG* available) = 0;

 protected:
  ~IAsyncReader() = default;
};

// Reports the stream time of the picture or sound a renderer presented last.
inline constexpr IID IID_IRendererTiming = MakeGuid("{6B0F3A52-7E19-4D55-9C1B-0A8E44D2F7C3}");
struct IRendererTiming : IUnknown {
  virtual HRESULT GetLastPresented(REFERENCE_TIME* streamTime) = 0;

 protected:
  ~IRendererTiming() = default;
};
