/*
 * TCdPage runs the CD page of the main form. It lists drives through a TCdPageController, fills
 * the shared list control with the tracks it reads, plays a chosen audio track through a shared CD
 * audio device, opens and closes the drive door, and starts rips. Start must be given the encoder
 * before a rip can begin, and InitControls wires the position slider. Encoder events from the form
 * reach the RipSession only while a rip runs; the bool each handler returns tells the caller
 * whether the page took the event. Hooks let the page ask the form to refresh its controls and to
 * note edited settings.
 */
#include "programs/varnripper/ui/cd_page.h"

#include <QCoreApplication>
#include <QUrl>

#include "platform/base/device_broadcast.h"
#include "platform/base/log.h"
#include "platform/disc/drive_table.h"
#include "platform/ui/menu.h"
#include "platform/ui/services.h"
#include "platform/ui/win_app.h"
#include "platform/ui/win_defs.h"
#include "platform/ui/window_extras.h"
#include "programs/varnripper/ui/resource_ids.h"
#include "programs/varnripper/core/ripper_global.h"
#include "programs/varnripper/ui/progress_form.h"
#include "programs/varnripper/ui/ripper_options_form.h"

namespace varnripper {
namespace fs = std::filesystem;

namespace {
// Timer that polls the playback position; it is set in PlayTrack and killed in StopCdPlayback.
constexpr UINT kPlayTimer = 1;

void OpenFolder(const fs::path& folder) {
  platform::ui::Services().openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString().toStdString());
}
}  // namespace

TCdPage::TCdPage(CDialog& form, CListCtrl& tracks, TSlider& cdProgress, RipperSettings& settings, Hooks hooks)
    : form_(form), controls_(form), tracks_(tracks), cdProgress_(cdProgress), settings_(settings),
      hooks_(std::move(hooks)) {}

// Resetting in the body ends the rip session before any member is destroyed, whatever the
// declaration order.
TCdPage::~TCdPage() { rip_.reset(); }

void TCdPage::InitControls() {
  // The slider value is in milliseconds, so the time label shows whole seconds.
  cdProgress_.OnChange = [this] { controls_.SetText(IDC_CD_TIME, ClockText(cdProgress_.Value() / 1000)); };
  cdProgress_.OnStopTracking = [this] {
    if (playing_ && cdAudio_ && playingIndex_ >= 0) {
      const TTrackInfo& info = cd_.Listing().items[static_cast<std::size_t>(playingIndex_)].info;
      cdAudio_->Pause();
      // Seeks by restarting play at the dragged offset: 75 sectors per second, so 12000 ms gives
      // StartSector + 900; the 64-bit product keeps value * 75 from overflowing.
      cdAudio_->Play(info.StartSector + static_cast<int>(int64_t{cdProgress_.Value()} * 75 / 1000), info.EndSector, &form_);
    }
  };
}

// The encoder is not owned; a null encoder makes RipStart do nothing.
void TCdPage::Start(ripper::TGogoTea* encoder) {
  encoder_ = encoder;
  ListCdDrives();
  // The first listed drive is opened at once; with no drives the list stays empty.
  if (!cd_.Drives().empty()) OpenCdDrive(0);
}

// Button and menu ids share one action; false tells the form the id is not this page's.
bool TCdPage::OnCommand(UINT id) {
  switch (id) {
    case IDC_RIP: case ID_FILE_RIP: RipStart(); return true;
    case IDC_PLAY: case ID_FILE_PLAY: PlayOrStop(); return true;
    case IDC_EJECT: case ID_FILE_EJECT: Eject(); return true;
    case IDC_REFRESH: case ID_EDIT_REFRESH: LoadTrackList(); return true;
    case IDC_SELECT_ALL: case ID_EDIT_SELECT_ALL: SelectAll(); return true;
    case ID_EDIT_INVERT: InvertChecks(); return true;
    case IDC_CDROM_UNITS: ChooseDrive(); return true;
    default: return false;
  }
}

