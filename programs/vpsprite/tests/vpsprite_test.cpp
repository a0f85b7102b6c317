// The converter's windows offscreen, driven through the modal hook with message boxes, the
// power-off and the clock replaced: command lines, the pages, conversions end to end,
// cancel, the countdown and the shutdown.
#include <cstring>
#include <fstream>
#include <set>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/base/window_messages.h"
#include "platform/disc/drive_table.h"
#include "platform/media/core/interfaces.h"
#include "platform/media/core/writer_interfaces.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/ui/art_catalog.h"
#include "platform/ui/desktop_services.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "programs/vpsprite/app/converter_app.h"
#include "programs/vpsprite/ui/icon_button.h"
#include "programs/vpsprite/ui/converter_main_dialog.h"
#include "programs/vpsprite/ui/option_pages.h"
#include "programs/vpsprite/ui/progress_dialog.h"
#include "programs/vpsprite/ui/resource_ids.h"
#include "programs/vpsprite/ui/resources.h"
#include "tests/support/message_box_answers.h"
#include "toolkit/ui/about_dialog.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"

namespace {
using namespace vpsprite;
namespace fs = std::filesystem;

// Runs `act` on the next modal dialog, once its loop runs (later dialogs run normally).
void OnNextModal(std::function<void(CDialog&)> act) {
  auto shared = std::make_shared<std::function<void(CDialog&)>>(std::move(act));
  CDialog::SetModalHook([shared](CDialog& dialog) {
    const auto keep = shared;        // the hook object ends with the next line
    CDialog::SetModalHook(nullptr);  // later dialogs run normally
    (*keep)(dialog);
  });
}

// Screenshots go beside the test's build folder.
void Shoot(QWidget* widget, const std::string& name) {
  const fs::path folder = VPSPRITE_SCREENSHOTS;
  fs::create_directories(folder);
  ASSERT_TRUE(widget->grab().toImage().save(QString::fromStdString((folder / (name + ".png")).string())));
}

// The generated clips and the Video CD image.
fs::path Clip() { return test_support::FixturePath("convert/ps.mpg"); }
fs::path VcdImage() { return test_support::FixturePath("vcd/three.cue"); }

// A click on a page's button, check box or radio button.
void Click(CWnd& page, int id) {
  CWnd* control = page.GetDlgItem(static_cast<UINT>(id));
  ASSERT_TRUE(control) << id;
  auto* button = qobject_cast<QAbstractButton*>(control->Widget());
  ASSERT_TRUE(button) << id;
  button->click();
}

// How many distinct colours a picture has (a blank or single-colour picture has 1).
int DistinctColours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

// Duration in ms of a file as the engine's graph renders it; -1 when it does not render.
long long PlayableMs(const fs::path& file) {
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  LONGLONG duration = 0;
  if (!graph || FAILED(graph->RenderFile(file.c_str(), nullptr))) return -1;
  ComPtr<IMediaSeeking> seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);
  if (!seeking || FAILED(seeking->GetDuration(&duration))) return -1;
  return duration / 10000;
}

// The program's pictures, drawn as its build draws them and registered by number.
void RegisterArtOnce() {
  static const bool registered = [] {
    platform::ui::ArtCatalog art;
    DrawProgramArt(art);
    for (const auto& [id, image] : art.Bitmaps()) platform::ui::RegisterBitmapResource(id, image);
    for (const auto& [id, image] : art.Icons()) platform::ui::RegisterIconResource(id, QIcon(QPixmap::fromImage(image)));
    return true;
  }();
  (void)registered;
}

class Converter : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    platform::ui::RegisterProgramResources(Resources());
    RegisterArtOnce();
    fs::create_directories(out_);
  }
  void TearDown() override {
    CDialog::SetModalHook(nullptr);
    platform::ui::ResetDesktop();
  }

  // Runs the main dialog with the command line; `act` runs inside its modal loop and must
  // end it (or let a shutdown end it). Returns DoModal's result.
  int Run(const std::string& commandLine, const std::function<void(CConverterMainDialog&)>& act) {
    CConverterMainDialog dialog(commandLine, settings_.Path() / "VPSprite.ini", out_.string() + "/");
    OnNextModal([&](CDialog&) {
      act(dialog);
      if (::testing::Test::HasFatalFailure()) dialog.EndDialog(IDCANCEL);
    });
    return dialog.DoModal();
  }

  test_support::TempFolder settings_;
  test_support::TempFolder work_;
  fs::path out_ = work_ / "out";
  test_support::ScopedEnv config_{"MORVANE_CONFIG_DIR", settings_.Path().string()};
  test_support::ScopedEnv drives_{"MORVANE_DRIVES", (settings_.Path() / "drives.ini").string()};
};

