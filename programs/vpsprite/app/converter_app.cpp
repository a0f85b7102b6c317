/*
 * Starts the converter. Resources are registered first, then InitInstance joins the command-line
 * words into one address and runs the main dialog modally with the settings file path and a
 * default output folder. While the dialog is open it is m_pMainWnd, which Screenshots uses to
 * capture the three source pages and a countdown dialog.
 */
#include "programs/vpsprite/app/converter_app.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "converter/ui/compressor_config_dialog.h"
#include "platform/base/folders.h"
#include "platform/ui/program_resources.h"
#include "programs/vpsprite/ui/converter_main_dialog.h"
#include "programs/vpsprite/ui/progress_dialog.h"
#include "programs/vpsprite/ui/resources.h"

namespace vpsprite {

CConverterApp::CConverterApp() : CWinApp("视频转换器") {}

void CConverterApp::RegisterResources() {
  CWinApp::RegisterResources();
  platform::ui::RegisterProgramResources(Resources());
}

std::filesystem::path ConverterSettingsPath() { return platform::SettingsFolder() / "VPSprite.ini"; }

// The user's Videos folder when there is one, else the home folder: a Start must find it.
std::string DefaultOutputFolder() {
  QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (videos.isEmpty() || !QFileInfo(videos).isDir()) videos = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  std::string folder = videos.toStdString();
  // A non-empty folder always ends in '/', while an empty result stays empty.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

BOOL CConverterApp::InitInstance() {
  RegisterCompressorConfigDialog();
  // The video player hands over one address ("file:<path>", "disk:X:\"), blanks included.
  std::string address;
  // Words are rejoined with single spaces, so a path split at its blanks becomes one address
  // again.
  for (const std::string& word : Arguments()) address += (address.empty() ? "" : " ") + word;
  CConverterMainDialog dialog(address, ConverterSettingsPath(), DefaultOutputFolder());
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // FALSE is returned once the modal dialog has closed, so nothing runs after it.
  return FALSE;
}

void CConverterApp::Screenshots(const ScreenshotWriter& save) {
  auto* main = dynamic_cast<CConverterMainDialog*>(m_pMainWnd);
  // Without the converter's main dialog, the base class takes the screenshots.
  if (!main) return CWinApp::Screenshots(save);
  for (int page = 0; page < 3; ++page) {
    main->ShowSourcePage(page);
    save(main->Widget()->grab().toImage(), std::string("main-page") + std::to_string(page));
  }
  CShutdownCountdownDialog countdown(main);
  ShootModal(countdown, save, "countdown");
}

}  // namespace vpsprite
