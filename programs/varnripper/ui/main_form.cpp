/*
 * Runs the main form. The constructor builds the CD page and the converter page, each given the
 * form's bound controls and hooks back into UpdateControls. OnInitDialog then styles the controls,
 * creates the encoder, attaches it to both pages, loads the settings and starts the disc watcher.
 * Encoder events reach the UI thread through UiThreadTarget and are offered first to the CD page,
 * then to the converter's session. Commands and window messages go in the same order: the form's
 * own cases, then the CD page, then the converter page, then the dialog. settings_ and the options
 * controls mirror each other; loading_ suppresses change marks while controls are filled, and
 * settingsChanged_ drives the accept button.
 */
#include "programs/varnripper/ui/main_form.h"


#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QPalette>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

#include "platform/base/device_broadcast.h"
#include "platform/base/happens_before.h"
#include "platform/base/log.h"
#include "platform/base/window_messages.h"
#include "platform/ui/controls.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "platform/ui/win_app.h"
#include "platform/ui/win_defs.h"
#include "platform/ui/window_extras.h"
#include "programs/varnripper/ui/about_form.h"
#include "programs/varnripper/ui/help_file.h"
#include "programs/varnripper/ui/resource_ids.h"
#include "toolkit/ui/drop_down_button.h"
#include "toolkit/ui/folder_browser.h"

namespace varnripper {
namespace fs = std::filesystem;

namespace {
// The track list is shorter while a track plays; UpdateControls shows the CD progress slider and
// time only then.
constexpr int kListHeight = 250;
constexpr int kListHeightPlaying = 220;
// ChooseBitrate indexes this array by kBitrateTable's positions, so it needs one caption for each
// table entry, in the same order.
constexpr const char* kBitrateCaptions[] = {"320 KBps  (最佳音质)", "256 KBps", "224 KBps", "192 KBps",
                                            "160 KBps", "128 KBps (最佳组合)", "112 KBps", "96 KBps",
                                            "80 KBps", "64 Kps", "32 Kbps", "16 KBps (文件体积最小)"};

// The encoder's hidden window on the UI thread: its messages go through the Qt event loop.
class UiThreadTarget : public platform::IMessageTarget {
 public:
  explicit UiThreadTarget(platform::MessageQueueTarget::Handler handler) : handler_(std::move(handler)) {}
  // The handler and message are copied into the queued call, so they stay valid after Post
  // returns. The call runs later on the application's event loop, whatever thread posted it, and
  // Post always reports success.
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
  // Runs the handler at once on the calling thread, bypassing the queue.
  LRESULT Send(const platform::Message& message) override { return handler_(message); }

 private:
  platform::MessageQueueTarget::Handler handler_;
};
}  // namespace

// The pages keep references to tracks_, cdProgress_, playerSlider_ and settings_. The CD page's
// settingsEdited hook refreshes the options controls and then marks the settings changed.
TfrmMain::TfrmMain(MainFormPaths paths)
    : CDialog(platform::ui::LoadDialogTemplate(IDD_MAIN)),
      paths_(std::move(paths)),
      cdPage_(std::make_unique<TCdPage>(*this, tracks_, cdProgress_, settings_,
                                        TCdPage::Hooks{[this] { UpdateControls(); },
                                                       [this] {
                                                         ApplySettingsToControls();
                                                         MarkSettingsChanged();
                                                       }})),
      converterPage_(std::make_unique<TConverterPage>(*this, playerSlider_, settings_, [this] { UpdateControls(); })) {
  BindControl(IDC_TRACKS, tracks_);
  BindControl(IDC_CD_PROGRESS, cdProgress_);
  BindControl(IDC_PLAYER_SLIDER, playerSlider_);
  BindControl(IDC_VBR, vbr_);
}

TfrmMain::~TfrmMain() {
  // These three are released explicitly, before the form's other members are destroyed, so the
  // pages, whose hooks capture this, are gone while the rest of the form still exists.
  watcher_.reset();
  converterPage_.reset();
  cdPage_.reset();
}

// ---- Start ----------------------------------------------------------------------------

BOOL TfrmMain::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(platform::ui::LoadIconResource(IDI_PROGRAM));
  // The form keeps the size of its dialog template.
  DialogWidget()->setFixedSize(DialogWidget()->size());
  // Disabled texts stay readable.
  QPalette palette = DialogWidget()->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
  DialogWidget()->setPalette(palette);