// Window messages go to the rip session only while one exists.
bool TCdPage::HandleMessage(const platform::Message& message) { return rip_ && rip_->HandleMessage(message); }

// False means no rip is running, so the caller may route the event elsewhere.
bool TCdPage::OnEncoderProgress(int now, int all) {
  if (!ripInProgress_ || !rip_) return false;
  rip_->OnEncoderProgress(now, all);
  return true;
}

bool TCdPage::OnEncoderError(int code) {
  if (!ripInProgress_ || !rip_) return false;
  rip_->OnEncoderError(code);  // shown with the rip's other messages when it has ended
  return true;
}

bool TCdPage::OnEncoderFinished(bool aborted) {
  if (!ripInProgress_ || !rip_) return false;
  rip_->OnEncoderFinished(aborted);
  return true;
}

// ---- Drives and the track list ---------------------------------------------------------

void TCdPage::ListCdDrives() {
  if (cd_.ListDrives().empty()) {
    MORVANE_LOG(varnripper, Warning, "no CD drive was found (none listed by the drive scan)");
    AfxMessageBox("对不起，在您的电脑上未发现任何光盘驱动器。或者是您的光盘驱动程序无法正常运转。", MB_OK | MB_ICONWARNING);
  }
  // The drive chooser is enabled only when there are at least two drives to pick from.
  controls_.Enable(IDC_CDROM_UNITS, cd_.Drives().size() > 1);
}

void TCdPage::OpenCdDrive(int index) {
  // An out-of-range index is ignored; playback is stopped before switching so the device is not
  // left tied to the old drive.
  if (index < 0 || index >= static_cast<int>(cd_.Drives().size())) return;
  StopCdPlayback();
  if (cd_.OpenDrive(index)) {
    LoadTrackList();
    return;
  }
  MORVANE_LOG(varnripper, Warning, "CD drive %d (%s) cannot be opened", index, cd_.Drives()[index].idText);
  AfxMessageBox("对不起，VarnRipper无法识别您选中的光盘驱动器!", MB_OK | MB_ICONWARNING);
}

void TCdPage::LoadTrackList() {
  // With no open drive the list is left as it is.
  if (!cd_.Handle()) return;
  tracks_.DeleteAllItems();
  // New items are unchecked: select all checks them again.
  selectAllChecks_ = true;
  controls_.SetText(IDC_SELECT_ALL, "全部选中");
  controls_.SetMenuText(ID_EDIT_SELECT_ALL, "全部选择(&A)");
  const TrackListing& listing = cd_.ReadTrackList();
  for (std::size_t i = 0; i < listing.items.size(); ++i) {
    const TrackListItem& item = listing.items[i];
    const int row = tracks_.InsertItem(static_cast<int>(i), item.caption);
    tracks_.SetItemText(row, 1, item.lengthText);
    tracks_.SetItemText(row, 2, item.sizeText);
  }
  tracks_.EnableWindow(listing.enabled);
  UpdateSelection();
}

int TCdPage::CheckedCount() const {
  int count = 0;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) count += tracks_.GetCheck(i) ? 1 : 0;
  // A disabled listing counts as zero checked, whatever its check boxes show.
  return cd_.Listing().enabled ? count : 0;
}

void TCdPage::UpdateSelection() {
  const int checked = CheckedCount();
  controls_.SetText(IDC_SELECTION_TEXT, checked == 0 ? "未选中任何曲目" : "共选中了" + std::to_string(checked) + "首曲目");
  hooks_.updateControls();
}

void TCdPage::SelectAll() {
  if (!cd_.Listing().enabled) return;
  // The button alternates: one press checks every item, the next unchecks them all, and the labels
  // name the action the next press will take.
  for (int i = 0; i < tracks_.GetItemCount(); ++i) tracks_.SetCheck(i, selectAllChecks_);
  selectAllChecks_ = !selectAllChecks_;
  controls_.SetText(IDC_SELECT_ALL, selectAllChecks_ ? "全部选中" : "取消全选");
  controls_.SetMenuText(ID_EDIT_SELECT_ALL, selectAllChecks_ ? "全部选择(&A)" : "取消全选(&A)");
  UpdateSelection();
}

