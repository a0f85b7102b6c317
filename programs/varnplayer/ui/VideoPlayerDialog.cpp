/*
 * Runs the main dialog's start-up. The source chosen from the command line, or from a block sent
 * by a second start, is opened through a posted kOpenStartupSource command once the window exists.
 * Other messages go first to the command object and then to the base dialog.
 */
#include "programs/varnplayer/ui/VideoPlayerDialog.h"

#include "programs/varnplayer/core/CommandLine.h"
#include "programs/varnplayer/ui/Resources.h"

DialogTemplate VideoPlayerDialogTemplate() {
  // The resources must be registered before the template is loaded from the platform's registry.
  varnplayer::RegisterVarnPlayerResources();
  return platform::ui::LoadDialogTemplate(varnplayer::kDialogMain);
}

CVideoPlayerDialog::CVideoPlayerDialog(CWnd* parent, varnplayer::CVideoSettings settings)
    : CPlayerBaseDialog(VideoPlayerDialogTemplate(), parent, std::move(settings)) {}

void CVideoPlayerDialog::ParseCommandLine(const char* text) {
  // The flag stays -1 unless a source is chosen, in which case the source is kept and the flag
  // becomes 0.
  startupFlag_ = -1;
  const bool own = text == nullptr;
  if (const auto source = ChooseStartupSource(own ? processCommandLine_ : std::string(text), own)) {
    startupSource_ = *source;
    startupFlag_ = 0;
  }
}

BOOL CVideoPlayerDialog::OnInitDialog() {
  CPlayerBaseDialog::OnInitDialog();
  // The listener is made with the window's caption, which is the text a second start searches for.
  listener_ = std::make_unique<platform::ui::InstanceListener>(*this, GetWindowText());
  commands_ = std::make_unique<CPlayerCommands>(*this);
  commands_->onOpenFiles = [this] { OpenMediaFiles(); };
  VideoWindow().onDropFiles = [this](const std::vector<std::string>& files) { commands_->HandleDrop(files); };
  DragAcceptFiles(true);
  // Posting puts off the open until initialisation has returned and the message loop runs.
  if (startupFlag_ == 0) PostMessage(WM_COMMAND, kOpenStartupSource, 0);
  return TRUE;
}

LRESULT CVideoPlayerDialog::OnCopyData(HWND, const COPYDATASTRUCT* data) {
  if (data == nullptr) return 0;
  // Only parsed and posted here: the sender waits for this answer, not for the open.
  const std::string text = HandOverTextOf(data->lpData, data->cbData);
  ParseCommandLine(text.c_str());
  if (startupFlag_ == 0) PostMessage(WM_COMMAND, kOpenStartupSource, 0);
  return 0;
}

void CVideoPlayerDialog::OnMediaChanged() {
  if (commands_) commands_->ApplyLoopMode();
  int hasVideo = 0;
  // The window is sized only when an engine exists, HasVideo returns 0 and it reports video. The
  // loop mode is applied for every medium.
  if (Engine() == nullptr || Engine()->HasVideo(&hasVideo) != 0 || hasVideo == 0) return;
  VideoWindow().EnableResize(true);
  VideoWindow().ResizeToVideo(false);
}

LRESULT CVideoPlayerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  // The start-up command is caught here, before the command object can see id 1235.
  if (message == WM_COMMAND && LOWORD(wParam) == kOpenStartupSource) {
    OpenSource(startupSource_.c_str());
    return 0;
  }
  if (commands_ && commands_->HandleMessage(message, wParam, lParam)) return 0;
  return CPlayerBaseDialog::WindowProc(message, wParam, lParam);
}

void CVideoPlayerDialog::OnMouseWheel(UINT flags, short delta, POINT screen) {
  if (commands_) commands_->Commands().OnMouseWheel(delta);
  // The wheel reaches both the commands and the base dialog.
  CPlayerBaseDialog::OnMouseWheel(flags, delta, screen);
}

void CVideoPlayerDialog::OnDropFiles(const std::vector<std::string>& files, POINT) {
  if (commands_) commands_->HandleDrop(files);
}
