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
#include "programs/varnripper/app/resource_ids.h"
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
constexpr UINT kPlayTimer = 1;
constexpr int kListHeight = 250;
constexpr int kListHeightPlaying = 220;
constexpr const char* kBitrateCaptions[] = {"320 KBps  (最佳音质)", "256 KBps", "224 KBps", "192 KBps",
                                            "160 KBps", "128 KBps (最佳组合)", "112 KBps", "96 KBps",
                                            "80 KBps", "64 Kps", "32 Kbps", "16 KBps (文件体积最小)"};

// The encoder's hidden window on the UI thread: its messages go through the Qt event loop.
class UiThreadTarget : public platform::IMessageTarget {
 public:
  explicit UiThreadTarget(platform::MessageQueueTarget::Handler handler) : handler_(std::move(handler)) {}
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
  LRESULT Send(const platform::Message& message) override { return handler_(message); }

 private:
  platform::MessageQueueTarget::Handler handler_;
};

void OpenFolder(const fs::path& folder) {
  platform::ui::Services().openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString().toStdString());
}

}  // namespace

TfrmMain::TfrmMain(MainFormPaths paths)
    : CDialog(platform::ui::LoadDialogTemplate(IDD_MAIN)),
      paths_(std::move(paths)),
      converterPage_(std::make_unique<TConverterPage>(*this, playerSlider_, settings_, [this] { UpdateControls(); })) {
  BindControl(IDC_TRACKS, tracks_);
  BindControl(IDC_CD_PROGRESS, cdProgress_);
  BindControl(IDC_PLAYER_SLIDER, playerSlider_);
  BindControl(IDC_VBR, vbr_);
}

TfrmMain::~TfrmMain() {
  watcher_.reset();
  converterPage_.reset();
  rip_.reset();
}

// ---- Start ----------------------------------------------------------------------------

BOOL TfrmMain::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(platform::ui::LoadIconResource(IDI_PROGRAM));
  DialogWidget()->setFixedSize(DialogWidget()->size());
  // Disabled texts stay readable.
  QPalette palette = DialogWidget()->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
  DialogWidget()->setPalette(palette);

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
  cdProgress_.OnChange = [this] { controls_.SetText(IDC_CD_TIME, ClockText(cdProgress_.Value() / 1000)); };
  cdProgress_.OnStopTracking = [this] {
    if (playing_ && cdAudio_ && playingIndex_ >= 0) {
      const TTrackInfo& info = cd_.Listing().items[static_cast<std::size_t>(playingIndex_)].info;
      cdAudio_->Pause();
      cdAudio_->Play(info.StartSector + static_cast<int>(int64_t{cdProgress_.Value()} * 75 / 1000), info.EndSector, this);
    }
  };
  vbr_.SetRange(0, 9);
  vbr_.SetTicFreq(1);

  // Radio groups: each set of options excludes only its own members.
  auto group = [this](std::initializer_list<int> ids) {
    auto* buttons = new QButtonGroup(DialogWidget());
    for (int id : ids)
      if (CWnd* control = GetDlgItem(static_cast<UINT>(id)))
        if (auto* button = qobject_cast<QAbstractButton*>(control->Widget())) buttons->addButton(button, id);
    groups_.push_back(buttons);
  };
  group({IDC_MODE_TO_MP3, IDC_MODE_TO_WAVE});
  group({IDC_SAVE_MP3, IDC_SAVE_WAVE});
  group({IDC_CHANNEL_DUAL, IDC_CHANNEL_DUAL + 1, IDC_CHANNEL_DUAL + 2, IDC_CHANNEL_DUAL + 3});
  for (int id : {IDC_SIDE_RIPPER, IDC_SIDE_CONVERTER, IDC_SIDE_OPTIONS})
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(static_cast<UINT>(id))->Widget())) button->setCheckable(true);
  controls_.SetButtonImage(IDC_PLAY, IDB_PLAY);
  // The drive and bit-rate buttons open their menus.
  for (int id : {IDC_CDROM_UNITS, IDC_CONST_BITRATE})
    if (CWnd* button = GetDlgItem(static_cast<UINT>(id))) toolkit::AddDropDownArrow(button->Widget());

  if (auto* language = qobject_cast<QComboBox*>(GetDlgItem(IDC_LANGUAGE)->Widget()))
    language->addItem(QStringLiteral("简体中文"));
  converterPage_->InitControls();

  const HWND self = GetSafeHwnd();
  try {
    encoder_ = std::make_unique<ripper::TGogoTea>(
        [](platform::MessageQueueTarget::Handler handler) { return std::make_shared<UiThreadTarget>(std::move(handler)); });
    encoder_->SetPriority(ripper::TThreadPriority::tpNormal);
    encoder_->OnProgress = [this](ripper::TGogoTea*, int now, int all) { OnEncoderProgress(now, all); };
    encoder_->OnError = [this](ripper::TGogoTea*, int code) { OnEncoderError(code); };
    encoder_->OnFinish = [this](ripper::TGogoTea*, bool aborted) { OnEncoderFinished(aborted); };
  } catch (const ripper::EGogoTeaError& error) {
    AfxMessageBox(error.what(), MB_OK | MB_ICONERROR);
  }
  if (encoder_) converterPage_->Attach(*encoder_, self);

  ListCdDrives();
  if (!cd_.Drives().empty()) OpenCdDrive(0);
  LoadSettings(paths_.settingsFile);
  settingsLoaded_ = true;
  ShowPage(0);
  watcher_ = std::make_unique<platform::disc::DiscWatcher>(self);
  return TRUE;
}

