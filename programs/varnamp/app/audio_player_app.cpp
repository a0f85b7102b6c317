/*
 * Starts the audio player as one instance and, in screenshot mode, writes pictures of its windows.
 * A later start with no arguments raises the running player. Otherwise it sends the arguments
 * together with its current folder, and logs an error if they are not taken within 5 s. The first
 * start loads accelerators, hands the quoted arguments to the main dialog, registers for audio CD
 * auto-play and runs the dialog modally. Screenshots grabs each visible window, then composes them
 * into one docked image at their screen positions.
 */
#include "programs/varnamp/app/audio_player_app.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <QPainter>

#include "platform/base/log.h"
#include "programs/varnamp/ui/audio_player_dialog.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "toolkit/core/hand_over.h"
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
    const std::string text = MakeHandOverText(Arguments(), std::filesystem::current_path(error));
    // A false result means the text was not taken within the timeout; this start only logs it.
    if (!platform::ui::SendCopyData(peer, 0, text + '\0', 5000))
      MORVANE_LOG(varnamp, Error, "hand-over to process %d: the command line was not taken within 5000 ms",
                  static_cast<int>(peer.pid));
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
  m_pMainWnd = nullptr;
  return FALSE;
}

BOOL CAudioPlayerApp::PreTranslateMessage(MSG* msg) {
  if (m_pMainWnd != nullptr && m_pMainWnd->Widget() != nullptr && m_pMainWnd->Widget()->isActiveWindow() &&
      accelerators_ && TranslateAccelerator(m_pMainWnd->GetSafeHwnd(), accelerators_, msg))
    return TRUE;
  return CWinApp::PreTranslateMessage(msg);
}

void CAudioPlayerApp::Screenshots(const ScreenshotWriter& save) {
  auto* dialog = dynamic_cast<CAudioPlayerDialog*>(m_pMainWnd);
  // Without the player dialog or its widget, the default screenshots are taken.
  if (dialog == nullptr || dialog->Widget() == nullptr) return CWinApp::Screenshots(save);
  struct Shot {
    QImage image;
    RECT rect;
  };
  std::vector<Shot> shots;
  const auto take = [&](CWnd* window, const std::string& name) {
    // Absent or hidden windows are skipped, so a closed equalizer or playlist adds no picture.
    if (window == nullptr || window->Widget() == nullptr || !window->IsWindowVisible()) return;
    Shot shot{window->Widget()->grab().toImage(), {}};
    // The screen rectangle is kept so the picture can be placed in the docked image.
    window->GetWindowRect(&shot.rect);
    save(shot.image, name);
    shots.push_back(shot);
  };
  take(dialog, "main");
  take(dialog->EqualizerWindow(), "equalizer");
  if (CPlaylistWindow* playlist = dialog->PlaylistWindow()) {
    CListBoxEx& list = playlist->List();
    if (list.Items().GetCount() == 0) {  // a sample list: Chinese, overlong and unknown-length titles
      list.Items().InsertItem("月光下的凤尾竹 - 葫芦丝独奏", "file:///music/moonlight.mp3", 254, -1);
      list.Items().InsertItem("A very long title that does not fit into the list's row at all, however wide it is",
                      "file:///music/long.mp3", 3725, -1);
      list.Items().InsertItem("春江花月夜", "file:///music/spring.mp3", -1, -1);
      list.Items().InsertItem("http://example.com/live", "http://example.com/live", -1, -1);
      // Marks the overlong title as current.
      list.Items().SetCurrentIndex(1);
    }
    take(playlist, "playlist");
  }
  // A main window that never showed (its skin failed to load): what is on the screen is the
  // error report, which the default takes.
  if (shots.empty()) return CWinApp::Screenshots(save);
  // Docked: every window at its place on the screen, in one picture.
  RECT all = shots.front().rect;
  // Union of all rectangles. For example, main (100,100)-(375,216) and playlist
  // (100,216)-(375,400) give (100,100)-(375,400), a 275×300 image.
  for (const Shot& shot : shots) {
    all.left = std::min(all.left, shot.rect.left);
    all.top = std::min(all.top, shot.rect.top);
    all.right = std::max(all.right, shot.rect.right);
    all.bottom = std::max(all.bottom, shot.rect.bottom);
  }
  QImage docked(all.right - all.left, all.bottom - all.top, QImage::Format_ARGB32_Premultiplied);
  // Space between the windows stays transparent.
  docked.fill(Qt::transparent);
  QPainter painter(&docked);
  // Each picture is drawn at its offset from the union's top-left corner; later shots cover
  // earlier ones where they overlap.
  for (const Shot& shot : shots) painter.drawImage(shot.rect.left - all.left, shot.rect.top - all.top, shot.image);
  // Painting is finished before the image is saved.
  painter.end();
  save(docked, "docked");
}

}  // namespace varnamp
