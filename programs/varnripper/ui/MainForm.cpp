/*
 * Runs the program's main dialog, which has three pages: a CD track list with playback and
 * ripping, a file converter, and the settings. The CD page reads the chosen drive's table of
 * contents into listing_ and mirrors it in the list control. Checked rows become a RipJob for
 * RipSession, which runs while a modal progress form is open. The converter page drives a
 * ConverterSession through hooks. Both sessions share one encoder, whose events are routed by
 * ripInProgress_. Every state change (playing_, doorOpen_, page_, settingsChanged_, converter
 * state) ends in UpdateControls, which recomputes what is enabled and shown.
 */
#include "programs/varnripper/ui/MainForm.h"

#include <cmath>
#include <cstdio>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include "platform/base/device_broadcast.h"
#include "platform/base/happens_before.h"
#include "platform/base/window_messages.h"
#include "platform/disc/cd_reader.h"
#include "platform/disc/drive_table.h"
#include "platform/ui/controls.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "platform/ui/win_app.h"
#include "platform/ui/win_defs.h"
#include "platform/ui/window_extras.h"
#include "programs/varnripper/ui/ResourceIds.h"
#include "programs/varnripper/core/RipperGlobal.h"
#include "programs/varnripper/ui/AboutForm.h"
#include "programs/varnripper/ui/HelpFile.h"
#include "programs/varnripper/ui/ProgressForm.h"
#include "programs/varnripper/ui/RipperOptionsForm.h"
#include "toolkit/ui/drop_down_button.h"
#include "toolkit/ui/folder_browser.h"

namespace varnripper {
namespace fs = std::filesystem;

namespace {
// OnTimer ignores every other timer id. PlayTrack starts this timer at 500 ms.
constexpr UINT kPlayTimer = 1;
constexpr int kListHeight = 250;
// The track list is made shorter while a track plays, when UpdateControls also shows the CD
// progress slider and time.
constexpr int kListHeightPlaying = 220;
// The order here is the genreIndex that CurrentTag returns. Index 0 is the one newTitle selects.
constexpr const char* kGenres[] = {"流行", "摇滚", "古典", "轻音乐", "美声", "戏曲", "其他风格"};
// ChooseBitrate reads this by the positions of kBitrateTable, so it needs a caption for each table
// entry.
constexpr const char* kBitrateCaptions[] = {"320 KBps  (最佳音质)", "256 KBps", "224 KBps", "192 KBps",
                                            "160 KBps", "128 KBps (最佳组合)", "112 KBps", "96 KBps",
                                            "80 KBps", "64 Kps", "32 Kbps", "16 KBps (文件体积最小)"};

// The encoder's hidden window on the UI thread: its messages go through the Qt event loop.
class UiThreadTarget : public platform::IMessageTarget {
 public:
  explicit UiThreadTarget(platform::MessageQueueTarget::Handler handler) : handler_(std::move(handler)) {}
  // Copies the handler so that the queued call owns it. The call then runs later on the UI thread,
  // after the queue's earlier events. The TakenOver inside the call pairs with the HandedOver on
  // the same application object. Always reports success.
  bool Post(const platform::Message& message) override {
    auto handler = handler_;
    platform::HandedOver(QCoreApplication::instance());  // the UI thread's queue orders the call
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [handler, message] {
          platform::TakenOver(QCoreApplication::instance());
          handler(message);
        },
        Qt::QueuedConnection);
    return true;
  }
  // Runs the handler at once on the caller's thread and returns its result.
  LRESULT Send(const platform::Message& message) override { return handler_(message); }

 private:
  platform::MessageQueueTarget::Handler handler_;
};

// Does nothing if the control or its widget is missing. It is applied again at each
// StartConversion.
void BluePercentBar(CWnd* control) {
  if (control && control->Widget())
    control->Widget()->setStyleSheet("QProgressBar { border: 1px solid gray; background: white; }"
                                     "QProgressBar::chunk { background: rgb(0, 0, 255); }");
}

void OpenFolder(const fs::path& folder) {
  platform::ui::Services().openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString().toStdString());
}

// The caption of the command item `id` in `menu` or its pop-ups.
bool SetItemText(const HMENU& menu, UINT id, const std::string& text) {
  if (!menu) return false;
  for (MenuItem& item : menu->items) {
    if (item.sub ? SetItemText(item.sub, id, text) : item.id == id) {
      if (!item.sub) item.text = text;
      return true;
    }
  }
  return false;
}

std::string WithTrailingSlash(std::string folder) {
  // An empty folder stays empty, and "a/b" becomes "a/b/". Only '/' counts as a trailing
  // separator.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}
}  // namespace

TfrmMain::TfrmMain(MainFormPaths paths)
    : CDialog(platform::ui::LoadDialogTemplate(IDD_MAIN)), paths_(std::move(paths)) {
  // Ties the member wrappers to the template's controls with these ids, which every later call on
  // tracks_, the sliders and vbr_ relies on.
  BindControl(IDC_TRACKS, tracks_);
  BindControl(IDC_CD_PROGRESS, cdProgress_);
  BindControl(IDC_PLAYER_SLIDER, playerSlider_);
  BindControl(IDC_VBR, vbr_);
}

TfrmMain::~TfrmMain() {
  // Members are destroyed only after this body runs. Resetting these here makes the sessions,
  // which hold a reference to *encoder_, go before encoder_ itself whatever the declaration order.
  // The drive handle is closed last.
  watcher_.reset();
  converter_.reset();
  rip_.reset();
  if (handle_) CloseCDHandle(handle_);
}

// ---- Start ----------------------------------------------------------------------------