// ---- Drives and the track list ---------------------------------------------------------

void TfrmMain::ListCdDrives() {
  if (cd_.ListDrives().empty())
    AfxMessageBox("对不起，在您的电脑上未发现任何光盘驱动器。或者是您的光盘驱动程序无法正常运转。", MB_OK | MB_ICONWARNING);
  controls_.Enable(IDC_CDROM_UNITS, cd_.Drives().size() > 1);
}

void TfrmMain::OpenCdDrive(int index) {
  if (index < 0 || index >= static_cast<int>(cd_.Drives().size())) return;
  StopCdPlayback();
  if (cd_.OpenDrive(index)) LoadTrackList();
  else AfxMessageBox("对不起，VarnRipper无法识别您选中的光盘驱动器!", MB_OK | MB_ICONWARNING);
}

void TfrmMain::LoadTrackList() {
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

int TfrmMain::CheckedCount() const {
  int count = 0;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) count += tracks_.GetCheck(i) ? 1 : 0;
  return cd_.Listing().enabled ? count : 0;
}

void TfrmMain::UpdateSelection() {
  const int checked = CheckedCount();
  controls_.SetText(IDC_SELECTION_TEXT, checked == 0 ? "未选中任何曲目" : "共选中了" + std::to_string(checked) + "首曲目");
  UpdateControls();
}

void TfrmMain::SelectAll() {
  if (!cd_.Listing().enabled) return;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) tracks_.SetCheck(i, selectAllChecks_);
  selectAllChecks_ = !selectAllChecks_;
  controls_.SetText(IDC_SELECT_ALL, selectAllChecks_ ? "全部选中" : "取消全选");
  controls_.SetMenuText(ID_EDIT_SELECT_ALL, selectAllChecks_ ? "全部选择(&A)" : "取消全选(&A)");
  UpdateSelection();
}

void TfrmMain::InvertChecks() {
  if (!cd_.Listing().enabled) return;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) tracks_.SetCheck(i, !tracks_.GetCheck(i));
  UpdateSelection();
}

void TfrmMain::OnItemPressed(int pressed) {
  if (!cd_.Listing().enabled || pressed < 0 || pressed >= tracks_.GetItemCount() || !tracks_.GetCheck(pressed)) return;
  tracks_.SetItemState(pressed, LVIS_FOCUSED, LVIS_FOCUSED);
  if (GetKeyState(VK_SHIFT) >= 0) return;
  std::vector<bool> checked;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) checked.push_back(tracks_.GetCheck(i));
  for (int i = ShiftCheckRangeStart(checked, pressed); i < pressed; ++i) tracks_.SetCheck(i, true);
}

void TfrmMain::OnListNotify(const NMHDR& header, LPARAM lParam, LRESULT* result) {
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
  if (playing_) {
    StopCdPlayback();
    return;
  }
  const int selected = tracks_.GetNextSelected();
  if (selected >= 0) PlayTrack(selected);
}

void TfrmMain::PlayTrack(int index) {
  if (index < 0 || index >= static_cast<int>(cd_.Listing().items.size()) || cd_.Listing().items[static_cast<std::size_t>(index)].isData)
    return;
  StopCdPlayback();
  const auto drive = platform::disc::FindDrive(cd_.DriveLetter());
  if (!drive) return;
  cdAudio_ = platform::disc::CdAudioDevice::OpenShared(*drive);
  const TTrackInfo& info = cd_.Listing().items[static_cast<std::size_t>(index)].info;
  if (!cdAudio_ || !cdAudio_->Play(info.StartSector, info.EndSector, this)) {
    cdAudio_.reset();
    return;
  }
  playing_ = true;
  playingIndex_ = index;
  cdProgress_.SetMaxValue(info.MciEnd - info.MciStart);
  cdProgress_.SetIncrement(std::max(1, (info.MciEnd - info.MciStart) / 10));
  cdProgress_.SetValue(0);
  SetTimer(kPlayTimer, 500);
  controls_.SetText(IDC_PLAY, "停止播放");
  controls_.SetMenuText(ID_FILE_PLAY, "停止播放(&P)");
  controls_.SetButtonImage(IDC_PLAY, IDB_STOP);
  UpdateControls();
}

