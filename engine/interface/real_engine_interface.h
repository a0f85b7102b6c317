// The outside engine module that plays RealMedia files: its two entry points and the
// COM-style interfaces that the RealMedia source player and the module speak.
//
// A module is a shared library with the C entry points CreateEngine and CloseEngine. Every
// interface below keeps a fixed slot order: slot n is the n-th virtual function, counting
// the three IUnknown functions as slots 0, 1 and 2. Slots that neither side uses are
// reserved: they are declared (answering E_NOTIMPL) so that the later slots keep their
// places, and nobody calls them. Both sides are built with the same compiler; strings are
// UTF-8, times and lengths milliseconds.
//
// Threads (see docs/architecture/realmedia.md): the module may call the client context's
// interfaces from its own threads, so the context guards its state; sites are asked for
// and destroyed on the thread that opens and closes the player (the GUI thread). After the
// client removed its sinks and hooks and the engine closed the player, the module makes no
// more calls; after CloseEngine returns, no thread of the module remains.
#pragma once

#include "platform/base/com.h"

// All identifiers share their last four groups; only the first group differs.
#define REAL_IID(first) MakeGuid("{" first "-0901-11D1-8B06-00A024406D59}")

inline constexpr IID IID_IRealCommonClassFactory = REAL_IID("00000000");
inline constexpr IID IID_IRealRegistryId = REAL_IID("00000002");
inline constexpr IID IID_IRealEngine = REAL_IID("00000401");
inline constexpr IID IID_IRealPlayer = REAL_IID("00000402");
inline constexpr IID IID_IRealRegistry = REAL_IID("00000600");
inline constexpr IID IID_IRealPropWatch = REAL_IID("00000601");
inline constexpr IID IID_IRealPropWatchResponse = REAL_IID("00000602");
inline constexpr IID IID_IRealErrorMessages = REAL_IID("00000800");
inline constexpr IID IID_IRealErrorSink = REAL_IID("00000801");
inline constexpr IID IID_IRealErrorSinkControl = REAL_IID("00000802");
inline constexpr IID IID_IRealAdviseSink = REAL_IID("00000B00");
inline constexpr IID IID_IRealWindowedSite = REAL_IID("00000D01");
inline constexpr CLSID CLSID_IRealWindowedSite = IID_IRealWindowedSite;
inline constexpr IID IID_IRealSite = REAL_IID("00000D03");
inline constexpr IID IID_IRealSiteWatcher = REAL_IID("00000D05");
inline constexpr IID IID_IRealSiteSupplier = REAL_IID("00000D07");
inline constexpr IID IID_IRealSiteManager = REAL_IID("00000D08");
inline constexpr IID IID_IRealEventHookManager = REAL_IID("00000D0D");
inline constexpr IID IID_IRealEventHook = REAL_IID("00000D0E");
inline constexpr IID IID_IRealBuffer = REAL_IID("00001300");
inline constexpr IID IID_IRealValues = REAL_IID("00001302");
inline constexpr IID IID_IRealAuthenticationRequest = REAL_IID("00001A00");
inline constexpr IID IID_IRealAuthenticationResponse = REAL_IID("00001A01");

#undef REAL_IID

// The answer to an authentication request that the client refuses.
constexpr HRESULT REAL_E_NOT_AUTHORIZED = static_cast<HRESULT>(0x800400CEu);

// Error severities given to AddErrorSink (0 = panic ... 6 = informational).
constexpr BYTE kRealSeverityPanic = 0;
constexpr BYTE kRealSeverityInformational = 6;

// Window style of a windowed site's window.
constexpr ULONG kRealSiteStyleChild = 0x40000000;         // WS_CHILD
constexpr ULONG kRealSiteStyleVisible = 0x10000000;       // WS_VISIBLE
constexpr ULONG kRealSiteStyleClipChildren = 0x02000000;  // WS_CLIPCHILDREN

struct RealPoint {
  LONG x = 0;
  LONG y = 0;
};
struct RealSize {
  LONG cx = 0;
  LONG cy = 0;
};

// One window event of a site, given to the event hooks. A hook that answers WM_SETCURSOR
// sets `cursorHidden` (1: no cursor, 0: the arrow) and `handled`.
struct RealSiteEvent {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  BOOL handled = FALSE;
  BOOL cursorHidden = FALSE;
};

#define REAL_RESERVED(n) \
  virtual HRESULT Reserved##n() { return E_NOTIMPL; }

// Bytes (texts end with their terminator, which the size counts).
struct IRealBuffer : IUnknown {
  virtual const BYTE* GetBuffer() = 0;  // 3
  virtual ULONG GetSize() = 0;          // 4

 protected:
  ~IRealBuffer() = default;
};

// Named string properties (site properties, a site's value set).
struct IRealValues : IUnknown {
  virtual HRESULT SetPropertyCString(const char* name, IRealBuffer* value) = 0;   // 3
  virtual HRESULT GetPropertyCString(const char* name, IRealBuffer** value) = 0;  // 4