BOOL TfrmMain::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(platform::ui::LoadIconResource(IDI_PROGRAM));
  // Fixes the window to its template size.
  DialogWidget()->setFixedSize(DialogWidget()->size());
  // Disabled texts stay readable.
  QPalette palette = DialogWidget()->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
  DialogWidget()->setPalette(palette);

  // The converter page's browse buttons.
  for (const auto& [id, hint] : {std::pair{IDC_SOURCE_FILE, "浏览文件"}, std::pair{IDC_DEST_FOLDER, "浏览文件夹"}})
    if (CWnd* button = GetDlgItem(static_cast<UINT>(id))) CToolTipCtrl::AddTool(*button, hint);

  // Row labels are editable, and OnListNotify decides whether to accept an edit. The check boxes,
  // not the selection, choose the tracks to rip.
  tracks_.ModifyStyle(0, LVS_EDITLABELS | LVS_SINGLESEL);
  tracks_.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  tracks_.InsertColumn(0, "曲目名称", 150);
  tracks_.InsertColumn(1, "时间", 100);
  tracks_.InsertColumn(2, "文件大小", 100);

  for (TSlider* slider : {&cdProgress_, &playerSlider_}) {
    slider->Model().Options() = {true, true, true};
    slider->SetIncrement(10);
  }
  playerSlider_.Model().SetEdgeSize(4);
  // The slider counts milliseconds, as OnTimer feeds it, so dividing by 1000 gives whole seconds
  // for the clock text.
  cdProgress_.OnChange = [this] { SetText(IDC_CD_TIME, ClockText(cdProgress_.Value() / 1000)); };
  // On releasing the thumb, playback restarts from the slider's point. The value is widened to 64
  // bits before milliseconds × 75 / 1000 gives sectors; for example, 12000 ms is 900 sectors past
  // StartSector.
  cdProgress_.OnStopTracking = [this] {
    if (playing_ && cdAudio_ && playingIndex_ >= 0) {
      const TTrackInfo& info = listing_.items[static_cast<std::size_t>(playingIndex_)].info;
      cdAudio_->Pause();
      cdAudio_->Play(info.StartSector + static_cast<int>(int64_t{cdProgress_.Value()} * 75 / 1000), info.EndSector, this);
    }
  };
  playerSlider_.OnStopTracking = [this] {
    // Passes the value together with the slider's maximum.
    if (converter_) converter_->SeekPlayer(playerSlider_.Value(), playerSlider_.Model().MaxValue());
  };
  vbr_.SetRange(0, 9);
  vbr_.SetTicFreq(1);

  // Radio groups: each set of options excludes only its own members.
  auto group = [this](std::initializer_list<int> ids) {
    // The group is parented to the dialog widget, so Qt deletes it with the dialog. Each button's
    // id in the group is its control id, and missing or non-button controls are skipped.
    auto* buttons = new QButtonGroup(DialogWidget());
    for (int id : ids)
      if (CWnd* control = GetDlgItem(static_cast<UINT>(id)))
        if (auto* button = qobject_cast<QAbstractButton*>(control->Widget())) buttons->addButton(button, id);
    groups_.push_back(buttons);
  };
  group({IDC_MODE_TO_MP3, IDC_MODE_TO_WAVE});
  group({IDC_SAVE_MP3, IDC_SAVE_WAVE});
  group({IDC_CHANNEL_DUAL, IDC_CHANNEL_DUAL + 1, IDC_CHANNEL_DUAL + 2, IDC_CHANNEL_DUAL + 3});
  // Making the side buttons checkable lets ShowPage mark the current page on them.
  for (int id : {IDC_SIDE_RIPPER, IDC_SIDE_CONVERTER, IDC_SIDE_OPTIONS})
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(static_cast<UINT>(id))->Widget())) button->setCheckable(true);
  SetChecked(IDC_MODE_TO_MP3, true);
  SetChecked(IDC_AUTO_PLAY, true);
  SetButtonImage(IDC_PLAY, IDB_PLAY);
  // The drive and bit-rate buttons open their menus.
  for (int id : {IDC_CDROM_UNITS, IDC_CONST_BITRATE})
    if (CWnd* button = GetDlgItem(static_cast<UINT>(id))) toolkit::AddDropDownArrow(button->Widget());

  if (auto* genre = qobject_cast<QComboBox*>(GetDlgItem(IDC_GENRE)->Widget()))
    for (const char* name : kGenres) genre->addItem(QString::fromUtf8(name));
  if (auto* language = qobject_cast<QComboBox*>(GetDlgItem(IDC_LANGUAGE)->Widget()))
    language->addItem(QStringLiteral("简体中文"));
  BluePercentBar(GetDlgItem(IDC_CONVERT_PROGRESS));
  if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(IDC_CONVERT_PROGRESS)->Widget())) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  }

  // This handle is the window that the converter session and the disc watcher are given.
  const HWND self = GetSafeHwnd();
  try {
    // The factory wraps every window the encoder makes in a UiThreadTarget, so the encoder's
    // posted messages run on the UI thread. If construction throws, encoder_ stays null. No
    // converter is then made, and RipStart returns at once.
    encoder_ = std::make_unique<ripper::TGogoTea>(
        [](platform::MessageQueueTarget::Handler handler) { return std::make_shared<UiThreadTarget>(std::move(handler)); });
    encoder_->SetPriority(ripper::TThreadPriority::tpNormal);
    encoder_->OnProgress = [this](ripper::TGogoTea*, int now, int all) { OnEncoderProgress(now, all); };
    encoder_->OnError = [this](ripper::TGogoTea*, int code) { OnEncoderError(code); };
    encoder_->OnFinish = [this](ripper::TGogoTea*, bool aborted) { OnEncoderFinished(aborted); };
  } catch (const ripper::EGogoTeaError& error) {
    AfxMessageBox(error.what(), MB_OK | MB_ICONERROR);
  }
  if (encoder_) {
    ConverterSession::Hooks hooks;
    hooks.askReplace = [this](const std::string& target) { return AskReplaceFileName(target); };
    hooks.newTitle = [this](const std::string& title) {
      SetText(IDC_TITLE, title);
      if (auto* genre = qobject_cast<QComboBox*>(GetDlgItem(IDC_GENRE)->Widget())) genre->setCurrentIndex(0);
    };
    hooks.tagFields = [this] { return CurrentTag(); };
    hooks.status = [this](const std::string& text) { SetText(IDC_STATUS, text); };
    hooks.progress = [this](int position, int maximum) {
      if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(IDC_CONVERT_PROGRESS)->Widget())) {
        // Keeps the maximum at least 1, because a 0..0 range makes a QProgressBar show a busy
        // indicator instead of a bar.
        bar->setRange(0, std::max(maximum, 1));
        bar->setValue(position);
      }
    };
    hooks.playPosition = [this](int value, int maximum) {
      // Sets the maximum before the value, so that a value beyond the old maximum is not clamped
      // to it.
      playerSlider_.SetMaxValue(maximum);
      playerSlider_.SetValue(value);
    };
    hooks.showSlider = [this](bool show) {
      // The player slider and the conversion progress bar share one place, and exactly one of them
      // is shown.
      Show(IDC_PLAYER_SLIDER, show);
      Show(IDC_CONVERT_PROGRESS, !show);
    };
    hooks.error = [](const std::string& text) { AfxMessageBox(text, MB_OK | MB_ICONERROR); };
    hooks.stateChanged = [this] { UpdateControls(); };
    converter_ = std::make_unique<ConverterSession>(*encoder_, self, std::move(hooks));
  }

  // Opening the first drive loads its track list. Settings are read only afterwards, and
  // settingsLoaded_ is set only then, so a save triggered earlier by a start-up box cannot
  // overwrite the saved file.
  ListCdDrives();
  if (!drives_.empty()) OpenCdDrive(0);
  LoadSettings(paths_.settingsFile);
  settingsLoaded_ = true;
  ShowPage(0);
  // The watcher is made last, once a drive and its list exist.
  watcher_ = std::make_unique<platform::disc::DiscWatcher>(self);
  return TRUE;
}