void TfrmMain::StopCdPlayback() {
  if (cdAudio_) {
    cdAudio_->Stop();
    cdAudio_.reset();
  }
  if (!playing_) return;
  playing_ = false;
  playingIndex_ = -1;
  KillTimer(kPlayTimer);
  controls_.SetText(IDC_PLAY, "播放CD");
  controls_.SetMenuText(ID_FILE_PLAY, "播放CD(&P)");
  controls_.SetButtonImage(IDC_PLAY, IDB_PLAY);
  UpdateControls();
}

void TfrmMain::OnTimer(UINT id) {
  if (id != kPlayTimer || !cdAudio_ || playingIndex_ < 0) return;
  const TTrackInfo& info = cd_.Listing().items[static_cast<std::size_t>(playingIndex_)].info;
  if (cdAudio_->Mode() == platform::disc::CdAudioMode::Stopped) {
    StopCdPlayback();
    return;
  }
  if (auto position = cdAudio_->Position(); position && position->track == info.TrackNumber)
    cdProgress_.SetValue(static_cast<int>(position->msInTrack));
}

void TfrmMain::Eject() {
  const char letter = cd_.DriveLetter();
  if (!letter) return;
  StopCdPlayback();
  if (!platform::disc::SetDriveDoor(letter, !doorOpen_)) return;
  doorOpen_ = !doorOpen_;
  controls_.SetText(IDC_EJECT, doorOpen_ ? "关闭光盘" : "弹出光盘");
  controls_.SetMenuText(ID_FILE_EJECT, doorOpen_ ? "关闭光盘(&E)" : "弹出光盘(&E)");
  UpdateControls();
}

