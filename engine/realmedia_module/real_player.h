// One presentation of the module: a filter graph of the file, the client's sinks and hooks,
// its site, and a thread that reports position and length about every 100 ms and the end.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/interface/real_engine_interface.h"
#include "engine/realmedia_module/real_registry.h"
#include "engine/realmedia_module/real_windowed_site.h"
#include "platform/base/mutex.h"
#include "platform/media/core/interfaces.h"

class CRealPlayer final : public IRealPlayer,
                          public IRealRegistryId,
                          public IRealErrorSinkControl,
                          public IRealErrorMessages,
                          public IRealSiteManager,
                          public IRealCommonClassFactory,
                          public IRealEventHookManager,
                          private IRealSiteHost {
 public:
  // playerNumber names the player's registry entry ("Player<n>").
  static ComPtr<CRealPlayer> Create(ComPtr<CRealRegistry> registry, int playerNumber);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refCount_.Increment(); }
  ULONG Release() override;

  // Stops everything and lets go of the client's objects; no call reaches them afterwards
  // and the reporting thread has ended.
  void Shutdown();

  // IRealPlayer
  HRESULT OpenURL(const char* url) override;
  HRESULT Begin() override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Seek(ULONG ms) override;
  HRESULT SetClientContext(IUnknown* context) override;
  HRESULT AddAdviseSink(IRealAdviseSink* sink) override;
  HRESULT RemoveAdviseSink(IRealAdviseSink* sink) override;
  // IRealRegistryId
  HRESULT GetId(ULONG* id) override;
  // IRealErrorSinkControl
  HRESULT AddErrorSink(IRealErrorSink* sink, BYTE lowSeverity, BYTE highSeverity) override;
  HRESULT RemoveErrorSink(IRealErrorSink* sink) override;
  // IRealErrorMessages
  HRESULT GetErrorText(ULONG code, IRealBuffer** text) override;
  // IRealSiteManager
  HRESULT AddSite(IRealSite* site) override;
  HRESULT RemoveSite(IRealSite* site) override;
  // IRealCommonClassFactory
  HRESULT CreateInstance(REFCLSID clsid, void** object) override;
  // IRealEventHookManager
  HRESULT AddHook(IRealEventHook* hook, const char* regionName, WORD zOrder) override;
  HRESULT RemoveHook(IRealEventHook* hook, const char* regionName, WORD zOrder) override;

 private:
  CRealPlayer(ComPtr<CRealRegistry> registry, int playerNumber);
  ~CRealPlayer();

  // IRealSiteHost
  bool DispatchSiteEvent(IRealSite* site, RealSiteEvent* event) override;
  void SiteResized(IRealSite* site, RealSize size) override;

  bool BuildGraph(const std::string& path);
  void ReleaseGraph();
  void PublishClip(const std::string& path);
  void AskForSite();
  void ReportError(ULONG code, const char* text);
  void StartReporting();
  void StopReporting();
  void ReportLoop();
  ULONG PositionMs() const;
  ULONG LengthMs() const;
  // Calls fn for each advise sink; sinks are not removed while a call runs.
  template <typename Fn>
  void ForEachAdviseSink(Fn&& fn);

  RefCount refCount_{0};
  ComPtr<CRealRegistry> registry_;
  ULONG playerId_ = 0;
  std::string playerName_;
  ULONG clipIds_[5] = {};

  std::mutex mutex_;  // the lists and the client objects below
  ComPtr<IUnknown> clientContext_;
  ComPtr<IRealSiteSupplier> siteSupplier_;
  std::vector<ComPtr<IRealAdviseSink>> adviseSinks_;
  std::vector<ComPtr<IRealErrorSink>> errorSinks_;
  std::vector<ComPtr<IRealEventHook>> hooks_;
  std::recursive_mutex callMutex_;  // held while a sink or hook runs

  // The graph (the client's thread only, except the reporting thread's reads through
  // seeking_ and events_, which the graph allows from any thread).
  ComPtr<IGraphBuilder> graph_;
  ComPtr<IMediaControl> control_;
  ComPtr<IMediaSeeking> seeking_;
  ComPtr<IMediaEventEx> events_;
  ComPtr<IVideoWindow> videoWindow_;
  ComPtr<IRealSite> site_;
  bool siteRequested_ = false;
  static constexpr ULONG kSiteRequestId = 1;

  std::thread reporter_;
  platform::Mutex reportMutex_;
  std::condition_variable reportWake_;
  bool reportStop_ GUARDED_BY(reportMutex_) = false;
};
