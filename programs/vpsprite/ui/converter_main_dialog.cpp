/*
 * Holds three source pages (single file, batch list and VCD list) and the output settings,
 * switches between the pages from a toolbar, and runs conversions. OnInitDialog loads the settings
 * file into settings_ and the four option states. WriteControls copies settings_ into the
 * controls, and ReadControls copies them back before each action and when the dialog finishes.
 * DestroyWindow saves everything once. A run reads the controls, checks the codecs, makes the
 * output folder the working directory, and passes each file to RunOneFile, which builds a
 * converter for the output type and drives it through a progress dialog; a finished run can lead
 * to a shutdown countdown.
 */
#include "programs/vpsprite/ui/converter_main_dialog.h"

#include <cerrno>
#include <cstring>

#include <QActionGroup>
#include <QDialog>
#include <QToolBar>
#include <QUrl>

#include <unistd.h>

#include "platform/base/log.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "platform/ui/string_table.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/win_app.h"
#include "programs/vpsprite/core/target_paths.h"
#include "programs/vpsprite/ui/option_pages.h"
#include "programs/vpsprite/ui/progress_dialog.h"
#include "programs/vpsprite/ui/resource_ids.h"
#include "programs/vpsprite/ui/resources.h"
#include "toolkit/ui/about_dialog.h"
#include "toolkit/ui/power_off.h"

namespace vpsprite {
namespace {

// Warning text for an unusable output folder, shared by the Explore button and EnterOutputFolder.
std::string FolderMessage(const std::string& folder) { return "输出目录 \"" + folder + "\" 无效或不存在,\n请重新指定"; }
}  // namespace

// single_ and vcd_ read commandLine_ in their initializers; this works because commandLine_ is
// declared ahead of them in the class, so it is already parsed.
CConverterMainDialog::CConverterMainDialog(const std::string& commandLine, std::filesystem::path settingsPath,
                                           std::string defaultFolder)
    : CDialog(platform::ui::LoadDialogTemplate(IDD_MAIN)),
      commandLine_(ParseConverterCommandLine(commandLine)),
      settingsFile_(std::move(settingsPath)),
      single_(this, commandLine_.filePath, true),
      batch_(this),
      vcd_(this, commandLine_.driveText) {
  // This is set before OnInitDialog loads the settings file, so it survives only if that load
  // leaves outputFolder alone.
  settings_.outputFolder = std::move(defaultFolder);
  BindControl(IDC_POLICY, policy_);
  BindControl(IDC_START, start_);
  BindControl(IDC_BROWSE, browse_);
}

CConverterMainDialog::~CConverterMainDialog() = default;

BOOL CConverterMainDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(platform::ui::LoadIconResource(IDI_PROGRAM));
  start_.SetIcon(IDI_START, 18, 18);
  browse_.SetIcon(IDI_BROWSE, 16, 16);
  // This must run before ShowSourcePage and WriteControls, which both read settings_.
  LoadConverterSettings(settingsFile_, settings_, {&mpeg4_, &avi_, &mp3_, &wav_});
  single_.SetPlayFlag(settings_.playWhenDone);
  // A source page named on the command line overrides the saved one for this run; ReadControls
  // later stores whichever page is current.
  if (commandLine_.sourcePage) settings_.sourcePage = *commandLine_.sourcePage;