void TfrmMain::OnDeviceChange(WPARAM event) {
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

// ---- Rip ---------------------------------------------------------------------------------

bool TfrmMain::AskRipOptions() {
  TRipperOptionsForm options(this, settings_.OutputDir, settings_.OutputType);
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
  if (!encoder_ || rip_) return;
  std::vector<ListedTrack> listed;
  for (int i = 0; i < tracks_.GetItemCount(); ++i) listed.push_back({tracks_.GetCheck(i), tracks_.GetItemText(i, 0)});
  std::optional<RipPlan> plan = cd_.PlanRip(listed);
  if (!plan) return;
  if (settings_.PromptRipperOptions && !AskRipOptions()) return;
  if (const std::string problem = TCdPageController::PrepareOutputFolder(settings_.OutputDir, plan->neededBytes);
      !problem.empty()) {
    AfxMessageBox(problem, MB_OK | MB_ICONWARNING);
    return;
  }
  RipJob job = std::move(plan->job);
  cd_.CompleteJob(job, settings_.OutputDir, settings_.OutputType == 1);

  rip_ = std::make_unique<RipSession>(*encoder_, settings_);
  ripInProgress_ = true;
  TProgressForm progress(this);
  progress_ = &progress;
  progress.OnStopClick = [this] { StopRipAsked(); };
  rip_->onProgress = [this](const RipProgress& p) {
    if (progress_) progress_->Show(p);
  };
  rip_->onEnded = [this](const RipResult& result) { OnRipEnded(result); };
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

void TfrmMain::OnRipEnded(const RipResult& result) {
  ripInProgress_ = false;
  if (progress_) progress_->Close();
  for (const std::string& message : result.messages) AfxMessageBox(message, MB_OK | MB_ICONERROR);
  if (result.outcome == RipOutcome::Done) OpenFolder(result.folder);
  QMetaObject::invokeMethod(DialogWidget(), [this] { rip_.reset(); }, Qt::QueuedConnection);
}

// ---- Encoder events ----------------------------------------------------------------------

void TfrmMain::OnEncoderProgress(int now, int all) {
  if (ripInProgress_ && rip_) rip_->OnEncoderProgress(now, all);
  else if (ConverterSession* converter = converterPage_->Session()) converter->OnEncoderProgress(now, all);
}

void TfrmMain::OnEncoderError(int code) {
  if (ripInProgress_) AfxMessageBox("对不起，压缩MP3文件时出现错误! 错误号为: " + std::to_string(code), MB_OK | MB_ICONERROR);
  else if (ConverterSession* converter = converterPage_->Session()) converter->OnEncoderError(code);
}

void TfrmMain::OnEncoderFinished(bool aborted) {
  if (ripInProgress_ && rip_) rip_->OnEncoderFinished(aborted);
  else if (ConverterSession* converter = converterPage_->Session()) converter->OnEncoderFinished(aborted);
}

// ---- Settings ----------------------------------------------------------------------------

void TfrmMain::ApplySettingsToControls() {
  loading_ = true;
  controls_.SetText(IDC_OUTPUT_DIR, settings_.OutputDir.string());
  controls_.SetChecked(settings_.OutputType == 1 ? IDC_SAVE_WAVE : IDC_SAVE_MP3, true);
  controls_.SetChecked(IDC_CHANNEL_DUAL + std::clamp(settings_.Channel, 0, 3), true);
  controls_.SetChecked(IDC_USE_VBR, settings_.UseVBR);
  vbr_.SetPos(settings_.VBRQuality);
  controls_.SetChecked(IDC_RECOMMEND, settings_.RecommendBitrate);
  controls_.SetChecked(IDC_AUTO_PLAY, settings_.AutoPlay);
  controls_.SetChecked(IDC_DELETE_SOURCE, settings_.DeleteSource);
  loading_ = false;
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
  settings_.AutoPlay = controls_.Checked(IDC_AUTO_PLAY);
  settings_.DeleteSource = controls_.Checked(IDC_DELETE_SOURCE);
  // A failed save keeps the changes pending: the accept button stays on to try again.
  if (SaveRipperSettings(paths_.settingsFile, settings_)) settingsChanged_ = false;
  UpdateControls();
}

void TfrmMain::MarkSettingsChanged() {
  if (loading_) return;
  settingsChanged_ = true;
  UpdateControls();
}

void TfrmMain::ApplyRecommend() {
  const bool recommend = controls_.Checked(IDC_RECOMMEND);
  for (int id : {IDC_CONST_BITRATE, IDC_USE_VBR, IDC_VBR, IDC_VBR_LABEL}) controls_.Enable(id, !recommend);
  if (!controls_.Checked(IDC_USE_VBR)) controls_.Enable(IDC_VBR, false);
}

void TfrmMain::ChooseBitrate() {
  CMenu menu;
  menu.CreatePopupMenu();
  for (std::size_t i = 0; i < kBitrateTable.size(); ++i)
    menu.AppendMenu(MF_STRING | MFT_RADIOCHECK | (static_cast<int>(i) == settings_.BitrateIndex ? MF_CHECKED : 0),
                    ID_BITRATE_FIRST + static_cast<unsigned>(i), kBitrateCaptions[i]);
  RECT rect = ControlScreenRect(IDC_CONST_BITRATE);
  const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, rect.left, rect.bottom, this);
  if (chosen >= static_cast<int>(ID_BITRATE_FIRST) && chosen < static_cast<int>(ID_BITRATE_FIRST + kBitrateTable.size())) {
    settings_.BitrateIndex = chosen - static_cast<int>(ID_BITRATE_FIRST);
    MarkSettingsChanged();
  }
}

void TfrmMain::ChooseDrive() {
  CMenu menu;
  menu.CreatePopupMenu();
  const std::vector<CdDriveEntry>& drives = cd_.Drives();
  for (std::size_t i = 0; i < drives.size(); ++i)
    menu.AppendMenu(MF_STRING | MFT_RADIOCHECK | (static_cast<int>(i) == cd_.DriveIndex() ? MF_CHECKED : 0),
                    ID_DRIVE_FIRST + static_cast<unsigned>(i), drives[i].idText);
  RECT rect = ControlScreenRect(IDC_CDROM_UNITS);
  const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, rect.left, rect.bottom, this);
  if (chosen >= static_cast<int>(ID_DRIVE_FIRST) && chosen < static_cast<int>(ID_DRIVE_FIRST + drives.size()))
    OpenCdDrive(chosen - static_cast<int>(ID_DRIVE_FIRST));
}

void TfrmMain::BrowseOutputFolder() {
  CFolderBrowseDialog browse(this, settings_.OutputDir.string(), 0);
  browse.SetTitle("选择存放音轨的目录");
  if (!browse.DoModal()) return;
  std::error_code error;
  const fs::path chosen = browse.ChosenPath();
  settings_.OutputDir = fs::is_directory(chosen, error) ? chosen : DefaultMusicFolder();
  controls_.SetText(IDC_OUTPUT_DIR, settings_.OutputDir.string());
  MarkSettingsChanged();
}