TEST_F(Converter, ACommandLineChoosesThePageOverTheSavedOne) {
  {
    test_support::MessageBoxAnswers answers({IDOK});
    Run("disk:E:\\", [](CConverterMainDialog& d) {
      EXPECT_EQ(2, d.CurrentPage());
      d.OnCancel();  // the exit question, answered OK
    });
    ASSERT_EQ(1u, answers.Asked().size());
    EXPECT_EQ("您确定要退出视频转换器", answers.Asked()[0].text);
  }
  // Saved page 2; "FILE:" in capitals shows the single-file page with the file open.
  Run("FILE:" + Clip().string(), [](CConverterMainDialog& d) {
    EXPECT_EQ(0, d.CurrentPage());
    EXPECT_EQ(Clip().string(), d.SinglePage().Path());
    EXPECT_GT(d.SinglePage().Points().Length(), 2500u);
    EXPECT_EQ(0u, d.SinglePage().GetEndTime());
    // The tool bar's start and end points at the slider's position.
    CSingleFilePage& page = d.SinglePage();
    page.SeekTo(1000);
    page.SendMessage(WM_COMMAND, ID_PAGE_SET_START);
    page.SeekTo(500);
    page.SendMessage(WM_COMMAND, ID_PAGE_SET_END);  // before the start: refused
    page.SeekTo(2000);
    page.SendMessage(WM_COMMAND, ID_PAGE_SET_END);
    EXPECT_EQ(1000u, page.GetStartTime());
    EXPECT_EQ(2000u, page.GetEndTime());
    EXPECT_EQ("00 : 00 : 01", page.GetDlgItem(IDC_START_TEXT)->GetWindowText());
    d.EndDialog(IDCANCEL);
  });
  // Without a command line (or with an unknown one) the saved page is shown.
  for (const char* line : {"", "fil", "/m/clip.mpg"})
    Run(line, [](CConverterMainDialog& d) {
      EXPECT_EQ(0, d.CurrentPage());
      EXPECT_TRUE(d.SinglePage().Path().empty());
      d.EndDialog(IDCANCEL);
    });
}

// Without settings the output folder is the Videos folder, or home when there is none, so that
// the first Start finds it.
TEST(ConverterDefaults, TheOutputFolderIsOneThatExists) {
  test_support::TempFolder home;
  test_support::ScopedEnv homeEnv{"HOME", home.Path().string()};
  test_support::ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / ".config").string()};
  const std::string homeFolder = home.Path().string() + "/";
  EXPECT_EQ(homeFolder, DefaultOutputFolder());
  fs::create_directory(home / "Videos");
  EXPECT_EQ(homeFolder + "Videos/", DefaultOutputFolder());
}

TEST_F(Converter, EnterAndEscDoNothing) {
  test_support::MessageBoxAnswers answers({IDCANCEL});
  Run("", [&](CConverterMainDialog& d) {
    QTest::keyClick(d.Widget(), Qt::Key_Escape);
    QTest::keyClick(d.Widget(), Qt::Key_Return);
    EXPECT_TRUE(d.IsModalRunning());
    EXPECT_TRUE(answers.Asked().empty());
    d.OnCancel();  // the close box, answered Cancel: the dialog stays
    EXPECT_TRUE(d.IsModalRunning());
    d.EndDialog(IDCANCEL);
  });
}

TEST_F(Converter, AVideoCdListsItsTracksCheckedAndPending) {
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', VcdImage()));
  Run("disk:e:\\", [](CConverterMainDialog& d) {
    ASSERT_EQ(2, d.CurrentPage());
    const auto& items = d.VcdPage().List().Items();
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ("E:\\MPEGAV\\AVSEQ01.DAT", items[0].path);
    for (const SourceItem& item : items) {
      EXPECT_TRUE(item.checked);
      EXPECT_EQ(kStatusPending, item.status);
    }
    CListCtrl& view = d.VcdPage().View();
    EXPECT_EQ(3, view.GetItemCount());
    EXPECT_TRUE(view.GetCheck(0));
    auto* drives = d.VcdPage().Widget()->findChild<QComboBox*>();
    ASSERT_TRUE(drives);
    EXPECT_EQ("E:\\", drives->currentText().toStdString());
    Shoot(d.Widget(), "main_vcd");
    d.ShowSourcePage(1);
    d.BatchPage().AddFiles({Clip().string(), "/no/such/file.xyz"});
    ASSERT_EQ(1u, d.BatchPage().List().Items().size());  // a missing file is not added
    EXPECT_FALSE(d.BatchPage().List().Items()[0].typeName.empty());
    Shoot(d.Widget(), "main_batch");
    d.ShowSourcePage(0);
    Shoot(d.Widget(), "main_single");
    d.EndDialog(IDCANCEL);
  });
}