// ---- Drives and the track list ---------------------------------------------------------

void TfrmMain::ListCdDrives() {
  CdDriveList list{};
  list.maxEntries = kCdListSlots;
  GetCDList(&list);
  // Caps the count at kCdListSlots even if the call reports more entries.
  drives_.assign(list.entries, list.entries + std::min<int>(list.numEntries, kCdListSlots));
  if (drives_.empty())
    AfxMessageBox("对不起，在您的电脑上未发现任何光盘驱动器。或者是您的光盘驱动程序无法正常运转。", MB_OK | MB_ICONWARNING);
  // The drive menu button is only useful when there is a choice.
  Enable(IDC_CDROM_UNITS, drives_.size() > 1);
}

char TfrmMain::DriveLetter() const {
  // The drive's own entry names it (letters need not be contiguous).
  if (driveIndex_ < 0 || driveIndex_ >= static_cast<int>(drives_.size())) return 0;
  // A drive's target number counts from 'A', so target 4 names drive E. Returns 0 when no valid
  // drive is chosen.
  return static_cast<char>('A' + drives_[static_cast<std::size_t>(driveIndex_)].target);
}

void TfrmMain::OpenCdDrive(int index) {
  if (index < 0 || index >= static_cast<int>(drives_.size())) return;
  // Playback belongs to the old drive, so it is stopped, and the old handle closed, before
  // switching.
  StopCdPlayback();
  if (handle_) CloseCDHandle(handle_);
  const CdDriveEntry& entry = drives_[static_cast<std::size_t>(index)];
  CdHandleRequest request{12, 1, entry.hostAdapter, entry.target, entry.lun, {}};
  // Set before the handle is opened, so DriveLetter in LoadTrackList names this drive. If the open
  // fails, the index still points here while handle_ stays null.
  driveIndex_ = index;
  handle_ = GetCDHandle(&request);
  if (handle_) LoadTrackList();
  else AfxMessageBox("对不起，VarnRipper无法识别您选中的光盘驱动器!", MB_OK | MB_ICONWARNING);
}

void TfrmMain::LoadTrackList() {
  if (!handle_) return;
  tracks_.DeleteAllItems();
  // New items are unchecked: select all checks them again.
  selectAllChecks_ = true;
  SetText(IDC_SELECT_ALL, "全部选中");
  SetMenuText(ID_EDIT_SELECT_ALL, "全部选择(&A)");
  // Asks for a fresh read of the table, so a changed disc is not listed from an old one.
  ModifyCDParms(handle_, kCdParmRereadToc, 1);
  CdTableOfContents toc{};
  // Only a return of 1 counts as a readable table. Otherwise BuildTrackList gets null and lists
  // the single insert-a-disc row.
  const bool read = ReadTOC(handle_, &toc) == 1;
  AudioRunEndFunction audioEnd;
  if (read)
    if (auto drive = platform::disc::FindDrive(DriveLetter()); drive && !drive->source.empty()) {
      // The layout is shared by the lambda, so it lives as long as any copy of audioEnd. audioEnd
      // stays empty when the drive has no source or the layout lists no tracks.
      auto layout = std::make_shared<platform::disc::DiscLayout>(platform::disc::ReadDiscLayout(drive->source));
      if (!layout->tracks.empty())
        audioEnd = [layout](int32_t start) { return platform::disc::AudioRunEnd(*layout, start); };
    }
  listing_ = BuildTrackList(read ? &toc : nullptr, DriveLetter(), audioEnd);
  for (std::size_t i = 0; i < listing_.items.size(); ++i) {
    const TrackListItem& item = listing_.items[i];
    const int row = tracks_.InsertItem(static_cast<int>(i), item.caption);
    tracks_.SetItemText(row, 1, item.lengthText);
    tracks_.SetItemText(row, 2, item.sizeText);
  }
  // The list is disabled for the placeholder row and for a disc whose list stops at a data track.
  tracks_.EnableWindow(listing_.enabled);
  UpdateSelection();
}

int TfrmMain::CheckedCount() const {
  int count = 0;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) count += tracks_.GetCheck(i) ? 1 : 0;
  // Returns 0 when the listing is disabled, even with boxes checked, so ripping stays off for such
  // lists.
  return listing_.enabled ? count : 0;
}

void TfrmMain::UpdateSelection() {
  const int checked = CheckedCount();
  SetText(IDC_SELECTION_TEXT, checked == 0 ? "未选中任何曲目" : "共选中了" + std::to_string(checked) + "首曲目");
  UpdateControls();
}

// selectAllChecks_ holds the next action. When it is true, every row is checked and the flag
// flips, so the button then offers to clear them.
void TfrmMain::SelectAll() {
  if (!listing_.enabled) return;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) tracks_.SetCheck(i, selectAllChecks_);
  selectAllChecks_ = !selectAllChecks_;
  SetText(IDC_SELECT_ALL, selectAllChecks_ ? "全部选中" : "取消全选");
  SetMenuText(ID_EDIT_SELECT_ALL, selectAllChecks_ ? "全部选择(&A)" : "取消全选(&A)");
  UpdateSelection();
}

void TfrmMain::InvertChecks() {
  if (!listing_.enabled) return;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) tracks_.SetCheck(i, !tracks_.GetCheck(i));
  UpdateSelection();
}

void TfrmMain::OnItemPressed(int pressed) {
  // Acts only on a valid, checked row, once the click has set its box.
  if (!listing_.enabled || pressed < 0 || pressed >= tracks_.GetItemCount() || !tracks_.GetCheck(pressed)) return;
  tracks_.SetItemState(pressed, LVIS_FOCUSED, LVIS_FOCUSED);
  // GetKeyState is negative while Shift is held, so without Shift nothing more happens.
  if (GetKeyState(VK_SHIFT) >= 0) return;
  std::vector<bool> checked;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) checked.push_back(tracks_.GetCheck(i));
  // Checks every row from the range start up to the pressed one. For example, with checks
  // {1,0,1,0,1} and row 4 pressed, the range starts at row 2, and row 3 gets checked.
  for (int i = ShiftCheckRangeStart(checked, pressed); i < pressed; ++i) tracks_.SetCheck(i, true);
}

