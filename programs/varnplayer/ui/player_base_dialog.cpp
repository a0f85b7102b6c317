/*
 * Hosts the playback engine inside the settings dialog. OnInitDialog registers the resources, gets
 * an engine from the factory through host_, gives it the video window's picture and routes its
 * notifications back as kEngineMessage. WindowProc hands each of those messages to
 * host_.OnEngineEvent. The private site methods are how host_ reaches the UI: OSD text, the open
 * error and the disc prompt. A factory set through SetEngineFactory only takes effect if it is set
 * before OnInitDialog runs. host_.Shutdown is called from both DestroyWindow and the destructor.
 */
#include "programs/varnplayer/ui/player_base_dialog.h"

#include "platform/ui/services.h"
#include "programs/varnplayer/core/osd_state.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "programs/varnplayer/ui/resources.h"
#include "toolkit/engine/engine_factory.h"
#include "toolkit/ui/error_dialog.h"

using varnplayer::LoadText;

void CPlayerBaseDialog::SetEngineFactory(EngineFactory factory) { toolkit::SetEngineFactory(std::move(factory)); }

// host_ reads settings_, the base's copy of the moved settings. It does not read the moved-from
// parameter. Bases are constructed before members, so settings_ is already filled when host_ is
// built.
CPlayerBaseDialog::CPlayerBaseDialog(DialogTemplate dialogTemplate, CWnd* parent, varnplayer::CVideoSettings settings)
    : CSettingsDialog(std::move(dialogTemplate), parent, std::move(settings)), host_(settings_, *this) {}

CPlayerBaseDialog::~CPlayerBaseDialog() { host_.Shutdown(); }

BOOL CPlayerBaseDialog::OnInitDialog() {
  CSettingsDialog::OnInitDialog();
  // Registers the resources before anything here loads texts or pictures.
  varnplayer::RegisterVarnPlayerResources();
  // A missing engine is replaced by one that refuses everything, so nothing meets a null.
  host_.AttachEngine(toolkit::CreateEngine());
  IVMPlayer* engine = host_.Engine();
  videoWindow_.SetSettingsPath(settings_.IniPath());
  // The engine gets a picture owner, and the OSD gets its settings, only when the video window was
  // actually created.
  if (videoWindow_.CreateVideoWindow(this, engine)) {
    engine->SetVideoOwner(videoWindow_.PictureHandle());
    ApplyOsdSettings();
  }
  // Engine notifications are routed to this dialog even when no video window exists.
  engine->SetNotifyWindow(GetSafeHwnd(), kEngineMessage, 0);
  if (settings_.startUpVideo != 0) {
    videoWindow_.ShowWindow(SW_SHOWNOACTIVATE);
  } else {
    videoWindow_.ShowWindow(SW_HIDE);
  }
  videoWindow_.SetOwnerActive(true);
  host_.ResetPlayState();
  // Maps the subPicPlayNum setting to a picture count through CMultiPictureDialog.
  videoWindow_.SetPreviewPictureCount(CMultiPictureDialog::PictureCountForSetting(settings_.subPicPlayNum));
  return TRUE;
}

void CPlayerBaseDialog::DestroyWindow() {
  CSettingsDialog::DestroyWindow();
  host_.Shutdown();
}

LRESULT CPlayerBaseDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Engine notifications are consumed here and never reach the base WindowProc.
  if (message == kEngineMessage) {
    host_.OnEngineEvent();
    return 0;
  }
  return CSettingsDialog::WindowProc(message, wParam, lParam);
}

void CPlayerBaseDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CSettingsDialog::OnActivate(state, other, minimized);
  // WA_INACTIVE leaves the owner flag unchanged. Only activation marks the owner active.
  if (state == WA_ACTIVE || state == WA_CLICKACTIVE) videoWindow_.SetOwnerActive(true);
}

void CPlayerBaseDialog::ShowOsdText(int stringId) { videoWindow_.ShowOsdText(LoadText(stringId)); }

void CPlayerBaseDialog::ShowOpenError() {
  // The detail is held in a local string so that its c_str pointer stays valid for the whole
  // dialog call.
  const std::string detail = LoadText(varnplayer::kStringOpenFailedDetail);
  ShowErrorDialog(varnplayer::kStringOpenFailed, MB_ICONEXCLAMATION, detail.c_str());
}

bool CPlayerBaseDialog::AskPlayInsertedDisc() {
  // Returns true only when the user answers Yes. Closing the box counts as No.
  return MessageBox(GetSafeHwnd(), LoadText(varnplayer::kStringPlayInsertedDisc), LoadText(varnplayer::kStringCaption),
                    MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void CPlayerBaseDialog::ApplyOsdSettings() {
  COsdWindow& osd = videoWindow_.Osd();
  osd.Enable(settings_.enableOsd);
  osd.SetDelay(settings_.osdDelay);
  osd.SetFontSize(settings_.osdFontSize);
  osd.SetFontFace(settings_.osdFontFace);
  osd.SetBackColor(settings_.osdBackColor);
  osd.SetTextColor(settings_.osdTextColor);
  // The corner changes only when the show position maps to a nonzero id. Otherwise the corner
  // already set is kept.
  if (const int id = varnplayer::OsdIdForShowPos(settings_.osdShowPos); id != 0) osd.SetCorner(id);
}

void CPlayerBaseDialog::UpdateVideoWindow() {
  int yes = 0;
  // HasVideo returns 0 on success and writes its answer into yes. When the call succeeds and
  // reports video, the window is left untouched.
  if (Engine()->HasVideo(&yes) == 0 && yes != 0) return;
  if (settings_.startUpVideo != 0) {
    videoWindow_.EnableResize(false);
    videoWindow_.FitToPicture();
    videoWindow_.ShowWindow(SW_SHOWNOACTIVATE);
  } else {
    videoWindow_.ShowWindow(SW_HIDE);
  }
}

// Full screen is toggled by sending the video window the same double-click it handles from the
// mouse.
void CPlayerBaseDialog::ToggleVideoFullScreen() { videoWindow_.SendMessage(WM_LBUTTONDBLCLK, 0, 0); }
