// Saving the picture on screen: to the clipboard, as the desktop wallpaper, to a file the
// user chooses, or to the next free numbered file. Windows and dialogs go through the site.
#pragma once

#include <optional>
#include <string>

#include "engine/interface/ivm_player.h"
#include "platform/base/desktop_wallpaper.h"

namespace varnplayer {

enum CaptureMode : int { kCaptureClipboard = 0, kCaptureWallpaper = 1, kCaptureAsk = 2, kCaptureNumbered = 3 };

class ICaptureSite {
 public:
  // The error dialog with the warning icon: a text and a detail (may be empty).
  virtual void ShowCaptureError(const std::string& text, const std::string& detail) = 0;
  // The save dialog ("vp_pic.bmp" proposed, in `folder` when it exists); nullopt when cancelled.
  virtual std::optional<std::string> AskSavePath(const std::string& folder) = 0;

 protected:
  ~ICaptureSite() = default;
};

// Texts of the failures.
inline constexpr const char* kClipboardFailed = "数据复制到系统剪贴板出错！";
inline constexpr const char* kWallpaperFailed = "设置系统壁纸出错！";
inline constexpr const char* kSaveFailed = "保存文件出错！";
extern const char* const kWallpaperFailedDetail;
extern const char* const kSaveFailedDetail;

struct CaptureRequest {
  int mode = kCaptureClipboard;
  std::string savePath;       // the numbered files' pattern, e.g. ".../VPV_.bmp"
  platform::WallpaperStyle wallpaperStyle = platform::WallpaperStyle::Centre;
  std::string wallpaperFile;  // where the wallpaper picture is written
};

// Captures the current picture. `initFilePath` (the last folder of file dialogs) becomes
// the chosen file's folder in mode 2. Returns the file written, if any.
std::optional<std::string> CaptureFrame(IVMPlayer& engine, const CaptureRequest& request, std::string& initFilePath,
                                        ICaptureSite& site);

// The default numbered-file pattern in a pictures folder: "<folder>/VPV_.bmp".
std::string DefaultCapturePath(const std::string& picturesFolder);
// The wallpaper file in the user's data folder ($XDG_DATA_HOME or ~/.local/share).
std::string WallpaperFilePath();

}  // namespace varnplayer