 protected:
  ~IRealValues() = default;
};

struct IRealPlayer;

// What CreateEngine makes.
struct IRealEngine : IUnknown {
  virtual HRESULT CreatePlayer(IRealPlayer** player) = 0;  // 3
  virtual HRESULT ClosePlayer(IRealPlayer* player) = 0;    // 4

 protected:
  ~IRealEngine() = default;
};

struct IRealAdviseSink;

// One presentation. OpenURL takes the whole address ("file:" included).
struct IRealPlayer : IUnknown {
  REAL_RESERVED(3)
  REAL_RESERVED(4)
  REAL_RESERVED(5)
  REAL_RESERVED(6)
  virtual HRESULT OpenURL(const char* url) = 0;                    // 7
  virtual HRESULT Begin() = 0;                                     // 8
  virtual HRESULT Stop() = 0;                                      // 9
  virtual HRESULT Pause() = 0;                                     // 10
  virtual HRESULT Seek(ULONG ms) = 0;                              // 11
  REAL_RESERVED(12)
  REAL_RESERVED(13)
  virtual HRESULT SetClientContext(IUnknown* context) = 0;         // 14
  REAL_RESERVED(15)
  virtual HRESULT AddAdviseSink(IRealAdviseSink* sink) = 0;        // 16
  virtual HRESULT RemoveAdviseSink(IRealAdviseSink* sink) = 0;     // 17

 protected:
  ~IRealPlayer() = default;
};

// Makes the module's objects (a windowed site: CLSID_IRealWindowedSite).
struct IRealCommonClassFactory : IUnknown {
  virtual HRESULT CreateInstance(REFCLSID clsid, void** object) = 0;  // 3

 protected:
  ~IRealCommonClassFactory() = default;
};

// The player's number in the module's property registry.
struct IRealRegistryId : IUnknown {
  virtual HRESULT GetId(ULONG* id) = 0;  // 3

 protected:
  ~IRealRegistryId() = default;
};

struct IRealPropWatchResponse : IUnknown {
  virtual HRESULT AddedProp(ULONG id, ULONG type, ULONG parentId) = 0;     // 3
  virtual HRESULT ModifiedProp(ULONG id, ULONG type, ULONG parentId) = 0;  // 4
  virtual HRESULT DeletedProp(ULONG id, ULONG parentId) = 0;               // 5

 protected:
  ~IRealPropWatchResponse() = default;
};

struct IRealPropWatch : IUnknown {
  virtual HRESULT Init(IRealPropWatchResponse* response) = 0;  // 3
  REAL_RESERVED(4)
  REAL_RESERVED(5)
  virtual HRESULT SetWatchById(ULONG id) = 0;    // 6
  REAL_RESERVED(7)
  REAL_RESERVED(8)
  virtual HRESULT ClearWatchById(ULONG id) = 0;  // 9

 protected:
  ~IRealPropWatch() = default;
};

// The module's property registry: dotted names, each with a number (0 = none).
struct IRealRegistry : IUnknown {
  virtual HRESULT CreatePropWatch(IRealPropWatch** watch) = 0;  // 3
  REAL_RESERVED(4)
  REAL_RESERVED(5)
  REAL_RESERVED(6)
  REAL_RESERVED(7)
  REAL_RESERVED(8)
  REAL_RESERVED(9)
  REAL_RESERVED(10)
  REAL_RESERVED(11)
  virtual HRESULT GetStrById(ULONG id, IRealBuffer** value) = 0;  // 12
  REAL_RESERVED(13)
  REAL_RESERVED(14)
  REAL_RESERVED(15)
  REAL_RESERVED(16)
  REAL_RESERVED(17)
  REAL_RESERVED(18)
  REAL_RESERVED(19)
  REAL_RESERVED(20)
  REAL_RESERVED(21)
  REAL_RESERVED(22)
  REAL_RESERVED(23)
  REAL_RESERVED(24)
  REAL_RESERVED(25)
  REAL_RESERVED(26)
  virtual HRESULT GetPropName(ULONG id, IRealBuffer** name) = 0;  // 27
  virtual ULONG GetId(const char* name) = 0;                      // 28

 protected:
  ~IRealRegistry() = default;
};

struct IRealErrorSink : IUnknown {
  virtual HRESULT ErrorOccurred(BYTE severity, ULONG code, ULONG userCode, const char* userText,
                                const char* moreInfoUrl) = 0;  // 3

 protected:
  ~IRealErrorSink() = default;
};

struct IRealErrorSinkControl : IUnknown {
  virtual HRESULT AddErrorSink(IRealErrorSink* sink, BYTE lowSeverity, BYTE highSeverity) = 0;  // 3
  virtual HRESULT RemoveErrorSink(IRealErrorSink* sink) = 0;                                    // 4

 protected:
  ~IRealErrorSinkControl() = default;
};

struct IRealErrorMessages : IUnknown {
  REAL_RESERVED(3)
  virtual HRESULT GetErrorText(ULONG code, IRealBuffer** text) = 0;  // 4

