// Modal questions and outside actions as replaceable services. Programs use the Qt
// implementations; tests swap single entries so nothing blocks under the offscreen platform.
// The Qt message box answers by itself when $MORVANE_MESSAGEBOX_ANSWER is set (tests of
// child processes; see tests/support/message_box_answers.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFont>

#include "platform/ui/win_defs.h"

class QFileDialog;

namespace platform::ui {

struct FileDialogRequest {
  HWND owner = nullptr;
  std::string title;
  std::string initialPath;
  std::string filter;  // "Name (*.a *.b);;Other (*)"
  bool multiple = false;
  // Save dialogs: the dialog asks before an existing file is chosen.
  bool confirmOverwrite = true;
};

struct UiServices {
  // Returns IDOK, IDYES, IDNO, IDCANCEL... as the classic message box does.
  std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)> messageBox;
  std::function<std::vector<std::string>(const FileDialogRequest&)> openFiles;
  std::function<std::optional<std::string>(const FileDialogRequest&)> saveFile;
  std::function<std::optional<std::string>(HWND owner, const std::string& title, const std::string& start)> pickFolder;
  std::function<std::optional<COLORREF>(HWND owner, COLORREF initial)> pickColour;
  std::function<std::optional<QFont>(HWND owner, const QFont& initial)> pickFont;
  // Opens a web address or mail target; false when nothing could open it.
  std::function<bool(const std::string& target)> openUrl;
};

// Makes a file dialog wide enough for the columns of its detail view (within the screen): at
// least 800x500, the size, type and date columns as wide as their contents, the name column
// taking the rest. Every file and folder dialog goes through it.
void FitFileDialog(QFileDialog& dialog);

// The process-wide services (Qt implementations until replaced).
UiServices& Services();
// Puts back the Qt implementations.
void ResetServices();

}  // namespace platform::ui

// The classic call, through the service.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
