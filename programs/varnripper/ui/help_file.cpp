/*
 * Finds a program to open the HTML help and starts it. HelpOpenCommand asks the desktop for the
 * default HTML program and builds its command with the help file. OpenHelp checks that the file
 * exists, tries that command and then falls back to the URL opener, returning empty text on
 * success or a message.
 */
#include "programs/varnripper/ui/help_file.h"

#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "platform/base/process.h"
#include "platform/ui/services.h"

namespace varnripper {
namespace fs = std::filesystem;

std::vector<std::string> HelpOpenCommand(const fs::path& helpFile, const toolkit::XdgSearchPath& paths) {
  const auto exec = toolkit::DefaultOpenCommand("text/html", paths);
  // Empty when the desktop names no program for "text/html".
  if (!exec) return {};
  return toolkit::OpenCommandWithTarget(*exec, helpFile.string());
}

std::string OpenHelp(const fs::path& programFolder, const toolkit::XdgSearchPath& paths) {
  const fs::path helpFile = programFolder / kHelpFileName;
  std::error_code error;
  // A missing file, or an error while checking it, is reported as not found.
  if (!fs::is_regular_file(helpFile, error)) return "找不到帮助文件：" + helpFile.string();
  std::vector<std::string> argv = HelpOpenCommand(helpFile, paths);
  if (!argv.empty()) {
    fs::path program = argv.front();
    // A program given without a path is looked up on the search path. When it is not found,
    // program is empty and the URL opener is tried instead.
    if (!program.is_absolute())
      program = QStandardPaths::findExecutable(QString::fromStdString(argv.front())).toStdString();
    argv.erase(argv.begin());
    // The start counts only when StartDetached returns a value above zero; any other result falls
    // through to the URL opener.
    if (!program.empty() && platform::StartDetached(program, argv) > 0) return {};
  }
  const std::string url = QUrl::fromLocalFile(QString::fromStdString(helpFile.string())).toString().toStdString();
  if (platform::ui::Services().openUrl(url)) return {};
  return "无法打开帮助文件：" + helpFile.string();
}

}  // namespace varnripper
