/*
 * Binds the converter page's controls to a ConverterSession. InitControls sets up the tooltips,
 * the default radio choices, the genres and the progress bar. Attach then creates the session with
 * the callbacks built by Hooks(), and the session drives the page back through them for status,
 * progress, player position, questions and errors. OnCommand fills sourceFiles_ from the file
 * dialog, sets the mode from the first file and asks for the destination folder. StartConversion
 * hands the list, mode, folder, flags and settings to the session. Before Attach, session_ is
 * null, so every session-side action is skipped.
 */
#include "programs/varnripper/ui/converter_page.h"

#include <filesystem>

#include <QComboBox>
#include <QProgressBar>

#include "platform/ui/controls.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/services.h"
#include "platform/ui/win_app.h"
#include "programs/varnripper/ui/resource_ids.h"
#include "toolkit/ui/folder_browser.h"

namespace varnripper {
namespace fs = std::filesystem;

namespace {
// The combo gets these entries in this order, and CurrentTag reports the selected position rather
// than the text, so reordering changes which genre index a tag receives.
constexpr const char* kGenres[] = {"流行", "摇滚", "古典", "轻音乐", "美声", "戏曲", "其他风格"};

// Adds a '/' unless the text is empty or already ends in one. For example, "/home/a" becomes
// "/home/a/" and "/home/a/" is left as it is.
std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Gives the bar a gray border, a white background and a blue chunk, and does nothing for a null
// control or widget. StartConversion applies it again at each start.
void BluePercentBar(CWnd* control) {
  if (control && control->Widget())
    control->Widget()->setStyleSheet("QProgressBar { border: 1px solid gray; background: white; }"
                                     "QProgressBar::chunk { background: rgb(0, 0, 255); }");
}
}  // namespace

// Only stores references, so the form, the slider and the settings must outlive the page. No
// session exists until Attach.
TConverterPage::TConverterPage(CDialog& form, TSlider& playerSlider, const RipperSettings& settings,
                               std::function<void()> updateControls)
    : form_(form), controls_(form), playerSlider_(playerSlider), settings_(settings),
      updateControls_(std::move(updateControls)) {}

TConverterPage::~TConverterPage() = default;

void TConverterPage::InitControls() {
  // The browse buttons.
  for (const auto& [id, hint] : {std::pair{IDC_SOURCE_FILE, "浏览文件"}, std::pair{IDC_DEST_FOLDER, "浏览文件夹"}})
    if (CWnd* button = form_.GetDlgItem(static_cast<UINT>(id))) CToolTipCtrl::AddTool(*button, hint);
  // A seek happens only when the user releases the slider, not while it is dragged. It passes the
  // position together with the slider's current maximum so the session can scale it, and does
  // nothing before Attach.
  playerSlider_.OnStopTracking = [this] {
    if (session_) session_->SeekPlayer(playerSlider_.Value(), playerSlider_.Model().MaxValue());
  };
  // The page starts in WAVE-to-MP3 mode with auto-play on; ChooseSourceFiles may switch the mode
  // to match the chosen file.
  controls_.SetChecked(IDC_MODE_TO_MP3, true);
  controls_.SetChecked(IDC_AUTO_PLAY, true);
  if (auto* genre = qobject_cast<QComboBox*>(form_.GetDlgItem(IDC_GENRE)->Widget()))
    for (const char* name : kGenres) genre->addItem(QString::fromUtf8(name));
  BluePercentBar(form_.GetDlgItem(IDC_CONVERT_PROGRESS));
  // The bar starts at 0 of 100 with no text, until the session's progress hook sets its own range.
  if (auto* bar = qobject_cast<QProgressBar*>(form_.GetDlgItem(IDC_CONVERT_PROGRESS)->Widget())) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  }
}

// Replaces any earlier session. The hooks capture this, and the page owns the session through
// session_, so the session never outlives the page it calls back.
void TConverterPage::Attach(ripper::TGogoTea& encoder, HWND notifyWindow) {
  session_ = std::make_unique<ConverterSession>(encoder, notifyWindow, Hooks());
}

