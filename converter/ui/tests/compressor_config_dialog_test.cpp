// The compressor configuration dialog offscreen: driven through the modal hook, checked through
// the saved state block it edits.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <cstring>
#include <filesystem>
#include <string>

#include "converter/ui/compressor_config_dialog.h"
#include "platform/media/codecs/compressor_dialog_service.h"
#include "platform/media/codecs/video_compressor.h"
#include "platform/ui/services.h"

namespace {

// Looks up a built-in spec by its four characters; a missing one is reported as a test failure.
const VideoCompressorSpec& Spec(char a, char b, char c, char d) {
  const VideoCompressorSpec* spec = FindVideoCompressorSpec(MakeFourCC(a, b, c, d));
  EXPECT_NE(nullptr, spec);
  return *spec;
}

// Gives the option index of key in the spec, so the control id can be computed with OptionControl.
std::size_t IndexOf(const VideoCompressorSpec& spec, const char* key) {
  for (std::size_t i = 0; i < spec.options.size(); ++i)
    if (std::strcmp(spec.options[i].key, key) == 0) return i;
  ADD_FAILURE() << key;
  return 0;
}

// Decodes a state block and fails the test unless it reads as this spec's.
CodecOptionValues ValuesOf(const VideoCompressorSpec& spec, const std::vector<BYTE>& state) {
  CodecOptionValues values;
  EXPECT_EQ(CodecStateResult::Ok, ReadCodecState(state.data(), state.size(), spec.fourcc, spec.options, &values));
  return values;
}

// What the user types: number fields by text, lists by position.
struct Entry {
  const char* key;
  std::string text;  // number fields
  int selection;     // lists (-1: a number field)
};

class CompressorConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::EnsureApplication(); }
  // The modal hook, the UI services and the compressor dialog are process-wide, so each is cleared
  // to keep one test from reaching into the next.
  void TearDown() override {
    CDialog::SetModalHook(nullptr);
    platform::ui::ResetServices();
    SetCompressorDialog(nullptr);
  }

  // Runs the dialog on `state`, enters `entries`, then presses `button`.
  bool Run(const VideoCompressorSpec& spec, std::vector<BYTE>& state, const std::vector<Entry>& entries, int button,
           bool* stayedOpen = nullptr) {
    // The hook runs after OnInitDialog, in place of the user: lists take a selection index and
    // number fields take text.
    CDialog::SetModalHook([&](CDialog& d) {
      for (const Entry& e : entries) {
        const int id = CCompressorConfigDialog::OptionControl(IndexOf(spec, e.key));
        if (e.selection >= 0)
          static_cast<CComboBox*>(d.GetDlgItem(static_cast<UINT>(id)))->SetCurSel(e.selection);
        else
          d.GetDlgItem(static_cast<UINT>(id))->SetWindowText(e.text);
      }
      d.SendMessage(WM_COMMAND, MAKELONG(button, BN_CLICKED), 0);
      // A refused OK leaves the dialog visible, so Cancel is sent to end DoModal; stayedOpen
      // records which of the two happened.
      const bool open = d.Widget()->isVisible();
      if (stayedOpen) *stayedOpen = open;
      if (open) d.SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
    });
    // A null parent is accepted. The result is EditCompressorState's, which is true only after a
    // committed OK.
    return EditCompressorState(nullptr, spec, state);
  }
};

// One round-trip case: start from the default state, enter the entries, press OK, then compare the
// listed keys.
struct RoundTrip {
  const char* name;
  DWORD fourcc;
  std::vector<Entry> entries;
  CodecOptionValues expected;
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const RoundTrip& c) { return os << c.name; }

class CompressorConfigRoundTrip : public CompressorConfigDialogTest, public ::testing::WithParamInterface<RoundTrip> {};

// OK writes what was entered, numbers clamped to their option's range.
TEST_P(CompressorConfigRoundTrip, OkWritesTheEnteredValues) {
  const RoundTrip& c = GetParam();
  const VideoCompressorSpec& spec = *FindVideoCompressorSpec(c.fourcc);
  // The state starts from the spec's defaults, so keys that are not entered keep them.
  std::vector<BYTE> state = WriteCodecState(spec.fourcc, DefaultOptionValues(spec));
  ASSERT_TRUE(Run(spec, state, c.entries, IDOK));
  const CodecOptionValues values = ValuesOf(spec, state);
  // Only the listed keys are checked; the other keys are not compared.
  for (const auto& [key, value] : c.expected) EXPECT_EQ(value, values.at(key)) << key;
}