// When a skipped file leaves others pending, the question comes with the list already showing
// that file as failed; the run then goes on with the next file.
TEST_F(Converter, TheStopQuestionComesWithTheSkippedFileShownAsFailed) {
  std::ofstream(out_ / "ps.wav") << "kept";
  auto& box = platform::ui::Services().messageBox;
  const auto previous = box;
  std::vector<std::string> statusAtQuestion;
  CConverterMainDialog* dialog = nullptr;
  box = [&](HWND, const std::string& text, const std::string&, UINT) {
    if (dialog && text.starts_with("还有 1 个文件")) statusAtQuestion.push_back(dialog->BatchPage().View().GetItemText(0, 2));
    return IDCANCEL;
  };
  Run("", [&](CConverterMainDialog& d) {
    dialog = &d;
    d.CheckDlgButton(IDC_TYPE_WAVE, true);
    d.CheckDlgButton(IDC_TYPE_MPEG4, false);
    auto* policy = qobject_cast<QComboBox*>(d.GetDlgItem(IDC_POLICY)->Widget());
    ASSERT_TRUE(policy);
    policy->setCurrentIndex(static_cast<int>(TargetPolicy::kSkip));
    d.ShowSourcePage(1);
    d.BatchPage().AddFiles({Clip().string(), test_support::FixturePath("convert/s16.wav").string()});
    d.OnStart();
    EXPECT_EQ(kStatusFailure, d.BatchPage().View().GetItemText(0, 2));
    EXPECT_EQ(kStatusSuccess, d.BatchPage().View().GetItemText(1, 2));
    d.EndDialog(IDCANCEL);
  });
  box = previous;
  EXPECT_EQ(std::vector<std::string>{kStatusFailure}, statusAtQuestion);
}

TEST_F(Converter, StartRefusesWithoutCodecsAndWithoutAFile) {
  test_support::MessageBoxAnswers answers({IDOK});
  Run("", [](CConverterMainDialog& d) {
    d.Settings().outputType = OutputType::kWave;
    d.OnStart();
    d.ShowSourcePage(1);
    d.OnStart();
    d.EndDialog(IDCANCEL);
  });
  ASSERT_EQ(2u, answers.Asked().size());
  EXPECT_EQ("请先选择一个要进行转换的文件", answers.Asked()[0].text);
  EXPECT_EQ("转换列表中没有需要转换的文件\n请点击\"添加文件\"", answers.Asked()[1].text);
}

struct TypeCase {
  OutputType type;
  const char* target;
};

TEST_F(Converter, EveryOutputTypeConvertsAFileThatPlays) {
  const TypeCase cases[] = {{OutputType::kMpeg4, "ps.avi"}, {OutputType::kAvi, "ps.avi"},
                            {OutputType::kMp3, "ps.mp3"}, {OutputType::kWave, "ps.wav"}};
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.target);
    fs::remove_all(out_);
    fs::create_directories(out_);
    Run("file:" + Clip().string(), [&](CConverterMainDialog& d) {
      d.SinglePage().SetPlayFlag(false);
      d.CheckDlgButton(IDC_PLAY_FLAG, false);
      for (int i = 0; i < 4; ++i) d.CheckDlgButton(IDC_TYPE_MPEG4 + i, i == static_cast<int>(c.type));
      OnNextModal([](CDialog& progress) {
        CWnd* text = progress.GetDlgItem(IDC_CONVERTING_TEXT);
        ASSERT_TRUE(text);
        EXPECT_NE(std::string::npos, text->GetWindowText().find("正在转换文件"));
      });
      d.OnStart();
      d.EndDialog(IDCANCEL);
    });
    const fs::path target = out_ / c.target;
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(out_), {}));  // no temporary left
    const long long ms = PlayableMs(target);
    EXPECT_GT(ms, 2500);
    EXPECT_LT(ms, 3500);
  }
}

// A folder typed as a relative path is the one below the current folder, shown as such, and the
// file lands there (not in that folder's own "out/x" below it).
TEST_F(Converter, ARelativeOutputFolderIsTakenOnceFromTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(work_.Path());
  fs::create_directories(work_ / "rel" / "x");
  test_support::MessageBoxAnswers answers({IDOK});
  Run("file:" + Clip().string(), [&](CConverterMainDialog& d) {
    d.SinglePage().SetPlayFlag(false);
    d.CheckDlgButton(IDC_PLAY_FLAG, false);
    for (int i = 0; i < 4; ++i) d.CheckDlgButton(IDC_TYPE_MPEG4 + i, i == static_cast<int>(OutputType::kWave));
    d.GetDlgItem(IDC_FOLDER)->SetWindowText("rel/x");
    d.OnStart();
    EXPECT_EQ((work_ / "rel" / "x").string(), d.GetDlgItem(IDC_FOLDER)->GetWindowText());
    d.EndDialog(IDCANCEL);
  });
  fs::current_path(before);
  EXPECT_TRUE(answers.Asked().empty()) << answers.Asked().front().text;
  EXPECT_TRUE(fs::exists(work_ / "rel" / "x" / "ps.wav"));
}