// Each callback captures this and reads the controls by id at the moment the session calls, so it
// sees the form as it is then, not as it was at Attach.
ConverterSession::Hooks TConverterPage::Hooks() {
  ConverterSession::Hooks hooks;
  hooks.askReplace = [this](const std::string& target) { return AskReplaceFileName(target); };
  // A new title also resets the genre to the first entry.
  hooks.newTitle = [this](const std::string& title) {
    controls_.SetText(IDC_TITLE, title);
    if (auto* genre = qobject_cast<QComboBox*>(form_.GetDlgItem(IDC_GENRE)->Widget())) genre->setCurrentIndex(0);
  };
  hooks.tagFields = [this] { return CurrentTag(); };
  hooks.status = [this](const std::string& text) { controls_.SetText(IDC_STATUS, text); };
  // The maximum is raised to at least 1, so a job reporting a maximum of 0 gets the range 0..1 and
  // an empty bar. Qt draws a 0..0 range as a busy indicator.
  hooks.progress = [this](int position, int maximum) {
    if (auto* bar = qobject_cast<QProgressBar*>(form_.GetDlgItem(IDC_CONVERT_PROGRESS)->Widget())) {
      bar->setRange(0, std::max(maximum, 1));
      bar->setValue(position);
    }
  };
  hooks.playPosition = [this](int value, int maximum) {
    playerSlider_.SetMaxValue(maximum);
    playerSlider_.SetValue(value);
  };
  // The slider and the bar share one place, and this hook makes exactly one of them visible.
  hooks.showSlider = [this](bool show) {
    controls_.Show(IDC_PLAYER_SLIDER, show);
    controls_.Show(IDC_CONVERT_PROGRESS, !show);
  };
  hooks.error = [](const std::string& text) { AfxMessageBox(text, MB_OK | MB_ICONERROR); };
  // This goes to the form's UpdateControls, which in turn calls this page's UpdateControls.
  hooks.stateChanged = [this] { updateControls_(); };
  return hooks;
}

// True only while the session plays a result, MP3 or WAVE. ShowPage uses it to choose between the
// slider and the bar on this page.
bool TConverterPage::SliderShown() const {
  return session_ && (session_->State() == ConverterState::PlayingMp3 || session_->State() == ConverterState::PlayingWave);
}

// Counts only encoding and decoding, not playback, so closing the form while a result plays asks
// no question.
bool TConverterPage::Converting() const {
  return session_ && (session_->State() == ConverterState::Encoding || session_->State() == ConverterState::Decoding);
}

// Stop is enabled in every state except Idle, playback included. Convert needs an idle session, or
// none, and non-empty source and destination texts.
void TConverterPage::UpdateControls() {
  const bool idle = !session_ || session_->State() == ConverterState::Idle;
  controls_.Enable(IDC_CONVERT_STOP, !idle);
  controls_.Enable(IDC_CONVERT, idle && !controls_.Text(IDC_SOURCE_EDIT).empty() && !controls_.Text(IDC_DEST_EDIT).empty());
}

bool TConverterPage::OnCommand(UINT id) {
  switch (id) {
    case IDC_SOURCE_FILE: ChooseSourceFiles(); return true;
    case IDC_DEST_FOLDER: ChooseDestFolder(); return true;
    // Greys the tag labels when switching to MP3-to-WAVE. Files already chosen are dropped and
    // both edits emptied, so a list picked under one mode is never converted under the other.
    case IDC_MODE_TO_MP3: case IDC_MODE_TO_WAVE:
      SetTagTextGrey(id != IDC_MODE_TO_MP3);
      if (!sourceFiles_.empty()) {
        sourceFiles_.clear();
        controls_.SetText(IDC_SOURCE_EDIT, "");
        controls_.SetText(IDC_DEST_EDIT, "");
      }
      updateControls_();
      return true;
    case IDC_CONVERT: StartConversion(); return true;
    case IDC_CONVERT_STOP:
      if (session_) session_->Stop();
      return true;
    default:
      return false;
  }
}

// Changes only the colour of the six tag labels; the tag fields themselves keep their enabled
// state.
void TConverterPage::SetTagTextGrey(bool grey) {
  for (int id : {IDC_TITLE_LABEL, IDC_ARTIST_LABEL, IDC_ALBUM_LABEL, IDC_YEAR_LABEL, IDC_GENRE_LABEL, IDC_COMMENT_LABEL})
    if (CWnd* label = form_.GetDlgItem(static_cast<UINT>(id)))
      label->Widget()->setStyleSheet(grey ? "color: rgb(128, 128, 128);" : "color: black;");
}

