// The disc server's hidden window: it holds the engine, owns the tray icon and its menu,
// and starts VarnPlayer for the Video CDs and DVDs the engine reports.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/interface/ivm_player.h"
#include "platform/ui/instance_registry.h"
#include "platform/ui/window.h"
#include "programs/discsprite/core/program_launcher.h"

namespace discsprite {

inline constexpr const char* kServerCaption = "DiscSprite";
inline constexpr const char* kAutostartName = "vpdsrv";

using EngineFactory = std::function<HRESULT(IVMPlayer** out)>;

class CDiscServerWnd : public CWnd {
 public:
  // programFolder: where varnplayer and varnamp lie; videoIni: the settings file shared with
  // VarnPlayer; programPath: what the start-up entry runs.
  CDiscServerWnd(std::filesystem::path programFolder, std::filesystem::path videoIni, std::string programPath);
  ~CDiscServerWnd() override;

  // The hidden window, the engine (from `createEngine`), the tray icon and the auto-play
  // flag. Without an engine the window still serves the tray, without disc detection.
  bool Create(const EngineFactory& createEngine);

  bool IsAutoPlayOn() const { return autoPlay_; }
  bool HasEngine() const { return engine_ != nullptr; }
  // Builds and tracks the tray menu at the screen point (the cursor's, from the tray).
  void ShowTrayMenu(POINT at);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnDestroy() override;

 private:
  void OnTrayNotify(LPARAM mouseMessage);
  void OnEngineNotify();
  void OnClose() override;
  void ShowTrayIcon();
  void WriteAutoPlay() const;
  void ToggleRunAtStartup();
  void AskToExit();
  void ShowAbout();

  std::filesystem::path videoIni_;
  std::string programPath_;
  ProgramLauncher launcher_;
  IVMPlayer* engine_ = nullptr;
  bool autoPlay_ = true;
  bool aboutOpen_ = false;
  std::unique_ptr<platform::ui::InstanceListener> listener_;
};

}  // namespace discsprite