  // Single selection with editable titles and a checkbox per row.
  tracks_.ModifyStyle(0, LVS_EDITLABELS | LVS_SINGLESEL);
  tracks_.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  tracks_.InsertColumn(0, "曲目名称", 150);
  tracks_.InsertColumn(1, "时间", 100);
  tracks_.InsertColumn(2, "文件大小", 100);

  // Both sliders get the same options and a step of 10.
  for (TSlider* slider : {&cdProgress_, &playerSlider_}) {
    slider->Model().Options() = {true, true, true};
    slider->SetIncrement(10);
  }
  playerSlider_.Model().SetEdgeSize(4);
  cdPage_->InitControls();
  // VBR quality runs from 0 to 9, with one tick per step.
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
  // The channel ids are consecutive from IDC_CHANNEL_DUAL, so Channel 0..3 maps to them by
  // addition. ApplySettingsToControls and OnCommand rely on the same offsets.
  group({IDC_CHANNEL_DUAL, IDC_CHANNEL_DUAL + 1, IDC_CHANNEL_DUAL + 2, IDC_CHANNEL_DUAL + 3});
  // The side buttons are made checkable so ShowPage can mark the current page.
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
  // If construction throws, the error is logged and shown and encoder_ stays null. The converter
  // page then gets no session and the CD page starts with a null encoder, but the form still
  // opens.
  try {
    encoder_ = std::make_unique<ripper::TGogoTea>(
        [](platform::MessageQueueTarget::Handler handler) { return std::make_shared<UiThreadTarget>(std::move(handler)); });
    encoder_->SetPriority(ripper::TThreadPriority::tpNormal);
    encoder_->OnProgress = [this](ripper::TGogoTea*, int now, int all) { OnEncoderProgress(now, all); };
    encoder_->OnError = [this](ripper::TGogoTea*, int code) { OnEncoderError(code); };
    encoder_->OnFinish = [this](ripper::TGogoTea*, bool aborted) { OnEncoderFinished(aborted); };
  } catch (const ripper::EGogoTeaError& error) {
    MORVANE_LOG(varnripper, Error, "the MP3 encoder cannot be loaded: %s", error.what());
    AfxMessageBox(error.what(), MB_OK | MB_ICONERROR);
  }
  if (encoder_) converterPage_->Attach(*encoder_, self);

  cdPage_->Start(encoder_.get());
  LoadSettings(paths_.settingsFile);
  settingsLoaded_ = true;
  ShowPage(0);
  // The disc watcher is created last, once both pages and the settings are ready.
  watcher_ = std::make_unique<platform::disc::DiscWatcher>(self);
  return TRUE;
}

// Every timer belongs to the CD page.
void TfrmMain::OnTimer(UINT id) { cdPage_->OnTimer(id); }

// ---- Encoder events ----------------------------------------------------------------------

void TfrmMain::OnEncoderProgress(int now, int all) {
  // The CD page claims the event while its rip runs. Otherwise it goes to the converter's session,
  // and it is dropped when there is none.
  if (cdPage_->OnEncoderProgress(now, all)) return;
  if (ConverterSession* converter = converterPage_->Session()) converter->OnEncoderProgress(now, all);
}

void TfrmMain::OnEncoderError(int code) {
  // Same order as for progress: the CD page's rip first, then the converter.
  if (cdPage_->OnEncoderError(code)) return;
  if (ConverterSession* converter = converterPage_->Session()) converter->OnEncoderError(code);
}