void TConverterPage::ChooseSourceFiles() {
  const int mode = controls_.Checked(IDC_MODE_TO_WAVE) ? 1 : 0;
  // The current mode's file type is listed first, so the dialog opens on it while still offering
  // the other type.
  const std::string filter = mode == 0 ? "Wave文件(*.wav)|*.wav|MP3文件(*.mp3)|*.mp3||"
                                       : "MP3文件(*.mp3)|*.mp3|Wave文件(*.wav)|*.wav||";
  CFileDialog dialog(true, {}, {}, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter, &form_);
  if (dialog.DoModal() != IDOK) return;
  sourceFiles_ = dialog.GetPathNames();
  if (sourceFiles_.empty()) return;
  // The first file alone decides the mode. The matching radio button is checked even if later
  // files are of the other type.
  const bool mp3 = ModeOfSource(sourceFiles_.front()) == ConvertMode::Mp3ToWave;
  controls_.SetChecked(mp3 ? IDC_MODE_TO_WAVE : IDC_MODE_TO_MP3, true);
  std::string joined;
  // The edit shows the paths joined with ';', for example "a.wav;b.wav". StartConversion uses
  // sourceFiles_, not this text.
  for (const std::string& file : sourceFiles_) joined += (joined.empty() ? "" : ";") + file;
  controls_.SetText(IDC_SOURCE_EDIT, joined);
  // The labels stay black only when exactly one WAVE file is chosen; several files, or an MP3
  // first file, grey them.
  SetTagTextGrey(!(sourceFiles_.size() == 1 && !mp3));
  // Auto-play is offered and checked only for a single file. With several files it is unchecked
  // and disabled.
  controls_.Enable(IDC_AUTO_PLAY, sourceFiles_.size() == 1);
  controls_.SetChecked(IDC_AUTO_PLAY, sourceFiles_.size() == 1);
  // The folder browser opens right after the sources are chosen; cancelling it keeps the previous
  // destination.
  ChooseDestFolder();
  updateControls_();
}

void TConverterPage::ChooseDestFolder() {
  CFolderBrowseDialog browse(&form_, controls_.Text(IDC_DEST_EDIT), 0);
  browse.SetTitle("选择转换后文件的目录");
  // The edit changes only when the browse returns true and the chosen path is non-empty.
  if (browse.DoModal() && !browse.ChosenPath().empty())
    controls_.SetText(IDC_DEST_EDIT, WithTrailingSlash(browse.ChosenPath()));
  updateControls_();
}

// Read when the session asks for it. genreIndex stays 0 if the genre control is not a combo box.
TagFields TConverterPage::CurrentTag() const {
  TagFields tag{controls_.Text(IDC_TITLE), controls_.Text(IDC_ARTIST), controls_.Text(IDC_ALBUM),
                controls_.Text(IDC_YEAR), controls_.Text(IDC_COMMENT), 0};
  if (auto* genre = qobject_cast<QComboBox*>(form_.GetDlgItem(IDC_GENRE)->Widget())) tag.genreIndex = genre->currentIndex();
  return tag;
}

ReplaceAnswer TConverterPage::AskReplaceFileName(const std::string& target) {
  // There are three outcomes. Any answer other than Yes overwrites the target; Yes and then Cancel
  // in the save dialog skips the file; Yes and then a chosen name renames it.
  if (::MessageBox(form_.GetSafeHwnd(), target + "已存在。是否要更换文件名？", "替换文件", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return {ReplaceAnswer::Overwrite, ""};
  const std::string extension = fs::path(target).extension().string();
  // Only ".mp3" and ".MP3" count as MP3, so the save dialog's default extension and filter are
  // WAVE for any other extension, including a mixed-case ".Mp3".
  const bool mp3 = extension == ".mp3" || extension == ".MP3";
  CFileDialog dialog(false, mp3 ? "mp3" : "wav", {}, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                     mp3 ? "MP3文件(*.mp3)|*.mp3|" : "WAVE文件(*.wav)|*.wav|", &form_);
  dialog.SetTitle("选择文件名");
  dialog.SetInitialFolder(fs::path(target).parent_path().string());
  if (dialog.DoModal() != IDOK) return {ReplaceAnswer::Skip, ""};
  return {ReplaceAnswer::Rename, dialog.GetPathName()};
}

void TConverterPage::StartConversion() {
  // Does nothing without a session or chosen files. The mode, destination, auto-play and
  // delete-source values are read from the controls now, not when they were set.
  if (!session_ || sourceFiles_.empty()) return;
  BluePercentBar(form_.GetDlgItem(IDC_CONVERT_PROGRESS));
  const ConvertMode mode = controls_.Checked(IDC_MODE_TO_WAVE) ? ConvertMode::Mp3ToWave : ConvertMode::WaveToMp3;
  session_->Start(sourceFiles_, mode, controls_.Text(IDC_DEST_EDIT), controls_.Checked(IDC_AUTO_PLAY),
                  controls_.Checked(IDC_DELETE_SOURCE), settings_);
  updateControls_();
}

}  // namespace varnripper