// ---- Pages, commands, controls -----------------------------------------------------------

void TfrmMain::ShowPage(int page) {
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
  for (int id : ripper) controls_.Show(id, page_ == 0);
  for (int id : converter) controls_.Show(id, page_ == 1);
  for (int id : options) controls_.Show(id, page_ == 2);
  const bool sliderShown = converterPage_->SliderShown();
  controls_.Show(IDC_CONVERT_PROGRESS, page_ == 1 && !sliderShown);
  controls_.Show(IDC_PLAYER_SLIDER, page_ == 1 && sliderShown);
  controls_.SetChecked(IDC_SIDE_RIPPER, page_ == 0);
  controls_.SetChecked(IDC_SIDE_CONVERTER, page_ == 1);
  controls_.SetChecked(IDC_SIDE_OPTIONS, page_ == 2);
  UpdateControls();
}

void TfrmMain::UpdateControls() {
  if (!Widget()) return;
  const bool cdPage = page_ == 0;
  const bool listHasItems = cd_.Listing().enabled && tracks_.GetItemCount() > 0;
  const bool selected = tracks_.GetNextSelected() >= 0;
  const int checked = CheckedCount();
  controls_.Enable(IDC_RIP, checked > 0);
  controls_.Enable(IDC_PLAY, selected || playing_);
  controls_.Enable(IDC_REFRESH, !doorOpen_ && listHasItems);
  controls_.Enable(IDC_SELECT_ALL, !doorOpen_ && listHasItems);
  controls_.Enable(IDC_EJECT, !playing_);
  if (CWnd* list = GetDlgItem(IDC_TRACKS)) {
    list->Widget()->resize(list->Widget()->width(), playing_ ? kListHeightPlaying : kListHeight);
  }
  controls_.Show(IDC_CD_PROGRESS, cdPage && playing_);
  controls_.Show(IDC_CD_TIME, cdPage && playing_);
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
  controls_.Enable(IDC_ACCEPT_OPTIONS, settingsChanged_);
  converterPage_->UpdateControls();
}

BOOL TfrmMain::OnCommand(WPARAM wParam, LPARAM lParam) {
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
      settings_.Channel = static_cast<int>(id) - IDC_CHANNEL_DUAL;
      MarkSettingsChanged();
      return TRUE;
    case IDC_USE_VBR:
      settings_.UseVBR = controls_.Checked(IDC_USE_VBR);
      controls_.Enable(IDC_VBR, settings_.UseVBR && !controls_.Checked(IDC_RECOMMEND));
      MarkSettingsChanged();
      return TRUE;
    case IDC_RECOMMEND:
      settings_.RecommendBitrate = controls_.Checked(IDC_RECOMMEND);
      ApplyRecommend();
      MarkSettingsChanged();
      return TRUE;
    case IDC_CONST_BITRATE: ChooseBitrate(); return TRUE;
    case IDC_ACCEPT_OPTIONS: SaveSettings(); return TRUE;
    case IDC_DEFAULT_OPTIONS:
      LoadSettings(paths_.presetFile);
      MarkSettingsChanged();
      return TRUE;
    default:
      return converterPage_->OnCommand(id) ? TRUE : CDialog::OnCommand(wParam, lParam);
  }
}

LRESULT TfrmMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const platform::Message posted{GetSafeHwnd(), message, wParam, lParam};
  if (rip_ && rip_->HandleMessage(posted)) return 0;
  if (converterPage_->HandleMessage(posted)) return 0;
  if (message == WM_DEVICECHANGE) {
    // A change of another drive leaves this drive's list (and its edited titles) alone.
    if (cd_.ConcernsDrive(reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam))) OnDeviceChange(wParam);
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
  if (message == WM_ENDSESSION && wParam) {
    SaveSettings();
    return 0;
  }
  if (message == WM_HSCROLL && vbr_.Widget() && reinterpret_cast<HWND>(lParam) == vbr_.GetSafeHwnd()) {
    settings_.VBRQuality = vbr_.GetPos();
    MarkSettingsChanged();
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void TfrmMain::OnCancel() {
  if (converterPage_->Converting()) {
    if (AfxMessageBox("正在转换文件。确认要退出吗？", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    converterPage_->Session()->AbortForClose();
  }
  SaveSettings();
  StopCdPlayback();
  CDialog::OnCancel();
}

}  // namespace varnripper
