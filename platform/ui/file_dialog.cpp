/*
 * Implements the classic open and save dialog on top of the file-dialog services. DoModal converts
 * the "text|pattern" filter with FileDialogFilter and builds the start path from the initial
 * folder and proposed name before asking the services. A save then completes the chosen name with
 * the default suffix through CompleteFileName. Only after that, and only when OFN_OVERWRITEPROMPT
 * is set, does it ask before replacing an existing file. Results land in paths_ for GetPathName
 * and GetPathNames.
 */
#include "platform/ui/file_dialog.h"

#include <filesystem>
#include <system_error>

#include "platform/ui/services.h"
#include "platform/ui/window.h"

namespace platform::ui {

// Splits at every bar and reads the parts as text/pattern pairs. "Text|*.a;*.b|All|*.*||" gives
// Text, *.a;*.b, All, *.*, "", "", and so "Text (*.a *.b);;All (*)". A trailing text with no
// pattern list is dropped.
std::string FileDialogFilter(std::string_view classic) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= keeps the empty part after a final bar, so an empty input yields one empty part and an
  // empty result.
  while (start <= classic.size()) {
    const std::size_t bar = classic.find('|', start);
    const std::size_t end = bar == std::string_view::npos ? classic.size() : bar;
    parts.emplace_back(classic.substr(start, end - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // "||" ends the list
    std::string patterns;
    std::size_t from = 0;
    const std::string& list = parts[i + 1];
    while (from <= list.size()) {
      const std::size_t semi = list.find(';', from);
      std::string pattern = list.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
      if (pattern == "*.*") pattern = "*";
      // Empty pieces from ";;" or a trailing ";" are skipped.
      if (!pattern.empty()) patterns += (patterns.empty() ? "" : " ") + pattern;
      if (semi == std::string::npos) break;
      from = semi + 1;
    }
    if (!out.empty()) out += ";;";
    out += parts[i] + " (" + patterns + ")";
  }
  return out;
}

std::string CompleteFileName(std::string_view path, std::string_view suffix) {
  while (!suffix.empty() && (suffix.front() == '*' || suffix.front() == '.')) suffix.remove_prefix(1);
  const std::string name = std::filesystem::path(path).filename().string();
  // Any dot in the file name counts as an extension. "a.b" stays as it is, while "a" with suffix
  // "*.txt" becomes "a.txt". A path ending in a separator has an empty name and is returned
  // unchanged.
  if (suffix.empty() || name.empty() || name.find('.') != std::string::npos) return std::string(path);
  return std::string(path) + "." + std::string(suffix);
}

}  // namespace platform::ui

CFileDialog::CFileDialog(bool openDialog, std::string defaultSuffix, std::string proposedName, DWORD flags,
                         std::string filter, CWnd* owner)
    : open_(openDialog),
      suffix_(std::move(defaultSuffix)),
      proposed_(std::move(proposedName)),
      flags_(flags),
      filter_(std::move(filter)),
      owner_(owner) {}

int CFileDialog::DoModal() {
  // Cleared first so a cancelled run leaves GetPathName empty.
  paths_.clear();
  platform::ui::FileDialogRequest request;
  request.owner = owner_ ? owner_->GetSafeHwnd() : nullptr;
  request.title = title_;
  request.filter = platform::ui::FileDialogFilter(filter_);
  request.multiple = open_ && (flags_ & OFN_ALLOWMULTISELECT);
  std::filesystem::path start = initialFolder_;
  if (!proposed_.empty()) start /= proposed_;
  request.initialPath = start.string();
  request.confirmOverwrite = false;  // asked here, after the suffix is added
  if (open_) {
    for (const std::string& path : platform::ui::Services().openFiles(request)) paths_.push_back(path);
    if (paths_.empty()) return IDCANCEL;
    return IDOK;
  }
  const auto chosen = platform::ui::Services().saveFile(request);
  if (!chosen || chosen->empty()) return IDCANCEL;
  const std::string path = platform::ui::CompleteFileName(*chosen, suffix_);
  if ((flags_ & OFN_OVERWRITEPROMPT) && !ConfirmOverwrite(path)) return IDCANCEL;
  paths_.push_back(path);
  return IDOK;
}

// A failed existence check counts as no file, so the save goes on without asking.
bool CFileDialog::ConfirmOverwrite(const std::string& path) const {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return true;
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string text = name + " already exists.\nDo you want to replace it?";
  return MessageBox(owner_ ? owner_->GetSafeHwnd() : nullptr, text, title_.empty() ? "Save As" : title_,
                    MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}
