/*
 * Grabs one frame from the engine and routes it by CaptureRequest::mode to the clipboard, the
 * wallpaper, a user-chosen file or a numbered file. Each failure is reported once through
 * ICaptureSite::ShowCaptureError. The frame is owned by a unique_ptr with FrameReleaser, so
 * Release runs on every return after a successful grab. Only the file-writing modes return a path,
 * and the ask mode also updates the caller's last dialog folder.
 */
#include "programs/varnplayer/core/screen_capture.h"

#include <cstdlib>
#include <memory>
#include <filesystem>
#include <system_error>

#include "toolkit/core/path_helpers.h"

namespace varnplayer {

// Detail texts passed with the wallpaper and save failures.
const char* const kWallpaperFailedDetail =
    "1) 登陆系统账号没有权限应用该操作，请与系统管理员联系。\r\n2) 发生未知的内部错误，请重新使用该操作。";
const char* const kSaveFailedDetail =
    "1) 登陆系统账号没有权限应用该操作，请与系统管理员联系。\r\n2) 选择的存储介质无法完成该操作，如：\r\n\ta."
    "保存到软盘时，存储空间不够或磁盘写保护没有打开。\r\n\tb.保存到光驱时，由于光驱只读而无法写入。\r\n3) "
    "保存路径解析出错，请重新选择路径或检查路径是否合法。\r\n4) 发生内部未知错误，导致保存操作失败，请检查使用操作方法是否正确。";

namespace {
namespace fs = std::filesystem;

struct FrameReleaser {
  void operator()(IVMFrame* frame) const { frame->Release(); }
};

bool SaveFrame(IVMFrame& frame, const std::string& path) { return frame.SaveAsBmp(path.c_str()) == kPlayerOk; }

bool SetWallpaper(IVMFrame& frame, const CaptureRequest& request) {
  std::error_code error;
  // The error_code overload means a folder that cannot be made throws nothing; the outcome is left
  // to the save that follows.
  fs::create_directories(fs::path(request.wallpaperFile).parent_path(), error);
  // Every step runs even after a failure; the failure is reported once.
  const bool saved = SaveFrame(frame, request.wallpaperFile);
  const bool set = platform::SetDesktopWallpaper(request.wallpaperFile, request.wallpaperStyle);
  return saved && set;
}

std::optional<std::string> SaveNumbered(IVMFrame& frame, const std::string& savePath, ICaptureSite& site) {
  CreateDirectoryTree(fs::path(savePath).parent_path().string());
  // An empty result from MakeUniqueFileName falls back to the pattern path itself as the target.
  std::string target = MakeUniqueFileName(savePath);
  if (target.empty()) target = savePath;
  if (!SaveFrame(frame, target)) {
    site.ShowCaptureError(kSaveFailed, kSaveFailedDetail);
    return std::nullopt;
  }
  return target;
}
}  // namespace

std::optional<std::string> CaptureFrame(IVMPlayer& engine, const CaptureRequest& request, std::string& initFilePath,
                                        ICaptureSite& site) {
  IVMFrame* grabbed = nullptr;
  // Both an OK status and a non-null frame are required; when either is missing, nothing is shown
  // to the user.
  if (engine.GrabFrame(0, -1, &grabbed) != kPlayerOk || grabbed == nullptr) return std::nullopt;
  const std::unique_ptr<IVMFrame, FrameReleaser> frame(grabbed);
  switch (request.mode) {
    case kCaptureClipboard:
      if (frame->CopyToClipboard() != kPlayerOk) site.ShowCaptureError(kClipboardFailed, "");
      // Nothing is written to disk in this mode, so even a successful copy returns nullopt.
      return std::nullopt;
    case kCaptureWallpaper:
      if (!SetWallpaper(*frame, request)) {
        site.ShowCaptureError(kWallpaperFailed, kWallpaperFailedDetail);
        return std::nullopt;
      }
      return request.wallpaperFile;
    case kCaptureAsk: {
      int state = kStateNoMedia;
      // GetState's status is ignored, and the kStateNoMedia default means a failed query counts as
      // not playing, so no Pause/Play pair is issued.
      engine.GetState(&state);
      const bool wasPlaying = state == kStatePlaying;
      if (wasPlaying) engine.Pause(0);
      std::optional<std::string> written;
      std::error_code error;
      const std::string folder = fs::is_directory(initFilePath, error) ? initFilePath : std::string();
      if (const auto chosen = site.AskSavePath(folder)) {
        if (SaveFrame(*frame, *chosen)) written = *chosen;
        else site.ShowCaptureError(kSaveFailed, kSaveFailedDetail);
        // The folder follows any chosen path, even when the save failed.
        initFilePath = fs::path(*chosen).parent_path().string();
      }
      if (wasPlaying) engine.Play(0);
      return written;
    }
    case kCaptureNumbered: return SaveNumbered(*frame, request.savePath, site);
    // Unknown modes do nothing and report nothing.
    default: return std::nullopt;
  }
}

std::string DefaultCapturePath(const std::string& picturesFolder) {
  return (fs::path(picturesFolder) / "VPV_.bmp").string();
}

std::string WallpaperFilePath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  fs::path folder;
  // XDG_DATA_HOME counts only when it is absolute; otherwise HOME/.local/share is used, and
  // without HOME the temp directory.
  if (data && *data == '/') folder = data;
  else if (const char* home = std::getenv("HOME"); home && *home) folder = fs::path(home) / ".local" / "share";
  else folder = fs::temp_directory_path();
  return (folder / "morvanelumora" / "varnplay.bmp").string();
}

}  // namespace varnplayer