void TfrmMain::OnEncoderFinished(bool aborted) {
  if (cdPage_->OnEncoderFinished(aborted)) return;
  if (ConverterSession* converter = converterPage_->Session()) converter->OnEncoderFinished(aborted);
}

// ---- Settings ----------------------------------------------------------------------------

void TfrmMain::ApplySettingsToControls() {
  // loading_ keeps MarkSettingsChanged from flagging a change while the controls are filled.
  // ApplyRecommend runs after the flag is cleared because it only enables and disables controls.
  loading_ = true;
  controls_.SetText(IDC_OUTPUT_DIR, settings_.OutputDir.string());
  // OutputType 1 shows WAVE; any other value shows MP3.
  controls_.SetChecked(settings_.OutputType == 1 ? IDC_SAVE_WAVE : IDC_SAVE_MP3, true);
  // Out-of-range values are clamped: 7 checks IDC_CHANNEL_DUAL + 3 and -1 checks IDC_CHANNEL_DUAL.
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
  // Auto-play and delete-source are copied from their checkboxes only here, at save time.
  settings_.AutoPlay = controls_.Checked(IDC_AUTO_PLAY);
  settings_.DeleteSource = controls_.Checked(IDC_DELETE_SOURCE);
  // A failed save keeps the changes pending: the accept button stays on to try again.
  if (SaveRipperSettings(paths_.settingsFile, settings_)) settingsChanged_ = false;
  UpdateControls();
}

void TfrmMain::MarkSettingsChanged() {
  // Ignored while the controls are being filled. Otherwise it turns the accept button on through
  // UpdateControls.
  if (loading_) return;
  settingsChanged_ = true;
  UpdateControls();
}

void TfrmMain::ApplyRecommend() {
  const bool recommend = controls_.Checked(IDC_RECOMMEND);
  // A recommended bitrate disables all manual choices. With it off and VBR off, the bitrate button
  // and the VBR check are enabled but the VBR slider stays disabled.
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
  // TPM_RETURNCMD makes the menu return the chosen id instead of sending a command. For example,
  // the sixth item returns ID_BITRATE_FIRST + 5 and sets BitrateIndex to 5, while 0 or any id
  // outside the range changes nothing.
  const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, rect.left, rect.bottom, this);
  if (chosen >= static_cast<int>(ID_BITRATE_FIRST) && chosen < static_cast<int>(ID_BITRATE_FIRST + kBitrateTable.size())) {
    settings_.BitrateIndex = chosen - static_cast<int>(ID_BITRATE_FIRST);
    MarkSettingsChanged();
  }
}

void TfrmMain::BrowseOutputFolder() {
  CFolderBrowseDialog browse(this, settings_.OutputDir.string(), 0);
  browse.SetTitle("选择存放音轨的目录");
  // A cancelled browse changes nothing. A chosen path that is not an existing directory is
  // replaced by the default music folder.
  if (!browse.DoModal()) return;
  std::error_code error;
  const fs::path chosen = browse.ChosenPath();
  settings_.OutputDir = fs::is_directory(chosen, error) ? chosen : DefaultMusicFolder();
  controls_.SetText(IDC_OUTPUT_DIR, settings_.OutputDir.string());
  MarkSettingsChanged();
}

// ---- Pages, commands, controls -----------------------------------------------------------

void TfrmMain::ShowPage(int page) {
  // Out-of-range pages are clamped, so 5 shows page 2. Each id below belongs to exactly one page.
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
  // On the converter page only one of the bar and the player slider shows, depending on whether a
  // result is playing.
  const bool sliderShown = converterPage_->SliderShown();
  controls_.Show(IDC_CONVERT_PROGRESS, page_ == 1 && !sliderShown);
  controls_.Show(IDC_PLAYER_SLIDER, page_ == 1 && sliderShown);
  controls_.SetChecked(IDC_SIDE_RIPPER, page_ == 0);
  controls_.SetChecked(IDC_SIDE_CONVERTER, page_ == 1);
  controls_.SetChecked(IDC_SIDE_OPTIONS, page_ == 2);
  UpdateControls();
}

