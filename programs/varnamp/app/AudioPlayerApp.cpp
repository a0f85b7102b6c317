/*
 * Starts the audio player as one instance. A later start with no arguments raises the running
 * window; one with arguments sends them as a single text. The first start loads its accelerators,
 * passes the quoted arguments to the main dialog, registers for audio CD auto-play and runs the
 * dialog modally. Screenshot mode skips both the instance check and the registration.
 */
#include "programs/varnamp/app/AudioPlayerApp.h"

#include <filesystem>

#include "programs/varnamp/ui/AudioPlayerDialog.h"
#include "programs/varnamp/ui/AudioPlayerResources.h"
#include "toolkit/core/HandOver.h"
#include "toolkit/ui/audio_registration.h"

namespace varnamp {

CAudioPlayerApp::CAudioPlayerApp() : CWinApp("Morvane音频播放器") {}

void CAudioPlayerApp::RegisterResources() {
  CWinApp::RegisterResources();
  RegisterAudioPlayerResources();
}

BOOL CAudioPlayerApp::InitInstance() {
  SingleInstanceRequest request;
  request.mutexName = kMutexName;
  request.caption = AudioPlayerText(kStringAudioCaption);
  request.probeTimeoutMs = 5000;
  request.onRunning = [this](const platform::ui::InstancePeer& peer) {
    if (CommandLine().empty()) {
      platform::ui::RaiseInstance(peer, 5000);  // only brought to the front
      return;
    }
    // File words are made absolute here: the running instance works in another folder.
    // With a command line the running window is left where it is.
    std::error_code error;
    // If the current folder can't be read, current_path returns an empty path, which is passed on
    // as is.
    const std::string text = MakeHandOverText(Arguments(), std::filesystem::current_path(error));
    // The sent bytes end with a NUL, so the receiver gets a terminated string.
    platform::ui::SendCopyData(peer, 0, text + '\0', 5000);
  };
  // In screenshot mode no instance check runs, so this start never hands over or stops here.
  if (!IsScreenshotMode() && SingleInstanceStep(request) != InstanceStart::First) return FALSE;

  accelerators_ = LoadAccelerators(kAcceleratorsAudioPlayer);
  // A missing table is reported, but start-up continues; PreTranslateMessage then skips
  // translation.
  if (!accelerators_) AfxMessageBox(kStringAcceleratorsFailed);

  CAudioPlayerDialog dialog;
  std::vector<std::string> words{"varnamp"};  // the program word, skipped by the parser
  words.insert(words.end(), Arguments().begin(), Arguments().end());
  dialog.SetProcessCommandLine(QuoteWords(words));
  // The dialog parses only when arguments were given.
  if (!CommandLine().empty()) dialog.ParseCommandLine(nullptr);
  if (!IsScreenshotMode()) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // /proc/self/exe names this program's own file; if it can't be read, auto-play is not
    // registered.
    if (!error) RegisterAudioCdAutoPlay(program.string(), "varnplay_undo");
  }
  m_pMainWnd = &dialog;
  dialog.DoModal();
  // Cleared before the stack dialog is destroyed, so PreTranslateMessage never reaches a dead
  // window.
  m_pMainWnd = nullptr;
  return FALSE;
}

BOOL CAudioPlayerApp::PreTranslateMessage(MSG* msg) {
  if (m_pMainWnd != nullptr && m_pMainWnd->Widget() != nullptr && m_pMainWnd->Widget()->isActiveWindow() &&
      accelerators_ && TranslateAccelerator(m_pMainWnd->GetSafeHwnd(), accelerators_, msg))
    return TRUE;
  return CWinApp::PreTranslateMessage(msg);
}

}  // namespace varnamp
