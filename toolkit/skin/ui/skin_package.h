// A skin package loaded onto a window: the whole-window pictures, the outline, the panel
// and the element objects in kind order, with access to the elements by name.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/skin/skin_ini.h"
#include "toolkit/skin/ui/skin_elements.h"

namespace skin {

enum class SkinLoadResult {
  Loaded,
  NoMainPicture,    // MainBMP missing or empty
  PictureMissing,   // a whole-window picture did not load (its error was shown)
  NoRegion,         // the mask gave no outline
};

class CSkinPackage {
 public:
  CSkinPackage() = default;
  ~CSkinPackage();
  CSkinPackage(const CSkinPackage&) = delete;
  CSkinPackage& operator=(const CSkinPackage&) = delete;

  // Destroys what was loaded, then reads the skin.ini at `iniPath` onto `window`: its size
  // and outline from the mask, the elements as its children. Element files that are missing
  // are reported in one error dialog.
  // With `rectangleWithoutRegion`, a mask that gives no outline leaves the window
  // rectangular and the load goes on (RegionFailed() tells).
  SkinLoadResult Load(CWnd& window, const std::filesystem::path& iniPath, bool tooltips,
                      bool rectangleWithoutRegion = false);
  bool RegionFailed() const { return regionFailed_; }
  void Destroy();

  // Main picture over the client area, then the extension panel.
  void Paint(CDC& dc, const RECT& client) const;
  void InvalidateElements();
  void EnableTooltips(bool on);

  const SkinIni& Ini() const { return ini_; }
  const std::filesystem::path& Folder() const { return folder_; }
  // The MainBMP picture as loaded (null before a load).
  const CBitmap& MainPicture() const { return main_; }

  // The first element of the kind with that name (buttons: also the last), or null.
  CSkinButtonObject* FindButton(const std::string& name) const;
  CSkinButtonObject* FindLastButton(const std::string& name) const;
  CSkinSliderObject* FindProgress(const std::string& name) const;
  CSkinRoundSliderObject* FindKnob(const std::string& name) const;
  CSkinTimerObject* FindTimer(const std::string& name) const;
  CSkinImageInfoObject* FindIndicator(const std::string& name) const;

  const std::vector<std::unique_ptr<CSkinButtonObject>>& Buttons() const { return buttons_; }
  const std::vector<std::unique_ptr<CSkinTrackbarObject>>& Trackbars() const { return trackbars_; }
  const std::vector<std::unique_ptr<CSkinSliderObject>>& ProgressBars() const { return progressBars_; }
  const std::vector<std::unique_ptr<CSkinRoundSliderObject>>& Knobs() const { return knobs_; }
  const std::vector<std::unique_ptr<CSkinTimerObject>>& Timers() const { return timers_; }
  const std::vector<std::unique_ptr<CSkinImageInfoObject>>& Indicators() const { return indicators_; }

 private:
  class Builder;

  SkinIni ini_;
  std::filesystem::path folder_;
  CBitmap main_, over_, down_, disabled_;
  CBitmap panel_;
  bool hasPanel_ = false;
  bool regionFailed_ = false;
  std::vector<std::unique_ptr<CSkinButtonObject>> buttons_;
  std::vector<std::unique_ptr<CSkinTrackbarObject>> trackbars_;
  std::vector<std::unique_ptr<CSkinSliderObject>> progressBars_;
  std::vector<std::unique_ptr<CSkinRoundSliderObject>> knobs_;
  std::vector<std::unique_ptr<CSkinTimerObject>> timers_;
  std::vector<std::unique_ptr<CSkinImageInfoObject>> indicators_;
  std::vector<std::pair<CWnd*, std::string>> tooltips_;
};

}  // namespace skin