  CImageList images;
  images.Create(32, 24);
  const QImage strip = platform::ui::LoadBitmapResource(IDB_TOOLBAR);
  // The bitmap is a strip of five 32x24 images, one for each real button, cut left to right: image
  // i starts at x = i * 32, so the fourth (i = 3) starts at x = 96.
  for (int i = 0; i < 5; ++i) images.Add(strip.copy(i * 32, 0, 32, 24));
  std::vector<ToolButton> buttons;
  // The 0 entry is a separator. It takes no image, so `image` advances only for real buttons:
  // single 0, batch 1, VCD 2, help 3, about 4.
  const UINT commands[] = {ID_SINGLE_FILE, ID_BATCH, ID_VCD, 0, ID_HELP, ID_ABOUT};
  int image = 0;
  for (UINT command : commands) {
    if (command == 0) {
      buttons.push_back({0, -1, "", false});
      continue;
    }
    // The last field is true only for IDs up to ID_VCD, which relies on the three page commands
    // having the lowest values of the five.
    buttons.push_back({command, image++, platform::ui::LoadStringText(static_cast<int>(command)).value_or(""),
                       command <= ID_VCD});
  }
  toolbar_ = std::make_unique<CToolBar>();
  RECT place{};
  // Without the marker control, place stays an empty rectangle.
  if (CWnd* marker = GetDlgItem(IDC_TOOLBAR_PLACE)) {
    marker->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  toolbar_->Create(this, place, IDC_TOOLBAR_PLACE + 100, images, buttons);
  // Text under the icons; the three source pages form one exclusive check group.
  if (auto* bar = qobject_cast<QToolBar*>(toolbar_->Widget())) {
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 24));
    auto* group = new QActionGroup(bar);
    group->setExclusive(true);
    for (UINT command : {ID_SINGLE_FILE, ID_BATCH, ID_VCD, ID_HELP, ID_ABOUT}) {
      QAction* action = toolbar_->ButtonAction(command);
      if (!action) continue;
      const QString text = action->text();
      // A string-table text is split at its first newline: the part before it is the button label
      // and the part after it is the tooltip. For "A\nB", the label is "A" and the tip is "B".
      // With no newline, indexOf gives -1, left(-1) keeps the whole text, and the tooltip repeats
      // it.
      const qsizetype lineBreak = text.indexOf('\n');
      action->setText(text.left(lineBreak));
      action->setToolTip(lineBreak < 0 ? text : text.mid(lineBreak + 1));
      // Only the page buttons join the exclusive group, so clicking Help or About never clears the
      // checked page.
      if (command <= ID_VCD) group->addAction(action);
    }
  }

  // The order of these four entries is the TargetPolicy value 0..3, which WriteControls and
  // ReadControls cast directly to and from the selection index.
  for (const char* text : {"覆盖", "忽略", "重命名", "询问"}) policy_.AddString(text);
  // currentPage_ starts at -1, so a valid saved index is always switched to here. An index outside
  // 0..2 shows no page and leaves currentPage_ at -1.
  ShowSourcePage(settings_.sourcePage);
  WriteControls();
  // Each tooltip text is looked up in the string table under the control's own ID.
  for (int id : {IDC_SHUTDOWN, IDC_ADVANCED, IDC_BROWSE, IDC_EXPLORE, IDC_START, IDC_TYPE_MPEG4, IDC_TYPE_AVI,
                 IDC_TYPE_MP3, IDC_TYPE_WAVE})
    if (CWnd* control = GetDlgItem(static_cast<UINT>(id)))
      CToolTipCtrl::AddTool(*control, platform::ui::LoadStringText(id).value_or(""));
  // The controls are read back while they exist: when the dialog ends, before its window goes.
  if (QDialog* dialog = DialogWidget())
    QObject::connect(dialog, &QDialog::finished, dialog, [this] {
      // This captures the final control values into settings_, so DestroyWindow saves what the
      // user last saw.
      ReadControls();
      vcd_.SyncFromView();
    });
  return TRUE;
}

// The index is the toolbar order: 0 single file, 1 batch, 2 VCD. Any other value gives null, which
// callers use to reject the index.
CSourcePage* CConverterMainDialog::Page(int index) {
  switch (index) {
    case 0: return &single_;
    case 1: return &batch_;
    case 2: return &vcd_;
    default: return nullptr;
  }
}