void TfrmMain::UpdateControls() {
  // Does nothing before the form has a widget.
  if (!Widget()) return;
  const bool cdPage = page_ == 0;
  const bool playing = cdPage_->Playing(), doorOpen = cdPage_->DoorOpen();
  // The list counts only when the listing is enabled and has rows. Refresh and select-all also
  // need the door closed.
  const bool listHasItems = cdPage_->Listing().enabled && tracks_.GetItemCount() > 0;
  const bool selected = tracks_.GetNextSelected() >= 0;
  const int checked = cdPage_->CheckedCount();
  // Rip needs at least one checked track. Play needs a selection, or running playback to stop.
  controls_.Enable(IDC_RIP, checked > 0);
  controls_.Enable(IDC_PLAY, selected || playing);
  controls_.Enable(IDC_REFRESH, !doorOpen && listHasItems);
  controls_.Enable(IDC_SELECT_ALL, !doorOpen && listHasItems);
  controls_.Enable(IDC_EJECT, !playing);
  if (CWnd* list = GetDlgItem(IDC_TRACKS)) {
    list->Widget()->resize(list->Widget()->width(), playing ? kListHeightPlaying : kListHeight);
  }
  controls_.Show(IDC_CD_PROGRESS, cdPage && playing);
  controls_.Show(IDC_CD_TIME, cdPage && playing);
  // The menu items follow the buttons but are all off outside the CD page. The page checkmarks use
  // ids consecutive from ID_TOOLS_RIPPER.
  if (CMenu* menu = GetMenu()) {
    menu->EnableMenuItem(ID_FILE_RIP, cdPage && checked > 0 && selected);
    menu->EnableMenuItem(ID_FILE_PLAY, cdPage && (selected || playing));
    menu->EnableMenuItem(ID_FILE_EJECT, cdPage && !playing);
    menu->EnableMenuItem(ID_EDIT_REFRESH, cdPage && !doorOpen && listHasItems);
    menu->EnableMenuItem(ID_EDIT_SELECT_ALL, cdPage && !doorOpen && listHasItems);
    menu->EnableMenuItem(ID_EDIT_INVERT, cdPage && listHasItems);
    menu->CheckMenuItem(ID_TOOLS_RIPPER, page_ == 0);
    menu->CheckMenuItem(ID_TOOLS_RIPPER + 1, page_ == 1);
    menu->CheckMenuItem(ID_TOOLS_RIPPER + 2, page_ == 2);
  }
  controls_.Enable(IDC_ACCEPT_OPTIONS, settingsChanged_);
  converterPage_->UpdateControls();
}

