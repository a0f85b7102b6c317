// CRealClientContext: what the outside engine calls for one presentation (authentication,
// errors, presentation progress, sites and their window events). The outside engine may
// call it on any thread: it guards its own fields and only posts to the player's queue.
#pragma once

#include <map>
#include <mutex>

#include "engine/interface/real_engine_interface.h"
#include "engine/sources/realmedia/real_clip_info.h"
#include "platform/base/mutex.h"

// What the context needs of its player: its event queue and its video owner.
class IRealClientHost {
 public:
  virtual void PostPlayerEvent(int category, int code) = 0;
  virtual HWND VideoOwner() const = 0;

 protected:
  ~IRealClientHost() = default;
};

class CRealClientContext final : public IRealAuthenticationRequest,
                                 public IRealAdviseSink,
                                 public IRealErrorSink,
                                 public IRealSiteSupplier,
                                 public IRealSiteWatcher,
                                 public IRealEventHook {
 public:
  // A new context with one reference, attached to the player's managers; null when out of
  // memory.
  static ComPtr<CRealClientContext> Create(IRealPlayer* player, IRealClientHost* host);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refCount_.Increment(); }
  ULONG Release() override;

  // Removes the hook and the advise sink, lets go of its sites and of every outside object,
  // and forgets the host: later calls from the outside engine change nothing.
  void Detach();

  int PositionMs() const;
  int LengthMs() const;
  // The size first reported for the site, {0, 0} until known.
  RealSize VideoSize() const;
  bool HasSite() const;
  // The attached site (null without one).
  ComPtr<IRealSite> AttachedSite() const;
  std::string ClipText(CRealClipInfo::Key key) const { return clipInfo_->Text(key); }
  // Stores the flag and lets the attached site's window apply it at once.
  void SetCursorHidden(bool hidden);

  // IRealAuthenticationRequest
  HRESULT GetAuthentication(IRealAuthenticationResponse* response) override;
  // IRealErrorSink
  HRESULT ErrorOccurred(BYTE severity, ULONG code, ULONG userCode, const char* userText,
                        const char* moreInfoUrl) override;
  // IRealAdviseSink
  HRESULT OnPosLength(ULONG position, ULONG length) override;
  HRESULT OnPresentationOpened() override;
  HRESULT OnPresentationClosed() override;
  HRESULT OnStatisticsChanged() override { return S_OK; }
  HRESULT OnPreSeek(ULONG, ULONG) override { return S_OK; }
  HRESULT OnPostSeek(ULONG, ULONG) override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT OnPause(ULONG) override { return S_OK; }
  HRESULT OnBegin(ULONG time) override;
  HRESULT OnBuffering(ULONG, WORD) override { return S_OK; }
  HRESULT OnContacting(const char*) override { return S_OK; }
  // IRealSiteSupplier
  HRESULT SitesNeeded(ULONG requestId, IRealValues* properties) override;
  HRESULT SitesNotNeeded(ULONG requestId) override;
  HRESULT BeginChangeLayout() override { return S_OK; }
  HRESULT DoneChangeLayout() override { return S_OK; }
  // IRealSiteWatcher
  HRESULT AttachSite(IRealSite* site) override;
  HRESULT DetachSite() override;
  HRESULT ChangingPosition(RealPoint, RealPoint) override { return S_OK; }
  HRESULT ChangingSize(RealSize oldSize, RealSize newSize) override;
  // IRealEventHook
  HRESULT HandleEvent(IRealSite* site, RealSiteEvent* event) override;

 private:
  CRealClientContext(IRealPlayer* player, IRealClientHost* host, ComPtr<CRealClipInfo> clipInfo);
  ~CRealClientContext() = default;
  void Attach();
  void Post(int category, int code);
  HWND Owner() const;
  // The steps that undo a created site (each one only when its object is there).
  void DismantleSite(IRealSite* site, bool watcherAttached);

  RefCount refCount_{0};
  mutable platform::Mutex mutex_;
  IRealClientHost* host_ GUARDED_BY(mutex_);  // null after Detach
  ComPtr<IRealPlayer> player_;
  ComPtr<IRealSiteManager> siteManager_;
  ComPtr<IRealCommonClassFactory> classFactory_;
  ComPtr<IRealEventHookManager> hookManager_;
  ComPtr<CRealClipInfo> clipInfo_;
  ComPtr<IRealSite> attachedSite_ GUARDED_BY(mutex_);
  std::map<ULONG, ComPtr<IRealSite>> sites_ GUARDED_BY(mutex_);
  int positionMs_ GUARDED_BY(mutex_) = 0;
  int lengthMs_ GUARDED_BY(mutex_) = 0;
  bool lengthKnown_ GUARDED_BY(mutex_) = false;
  RealSize videoSize_ GUARDED_BY(mutex_){};
  bool cursorHidden_ GUARDED_BY(mutex_) = false;
};
