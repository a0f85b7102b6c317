// A windowed site: a child window of the client's video owner in which the module shows
// the picture. Its window's input and cursor questions go to the site's host (the player),
// which hands them to the event hooks. Made, used and destroyed on the GUI thread.
#pragma once

#include <memory>
#include <mutex>

#include "engine/interface/real_engine_interface.h"
#include "engine/realmedia_module/real_values.h"
#include "platform/base/mutex.h"

class CRealSiteWindow;

// What a site tells the player that made it.
class IRealSiteHost {
 public:
  // Hands a window event to the event hooks; false when no hook handled it.
  virtual bool DispatchSiteEvent(IRealSite* site, RealSiteEvent* event) = 0;
  virtual void SiteResized(IRealSite* site, RealSize size) = 0;

 protected:
  ~IRealSiteHost() = default;
};

class CRealWindowedSite final : public IRealWindowedSite, public IRealSite, public IRealValues {
 public:
  static ComPtr<CRealWindowedSite> Create(IRealSiteHost* host);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refCount_.Increment(); }
  ULONG Release() override;

  // The player is going: no more calls to it.
  void ForgetHost();
  RealSize Size() const;

  // IRealWindowedSite
  HRESULT Create(HWND parent, ULONG style) override;
  HRESULT Destroy() override;
  HWND GetWindow() override;
  // IRealSite
  HRESULT AttachWatcher(IRealSiteWatcher* watcher) override;
  HRESULT DetachWatcher() override;
  HRESULT SetPosition(RealPoint position) override;
  HRESULT SetSize(RealSize size) override;
  // IRealValues
  HRESULT SetPropertyCString(const char* name, IRealBuffer* value) override { return values_.Set(name, value); }
  HRESULT GetPropertyCString(const char* name, IRealBuffer** value) override { return values_.Get(name, value); }

  // From the window.
  void OnWindowEvent(RealSiteEvent* event);

 private:
  explicit CRealWindowedSite(IRealSiteHost* host);
  ~CRealWindowedSite();
  IRealSiteHost* Host() const;

  RefCount refCount_{0};
  mutable platform::Mutex mutex_;
  IRealSiteHost* host_ GUARDED_BY(mutex_);
  ComPtr<IRealSiteWatcher> watcher_ GUARDED_BY(mutex_);
  std::unique_ptr<CRealSiteWindow> window_;  // the window's thread only
  RealPoint position_ GUARDED_BY(mutex_){};
  RealSize size_ GUARDED_BY(mutex_){};
  CRealValueMap values_;
};