void TCdPage::InvertChecks() {
  if (!cd_.Listing().enabled) return;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) tracks_.SetCheck(i, !tracks_.GetCheck(i));
  UpdateSelection();
}

void TCdPage::OnItemPressed(int pressed) {
  // Only a press on a checked item of an enabled list goes on; a click off any item gives -1 and
  // stops here.
  if (!cd_.Listing().enabled || pressed < 0 || pressed >= tracks_.GetItemCount() || !tracks_.GetCheck(pressed)) return;
  tracks_.SetItemState(pressed, LVIS_FOCUSED, LVIS_FOCUSED);
  // GetKeyState is negative while the key is held, so a non-negative value means Shift is up.
  if (GetKeyState(VK_SHIFT) >= 0) return;
  std::vector<bool> checked;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) checked.push_back(tracks_.GetCheck(i));
  // Items from the computed start up to, but not including, the pressed item are checked.
  for (int i = ShiftCheckRangeStart(checked, pressed); i < pressed; ++i) tracks_.SetCheck(i, true);
}

void TCdPage::OnListNotify(const NMHDR& header, LPARAM lParam, LRESULT* result) {
  switch (header.code) {
    case NM_CLICK:
      OnItemPressed(reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem);
      UpdateSelection();
      break;
    case LVN_ITEMCHANGED:
      UpdateSelection();
      break;
    case LVN_ITEMACTIVATE:
    case NM_DBLCLK: {
      const int selected = tracks_.GetNextSelected();
      // A double click while playing does nothing; playback must be stopped first.
      if (selected >= 0 && !playing_) PlayTrack(selected);
      break;
    }
    case LVN_ENDLABELEDIT: {
      const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
      // An empty new caption keeps the old one.
      *result = info->pszText && *info->pszText ? TRUE : FALSE;
      break;
    }
    default:
      break;
  }
}

// ---- Playback and the door -------------------------------------------------------------

void TCdPage::PlayOrStop() {
  if (playing_) {
    StopCdPlayback();
    return;
  }
  const int selected = tracks_.GetNextSelected();
  if (selected >= 0) PlayTrack(selected);
}

void TCdPage::PlayTrack(int index) {
  // Out-of-range indexes and data tracks are ignored.
  if (index < 0 || index >= static_cast<int>(cd_.Listing().items.size()) || cd_.Listing().items[static_cast<std::size_t>(index)].isData)
    return;
  StopCdPlayback();
  const auto drive = platform::disc::FindDrive(cd_.DriveLetter());
  if (!drive) return;
  cdAudio_ = platform::disc::CdAudioDevice::OpenShared(*drive);
  const TTrackInfo& info = cd_.Listing().items[static_cast<std::size_t>(index)].info;
  // A device that fails to open or play is released, so cdAudio_ is set only while audio plays.
  if (!cdAudio_ || !cdAudio_->Play(info.StartSector, info.EndSector, &form_)) {
    cdAudio_.reset();
    return;
  }
  playing_ = true;
  playingIndex_ = index;
  // The range is the track length in MCI units; the step is a tenth of it but at least 1, so
  // 240000 gives 24000 and 7 gives 1.
  cdProgress_.SetMaxValue(info.MciEnd - info.MciStart);
  cdProgress_.SetIncrement(std::max(1, (info.MciEnd - info.MciStart) / 10));
  cdProgress_.SetValue(0);
  // The position is polled every 500 ms.
  form_.SetTimer(kPlayTimer, 500);
  controls_.SetText(IDC_PLAY, "停止播放");
  controls_.SetMenuText(ID_FILE_PLAY, "停止播放(&P)");
  controls_.SetButtonImage(IDC_PLAY, IDB_STOP);
  hooks_.updateControls();
}