BOOL TfrmMain::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Each page has a side button and a Tools menu item, and the two share one case below.
  const UINT id = LOWORD(wParam);
  switch (id) {
    case IDC_SIDE_RIPPER: case ID_TOOLS_RIPPER: ShowPage(0); return TRUE;
    case IDC_SIDE_CONVERTER: case ID_TOOLS_RIPPER + 1: ShowPage(1); return TRUE;
    case IDC_SIDE_OPTIONS: case ID_TOOLS_RIPPER + 2: ShowPage(2); return TRUE;
    case ID_FILE_EXIT: OnCancel(); return TRUE;
    case ID_HELP_ABOUT: {
      TfrmAbout about(this);
      about.DoModal();
      return TRUE;
    }
    case ID_HELP_CONTENTS:
      // A failure message from OpenHelp is logged and shown as a warning; an empty result means
      // the help opened.
      if (const std::string failure = OpenHelp(paths_.programFolder, toolkit::XdgSearchPath::FromEnvironment()); !failure.empty()) {
        MORVANE_LOG(varnripper, Warning, "help: %s", failure.c_str());
        AfxMessageBox(failure, MB_OK | MB_ICONWARNING);
      }
      return TRUE;
    case ID_HELP_WEB:
      // The result of opening the address is not checked.
      platform::ui::Services().openUrl("https://morvanelumora.example/");
      return TRUE;
    case ID_HELP_MAIL:
      platform::ui::Services().openUrl("mailto:support@morvanelumora.example");
      return TRUE;
    // Settings page.
    case IDC_BROWSE_OUTPUT: BrowseOutputFolder(); return TRUE;
    case IDC_SAVE_MP3: case IDC_SAVE_WAVE:
      // The radio's id sets OutputType: 1 for WAVE, 0 for MP3.
      settings_.OutputType = id == IDC_SAVE_WAVE ? 1 : 0;
      MarkSettingsChanged();
      return TRUE;
    case IDC_CHANNEL_DUAL: case IDC_CHANNEL_DUAL + 1: case IDC_CHANNEL_DUAL + 2: case IDC_CHANNEL_DUAL + 3:
      settings_.Channel = static_cast<int>(id) - IDC_CHANNEL_DUAL;
      MarkSettingsChanged();
      return TRUE;
    case IDC_USE_VBR:
      // The VBR slider follows the VBR check unless a recommended bitrate keeps it disabled.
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
      // The preset file is loaded into settings_ and the controls, then marked changed, so nothing
      // reaches the settings file until Accept.
      LoadSettings(paths_.presetFile);
      MarkSettingsChanged();
      return TRUE;
    default:
      // The first page that claims the id handles it; otherwise the dialog does.
      return cdPage_->OnCommand(id) || converterPage_->OnCommand(id) ? TRUE : CDialog::OnCommand(wParam, lParam);
  }
}

LRESULT TfrmMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const platform::Message posted{GetSafeHwnd(), message, wParam, lParam};
  // Each message is offered first to the CD page, then to the converter's session, and a claimed
  // one returns 0.
  if (cdPage_->HandleMessage(posted)) return 0;
  if (converterPage_->HandleMessage(posted)) return 0;
  if (message == WM_DEVICECHANGE) {
    // A change of another drive leaves this drive's list (and its edited titles) alone.
    cdPage_->OnDeviceChange(wParam, reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam));
    return TRUE;
  }
  // Notifications from the track list go to the CD page, which sets the result returned here;
  // other notifications pass on to the dialog.
  if (message == WM_NOTIFY && lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->idFrom == IDC_TRACKS) {
      LRESULT result = 0;
      cdPage_->OnListNotify(*header, lParam, &result);
      return result;
    }
  }
  // When the session really ends (wParam set), the settings are saved.
  if (message == WM_ENDSESSION && wParam) {
    SaveSettings();
    return 0;
  }
  // A move of the VBR slider stores its position and marks a change; the message still passes on
  // to the dialog.
  if (message == WM_HSCROLL && vbr_.Widget() && reinterpret_cast<HWND>(lParam) == vbr_.GetSafeHwnd()) {
    settings_.VBRQuality = vbr_.GetPos();
    MarkSettingsChanged();
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

bool TfrmMain::OnDialogKey(int qtKey, QWidget* target) {
  // Any key other than Escape clicks the focused push button if it is enabled. Escape does nothing
  // here, and every key is reported as handled.
  if (qtKey != Qt::Key_Escape)
    if (auto* button = qobject_cast<QPushButton*>(target); button != nullptr && button->isEnabled()) button->click();
  return true;
}

void TfrmMain::OnCancel() {
  // Closing during a conversion asks first, and a No keeps the form open. Then the conversion is
  // aborted, the settings are saved and CD playback stops before the dialog closes.
  if (converterPage_->Converting()) {
    if (AfxMessageBox("正在转换文件。确认要退出吗？", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    converterPage_->Session()->AbortForClose();
  }
  SaveSettings();
  cdPage_->StopCdPlayback();
  CDialog::OnCancel();
}

}  // namespace varnripper