// The expected values show the clamping. XVID's "999999999999" becomes its maximum 50000 and
// "1001" becomes 1000. MP42's "3" becomes 16 and "-7" becomes 0. DIV4's " 12 " is trimmed to 12.
INSTANTIATE_TEST_SUITE_P(
    Compressors, CompressorConfigRoundTrip,
    ::testing::Values(
        RoundTrip{"Div4", MakeFourCC('D', 'I', 'V', '4'),
                  {{kOptionRateMode, "", 1}, {kOptionDataRate, "2500", -1}, {kOptionKeyInterval, " 12 ", -1}},
                  {{kOptionRateMode, 1}, {kOptionDataRate, 2500}, {kOptionKeyInterval, 12}}},
        RoundTrip{"ClampedHigh", MakeFourCC('X', 'V', 'I', 'D'),
                  {{kOptionDataRate, "999999999999", -1}, {kOptionKeyInterval, "1001", -1}},
                  {{kOptionDataRate, 50000}, {kOptionKeyInterval, 1000}}},
        RoundTrip{"ClampedLow", MakeFourCC('M', 'P', '4', '2'),
                  {{kOptionDataRate, "3", -1}, {kOptionKeyInterval, "-7", -1}},
                  {{kOptionDataRate, 16}, {kOptionKeyInterval, 0}}},
        RoundTrip{"H264Preset", MakeFourCC('H', '2', '6', '4'), {{kOptionPreset, "", 8}, {kOptionRateMode, "", 0}},
                  {{kOptionPreset, 8}, {kOptionRateMode, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog opens on the state's values, not the defaults.
TEST_F(CompressorConfigDialogTest, ShowsTheStatesValues) {
  // Non-default values, 777 and mode 1, are used so that a dialog showing the defaults would fail.
  const VideoCompressorSpec& spec = Spec('D', 'I', 'V', '3');
  CodecOptionValues values = DefaultOptionValues(spec);
  values[kOptionDataRate] = 777;
  values[kOptionRateMode] = 1;
  std::vector<BYTE> state = WriteCodecState(spec.fourcc, values);
  std::string shownRate;
  int shownMode = -1;
  CDialog::SetModalHook([&](CDialog& d) {
    // The shown text and selection are read before Cancel closes the dialog.
    shownRate = d.GetDlgItem(CCompressorConfigDialog::OptionControl(IndexOf(spec, kOptionDataRate)))->GetWindowText();
    shownMode = static_cast<CComboBox*>(d.GetDlgItem(CCompressorConfigDialog::OptionControl(IndexOf(spec, kOptionRateMode))))
                    ->GetCurSel();
    d.SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
  });
  EditCompressorState(nullptr, spec, state);
  EXPECT_EQ("777", shownRate);
  EXPECT_EQ(1, shownMode);
}

// Edits entered before Cancel must not reach the state bytes, which stay byte-for-byte equal.
TEST_F(CompressorConfigDialogTest, CancelLeavesTheStateAlone) {
  const VideoCompressorSpec& spec = Spec('D', 'I', 'V', '4');
  const std::vector<BYTE> before = WriteCodecState(spec.fourcc, DefaultOptionValues(spec));
  std::vector<BYTE> state = before;
  EXPECT_FALSE(Run(spec, state, {{kOptionDataRate, "4000", -1}, {kOptionRateMode, "", 1}}, IDCANCEL));
  EXPECT_EQ(before, state);
}

// A field without a whole number keeps the dialog open with a message; nothing is written.
TEST_F(CompressorConfigDialogTest, RefusesAFieldWithoutANumber) {
  int messages = 0;
  // Message boxes are counted instead of shown, and each one is answered with IDOK.
  platform::ui::Services().messageBox = [&](HWND, const std::string&, const std::string&, UINT) {
    ++messages;
    return IDOK;
  };
  const VideoCompressorSpec& spec = Spec('D', 'I', 'V', '4');
  const std::vector<BYTE> before = WriteCodecState(spec.fourcc, DefaultOptionValues(spec));
  // Each of the four texts, including the blank one, must bring exactly one message, hence 4 in
  // total. The valid data rate 900 entered alongside is not written either.
  for (const char* text : {"abc", "", "12x", "1.5"}) {
    std::vector<BYTE> state = before;
    bool stayedOpen = false;
    EXPECT_FALSE(Run(spec, state, {{kOptionDataRate, "900", -1}, {kOptionKeyInterval, text, -1}}, IDOK, &stayedOpen)) << text;
    EXPECT_TRUE(stayedOpen) << text;
    EXPECT_EQ(before, state) << text;
  }
  EXPECT_EQ(4, messages);
}

// A state block written for XVID is offered to DIV4's dialog. Reading it fails, so the hook never
// runs and the bytes stay as they were.
TEST_F(CompressorConfigDialogTest, ForeignStateIsNotEdited) {
  const VideoCompressorSpec& spec = Spec('D', 'I', 'V', '4');
  std::vector<BYTE> state = WriteCodecState(MakeFourCC('X', 'V', 'I', 'D'), {});
  const std::vector<BYTE> before = state;
  bool opened = false;
  CDialog::SetModalHook([&](CDialog& d) {
    opened = true;
    d.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
  });
  EXPECT_FALSE(EditCompressorState(nullptr, spec, state));
  EXPECT_FALSE(opened);
  EXPECT_EQ(before, state);
}

// The compressor filter shows the registered dialog and takes its state on OK only.
TEST_F(CompressorConfigDialogTest, CompressorConfiguresThroughTheRegisteredDialog) {
  const VideoCompressorSpec& spec = Spec('D', 'I', 'V', '4');
  // Goes through the filter's own compress-dialog interface rather than calling
  // EditCompressorState directly.
  ComPtr<IBaseFilter> filter = CVideoCompressor::Create(spec);
  ASSERT_TRUE(filter);
  ComPtr<IAMVfwCompressDialogs> compressor = filter.As<IAMVfwCompressDialogs>(IID_IAMVfwCompressDialogs);
  ASSERT_TRUE(compressor);
  // GetState is called twice: first with no buffer to learn the size, then to fill the buffer.
  auto keyInterval = [&] {
    int size = 0;
    compressor->GetState(nullptr, &size);
    std::vector<BYTE> state(static_cast<std::size_t>(size));
    compressor->GetState(state.data(), &size);
    return ValuesOf(spec, state).at(kOptionKeyInterval);
  };
  // Before registration the filter answers S_FALSE and ICERR_UNSUPPORTED; after it, S_OK and
  // ICERR_OK.
  SetCompressorDialog(nullptr);
  EXPECT_EQ(S_FALSE, compressor->ShowDialog(true, nullptr));
  EXPECT_EQ(ICERR_UNSUPPORTED, compressor->SendDriverMessage(ICM_CONFIGURE, -1, 0));

  RegisterCompressorConfigDialog();
  EXPECT_EQ(S_OK, compressor->ShowDialog(true, nullptr));
  EXPECT_EQ(ICERR_OK, compressor->SendDriverMessage(ICM_CONFIGURE, -1, 0));
  const int key = CCompressorConfigDialog::OptionControl(IndexOf(spec, kOptionKeyInterval));
  int button = IDCANCEL;
  // The hook types 42 into the key interval field and presses button. With Cancel the default 250
  // survives; with OK, 42 is stored.
  CDialog::SetModalHook([&](CDialog& d) {
    d.GetDlgItem(static_cast<UINT>(key))->SetWindowText("42");
    d.SendMessage(WM_COMMAND, MAKELONG(button, BN_CLICKED), 0);
  });
  EXPECT_EQ(S_FALSE, compressor->ShowDialog(false, nullptr));
  EXPECT_EQ(250, keyInterval());
  button = IDOK;
  EXPECT_EQ(S_OK, compressor->ShowDialog(false, nullptr));
  EXPECT_EQ(42, keyInterval());
}

// The dialog speaks the program's language: every text on it is Chinese, apart from numbers
// and the compressor's own name in the caption.
TEST_F(CompressorConfigDialogTest, ItsTextsAreChinese) {
  // Two or more ASCII letters in a row count as a Latin word, so digits, single letters and
  // punctuation pass.
  const auto hasLatinWord = [](const QString& text) {
    static const QRegularExpression word("[A-Za-z]{2,}");
    return word.match(text).hasMatch();
  };
  for (const VideoCompressorSpec* spec : {&Spec('D', 'I', 'V', '4'), &Spec('H', '2', '6', '4')}) {
    SCOPED_TRACE(spec->name);
    std::vector<BYTE> state = WriteCodecState(spec->fourcc, DefaultOptionValues(*spec));
    QString caption;
    QStringList texts;
    CDialog::SetModalHook([&](CDialog& d) {
      caption = d.Widget()->windowTitle();
      for (const QLabel* label : d.Widget()->findChildren<QLabel*>()) texts << label->text();
      // Labels, buttons and list items are gathered. The caption is only checked for its prefix,
      // since it ends with the compressor's description.
      for (const QAbstractButton* button : d.Widget()->findChildren<QAbstractButton*>()) texts << button->text();
      for (const QComboBox* list : d.Widget()->findChildren<QComboBox*>())
        if (spec->fourcc != MakeFourCC('H', '2', '6', '4') || list->count() == 2)  // the encoder's speed names stay
          for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
      d.SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
    });
    EditCompressorState(nullptr, *spec, state);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("视频压缩选项 - "))) << caption.toStdString();
    ASSERT_FALSE(texts.isEmpty());
    // The unit text kbit/s is removed before the check.
    for (const QString& text : texts) EXPECT_FALSE(hasLatinWord(QString(text).remove("kbit/s"))) << text.toStdString();
  }
}

TEST_F(CompressorConfigDialogTest, WritesAScreenshot) {
  // Images go to a screenshots folder under the working directory, one file per compressor.
  const auto folder = std::filesystem::current_path() / "screenshots";
  std::filesystem::create_directories(folder);
  for (const VideoCompressorSpec* spec : {&Spec('D', 'I', 'V', '4'), &Spec('H', '2', '6', '4')}) {
    std::vector<BYTE> state = WriteCodecState(spec->fourcc, DefaultOptionValues(*spec));
    QImage image;
    CDialog::SetModalHook([&](CDialog& d) {
      // The image is grabbed from inside the hook while the dialog is shown, then the dialog is
      // cancelled.
      image = d.Widget()->grab().toImage();
      d.SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
    });
    EditCompressorState(nullptr, *spec, state);
    ASSERT_FALSE(image.isNull());
    // A width over 200 pixels guards against an empty or collapsed window.
    EXPECT_GT(image.width(), 200);
    const std::string name = std::string("compressor_config_") + spec->name + ".png";
    EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
  }
}

}  // namespace