 protected:
  ~IRealErrorMessages() = default;
};

struct IRealAdviseSink : IUnknown {
  virtual HRESULT OnPosLength(ULONG position, ULONG length) = 0;      // 3
  virtual HRESULT OnPresentationOpened() = 0;                         // 4
  virtual HRESULT OnPresentationClosed() = 0;                         // 5
  virtual HRESULT OnStatisticsChanged() = 0;                          // 6
  virtual HRESULT OnPreSeek(ULONG oldTime, ULONG newTime) = 0;        // 7
  virtual HRESULT OnPostSeek(ULONG oldTime, ULONG newTime) = 0;       // 8
  virtual HRESULT OnStop() = 0;                                       // 9
  virtual HRESULT OnPause(ULONG time) = 0;                            // 10
  virtual HRESULT OnBegin(ULONG time) = 0;                            // 11
  virtual HRESULT OnBuffering(ULONG flags, WORD percent) = 0;       // 12
  virtual HRESULT OnContacting(const char* hostName) = 0;             // 13

 protected:
  ~IRealAdviseSink() = default;
};

struct IRealAuthenticationResponse : IUnknown {
  virtual HRESULT AuthenticationDone(HRESULT result, const char* user, const char* password) = 0;  // 3

 protected:
  ~IRealAuthenticationResponse() = default;
};

struct IRealAuthenticationRequest : IUnknown {
  virtual HRESULT GetAuthentication(IRealAuthenticationResponse* response) = 0;  // 3

 protected:
  ~IRealAuthenticationRequest() = default;
};

struct IRealSiteWatcher;

struct IRealSite : IUnknown {
  REAL_RESERVED(3)
  REAL_RESERVED(4)
  REAL_RESERVED(5)
  REAL_RESERVED(6)
  REAL_RESERVED(7)
  virtual HRESULT AttachWatcher(IRealSiteWatcher* watcher) = 0;  // 8
  virtual HRESULT DetachWatcher() = 0;                           // 9
  virtual HRESULT SetPosition(RealPoint position) = 0;           // 10
  REAL_RESERVED(11)
  virtual HRESULT SetSize(RealSize size) = 0;                    // 12

 protected:
  ~IRealSite() = default;
};

struct IRealWindowedSite : IUnknown {
  REAL_RESERVED(3)
  REAL_RESERVED(4)
  virtual HRESULT Create(HWND parent, ULONG style) = 0;  // 5
  virtual HRESULT Destroy() = 0;                         // 6
  virtual HWND GetWindow() = 0;                          // 7

 protected:
  ~IRealWindowedSite() = default;
};

struct IRealSiteWatcher : IUnknown {
  virtual HRESULT AttachSite(IRealSite* site) = 0;                              // 3
  virtual HRESULT DetachSite() = 0;                                             // 4
  virtual HRESULT ChangingPosition(RealPoint oldPosition, RealPoint newPosition) = 0;  // 5
  virtual HRESULT ChangingSize(RealSize oldSize, RealSize newSize) = 0;         // 6

 protected:
  ~IRealSiteWatcher() = default;
};

struct IRealSiteSupplier : IUnknown {
  virtual HRESULT SitesNeeded(ULONG requestId, IRealValues* properties) = 0;  // 3
  virtual HRESULT SitesNotNeeded(ULONG requestId) = 0;                        // 4
  virtual HRESULT BeginChangeLayout() = 0;                                    // 5
  virtual HRESULT DoneChangeLayout() = 0;                                     // 6

 protected:
  ~IRealSiteSupplier() = default;
};

struct IRealSiteManager : IUnknown {
  virtual HRESULT AddSite(IRealSite* site) = 0;     // 3
  virtual HRESULT RemoveSite(IRealSite* site) = 0;  // 4

 protected:
  ~IRealSiteManager() = default;
};

struct IRealEventHook : IUnknown {
  virtual HRESULT HandleEvent(IRealSite* site, RealSiteEvent* event) = 0;  // 3

 protected:
  ~IRealEventHook() = default;
};

struct IRealEventHookManager : IUnknown {
  virtual HRESULT AddHook(IRealEventHook* hook, const char* regionName, WORD zOrder) = 0;     // 3
  virtual HRESULT RemoveHook(IRealEventHook* hook, const char* regionName, WORD zOrder) = 0;  // 4

 protected:
  ~IRealEventHookManager() = default;
};

#undef REAL_RESERVED

// The module's entry points, looked up by name with dlsym.
using RealCreateEngineFunction = HRESULT (*)(IRealEngine** engine);
using RealCloseEngineFunction = HRESULT (*)(IRealEngine* engine);
inline constexpr const char kRealCreateEngineName[] = "CreateEngine";
inline constexpr const char kRealCloseEngineName[] = "CloseEngine";

// The cursor question a site's window asks its event hooks (WM_SETCURSOR).
constexpr UINT kRealSetCursorMessage = 0x0020;