void TCdPage::StopCdPlayback() {
  // The device is released even when playing_ is already false; labels and the timer are reset
  // only when play was on.
  if (cdAudio_) {
    cdAudio_->Stop();
    cdAudio_.reset();
  }
  if (!playing_) return;
  playing_ = false;
  playingIndex_ = -1;
  form_.KillTimer(kPlayTimer);
  controls_.SetText(IDC_PLAY, "播放CD");
  controls_.SetMenuText(ID_FILE_PLAY, "播放CD(&P)");
  controls_.SetButtonImage(IDC_PLAY, IDB_PLAY);
  hooks_.updateControls();
}

void TCdPage::OnTimer(UINT id) {
  if (id != kPlayTimer || !cdAudio_ || playingIndex_ < 0) return;
  const TTrackInfo& info = cd_.Listing().items[static_cast<std::size_t>(playingIndex_)].info;
  // Once the device reports it has stopped, e.g. at the track's end, the page leaves the playing
  // state.
  if (cdAudio_->Mode() == platform::disc::CdAudioMode::Stopped) {
    StopCdPlayback();
    return;
  }
  // A position in another track is not applied, so the slider never jumps past this track.
  if (auto position = cdAudio_->Position(); position && position->track == info.TrackNumber)
    cdProgress_.SetValue(static_cast<int>(position->msInTrack));
}

void TCdPage::Eject() {
  const char letter = cd_.DriveLetter();
  // A zero letter means no drive is open.
  if (!letter) return;
  StopCdPlayback();
  // doorOpen_ is the page's own record of the door, flipped only when the door call succeeds.
  if (!platform::disc::SetDriveDoor(letter, !doorOpen_)) return;
  doorOpen_ = !doorOpen_;
  controls_.SetText(IDC_EJECT, doorOpen_ ? "关闭光盘" : "弹出光盘");
  controls_.SetMenuText(ID_FILE_EJECT, doorOpen_ ? "关闭光盘(&E)" : "弹出光盘(&E)");
  hooks_.updateControls();
}

void TCdPage::OnDeviceChange(WPARAM event, const DEV_BROADCAST_VOLUME* volume) {
  // A change of another drive leaves this drive's list (and its edited titles) alone.
  if (!cd_.ConcernsDrive(volume)) return;
  // Arrival means a disc is in and the door shut, so the list is read again; removal clears the
  // list and treats the door as open.
  if (event == DBT_DEVICEARRIVAL) {
    doorOpen_ = false;
    controls_.SetText(IDC_EJECT, "弹出光盘");
    controls_.SetMenuText(ID_FILE_EJECT, "弹出光盘(&E)");
    LoadTrackList();
  } else if (event == DBT_DEVICEREMOVECOMPLETE) {
    StopCdPlayback();
    tracks_.DeleteAllItems();
    cd_.ClearListing();
    doorOpen_ = true;
    controls_.SetText(IDC_EJECT, "关闭光盘");
    controls_.SetMenuText(ID_FILE_EJECT, "关闭光盘(&E)");
    UpdateSelection();
  }
}

void TCdPage::ChooseDrive() {
  CMenu menu;
  menu.CreatePopupMenu();
  const std::vector<CdDriveEntry>& drives = cd_.Drives();
  for (std::size_t i = 0; i < drives.size(); ++i)
    menu.AppendMenu(MF_STRING | MFT_RADIOCHECK | (static_cast<int>(i) == cd_.DriveIndex() ? MF_CHECKED : 0),
                    ID_DRIVE_FIRST + static_cast<unsigned>(i), drives[i].idText);
  RECT rect = form_.ControlScreenRect(IDC_CDROM_UNITS);
  // TPM_RETURNCMD returns the chosen id instead of posting it; a dismissed menu returns 0, which
  // falls outside the drive range.
  const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, rect.left, rect.bottom, &form_);
  if (chosen >= static_cast<int>(ID_DRIVE_FIRST) && chosen < static_cast<int>(ID_DRIVE_FIRST + drives.size()))
    OpenCdDrive(chosen - static_cast<int>(ID_DRIVE_FIRST));
}