void TfrmMain::OnListNotify(const NMHDR& header, LPARAM lParam, LRESULT* result) {
  switch (header.code) {
    case NM_CLICK:
      OnItemPressed(reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem);
      // The click may have changed a box, so the count and buttons are refreshed.
      UpdateSelection();
      break;
    case LVN_ITEMCHANGED:
      UpdateSelection();
      break;
    case LVN_ITEMACTIVATE:
    case NM_DBLCLK: {
      const int selected = tracks_.GetNextSelected();
      // Activating a row starts playback only when nothing is playing.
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

void TfrmMain::PlayOrStop() {
  // One button both starts and stops playback. Starting plays the selected row, if there is one.
  if (playing_) {
    StopCdPlayback();
    return;
  }
  const int selected = tracks_.GetNextSelected();
  if (selected >= 0) PlayTrack(selected);
}

void TfrmMain::PlayTrack(int index) {
  // Data rows and out-of-range indices are ignored.
  if (index < 0 || index >= static_cast<int>(listing_.items.size()) || listing_.items[static_cast<std::size_t>(index)].isData)
    return;
  StopCdPlayback();
  const auto drive = platform::disc::FindDrive(DriveLetter());
  if (!drive) return;
  cdAudio_ = platform::disc::CdAudioDevice::OpenShared(*drive);
  const TTrackInfo& info = listing_.items[static_cast<std::size_t>(index)].info;
  // If the device cannot be opened or refuses to play, it is released and no state changes.
  if (!cdAudio_ || !cdAudio_->Play(info.StartSector, info.EndSector, this)) {
    cdAudio_.reset();
    return;
  }
  playing_ = true;
  playingIndex_ = index;
  // The slider runs in milliseconds of the track, from 0 to MciEnd - MciStart. The step is a tenth
  // of that and at least 1, so a 200000 ms track steps by 20000.
  cdProgress_.SetMaxValue(info.MciEnd - info.MciStart);
  cdProgress_.SetIncrement(std::max(1, (info.MciEnd - info.MciStart) / 10));
  cdProgress_.SetValue(0);
  SetTimer(kPlayTimer, 500);
  SetText(IDC_PLAY, "停止播放");
  SetMenuText(ID_FILE_PLAY, "停止播放(&P)");
  SetButtonImage(IDC_PLAY, IDB_STOP);
  UpdateControls();
}

void TfrmMain::StopCdPlayback() {
  // The device is stopped even when playing_ is already false.
  if (cdAudio_) {
    cdAudio_->Stop();
    cdAudio_.reset();
  }
  // When nothing was playing, the captions, timer and controls are left as they are.
  if (!playing_) return;
  playing_ = false;
  playingIndex_ = -1;
  KillTimer(kPlayTimer);
  SetText(IDC_PLAY, "播放CD");
  SetMenuText(ID_FILE_PLAY, "播放CD(&P)");
  SetButtonImage(IDC_PLAY, IDB_PLAY);
  UpdateControls();
}

void TfrmMain::OnTimer(UINT id) {
  if (id != kPlayTimer || !cdAudio_ || playingIndex_ < 0) return;
  const TTrackInfo& info = listing_.items[static_cast<std::size_t>(playingIndex_)].info;
  // A stopped device means the track reached its end, so the form returns to its idle state.
  if (cdAudio_->Mode() == platform::disc::CdAudioMode::Stopped) {
    StopCdPlayback();
    return;
  }
  // A position reported for another track is ignored.
  if (auto position = cdAudio_->Position(); position && position->track == info.TrackNumber)
    cdProgress_.SetValue(static_cast<int>(position->msInTrack));
}

void TfrmMain::Eject() {
  const char letter = DriveLetter();
  if (!letter) return;
  StopCdPlayback();
  // The door state and captions flip only if the drive accepted the command.
  if (!platform::disc::SetDriveDoor(letter, !doorOpen_)) return;
  doorOpen_ = !doorOpen_;
  SetText(IDC_EJECT, doorOpen_ ? "关闭光盘" : "弹出光盘");
  SetMenuText(ID_FILE_EJECT, doorOpen_ ? "关闭光盘(&E)" : "弹出光盘(&E)");
  UpdateControls();
}

void TfrmMain::OnDeviceChange(WPARAM event) {
  // An arriving disc means the door is shut: the list is read again. A removal clears the list and
  // marks the door open.
  if (event == DBT_DEVICEARRIVAL) {
    doorOpen_ = false;
    SetText(IDC_EJECT, "弹出光盘");
    SetMenuText(ID_FILE_EJECT, "弹出光盘(&E)");
    LoadTrackList();
  } else if (event == DBT_DEVICEREMOVECOMPLETE) {
    StopCdPlayback();
    tracks_.DeleteAllItems();
    listing_ = {};
    doorOpen_ = true;
    SetText(IDC_EJECT, "关闭光盘");
    SetMenuText(ID_FILE_EJECT, "关闭光盘(&E)");
    UpdateSelection();
  }
}

// ---- Rip ---------------------------------------------------------------------------------

bool TfrmMain::AskRipOptions() {
  TRipperOptionsForm options(this, settings_.OutputDir, settings_.OutputType);
  // Only the Yes answer applies the dialog's folder, type and don't-ask choice, and marks the
  // settings changed.
  if (options.DoModal() != IDYES) return false;
  settings_.OutputDir = options.OutputDir();
  settings_.OutputType = options.OutputType();
  settings_.PromptRipperOptions = !options.DontAskAgain();
  ApplySettingsToControls();
  MarkSettingsChanged();
  return true;
}

void TfrmMain::RipStart() {
  StopCdPlayback();
  // Needs the encoder, and no rip already under way.
  if (!encoder_ || rip_) return;
  uint64_t needed = 0;
  RipJob job;
  for (int i = 0; i < tracks_.GetItemCount() && i < static_cast<int>(listing_.items.size()); ++i) {
    const TrackListItem& item = listing_.items[static_cast<std::size_t>(i)];
    if (!tracks_.GetCheck(i) || item.isData) continue;
    // Sums each checked audio track's size in bytes. For example, 33.67 MB adds about 35.3 million
    // bytes.
    needed += static_cast<uint64_t>(std::llround(item.info.SizeMB * 1048576));
    // The row's current label goes in, so a title edited in the list names the ripped file.
    job.tracks.push_back({i, tracks_.GetItemText(i, 0), item.info});
  }
  if (job.tracks.empty()) return;
  if (settings_.PromptRipperOptions && !AskRipOptions()) return;
  // A folder removed since it was chosen is made again (the rip makes its own in it anyway);
  // its free space is then the one to check, not "no space" for a missing folder.
  std::error_code error;
  fs::create_directories(settings_.OutputDir, error);
  if (!fs::is_directory(settings_.OutputDir, error)) {
    AfxMessageBox("无法创建文件夹 " + settings_.OutputDir.string() + "。请重新选择存放音轨的目录。", MB_OK | MB_ICONWARNING);
    return;
  }
  const auto free = FreeBytes(settings_.OutputDir);
  // Free space must be strictly greater than the total. An unknown amount counts as too little.
  if (!free || *free <= needed) {
    AfxMessageBox("您在" + settings_.OutputDir.string() + "上没有足够的磁盘空间供临时文件使用！请重新选择存放音轨的目录。",
                  MB_OK | MB_ICONWARNING);
    return;
  }
  job.handle = handle_;
  // For drive E this gives "E:\".
  job.driveRoot = std::string{DriveLetter(), ':', '\\'};
  job.outputDir = settings_.OutputDir;
  job.outputType = settings_.OutputType == 1 ? TOutputType::Wave : TOutputType::Mp3;
  // The letter is captured by value. The rip can then pause the drive's playback, but only when
  // the drive is playing the track about to be read.
  job.pausePlaybackOf = [letter = DriveLetter()](int trackNumber) {
    auto drive = platform::disc::FindDrive(letter);
    auto device = drive ? platform::disc::CdAudioDevice::OpenShared(*drive) : nullptr;
    if (!device || device->Mode() != platform::disc::CdAudioMode::Playing) return;
    if (auto position = device->Position(); position && position->track == trackNumber) device->Pause();
  };

  rip_ = std::make_unique<RipSession>(*encoder_, settings_);
  ripInProgress_ = true;
  // The progress form lives on this stack frame and progress_ points to it only during DoModal.
  // Clearing progress_ afterwards keeps any later progress call from reaching it.
  TProgressForm progress(this);
  progress_ = &progress;
  progress.OnStopClick = [this] { StopRipAsked(); };
  rip_->onProgress = [this](const RipProgress& p) {
    if (progress_) progress_->Show(p);
  };
  rip_->onEnded = [this](const RipResult& result) { OnRipEnded(result); };
  // The rip is started before the modal form opens. DoModal then blocks until OnRipEnded closes
  // the form.
  rip_->Start(std::move(job), GetSafeHwnd());
  progress.DoModal();
  progress_ = nullptr;
}

void TfrmMain::StopRipAsked() {
  if (!rip_ || !rip_->Running()) return;
  const bool stop = AfxMessageBox("现在停止将删除未转换完的文件。真的停止吗？", MB_YESNO | MB_ICONQUESTION) == IDYES;
  // The rip may have ended (and its session gone) while the question was open.
  if (stop && rip_) rip_->Stop();
}

// Clearing ripInProgress_ first sends later encoder events to the converter.
void TfrmMain::OnRipEnded(const RipResult& result) {
  ripInProgress_ = false;
  if (progress_) progress_->Close();
  for (const std::string& message : result.messages) AfxMessageBox(message, MB_OK | MB_ICONERROR);
  if (result.outcome == RipOutcome::Done) OpenFolder(result.folder);
  // This runs inside the session's own onEnded call, so the session is released later from the
  // event loop rather than while it is still executing.
  QMetaObject::invokeMethod(DialogWidget(), [this] { rip_.reset(); }, Qt::QueuedConnection);
}

// ---- Encoder events ----------------------------------------------------------------------

void TfrmMain::OnEncoderProgress(int now, int all) {
  // While a rip runs, encoder events go to it. Otherwise they go to the converter, if there is
  // one.
  if (ripInProgress_ && rip_) rip_->OnEncoderProgress(now, all);
  else if (converter_) converter_->OnEncoderProgress(now, all);
}

void TfrmMain::OnEncoderError(int code) {
  // During a rip, an error is shown directly rather than passed to the rip session.
  if (ripInProgress_) AfxMessageBox("对不起，压缩MP3文件时出现错误! 错误号为: " + std::to_string(code), MB_OK | MB_ICONERROR);
  else if (converter_) converter_->OnEncoderError(code);
}

void TfrmMain::OnEncoderFinished(bool aborted) {
  if (ripInProgress_ && rip_) rip_->OnEncoderFinished(aborted);
  else if (converter_) converter_->OnEncoderFinished(aborted);
}

// ---- Settings ----------------------------------------------------------------------------

void TfrmMain::ApplySettingsToControls() {
  // loading_ stops MarkSettingsChanged from counting these programmatic control changes as user
  // edits.
  loading_ = true;
  SetText(IDC_OUTPUT_DIR, settings_.OutputDir.string());
  SetChecked(settings_.OutputType == 1 ? IDC_SAVE_WAVE : IDC_SAVE_MP3, true);
  // A stored channel outside 0..3 is clamped onto the four radio buttons.
  SetChecked(IDC_CHANNEL_DUAL + std::clamp(settings_.Channel, 0, 3), true);
  SetChecked(IDC_USE_VBR, settings_.UseVBR);
  vbr_.SetPos(settings_.VBRQuality);
  SetChecked(IDC_RECOMMEND, settings_.RecommendBitrate);
  SetChecked(IDC_AUTO_PLAY, settings_.AutoPlay);
  SetChecked(IDC_DELETE_SOURCE, settings_.DeleteSource);
  loading_ = false;
  // Called after the flag is cleared, so the enabled state follows the loaded recommend choice.
  ApplyRecommend();
}

void TfrmMain::LoadSettings(const fs::path& file) {
  LoadRipperSettings(file, settings_, DefaultMusicFolder());
  ApplySettingsToControls();
}

void TfrmMain::SaveSettings() {
  // Ended before the settings were read (a box of the start-up open): the form holds only its
  // built-in values, which must not replace the user's.
  if (!settingsLoaded_) return;
  // These two options are read from their check boxes only at save time, since no command updates
  // them.
  settings_.AutoPlay = Checked(IDC_AUTO_PLAY);
  settings_.DeleteSource = Checked(IDC_DELETE_SOURCE);
  // A failed save keeps the changes pending: the accept button stays on to try again.
  if (SaveRipperSettings(paths_.settingsFile, settings_)) settingsChanged_ = false;
  UpdateControls();
}

void TfrmMain::MarkSettingsChanged() {
  // Ignored while controls are being filled from settings.
  if (loading_) return;
  settingsChanged_ = true;
  UpdateControls();
}

void TfrmMain::ApplyRecommend() {
  const bool recommend = Checked(IDC_RECOMMEND);
  // The recommended bit rate turns off all manual quality controls. The VBR slider is also off
  // whenever VBR is unchecked.
  for (int id : {IDC_CONST_BITRATE, IDC_USE_VBR, IDC_VBR, IDC_VBR_LABEL}) Enable(id, !recommend);
  if (!Checked(IDC_USE_VBR)) Enable(IDC_VBR, false);
}

void TfrmMain::ChooseBitrate() {
  CMenu menu;
  menu.CreatePopupMenu();
  for (std::size_t i = 0; i < kBitrateTable.size(); ++i)
    menu.AppendMenu(MF_STRING | MFT_RADIOCHECK | (static_cast<int>(i) == settings_.BitrateIndex ? MF_CHECKED : 0),
                    ID_BITRATE_FIRST + static_cast<unsigned>(i), kBitrateCaptions[i]);
  RECT rect = ControlScreenRect(IDC_CONST_BITRATE);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, which the
  // range check below rejects.
  const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, rect.left, rect.bottom, this);
  if (chosen >= static_cast<int>(ID_BITRATE_FIRST) && chosen < static_cast<int>(ID_BITRATE_FIRST + kBitrateTable.size())) {
    settings_.BitrateIndex = chosen - static_cast<int>(ID_BITRATE_FIRST);
    MarkSettingsChanged();
  }
}

void TfrmMain::ChooseDrive() {
  CMenu menu;
  menu.CreatePopupMenu();
  for (std::size_t i = 0; i < drives_.size(); ++i)
    menu.AppendMenu(MF_STRING | MFT_RADIOCHECK | (static_cast<int>(i) == driveIndex_ ? MF_CHECKED : 0),
                    ID_DRIVE_FIRST + static_cast<unsigned>(i), drives_[i].idText);
  RECT rect = ControlScreenRect(IDC_CDROM_UNITS);
  const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, rect.left, rect.bottom, this);
  // Only an id within the listed drives opens a drive.
  if (chosen >= static_cast<int>(ID_DRIVE_FIRST) && chosen < static_cast<int>(ID_DRIVE_FIRST + drives_.size()))
    OpenCdDrive(chosen - static_cast<int>(ID_DRIVE_FIRST));
}

void TfrmMain::BrowseOutputFolder() {
  CFolderBrowseDialog browse(this, settings_.OutputDir.string(), 0);
  browse.SetTitle("选择存放音轨的目录");
  if (!browse.DoModal()) return;
  std::error_code error;
  const fs::path chosen = browse.ChosenPath();
  // A path that is not an existing directory falls back to the default music folder.
  settings_.OutputDir = fs::is_directory(chosen, error) ? chosen : DefaultMusicFolder();
  SetText(IDC_OUTPUT_DIR, settings_.OutputDir.string());
  MarkSettingsChanged();
}

// ---- Converter page ----------------------------------------------------------------------

void TfrmMain::SetTagTextGrey(bool grey) {
  for (int id : {IDC_TITLE_LABEL, IDC_ARTIST_LABEL, IDC_ALBUM_LABEL, IDC_YEAR_LABEL, IDC_GENRE_LABEL, IDC_COMMENT_LABEL})
    if (CWnd* label = GetDlgItem(static_cast<UINT>(id)))
      label->Widget()->setStyleSheet(grey ? "color: rgb(128, 128, 128);" : "color: black;");
}

void TfrmMain::ChooseSourceFiles() {
  // The mode's input type is listed first in the filter.
  const int mode = Checked(IDC_MODE_TO_WAVE) ? 1 : 0;
  const std::string filter = mode == 0 ? "Wave文件(*.wav)|*.wav|MP3文件(*.mp3)|*.mp3||"
                                       : "MP3文件(*.mp3)|*.mp3|Wave文件(*.wav)|*.wav||";
  CFileDialog dialog(true, {}, {}, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter, this);
  if (dialog.DoModal() != IDOK) return;
  sourceFiles_ = dialog.GetPathNames();
  if (sourceFiles_.empty()) return;
  // The mode follows the type of the first file chosen, whichever mode was set before.
  const bool mp3 = ModeOfSource(sourceFiles_.front()) == ConvertMode::Mp3ToWave;
  SetChecked(mp3 ? IDC_MODE_TO_WAVE : IDC_MODE_TO_MP3, true);
  std::string joined;
  for (const std::string& file : sourceFiles_) joined += (joined.empty() ? "" : ";") + file;
  SetText(IDC_SOURCE_EDIT, joined);
  // Tag fields stay active only for a single Wave source. Auto-play is offered and set only for a
  // single file.
  SetTagTextGrey(!(sourceFiles_.size() == 1 && !mp3));
  Enable(IDC_AUTO_PLAY, sourceFiles_.size() == 1);
  SetChecked(IDC_AUTO_PLAY, sourceFiles_.size() == 1);
  // A destination folder is asked for right away.
  ChooseDestFolder();
  UpdateControls();
}

void TfrmMain::ChooseDestFolder() {
  CFolderBrowseDialog browse(this, Text(IDC_DEST_EDIT), 0);
  browse.SetTitle("选择转换后文件的目录");
  // A cancelled or empty choice keeps the old destination.
  if (browse.DoModal() && !browse.ChosenPath().empty()) SetText(IDC_DEST_EDIT, WithTrailingSlash(browse.ChosenPath()));
  UpdateControls();
}

TagFields TfrmMain::CurrentTag() const {
  TagFields tag{Text(IDC_TITLE), Text(IDC_ARTIST), Text(IDC_ALBUM), Text(IDC_YEAR), Text(IDC_COMMENT), 0};
  // The genre stays 0 if the combo box is missing.
  if (auto* genre = qobject_cast<QComboBox*>(GetDlgItem(IDC_GENRE)->Widget())) tag.genreIndex = genre->currentIndex();
  return tag;
}

ReplaceAnswer TfrmMain::AskReplaceFileName(const std::string& target) {
  // No means overwrite. Yes opens a save dialog of the same type, in the target's folder, and
  // cancelling that dialog skips the file.
  if (::MessageBox(GetSafeHwnd(), target + "已存在。是否要更换文件名？", "替换文件", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return {ReplaceAnswer::Overwrite, ""};
  const std::string extension = fs::path(target).extension().string();
  // Only ".mp3" and ".MP3" count as MP3. Any other extension gets the Wave dialog.
  const bool mp3 = extension == ".mp3" || extension == ".MP3";
  CFileDialog dialog(false, mp3 ? "mp3" : "wav", {}, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                     mp3 ? "MP3文件(*.mp3)|*.mp3|" : "WAVE文件(*.wav)|*.wav|", this);
  dialog.SetTitle("选择文件名");
  dialog.SetInitialFolder(fs::path(target).parent_path().string());
  if (dialog.DoModal() != IDOK) return {ReplaceAnswer::Skip, ""};
  return {ReplaceAnswer::Rename, dialog.GetPathName()};
}

void TfrmMain::StartConversion() {
  if (!converter_ || sourceFiles_.empty()) return;
  BluePercentBar(GetDlgItem(IDC_CONVERT_PROGRESS));
  const ConvertMode mode = Checked(IDC_MODE_TO_WAVE) ? ConvertMode::Mp3ToWave : ConvertMode::WaveToMp3;
  converter_->Start(sourceFiles_, mode, Text(IDC_DEST_EDIT), Checked(IDC_AUTO_PLAY), Checked(IDC_DELETE_SOURCE), settings_);
  UpdateControls();
}

// ---- Pages, commands, controls -----------------------------------------------------------

void TfrmMain::ShowPage(int page) {
  // A page outside 0..2 is clamped. The id lists are built once and shared by all calls.
  page_ = std::clamp(page, 0, 2);
  static const std::vector<int> ripper = {IDC_TRACKS, IDC_CDROM_UNITS, IDC_SELECTION_TEXT, IDC_RIP,
                                          IDC_PLAY, IDC_REFRESH, IDC_SELECT_ALL, IDC_EJECT};
  static const std::vector<int> converter = {
      IDC_CONVERT_FILES_GROUP, IDC_SOURCE_FILE, IDC_SOURCE_EDIT, IDC_DEST_FOLDER, IDC_DEST_EDIT,
      IDC_CONVERT_SETTINGS_GROUP, IDC_MODE_TO_MP3, IDC_MODE_TO_WAVE, IDC_AUTO_PLAY, IDC_DELETE_SOURCE, IDC_TAG_GROUP,
      IDC_TITLE_LABEL, IDC_TITLE, IDC_ARTIST_LABEL, IDC_ARTIST, IDC_ALBUM_LABEL, IDC_ALBUM, IDC_YEAR_LABEL, IDC_YEAR,
      IDC_GENRE_LABEL, IDC_GENRE, IDC_COMMENT_LABEL, IDC_COMMENT, IDC_STATUS, IDC_CONVERT, IDC_CONVERT_STOP};
  static const std::vector<int> options = {
      IDC_RIPPER_GROUP, IDC_OUTPUT_DIR, IDC_BROWSE_OUTPUT, IDC_SAVE_MP3, IDC_SAVE_WAVE, IDC_MP3_GROUP,
      IDC_CHANNEL_GROUP, IDC_CHANNEL_DUAL, IDC_CHANNEL_DUAL + 1, IDC_CHANNEL_DUAL + 2, IDC_CHANNEL_DUAL + 3,
      IDC_QUALITY_GROUP, IDC_RECOMMEND, IDC_CONST_BITRATE, IDC_USE_VBR, IDC_VBR, IDC_VBR_LABEL, IDC_OTHER_GROUP,
      IDC_LANGUAGE, IDC_ACCEPT_OPTIONS, IDC_DEFAULT_OPTIONS};
  for (int id : ripper) Show(id, page_ == 0);
  for (int id : converter) Show(id, page_ == 1);
  for (int id : options) Show(id, page_ == 2);
  // On the converter page, the player slider replaces the progress bar while the converter plays a
  // file.
  const bool sliderShown = converter_ && (converter_->State() == ConverterState::PlayingMp3 ||
                                          converter_->State() == ConverterState::PlayingWave);
  Show(IDC_CONVERT_PROGRESS, page_ == 1 && !sliderShown);
  Show(IDC_PLAYER_SLIDER, page_ == 1 && sliderShown);
  SetChecked(IDC_SIDE_RIPPER, page_ == 0);
  SetChecked(IDC_SIDE_CONVERTER, page_ == 1);
  SetChecked(IDC_SIDE_OPTIONS, page_ == 2);
  UpdateControls();
}

void TfrmMain::UpdateControls() {
  // Does nothing before the dialog's widget exists.
  if (!Widget()) return;
  const bool cdPage = page_ == 0;
  // The placeholder and data-stopped lists count as empty here, because they are disabled.
  const bool listHasItems = listing_.enabled && tracks_.GetItemCount() > 0;
  const bool selected = tracks_.GetNextSelected() >= 0;
  const int checked = CheckedCount();
  Enable(IDC_RIP, checked > 0);
  Enable(IDC_PLAY, selected || playing_);
  Enable(IDC_REFRESH, !doorOpen_ && listHasItems);
  Enable(IDC_SELECT_ALL, !doorOpen_ && listHasItems);
  Enable(IDC_EJECT, !playing_);
  if (CWnd* list = GetDlgItem(IDC_TRACKS)) {
    list->Widget()->resize(list->Widget()->width(), playing_ ? kListHeightPlaying : kListHeight);
  }
  Show(IDC_CD_PROGRESS, cdPage && playing_);
  Show(IDC_CD_TIME, cdPage && playing_);
  if (CMenu* menu = GetMenu()) {
    menu->EnableMenuItem(ID_FILE_RIP, cdPage && checked > 0 && selected);
    menu->EnableMenuItem(ID_FILE_PLAY, cdPage && (selected || playing_));
    menu->EnableMenuItem(ID_FILE_EJECT, cdPage && !playing_);
    menu->EnableMenuItem(ID_EDIT_REFRESH, cdPage && !doorOpen_ && listHasItems);
    menu->EnableMenuItem(ID_EDIT_SELECT_ALL, cdPage && !doorOpen_ && listHasItems);
    menu->EnableMenuItem(ID_EDIT_INVERT, cdPage && listHasItems);
    menu->CheckMenuItem(ID_TOOLS_RIPPER, page_ == 0);
    menu->CheckMenuItem(ID_TOOLS_RIPPER + 1, page_ == 1);
    menu->CheckMenuItem(ID_TOOLS_RIPPER + 2, page_ == 2);
  }
  Enable(IDC_ACCEPT_OPTIONS, settingsChanged_);
  // Converting needs an idle converter, a source and a destination. Stop is available in every
  // other state.
  const bool idle = !converter_ || converter_->State() == ConverterState::Idle;
  Enable(IDC_CONVERT_STOP, !idle);
  Enable(IDC_CONVERT, idle && !Text(IDC_SOURCE_EDIT).empty() && !Text(IDC_DEST_EDIT).empty());
}

BOOL TfrmMain::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Buttons and menu items with the same meaning share one case.
  const UINT id = LOWORD(wParam);
  switch (id) {
    case IDC_SIDE_RIPPER: case ID_TOOLS_RIPPER: ShowPage(0); return TRUE;
    case IDC_SIDE_CONVERTER: case ID_TOOLS_RIPPER + 1: ShowPage(1); return TRUE;
    case IDC_SIDE_OPTIONS: case ID_TOOLS_RIPPER + 2: ShowPage(2); return TRUE;
    case IDC_RIP: case ID_FILE_RIP: RipStart(); return TRUE;
    case IDC_PLAY: case ID_FILE_PLAY: PlayOrStop(); return TRUE;
    case IDC_EJECT: case ID_FILE_EJECT: Eject(); return TRUE;
    case IDC_REFRESH: case ID_EDIT_REFRESH: LoadTrackList(); return TRUE;
    case IDC_SELECT_ALL: case ID_EDIT_SELECT_ALL: SelectAll(); return TRUE;
    case ID_EDIT_INVERT: InvertChecks(); return TRUE;
    case IDC_CDROM_UNITS: ChooseDrive(); return TRUE;
    case ID_FILE_EXIT: OnCancel(); return TRUE;
    case ID_HELP_ABOUT: {
      TfrmAbout about(this);
      about.DoModal();
      return TRUE;
    }
    case ID_HELP_CONTENTS:
      if (const std::string failure = OpenHelp(paths_.programFolder, toolkit::XdgSearchPath::FromEnvironment()); !failure.empty())
        AfxMessageBox(failure, MB_OK | MB_ICONWARNING);
      return TRUE;
    case ID_HELP_WEB:
      platform::ui::Services().openUrl("https://morvanelumora.example/");
      return TRUE;
    case ID_HELP_MAIL:
      platform::ui::Services().openUrl("mailto:support@morvanelumora.example");
      return TRUE;
    // Settings page.
    case IDC_BROWSE_OUTPUT: BrowseOutputFolder(); return TRUE;
    case IDC_SAVE_MP3: case IDC_SAVE_WAVE:
      settings_.OutputType = id == IDC_SAVE_WAVE ? 1 : 0;
      MarkSettingsChanged();
      return TRUE;
    case IDC_CHANNEL_DUAL: case IDC_CHANNEL_DUAL + 1: case IDC_CHANNEL_DUAL + 2: case IDC_CHANNEL_DUAL + 3:
      // The four channel buttons have consecutive ids, so the offset from IDC_CHANNEL_DUAL is the
      // channel, 0 to 3.
      settings_.Channel = static_cast<int>(id) - IDC_CHANNEL_DUAL;
      MarkSettingsChanged();
      return TRUE;
    case IDC_USE_VBR:
      settings_.UseVBR = Checked(IDC_USE_VBR);
      // The VBR slider is on only when VBR is chosen and the recommended rate is off.
      Enable(IDC_VBR, settings_.UseVBR && !Checked(IDC_RECOMMEND));
      MarkSettingsChanged();
      return TRUE;
    case IDC_RECOMMEND:
      settings_.RecommendBitrate = Checked(IDC_RECOMMEND);
      ApplyRecommend();
      MarkSettingsChanged();
      return TRUE;
    case IDC_CONST_BITRATE: ChooseBitrate(); return TRUE;
    case IDC_ACCEPT_OPTIONS: SaveSettings(); return TRUE;
    case IDC_DEFAULT_OPTIONS:
      // The preset is loaded with loading_ set, so it is marked changed here to enable Accept and
      // allow saving it.
      LoadSettings(paths_.presetFile);
      MarkSettingsChanged();
      return TRUE;
    // Converter page.
    case IDC_SOURCE_FILE: ChooseSourceFiles(); return TRUE;
    case IDC_DEST_FOLDER: ChooseDestFolder(); return TRUE;
    case IDC_MODE_TO_MP3: case IDC_MODE_TO_WAVE:
      // Files chosen for the other mode no longer fit, so they and the destination are cleared.
      SetTagTextGrey(id != IDC_MODE_TO_MP3);
      if (!sourceFiles_.empty()) {
        sourceFiles_.clear();
        SetText(IDC_SOURCE_EDIT, "");
        SetText(IDC_DEST_EDIT, "");
      }
      UpdateControls();
      return TRUE;
    case IDC_CONVERT: StartConversion(); return TRUE;
    case IDC_CONVERT_STOP:
      if (converter_) converter_->Stop();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

LRESULT TfrmMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const platform::Message posted{GetSafeHwnd(), message, wParam, lParam};
  // The sessions see every message first, and one they claim goes no further.
  if (rip_ && rip_->HandleMessage(posted)) return 0;
  if (converter_ && converter_->HandleMessage(posted)) return 0;
  if (message == WM_DEVICECHANGE) {
    // A change of another drive leaves this drive's list (and its edited titles) alone.
    const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam);
    const char letter = DriveLetter();
    const bool ours = !volume || volume->dbcv_devicetype != DBT_DEVTYP_VOLUME ||
                      (letter >= 'A' && letter <= 'Z' && (volume->dbcv_unitmask >> (letter - 'A') & 1));
    if (ours) OnDeviceChange(wParam);
    // The message is answered here in both cases, and is not passed on.
    return TRUE;
  }
  if (message == WM_NOTIFY && lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->idFrom == IDC_TRACKS) {
      LRESULT result = 0;
      OnListNotify(*header, lParam, &result);
      return result;
    }
  }
  // Settings are saved only when the session really ends, which a non-zero wParam signals.
  if (message == WM_ENDSESSION && wParam) {
    SaveSettings();
    return 0;
  }
  // The VBR slider's new position is recorded, and the message still goes on to the base class.
  if (message == WM_HSCROLL && vbr_.Widget() && reinterpret_cast<HWND>(lParam) == vbr_.GetSafeHwnd()) {
    settings_.VBRQuality = vbr_.GetPos();
    MarkSettingsChanged();
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void TfrmMain::OnCancel() {
  // Quitting during encoding or decoding needs confirmation, and the conversion is aborted before
  // the form closes.
  if (converter_ && (converter_->State() == ConverterState::Encoding || converter_->State() == ConverterState::Decoding)) {
    if (AfxMessageBox("正在转换文件。确认要退出吗？", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    converter_->AbortForClose();
  }
  // Settings are saved and playback stopped before the dialog closes.
  SaveSettings();
  StopCdPlayback();
  CDialog::OnCancel();
}

// ---- Small helpers -----------------------------------------------------------------------

void TfrmMain::SetButtonImage(int id, int bitmapId) {
  if (CWnd* control = GetDlgItem(static_cast<UINT>(id)))
    if (auto* button = qobject_cast<QAbstractButton*>(control->Widget()))
      button->setIcon(QIcon(QPixmap::fromImage(platform::ui::LoadBitmapResource(bitmapId))));
}

void TfrmMain::SetMenuText(UINT id, const std::string& text) {
  // Only the first menu item with this id is renamed.
  if (CMenu* menu = GetMenu()) SetItemText(menu->GetSafeHmenu(), id, text);
}

void TfrmMain::SetText(int id, const std::string& text) {
  if (CWnd* control = GetDlgItem(static_cast<UINT>(id))) control->SetWindowText(text);
}

std::string TfrmMain::Text(int id) const {
  CWnd* control = GetDlgItem(static_cast<UINT>(id));
  // A missing control reads as empty text.
  return control ? control->GetWindowText() : std::string();
}

void TfrmMain::Enable(int id, bool enabled) {
  if (CWnd* control = GetDlgItem(static_cast<UINT>(id))) control->EnableWindow(enabled);
}

void TfrmMain::Show(int id, bool visible) {
  if (CWnd* control = GetDlgItem(static_cast<UINT>(id))) control->ShowWindow(visible);
}

bool TfrmMain::Checked(int id) const {
  CWnd* control = GetDlgItem(static_cast<UINT>(id));
  auto* button = control ? qobject_cast<QAbstractButton*>(control->Widget()) : nullptr;
  // A missing control, or one that is not a button, reads as unchecked.
  return button && button->isChecked();
}

void TfrmMain::SetChecked(int id, bool checked) {
  if (CWnd* control = GetDlgItem(static_cast<UINT>(id)))
    if (auto* button = qobject_cast<QAbstractButton*>(control->Widget())) button->setChecked(checked);
}

}  // namespace varnripper