TEST_F(Converter, CancelKeepsTheOldTargetAndLeavesNothingElse) {
  std::ofstream(out_ / "ps.wav") << "old";
  test_support::MessageBoxAnswers answers({IDCANCEL, IDOK});
  ConversionResult result{};
  Run("file:" + Clip().string(), [&](CConverterMainDialog& d) {
    d.Settings().outputType = OutputType::kWave;
    d.CheckDlgButton(IDC_TYPE_WAVE, true);
    d.CheckDlgButton(IDC_TYPE_MPEG4, false);
    d.Settings().policy = TargetPolicy::kOverwrite;
    OnNextModal([&](CDialog& progress) {
      progress.OnCancel();  // Cancel: the conversion goes on
      EXPECT_TRUE(progress.IsModalRunning());
      // No caption (a press anywhere moves it), and the bar draws no number of its own: the
      // percentage is the label beside it.
      EXPECT_TRUE(progress.Widget()->windowFlags() & Qt::FramelessWindowHint);
      auto* bar = qobject_cast<QProgressBar*>(progress.GetDlgItem(IDC_PROGRESS)->Widget());
      ASSERT_NE(bar, nullptr);
      EXPECT_FALSE(bar->isTextVisible());
      Shoot(progress.Widget(), "progress");
      progress.OnCancel();  // OK: it ends
    });
    result = d.RunOneFile(Clip().string(), 0, 0, false);
    d.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(ConversionResult::kSkipped, result);
  std::ifstream in(out_ / "ps.wav");
  EXPECT_EQ("old", std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(out_), {}));
  ASSERT_GE(answers.Asked().size(), 2u);
  EXPECT_EQ("转换正在进行中，您确定要取消", answers.Asked()[0].text);
}

TEST_F(Converter, TheCountdownEndsOnThe31stTickOrOnCancel) {
  CShutdownCountdownDialog countdown(nullptr);
  OnNextModal([](CDialog& d) {
    for (int i = 0; i < 30; ++i) d.SendMessage(WM_TIMER, 1);
    EXPECT_TRUE(d.IsModalRunning());
    EXPECT_TRUE(d.Widget()->windowFlags().testFlag(Qt::FramelessWindowHint)) << "template 153 has no caption";
    Shoot(d.Widget(), "countdown");
    d.SendMessage(WM_TIMER, 1);
  });
  EXPECT_EQ(IDOK, countdown.DoModal());
  CShutdownCountdownDialog cancelled(nullptr);
  OnNextModal([](CDialog& d) {
    for (int i = 0; i < 30; ++i) d.SendMessage(WM_TIMER, 1);
    d.OnCancel();
  });
  EXPECT_EQ(IDCANCEL, cancelled.DoModal());
}

// The shutdown goes through the power-off gate: a test's run is dry (nothing reaches the login
// manager, the program ends as after a power-off); for a user it asks the login manager, and a
// refusal keeps the program with a box.
TEST_F(Converter, AShutdownGoesThroughThePowerOffGateAndARefusalKeepsTheProgram) {
  struct Case { const char* power; bool accepted; int wantRequests; bool ends; };
  const Case cases[] = {{"dry", true, 0, true}, {"real", false, 1, false}, {"real", true, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.power) + (c.accepted ? " accepted" : " refused"));
    test_support::ScopedEnv power("MORVANE_POWER", c.power);
    test_support::ScopedEnv ci("CI", std::nullopt);  // the login manager's answers are fakes here
    fs::remove_all(out_);
    fs::create_directories(out_);
    int requests = 0;
    std::vector<std::string> reports;
    platform::ui::Desktop().canPowerOff = [] { return platform::ui::PowerOffAnswer::kYes; };
    platform::ui::Desktop().powerOff = [&] { ++requests; return c.accepted; };
    platform::ui::Desktop().report = [&](const std::string& text) { reports.push_back(text); };
    test_support::MessageBoxAnswers answers({IDOK});
    bool stillRunning = false;
    const int code = Run("file:" + Clip().string(), [&](CConverterMainDialog& d) {
      d.SinglePage().SetPlayFlag(false);
      d.CheckDlgButton(IDC_PLAY_FLAG, false);
      d.CheckDlgButton(IDC_TYPE_WAVE, true);
      d.CheckDlgButton(IDC_TYPE_MPEG4, false);
      d.CheckDlgButton(IDC_SHUTDOWN, true);
      // The progress dialog runs by itself; the countdown runs out at once.
      OnNextModal([](CDialog&) {
        OnNextModal([](CDialog& countdown) {
          for (int i = 0; i < 31; ++i) countdown.SendMessage(WM_TIMER, 1);
        });
      });
      d.OnStart();
      stillRunning = !c.ends && d.IsModalRunning();
      if (!c.ends) d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(c.wantRequests, requests);
    EXPECT_EQ(c.wantRequests == 0 ? 1u : 0u, reports.size());
    EXPECT_EQ(!c.ends, stillRunning);
    EXPECT_EQ(c.ends ? IDOK : IDCANCEL, code);
    EXPECT_EQ(c.ends ? 0u : 1u, answers.Asked().size());
  }
}

TEST_F(Converter, SettingsAreSavedWhenTheDialogEnds) {
  Run("", [&](CConverterMainDialog& d) {
    d.CheckDlgButton(IDC_TYPE_MP3, true);
    d.CheckDlgButton(IDC_TYPE_MPEG4, false);
    d.ShowSourcePage(1);
    d.EndDialog(IDCANCEL);
  });
  CSettingsFile file(settings_.Path() / "VPSprite.ini");
  ConverterSettings loaded;
  LoadConverterSettings(file, loaded, {nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(OutputType::kMp3, loaded.outputType);
  EXPECT_EQ(1, loaded.sourcePage);
  EXPECT_EQ(out_.string() + "/", loaded.outputFolder);
}

TEST_F(Converter, TheSingleFilePreviewShowsThePictureAtTheChosenPlace) {
  Run("file:" + Clip().string(), [](CConverterMainDialog& d) {
    CSingleFilePage& page = d.SinglePage();
    ASSERT_FALSE(page.Path().empty());
    EXPECT_TRUE(page.IsPlaying());  // a file of the command line plays at once
    EXPECT_EQ("调节播放的进度", CToolTipCtrl::GetText(*page.GetDlgItem(IDC_SEEK)));
    d.ShowSourcePage(1);             // leaving the page pauses it
    EXPECT_FALSE(page.IsPlaying());
    d.ShowSourcePage(0);
    page.SeekTo(200);
    const QImage early = page.PreviewImage();
    ASSERT_FALSE(early.isNull());
    EXPECT_EQ(352, early.width());
    EXPECT_GT(DistinctColours(early), 20);
    // 352 x 288 in the video area keeps its aspect inside the area.
    const RECT picture = page.PictureRect();
    const RECT area = page.ControlScreenRect(IDC_VIDEO_AREA);
    EXPECT_LE(picture.right - picture.left, area.right - area.left);
    EXPECT_LE(picture.bottom - picture.top, area.bottom - area.top);
    const double aspect = double(picture.right - picture.left) / (picture.bottom - picture.top);
    EXPECT_NEAR(352.0 / 288.0, aspect, 0.05);
    QTest::qWait(50);  // the video window takes its place and picture on the event loop
    Shoot(d.Widget(), "main_single_preview");
    page.SeekTo(2400);
    const QImage late = page.PreviewImage();
    ASSERT_FALSE(late.isNull());
    EXPECT_NE(early, late);
    EXPECT_EQ("00 : 00 : 02", page.GetDlgItem(IDC_POSITION_TEXT)->GetWindowText());
    // Play and stop from the page's tool bar.
    page.SendMessage(WM_COMMAND, ID_PAGE_PLAY);
    EXPECT_TRUE(page.IsPlaying());
    page.SendMessage(WM_COMMAND, ID_PAGE_STOP);
    EXPECT_FALSE(page.IsPlaying());
    // A sound file: no picture, but the points work.
    ASSERT_TRUE(page.OpenFile(test_support::FixturePath("convert/s16.wav").string()));
    EXPECT_TRUE(page.PreviewImage().isNull());
    page.SeekTo(1000);
    page.SendMessage(WM_COMMAND, ID_PAGE_SET_START);
    EXPECT_EQ(1000u, page.GetStartTime());
    page.SeekTo(2000);
    page.SendMessage(WM_COMMAND, ID_PAGE_SET_END);
    // The slider shows the selection: the channel is highlighted from the start point (a
    // third of the 3 s) to the end point (two thirds), and not before or after it.
    CWnd* seek = page.GetDlgItem(IDC_SEEK);
    const QImage slider = seek->Widget()->grab().toImage();
    const QColor highlight = platform::ui::ToQColor(GetSysColor(COLOR_HIGHLIGHT));
    const auto highlighted = [&](double share) {
      const int x = static_cast<int>(slider.width() * share);
      for (int y = 0; y < slider.height(); ++y)
        if (slider.pixelColor(x, y) == highlight) return true;
      return false;
    };
    EXPECT_FALSE(highlighted(0.2));
    EXPECT_TRUE(highlighted(0.5));
    EXPECT_FALSE(highlighted(0.8));
    d.EndDialog(IDCANCEL);
  });
}

TEST_F(Converter, TheAdvancedSheetEditsTheOptionsOkKeepsThemCancelRestoresThem) {
  Run("", [](CConverterMainDialog& d) {
    d.CheckDlgButton(IDC_TYPE_MPEG4, false);
    d.CheckDlgButton(IDC_TYPE_WAVE, true);
    const auto before = d.WavOptions().Options();
    // Cancel: every change of the pages goes back.
    OnNextModal([&](CDialog& dialog) {
      auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
      EXPECT_EQ("输出类型 - 高级设置", sheet.GetWindowText());
      ASSERT_EQ(4, sheet.GetPageCount());
      EXPECT_EQ(3, sheet.GetActiveIndex());  // the page of the output type
      EXPECT_EQ("Mpeg4", sheet.TabBar()->tabText(0).toStdString());
      EXPECT_EQ("Wav", sheet.TabBar()->tabText(3).toStdString());
      CPropertyPage* wav = sheet.GetActivePage();
      EXPECT_FALSE(wav->GetDlgItem(1019)->IsWindowEnabled());  // the groups follow "use advanced"
      Click(*wav, 1025);
      EXPECT_TRUE(wav->GetDlgItem(1019)->IsWindowEnabled());
      Click(*wav, 1021);  // 22050
      Click(*wav, 1026);  // mono
      EXPECT_TRUE(wav->IsDlgButtonChecked(1027) == false);  // one radio per group
      EXPECT_TRUE(wav->IsDlgButtonChecked(1029));           // the bits group is untouched
      EXPECT_EQ(22050u, d.WavOptions().Options().samplesPerSec);
      Shoot(sheet.Widget(), "sheet_wav");
      sheet.TabBar()->setCurrentIndex(1);  // AVI: quality 10000 shows 100
      CPropertyPage* avi = sheet.GetActivePage();
      EXPECT_EQ("100", avi->GetDlgItem(1013)->GetWindowText());
      Shoot(sheet.Widget(), "sheet_avi");
      // Another format tag: its formats fill the second list, and the first is chosen.
      auto* tags = dynamic_cast<CComboBox*>(avi->GetDlgItem(1010));
      auto* formats = dynamic_cast<CComboBox*>(avi->GetDlgItem(1011));
      ASSERT_TRUE(tags && formats);
      ASSERT_GT(tags->GetCount(), 1);
      tags->SetCurSel(tags->GetCount() - 1);
      avi->SendMessage(WM_COMMAND, MAKELONG(1010, CBN_SELCHANGE));
      const WAVEFORMATEX* chosen = d.AviOptions().Audio().GetSelectedFormat();
      ASSERT_TRUE(chosen);
      EXPECT_NE(WAVE_FORMAT_MPEGLAYER3, chosen->wFormatTag);
      EXPECT_EQ(d.AviOptions().Audio().FormatCount(), formats->GetCount());
      EXPECT_EQ(0, formats->GetCurSel());
      sheet.TabBar()->setCurrentIndex(0);
      CPropertyPage* mpeg4 = sheet.GetActivePage();
      Click(*mpeg4, 1033);  // quality first: DIV3
      EXPECT_EQ(MakeFourCC('D', 'I', 'V', '3'), d.Mpeg4Options().Video().FourCC(d.Mpeg4Options().Video().Selected()));
      Shoot(sheet.Widget(), "sheet_mpeg4");
      sheet.TabBar()->setCurrentIndex(2);
      Shoot(sheet.Widget(), "sheet_mp3");
      sheet.OnCancel();
    });
    EXPECT_EQ(IDCANCEL, d.OnAdvancedSettings());
    EXPECT_EQ(before.samplesPerSec, d.WavOptions().Options().samplesPerSec);
    EXPECT_EQ(before.channels, d.WavOptions().Options().channels);
    EXPECT_EQ(0u, d.WavOptions().Options().useAdvanced);
    EXPECT_EQ(MakeFourCC('D', 'I', 'V', '4'), d.Mpeg4Options().Video().FourCC(d.Mpeg4Options().Video().Selected()));
    ASSERT_TRUE(d.AviOptions().Audio().GetSelectedFormat());
    EXPECT_EQ(WAVE_FORMAT_MPEGLAYER3, d.AviOptions().Audio().GetSelectedFormat()->wFormatTag);

    // OK keeps them, and they are saved.
    OnNextModal([&](CDialog& dialog) {
      auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
      CPropertyPage* wav = sheet.GetActivePage();
      Click(*wav, 1025);
      Click(*wav, 1028);  // 8 bits
      sheet.TabBar()->setCurrentIndex(1);
      CPropertyPage* avi = sheet.GetActivePage();
      auto* slider = dynamic_cast<CSliderCtrl*>(avi->GetDlgItem(1009));
      ASSERT_TRUE(slider);
      slider->SetPos(50);
      avi->SendMessage(WM_HSCROLL, MAKELONG(TB_ENDTRACK, 50));
      EXPECT_EQ("50", avi->GetDlgItem(1013)->GetWindowText());
      sheet.OnOK();
    });
    EXPECT_EQ(IDOK, d.OnAdvancedSettings());
    EXPECT_EQ(8u, d.WavOptions().Options().bitsPerSample);
    EXPECT_EQ(1u, d.WavOptions().Options().useAdvanced);
    EXPECT_EQ(5000u, d.AviOptions().Quality());

    // "恢复默认值(&D)" on the WAVE page: the defaults, shown by the radios.
    OnNextModal([&](CDialog& dialog) {
      auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
      CPropertyPage* wav = sheet.GetActivePage();
      Click(*wav, 1016);
      EXPECT_FALSE(wav->IsDlgButtonChecked(1025));
      EXPECT_TRUE(wav->IsDlgButtonChecked(1029));
      EXPECT_TRUE(wav->IsDlgButtonChecked(1027));
      EXPECT_TRUE(wav->IsDlgButtonChecked(1023));
      sheet.OnOK();
    });
    d.OnAdvancedSettings();
    EXPECT_EQ(16u, d.WavOptions().Options().bitsPerSample);
    EXPECT_EQ(0u, d.WavOptions().Options().useAdvanced);
    d.EndDialog(IDCANCEL);
  });
  CSettingsFile file(settings_.Path() / "VPSprite.ini");
  ConverterSettings loaded;
  AviOptionsState avi;
  LoadConverterSettings(file, loaded, {nullptr, &avi, nullptr, nullptr});
  EXPECT_EQ(5000u, avi.Quality());
}

// Pages over another installation: no MPEG Layer-3 encoder, and "DIV4" without "DIV3".
TEST_F(Converter, WithoutTheirEncodersThePagesSayWhatIsMissing) {
  const EncoderLookup noMp3 = [](const char* name) { return std::strcmp(name, "libmp3lame") != 0; };
  const VideoCompressorList::Installed div4Only = [](const VideoCompressorSpec& spec) {
    return SameFourCC(spec.fourcc, MakeFourCC('D', 'I', 'V', '4'));
  };
  Mpeg4OptionsState mpeg4State{AudioFormatList(noMp3), VideoCompressorList(div4Only)};
  Mp3OptionsState mp3State{AudioFormatList(noMp3)};
  CMpeg4OptionsPage mpeg4(mpeg4State);
  CMp3OptionsPage mp3(mp3State);
  CPropertySheet sheet("输出类型 - 高级设置", {&mpeg4, &mp3});
  OnNextModal([&](CDialog&) {
    // Without an MP3 encoder the list holds the two lines, disabled.
    auto* list = qobject_cast<QListWidget*>(mpeg4.GetDlgItem(1014)->Widget());
    ASSERT_TRUE(list);
    ASSERT_EQ(2, list->count());
    EXPECT_EQ("尚未安装合适的 MP3 编码器", list->item(0)->text().toStdString());
    EXPECT_EQ("建议重新安装MorvaneLumora III", list->item(1)->text().toStdString());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(nullptr, mpeg4State.Audio().GetSelectedFormat());
    // Quality first wants "DIV3": none, so the compressor controls go and the text says so.
    Click(mpeg4, 1033);
    EXPECT_EQ(-1, mpeg4State.Video().Selected());
    EXPECT_FALSE(mpeg4.GetDlgItem(1008)->IsWindowVisible());
    EXPECT_FALSE(mpeg4.GetDlgItem(1014)->IsWindowVisible());
    EXPECT_TRUE(mpeg4.GetDlgItem(1034)->IsWindowVisible());
    EXPECT_EQ("尚未安装支持此种模式下的 MPEG4 编码器\n建议重新安装MorvaneLumora III",
              mpeg4.GetDlgItem(1034)->GetWindowText());
    Shoot(sheet.Widget(), "sheet_mpeg4_missing");
    Click(mpeg4, 1033);  // cleared again: "DIV4"
    ASSERT_EQ(0, mpeg4State.Video().Selected());
    EXPECT_TRUE(mpeg4.GetDlgItem(1014)->IsWindowVisible());
    EXPECT_FALSE(mpeg4.GetDlgItem(1034)->IsWindowVisible());
    sheet.SetActivePage(1);
    auto* mp3List = qobject_cast<QListWidget*>(mp3.GetDlgItem(1014)->Widget());
    ASSERT_TRUE(mp3List);
    EXPECT_EQ(2, mp3List->count());
    EXPECT_FALSE(mp3List->isEnabled());
    sheet.OnOK();
  });
  EXPECT_EQ(IDOK, sheet.DoModal());
}

TEST_F(Converter, TheAboutBoxIsTheSharedOne) {
  Run("", [](CConverterMainDialog& d) {
    std::string caption;
    OnNextModal([&](CDialog& about) {
      caption = about.GetWindowText();
      EXPECT_TRUE(dynamic_cast<CAboutDialog*>(&about));
      Shoot(about.Widget(), "about");
      about.EndDialog(IDOK);
    });
    d.SendMessage(WM_COMMAND, ID_ABOUT);
    EXPECT_EQ("关于MorvaneLumora III 视频转换器", caption);
    d.EndDialog(IDCANCEL);
  });
}

// The about picture's name stays left of the program's drawing, whatever its font measures.
TEST_F(Converter, TheAboutPictureKeepsTheNameLeftOfTheDrawing) {
  const QImage picture = platform::ui::LoadBitmapResource(IDB_ABOUT);
  ASSERT_FALSE(picture.isNull());
  const int height = picture.height();
  const int drawingLeft = picture.width() - height / 2 - height / 8;
  int rightmostText = -1;
  for (int y = height / 5; y < height / 5 + height / 4; ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (c.red() >= 248 && c.green() >= 248 && c.blue() >= 243) rightmostText = std::max(rightmostText, x);
    }
  EXPECT_GT(rightmostText, 100) << "no name drawn";
  EXPECT_LT(rightmostText, drawingLeft);
}

TEST_F(Converter, ButtonsAndListsShowTheirIcons) {
  Run("", [](CConverterMainDialog& d) {
    auto* start = dynamic_cast<CIconButton*>(d.GetDlgItem(IDC_START));
    auto* browse = dynamic_cast<CIconButton*>(d.GetDlgItem(IDC_BROWSE));
    ASSERT_TRUE(start && browse);
    EXPECT_TRUE(start->HasImage());
    EXPECT_TRUE(browse->HasImage());
    d.ShowSourcePage(1);
    d.BatchPage().AddFiles({Clip().string(), test_support::FixturePath("convert/s16.wav").string(),
                            test_support::FixturePath("convert/noise.bin").string()});
    CListCtrl& view = d.BatchPage().View();
    ASSERT_EQ(3, view.GetItemCount());
    std::set<int> images;
    std::vector<int> byRow;
    for (int i = 0; i < 3; ++i) {
      const int image = view.GetItemImage(i);
      byRow.push_back(image);
      ASSERT_GE(image, 0);
      ASSERT_LT(image, d.BatchPage().Icons().GetImageCount());
      EXPECT_GT(DistinctColours(d.BatchPage().Icons().Image(image).scaled(64, 64)), 2);
      images.insert(image);
    }
    EXPECT_EQ(3u, images.size());  // a video, a sound and another file look different
    d.BatchPage().View().SetSelected(1);  // removing one keeps the others' icons
    d.BatchPage().SendMessage(WM_COMMAND, IDC_REMOVE_FILES);
    ASSERT_EQ(2, view.GetItemCount());
    EXPECT_EQ(byRow[0], view.GetItemImage(0));
    EXPECT_EQ(byRow[2], view.GetItemImage(1));
    Shoot(d.Widget(), "main_batch_icons");
    d.EndDialog(IDCANCEL);
  });
}

struct LayoutCase {
  const char* name;
  IconButtonMetrics metrics;
  POINT image;
  LONG textLeft;
};

TEST(IconButton, ImageAndTextPlaces) {
  const RECT r{0, 0, 100, 30};
  const LayoutCase cases[] = {
      {"image and text", {r, {18, 18}, 40}, {4, 6}, 4 + 8 + 18 + (100 - 30 - 40) / 2},
      {"text wider than the room", {r, {18, 18}, 90}, {4, 6}, 30},
      {"image alone", {r, {16, 16}, 0}, {42, 7}, 0},
      {"pressed", {r, {18, 18}, 40, true}, {5, 7}, 4 + 8 + 18 + 15 + 1},
      {"fixed places", {r, {18, 18}, 40, false, false, 4, 8, {2, 3}, {50, 9}}, {2, 3}, 50},
  };
  for (const LayoutCase& c : cases) {
    const IconButtonLayout layout = LayOutIconButton(c.metrics);
    EXPECT_EQ(c.image.x, layout.image.x) << c.name;
    EXPECT_EQ(c.image.y, layout.image.y) << c.name;
    EXPECT_EQ(c.textLeft, layout.text.left) << c.name;
  }
  EXPECT_EQ(3, FocusInset(RECT{0, 0, 100, 30}));
  EXPECT_EQ(2, FocusInset(RECT{0, 0, 100, 10}));
}

}  // namespace
