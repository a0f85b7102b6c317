// The disc server: one instance, a hidden window in the tray that watches for discs.
#pragma once

#include <memory>

#include "platform/ui/win_app.h"
#include "programs/discsprite/ui/disc_server_wnd.h"

namespace discsprite {

class CDiscServerApp : public CWinApp {
 public:
  // createEngine: the engine's factory (CreateVMPlayer in the program).
  explicit CDiscServerApp(EngineFactory createEngine);
  ~CDiscServerApp() override;

  void RegisterResources() override;
  BOOL InitInstance() override;
  void Screenshots(const ScreenshotWriter& save) override;

  CDiscServerWnd* Window() const { return window_.get(); }

 private:
  EngineFactory createEngine_;
  std::unique_ptr<CDiscServerWnd> window_;
};

}  // namespace discsprite