void CConverterMainDialog::ShowSourcePage(int index) {
  CSourcePage* next = Page(index);
  // Selecting the page already shown does nothing, so clicking its toolbar button again is
  // harmless.
  if (!next || index == currentPage_) return;
  // The single-file page is paused whenever it is left.
  if (currentPage_ == 0) single_.Pause();
  if (CSourcePage* current = Page(currentPage_)) current->ShowWindow(false);
  currentPage_ = index;
  // A page's window is created only when it is first shown.
  if (!next->Widget()) next->Create(this);
  RECT place{};
  // Every page is moved onto the IDC_PAGE_PLACE marker's rectangle, so all three occupy the same
  // area.
  if (CWnd* marker = GetDlgItem(IDC_PAGE_PLACE)) {
    marker->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  next->MoveWindow(place);
  next->ShowWindow(true);
  // This keeps the toolbar in step when the page changes from code. It relies on the page command
  // IDs being consecutive: index 2 checks ID_SINGLE_FILE + 2, which OnCommand maps back to ID_VCD.
  if (toolbar_)
    for (UINT command : {ID_SINGLE_FILE, ID_BATCH, ID_VCD})
      toolbar_->CheckButton(command, command == ID_SINGLE_FILE + static_cast<UINT>(index));
}

void CConverterMainDialog::WriteControls() {
  if (CWnd* folder = GetDlgItem(IDC_FOLDER)) folder->SetWindowText(settings_.outputFolder);
  policy_.SetCurSel(static_cast<int>(settings_.policy));
  CheckDlgButton(IDC_SHUTDOWN, settings_.shutdownWhenDone);
  // The four type radio buttons have consecutive IDs in OutputType order, and exactly the one
  // matching outputType is checked.
  for (int i = 0; i < 4; ++i) CheckDlgButton(IDC_TYPE_MPEG4 + i, i == static_cast<int>(settings_.outputType));
}

void CConverterMainDialog::ReadControls() {
  // Once the window is gone nothing is read, so settings_ keeps the last values taken while it
  // existed.
  if (!Widget()) return;
  if (CWnd* folder = GetDlgItem(IDC_FOLDER)) {
    // A relative folder is taken from the current one now, once, and shown as it is taken.
    std::error_code error;
    const std::string typed = folder->GetWindowText();
    // If current_path fails, it reports through `error` and returns an empty path, and that empty
    // path is what AbsoluteOutputFolder receives.
    settings_.outputFolder = AbsoluteOutputFolder(typed, std::filesystem::current_path(error));
    if (settings_.outputFolder != typed) folder->SetWindowText(settings_.outputFolder);
  }
  const int policy = policy_.GetCurSel();
  // GetCurSel gives -1 with no selection; any value outside 0..3 leaves the previous policy in
  // place.
  if (policy >= 0 && policy <= 3) settings_.policy = static_cast<TargetPolicy>(policy);
  settings_.shutdownWhenDone = IsDlgButtonChecked(IDC_SHUTDOWN);
  // If no type box is checked, outputType is unchanged; if several are checked, the last one wins.
  for (int i = 0; i < 4; ++i)
    if (IsDlgButtonChecked(IDC_TYPE_MPEG4 + i)) settings_.outputType = static_cast<OutputType>(i);
  // When no page is shown, page 0 is stored, so the next start opens a valid page.
  settings_.sourcePage = currentPage_ < 0 ? 0 : currentPage_;
  settings_.playWhenDone = single_.PlayFlag();
}

BOOL CConverterMainDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  switch (id) {
    case ID_SINGLE_FILE:
    case ID_BATCH:
    case ID_VCD:
      // The offset from ID_SINGLE_FILE is the page index, so ID_BATCH gives 1.
      ShowSourcePage(static_cast<int>(id - ID_SINGLE_FILE));
      return TRUE;
    // Help only shows a warning naming the help file. The file is placed in the program folder
    // when an application object exists, otherwise it is given as a bare name.
    case ID_HELP:
      ::MessageBox(GetSafeHwnd(), "找不到帮助文件 \"" + (CWinApp::Current() ? CWinApp::Current()->ProgramFolder() / "VPSprite.chm" : std::filesystem::path("VPSprite.chm")).string() + "\"",
                   kConverterCaption, MB_OK | MB_ICONWARNING);
      return TRUE;
    case ID_ABOUT: {
      CAboutDialog about("关于MorvaneLumora III 视频转换器", IDB_ABOUT, this);
      about.DoModal();
      return TRUE;
    }
    case IDC_TYPE_MPEG4:
    case IDC_TYPE_AVI:
    case IDC_TYPE_MP3:
    case IDC_TYPE_WAVE:
      // A click updates settings_ at once, using the same ID-to-type offset as WriteControls.
      settings_.outputType = static_cast<OutputType>(id - IDC_TYPE_MPEG4);
      return TRUE;
    case IDC_BROWSE: {
      // The controls are read first so that the picker opens at the folder as typed, already made
      // absolute.
      ReadControls();
      auto& pick = platform::ui::Services().pickFolder;
      // With no picker service, or no folder returned, the settings stay as they are.
      if (auto folder = pick ? pick(GetSafeHwnd(), "选择存放目录", settings_.outputFolder) : std::nullopt) {
        settings_.outputFolder = *folder;
        WriteControls();
      }
      return TRUE;
    }
    case IDC_EXPLORE: {
      ReadControls();
      auto& open = platform::ui::Services().openUrl;
      // Because of short-circuiting, the open service is never called for a path that is not a
      // directory. The warning covers a missing directory, a missing service, or a failed open
      // alike.
      if (!std::filesystem::is_directory(settings_.outputFolder) || !open ||
          !open(QUrl::fromLocalFile(QString::fromStdString(settings_.outputFolder)).toString().toStdString()))
        ::MessageBox(GetSafeHwnd(), FolderMessage(settings_.outputFolder), kConverterCaption, MB_OK | MB_ICONWARNING);
      return TRUE;
    }
    case IDC_START:
      OnStart();
      return TRUE;
    case IDC_ADVANCED:
      OnAdvancedSettings();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

int CConverterMainDialog::OnAdvancedSettings() {
  // The controls are read first so the sheet opens on the type that is checked right now. Each
  // page edits the dialog's own option state through a reference.
  ReadControls();
  CMpeg4OptionsPage mpeg4(mpeg4_);
  CAviOptionsPage avi(avi_);
  CMp3OptionsPage mp3(mp3_);
  CWavOptionsPage wav(wav_);
  // The start page index is the OutputType value, which works because the pages are listed in the
  // same order as that enum.
  CPropertySheet sheet(platform::ui::LoadStringText(IDS_ADVANCED_TITLE).value_or(""), {&mpeg4, &avi, &mp3, &wav},
                       static_cast<int>(settings_.outputType), this, IDI_PROGRAM);
  return sheet.DoModal();
}

void CConverterMainDialog::OnCancel() {
  // While the session is ending, the exit question is skipped and the dialog closes at once.
  const bool ending = CWinApp::Current() && CWinApp::Current()->IsEndingSession();
  if (ending || ::MessageBox(GetSafeHwnd(), std::string("您确定要退出") + kConverterCaption, kConverterCaption,
                             MB_OKCANCEL | MB_ICONWARNING) == IDOK)
    EndDialog(IDCANCEL);
}

void CConverterMainDialog::DestroyWindow() {
  // saved_ makes the save happen once even if DestroyWindow runs twice, and only while the window
  // still exists.
  if (!saved_ && Widget()) {
    if (!SaveConverterSettings(settingsFile_, settings_, {&mpeg4_, &avi_, &mp3_, &wav_})) {
      const std::string text = "无法保存设置文件 \"" + settingsFile_.Path().string() + "\"";
      // The log adds the system error text for the failed write.
      MORVANE_LOG(ui, Warning, "%s: %s", text.c_str(), std::strerror(settingsFile_.WriteError()));
      // A file its user made read-only stays as it is, and the run's settings are lost quietly.
      if (!settingsFile_.NotWritable() && !(CWinApp::Current() && CWinApp::Current()->IsEndingSession()))
        ::MessageBox(GetSafeHwnd(), text, kConverterCaption, MB_OK | MB_ICONWARNING);
    }
    // saved_ is set even after a failure, so a second call neither retries the save nor repeats
    // the warning.
    saved_ = true;
  }
  // Only pages whose windows were created are destroyed, and they go before the dialog itself.
  for (CSourcePage* page : {static_cast<CSourcePage*>(&single_), static_cast<CSourcePage*>(&batch_), static_cast<CSourcePage*>(&vcd_)})
    if (page->Widget()) page->DestroyWindow();
  CDialog::DestroyWindow();
}

std::string CConverterMainDialog::MakeTargetPath(const std::string& source) const {
  // This calls the global function of the same name with the current folder and type.
  return ::MakeTargetPath(source, settings_.outputFolder, settings_.outputType);
}

bool CConverterMainDialog::EnterOutputFolder() {
  // An empty folder is never tried. On success the process's working directory becomes the output
  // folder and stays there after the run.
  if (!settings_.outputFolder.empty() && ::chdir(settings_.outputFolder.c_str()) == 0) return true;
  ::MessageBox(GetSafeHwnd(), FolderMessage(settings_.outputFolder), kConverterCaption, MB_OK | MB_ICONWARNING);
  return false;
}

void CConverterMainDialog::OnStart() {
  ReadControls();
  // A non-empty result is the refusal text to show; the run does not start.
  const std::string refusal = CheckOutputCodecs(settings_.outputType, mpeg4_, avi_, mp3_);
  if (!refusal.empty()) {
    ::MessageBox(GetSafeHwnd(), refusal, kConverterCaption, MB_OK | MB_ICONERROR);
    return;
  }
  switch (currentPage_) {
    case 0:
      // The single-file page is paused before its file is converted.
      single_.Pause();
      RunSingleFile();
      break;
    case 1: RunList(batch_, "转换列表中没有需要转换的文件\n请点击\"添加文件\""); break;
    case 2: RunList(vcd_, "转换列表中没有需要转换的文件\n请复选需要转换的文件"); break;
    default: break;
  }
}

void CConverterMainDialog::RunSingleFile() {
  if (single_.Path().empty()) {
    ::MessageBox(GetSafeHwnd(), "请先选择一个要进行转换的文件", kConverterCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  if (!EnterOutputFolder()) return;
  const ConversionResult result =
      RunOneFile(single_.Path(), single_.GetStartTime(), single_.GetEndTime(), single_.PlayFlag());
  // Shutdown is offered only when the conversion actually finished.
  if (result == ConversionResult::kConverted && settings_.shutdownWhenDone) ShutdownWhenAsked();
}

void CConverterMainDialog::RunList(CListSourcePage& page, const char* emptyText) {
  // The view's state is synced into the list and the old statuses are cleared before counting, so
  // files from an earlier run count again.
  page.SyncFromView();
  page.List().ResetStatuses();
  page.ShowList();
  if (page.List().CountPending() == 0) {
    ::MessageBox(GetSafeHwnd(), emptyText, kConverterCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  if (!EnterOutputFolder()) return;
  BatchHooks hooks;
  hooks.runOne = [this, &page](const std::string& path) {
    // List entries are converted whole (start and end 0) without playing, and the list is redrawn
    // after each file.
    const ConversionResult result = RunOneFile(path, 0, 0, false);
    page.ShowList();
    return result;
  };
  hooks.askStop = [this, &page](int pending) {
    page.ShowList();  // the skipped file shows as failed while the question is up
    // This returns true only on OK. MB_DEFBUTTON2 makes Cancel, which keeps converting, the
    // default answer.
    return ::MessageBox(GetSafeHwnd(), "还有 " + std::to_string(pending) + " 个文件未转换完毕,是否停止这次转换", kConverterCaption,
                        MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK;
  };
  const BatchOutcome outcome = RunBatchList(page.List(), hooks);
  page.ShowList();
  // A stopped run, or one that converted nothing, never leads to shutdown.
  if (!outcome.stopped && outcome.converted > 0 && settings_.shutdownWhenDone) ShutdownWhenAsked();
}

ConversionResult CConverterMainDialog::RunOneFile(const std::string& path, std::uint32_t startMs, std::uint32_t endMs,
                                                  bool play) {
  std::unique_ptr<CConverter> job;
  AviJobParams avi;
  Mp3JobParams mp3;
  ::WavOptions wav;
  // params points at one of the locals above, which live until this function returns, and size is
  // that struct's size in bytes.
  const void* params = nullptr;
  int size = 0;
  switch (settings_.outputType) {
    case OutputType::kMpeg4:
      job = std::make_unique<CAviConverter>();
      // MPEG-4 goes through the AVI converter with a fixed 10000 in the place where AVI passes
      // avi_.Quality(), a value the AVI page keeps at slider position times 100.
      avi = {mpeg4_.Video().GetSelection(), mpeg4_.Audio().GetSelectedFormat(), 10000};
      params = &avi, size = sizeof avi;
      break;
    case OutputType::kAvi:
      job = std::make_unique<CAviConverter>();
      avi = {avi_.Video().GetSelection(), avi_.Audio().GetSelectedFormat(), avi_.Quality()};
      params = &avi, size = sizeof avi;
      break;
    case OutputType::kMp3:
      job = std::make_unique<CMp3Converter>();
      mp3 = {mp3_.Audio().GetSelectedFormat()};
      params = &mp3, size = sizeof mp3;
      break;
    case OutputType::kWave:
      job = std::make_unique<CWavConverter>();
      wav = wav_.Options();
      params = &wav, size = sizeof wav;
      break;
  }
  // Format errors from the converter appear as error boxes owned by this dialog.
  job->SetFormatFailureReporter(
      [this](const char* text, const char* caption) { ::MessageBox(GetSafeHwnd(), text, caption, MB_OK | MB_ICONERROR); });
  job->SetParams(params, size);
  job->SetStartTime(startMs);
  job->SetEndTime(endMs);
  job->SetSource(path.c_str());
  job->SetTarget(MakeTargetPath(path).c_str());
  CProgressDialog progress(*job, settings_.policy, this);
  // The progress dialog runs the job under the current target policy and returns its result.
  const ConversionResult result = progress.Run();
  if (result == ConversionResult::kConverted && play) {
    auto& open = platform::ui::Services().openUrl;
    // The path opened is the one the progress dialog reports, not the one passed to SetTarget.
    if (open) open(QUrl::fromLocalFile(QString::fromStdString(progress.Target())).toString().toStdString());
  }
  return result;
}

void CConverterMainDialog::ShutdownWhenAsked() {
  CShutdownCountdownDialog countdown(this);
  // If the countdown ends with anything but OK, the program stays open and nothing happens.
  if (countdown.DoModal() != IDOK) return;
  if (ShutdownWindows()) {
    // After a successful shutdown request the dialog ends with IDOK.
    EndDialog(IDOK);
    return;
  }
  // The login manager refused: the program stays, and says so.
  MORVANE_LOG(vpsprite, Error, "shutdown after the conversions: the computer was not powered off (see the power log)");
  ::MessageBox(GetSafeHwnd(), "无法关闭计算机:系统拒绝了关机请求", kConverterCaption, MB_OK | MB_ICONWARNING);
}

}  // namespace vpsprite