// ---- Rip ---------------------------------------------------------------------------------

bool TCdPage::AskRipOptions() {
  TRipperOptionsForm options(&form_, settings_.OutputDir, settings_.OutputType);
  // Anything but IDYES cancels the rip and leaves the settings untouched.
  if (options.DoModal() != IDYES) return false;
  settings_.OutputDir = options.OutputDir();
  settings_.OutputType = options.OutputType();
  settings_.PromptRipperOptions = !options.DontAskAgain();
  hooks_.settingsEdited();
  return true;
}

void TCdPage::RipStart() {
  StopCdPlayback();
  // Playback is stopped even when no rip can start; a second rip is refused while rip_ exists.
  if (!encoder_ || rip_) return;
  std::vector<ListedTrack> listed;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) listed.push_back({tracks_.GetCheck(i), tracks_.GetItemText(i, 0)});
  // Without a plan the rip ends here with no message from this method.
  std::optional<RipPlan> plan = cd_.PlanRip(listed);
  if (!plan) return;
  if (settings_.PromptRipperOptions && !AskRipOptions()) return;
  // A non-empty string is the reason the folder cannot take the rip; it is logged and shown.
  if (const std::string problem = TCdPageController::PrepareOutputFolder(settings_.OutputDir, plan->neededBytes);
      !problem.empty()) {
    MORVANE_LOG(varnripper, Warning, "rip: %s", problem.c_str());
    AfxMessageBox(problem, MB_OK | MB_ICONWARNING);
    return;
  }
  RipJob job = std::move(plan->job);
  cd_.CompleteJob(job, settings_.OutputDir, settings_.OutputType == 1);

  // The session is created only after every check has passed, so rip_ marks a rip that really
  // began.
  rip_ = std::make_unique<RipSession>(*encoder_, settings_);
  ripInProgress_ = true;
  // The progress form lives on the stack, so progress_ points to it only while its modal loop runs
  // and is cleared after.
  TProgressForm progress(&form_);
  progress_ = &progress;
  progress.OnStopClick = [this] { StopRipAsked(); };
  rip_->onProgress = [this](const RipProgress& p) {
    if (progress_) progress_->Show(p);
  };
  rip_->onEnded = [this](const RipResult& result) { OnRipEnded(result); };
  // The session works against the form's window; its messages come back through HandleMessage.
  rip_->Start(std::move(job), form_.GetSafeHwnd());
  // Blocks until OnRipEnded closes the form.
  progress.DoModal();
  progress_ = nullptr;
}

void TCdPage::StopRipAsked() {
  // A stop press after the rip has finished is ignored.
  if (!rip_ || !rip_->Running()) return;
  const bool stop = AfxMessageBox("现在停止将删除未转换完的文件。真的停止吗？", MB_YESNO | MB_ICONQUESTION) == IDYES;
  // The rip may have ended (and its session gone) while the question was open.
  if (stop && rip_) rip_->Stop();
}

void TCdPage::OnRipEnded(const RipResult& result) {
  ripInProgress_ = false;
  // Closing the form ends the DoModal call in RipStart.
  if (progress_) progress_->Close();
  for (const std::string& message : result.messages) AfxMessageBox(message, MB_OK | MB_ICONERROR);
  // The output folder is opened only when the rip finished as Done.
  if (result.outcome == RipOutcome::Done) OpenFolder(result.folder);
  // The reset is queued because this runs inside the session's own onEnded callback; until it
  // runs, rip_ still blocks a new rip.
  QMetaObject::invokeMethod(form_.DialogWidget(), [this] { rip_.reset(); }, Qt::QueuedConnection);
}

}  // namespace varnripper
