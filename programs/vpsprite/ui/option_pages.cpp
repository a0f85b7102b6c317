/*
 * Property pages for the advanced options of the four output types. Each page is built from a
 * dialog template described in code and bound by reference to an option state owned by its caller.
 * COptionPage snapshots the state's bytes when the page opens, so OnReset can restore them; it
 * fills the controls from the state and handles the shared Defaults button. Each subclass writes
 * control changes straight into its state and refreshes dependent controls, so the state always
 * holds what the page shows.
 */
#include "programs/vpsprite/ui/option_pages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>

#include <cctype>
#include <string>

#include "platform/base/window_messages.h"
#include "platform/ui/resources.h"

namespace vpsprite {
namespace {
using K = ControlKind;

// Every page's Defaults button has this ID, and COptionPage::OnCommand handles it for all of them.
constexpr int IDC_DEFAULTS = 1016;
// MPEG-4 page.
constexpr int IDC_QUALITY_FIRST = 1033;
// IDC_CONFIGURE serves both the MPEG-4 and the AVI pages; IDC_FORMAT_LABEL and IDC_FORMATS serve
// both the MPEG-4 and the MP3 pages.
constexpr int IDC_CONFIGURE = 1008;
constexpr int IDC_FORMAT_LABEL = 1035;
constexpr int IDC_FORMATS = 1014;
// This text lies over the format list and starts hidden; OnQualityFirst swaps it with the list
// when no encoder fits the mode.
constexpr int IDC_NOT_INSTALLED = 1034;
// AVI page.
constexpr int IDC_COMPRESSORS = 1007;
constexpr int IDC_QUALITY = 1009;
constexpr int IDC_TAGS = 1010;
constexpr int IDC_TAG_FORMATS = 1011;
constexpr int IDC_QUALITY_LABEL = 1012;
constexpr int IDC_QUALITY_NUMBER = 1013;
// WAVE page.
constexpr int IDC_USE_ADVANCED = 1025;
// The six rate buttons use consecutive IDs and are addressed as IDC_RATE_FIRST + i.
constexpr int IDC_RATE_FIRST = 1019;  // 1019..1024
constexpr int IDC_MONO = 1026;
constexpr int IDC_STEREO = 1027;
constexpr int IDC_BITS8 = 1028;
constexpr int IDC_BITS16 = 1029;
constexpr int IDC_BITS_FRAME = 1030;
constexpr int IDC_CHANNELS_FRAME = 1031;
constexpr int IDC_RATE_FRAME = 1032;
// Entry i is the rate for button IDC_RATE_FIRST + i and for label i in WavTemplate.
constexpr DWORD kRates[] = {8000, 11025, 22050, 32000, 44100, 48000};

constexpr const char* kNoMp3Encoder = "尚未安装合适的 MP3 编码器";
constexpr const char* kReinstall = "建议重新安装MorvaneLumora III";

// Every page puts its Defaults button at the same place.
DialogControl DefaultsButton() { return {K::PushButton, IDC_DEFAULTS, "恢复默认值(&D)", 170, 124, 70, 14, CS_TABSTOP}; }

DialogTemplate Mpeg4Template() {
  return {132, "Mpeg4", 244, 142,
          {
              {K::CheckBox, IDC_QUALITY_FIRST, "画质优先(&Q)", 6, 6, 100, 12, CS_TABSTOP},
              {K::PushButton, IDC_CONFIGURE, "设置视频压缩选项(&O)", 130, 4, 110, 14, CS_TABSTOP},
              {K::Text, IDC_FORMAT_LABEL, "设置音频压缩格式:(&F)", 6, 24, 200, 10},
              {K::ListBox, IDC_FORMATS, "", 6, 36, 234, 84, CS_TABSTOP},
              {K::Text, IDC_NOT_INSTALLED, "", 6, 40, 234, 30, CS_HIDDEN},
              DefaultsButton(),
          }};
}

DialogTemplate AviTemplate() {
  return {129, "AVI", 244, 142,
          {
              {K::GroupBox, 0, "视频流选项", 4, 2, 236, 58},
              {K::DropList, IDC_COMPRESSORS, "", 10, 14, 170, 13, CS_TABSTOP},
              {K::PushButton, IDC_CONFIGURE, "设置", 186, 13, 48, 14, CS_TABSTOP},
              {K::Text, IDC_QUALITY_LABEL, "压缩质量", 10, 36, 40, 10},
              {K::Trackbar, IDC_QUALITY, "", 50, 32, 150, 16, CS_TABSTOP},
              {K::RightText, IDC_QUALITY_NUMBER, "", 204, 36, 30, 10},
              {K::GroupBox, 0, "音频流选项", 4, 64, 236, 54},
              {K::DropList, IDC_TAGS, "", 10, 78, 224, 13, CS_TABSTOP},
              {K::DropList, IDC_TAG_FORMATS, "", 10, 98, 224, 13, CS_TABSTOP},
              DefaultsButton(),
          }};
}

DialogTemplate Mp3Template() {
  return {130, "Mp3", 244, 142,
          {
              {K::Text, IDC_FORMAT_LABEL, "请选择您希望转换成 MP3 的格式:(&F)", 6, 6, 234, 10},
              {K::ListBox, IDC_FORMATS, "", 6, 20, 234, 100, CS_TABSTOP},
              DefaultsButton(),
          }};
}

DialogTemplate WavTemplate() {
  DialogTemplate t{131, "Wav", 244, 142, {}};
  t.controls = {
      {K::CheckBox, IDC_USE_ADVANCED, "使用高级设置(&A)", 6, 4, 120, 12, CS_TABSTOP},
      {K::GroupBox, IDC_BITS_FRAME, "采样精度(&B)", 4, 20, 76, 44},
      {K::RadioButton, IDC_BITS8, "8 位", 10, 32, 60, 12, CS_TABSTOP},
      {K::RadioButton, IDC_BITS16, "16 位", 10, 46, 60, 12},
      {K::GroupBox, IDC_CHANNELS_FRAME, "声道(&C)", 4, 68, 76, 44},
      {K::RadioButton, IDC_MONO, "单声道", 10, 80, 60, 12, CS_TABSTOP},
      {K::RadioButton, IDC_STEREO, "立体声", 10, 94, 60, 12},
      {K::GroupBox, IDC_RATE_FRAME, "采样率(&S)", 86, 20, 154, 92},
      DefaultsButton(),
  };
  const char* rates[] = {"8000 赫兹", "11025 赫兹", "22050 赫兹", "32000 赫兹", "44100 赫兹", "48000 赫兹"};
  for (int i = 0; i < 6; ++i)
    t.controls.push_back({K::RadioButton, IDC_RATE_FIRST + i, rates[i], 94, 32 + 13 * i, 100, 12, i == 0 ? CS_TABSTOP : 0u});
  return t;
}

// A FourCC as four capital letters ("div4" reads "DIV4").
std::string FourCCText(DWORD fourcc) {
  std::string text(4, ' ');
  // Byte i comes from bits 8i to 8i+7, so the lowest byte becomes the first letter.
  for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(std::toupper(static_cast<int>((fourcc >> (8 * i)) & 0xFF)));
  return text;
}

void Show(CWnd& page, int id, bool show) {
  if (CWnd* control = page.GetDlgItem(static_cast<UINT>(id))) control->ShowWindow(show);
}

// A label's "&" letter moves the focus to its control (and shows underlined).
void LabelFor(CWnd& page, int labelId, int controlId) {
  CWnd* label = page.GetDlgItem(static_cast<UINT>(labelId));
  CWnd* control = page.GetDlgItem(static_cast<UINT>(controlId));
  if (!label || !control) return;
  // A buddy is set only when the label really is a QLabel.
  if (auto* text = qobject_cast<QLabel*>(label->Widget())) text->setBuddy(control->Widget());
}

void Enable(CWnd& page, int id, bool enable) {
  if (CWnd* control = page.GetDlgItem(static_cast<UINT>(id))) control->EnableWindow(enable);
}
}  // namespace

// Shared ------------------------------------------------------------------------------------

COptionPage::COptionPage(DialogTemplate dialogTemplate, IOptionState& state)
    : CPropertyPage(std::move(dialogTemplate)), state_(state) {}

COptionPage::~COptionPage() = default;

BOOL COptionPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The first call, with no buffer, asks only for the state's size. The snapshot counts as usable
  // only when the second call copies exactly that many bytes.
  const int size = state_.GetState(nullptr, 0);
  saved_.assign(static_cast<std::size_t>(size), 0);
  hasSaved_ = size > 0 && state_.GetState(saved_.data(), size) == size;
  // The controls are filled from the state with reset false; the MPEG-4 page uses that flag to
  // keep its current mode.
  SetDefaults(false, true);
  return TRUE;
}

BOOL CMpeg4OptionsPage::OnInitDialog() {
  LabelFor(*this, IDC_FORMAT_LABEL, IDC_FORMATS);
  return COptionPage::OnInitDialog();
}

BOOL CMp3OptionsPage::OnInitDialog() {
  LabelFor(*this, IDC_FORMAT_LABEL, IDC_FORMATS);
  return COptionPage::OnInitDialog();
}

void COptionPage::OnReset() {
  // Cancelling restores the snapshot taken when the page opened; without a snapshot, the state
  // falls back to its defaults.
  if (hasSaved_) state_.SetState(saved_.data(), static_cast<int>(saved_.size()));
  else state_.SetDefaults(true);
}

void COptionPage::SetDefaults(bool reset, bool fill) {
  state_.SetDefaults(reset);
  // The controls are refilled only when the page window exists.
  if (fill && Widget()) FillControls(reset);
}

BOOL COptionPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_DEFAULTS) {
    SetDefaults(true, true);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

void FillMp3FormatList(CListBox& list, AudioFormatList& audio) {
  auto* widget = qobject_cast<QListWidget*>(list.Widget());
  // Repaints and signals are switched off while the list is rebuilt, so the refill raises no
  // selection change.
  if (widget) widget->setUpdatesEnabled(false);
  const QSignalBlocker quiet(widget);
  list.ResetContent();
  const int tag = audio.SelectedTag();
  // Formats are listed only when the selected audio tag is MP3. Otherwise the list holds two
  // message lines and is disabled, and the pages' OnCommand ignores selections while it is
  // disabled.
  const bool mp3 = tag >= 0 && audio.TagOf(tag) == WAVE_FORMAT_MPEGLAYER3;
  if (mp3) {
    for (int i = 0; i < audio.FormatCount(); ++i) list.AddString(audio.FormatDescription(i));
    list.SetCurSel(audio.SelectedFormat());
  } else {
    list.AddString(kNoMp3Encoder);
    list.AddString(kReinstall);
  }
  list.EnableWindow(mp3);
  if (widget) widget->setUpdatesEnabled(true);
}

// MPEG-4 ------------------------------------------------------------------------------------

CMpeg4OptionsPage::CMpeg4OptionsPage(Mpeg4OptionsState& state) : COptionPage(Mpeg4Template(), state), state_(state) {
  BindControl(IDC_FORMATS, formats_);
}

void CMpeg4OptionsPage::FillControls(bool reset) {
  FillMp3FormatList(formats_, state_.Audio());
  VideoCompressorList& video = state_.Video();
  const int selected = video.Selected();
  const std::string fourcc = selected >= 0 ? FourCCText(video.FourCC(selected)) : std::string();
  // When not resetting and the selected compressor is DIV4 or DIV3, only the box is set (checked
  // for DIV3) and the mode is left as it is. A reset, or any other compressor, clears the box and
  // lets OnQualityFirst choose the mode again.
  if (!reset && (fourcc == "DIV4" || fourcc == "DIV3")) {
    CheckDlgButton(IDC_QUALITY_FIRST, fourcc == "DIV3");
    return;
  }
  CheckDlgButton(IDC_QUALITY_FIRST, false);
  OnQualityFirst();
}

void CMpeg4OptionsPage::OnQualityFirst() {
  // SelectMode reports whether an encoder exists for the mode. The format controls and the
  // not-installed text are shown as opposites of each other.
  const bool found = state_.SelectMode(IsDlgButtonChecked(IDC_QUALITY_FIRST));
  for (int id : {IDC_FORMAT_LABEL, IDC_CONFIGURE, IDC_FORMATS}) Show(*this, id, found);
  Show(*this, IDC_NOT_INSTALLED, !found);
  if (!found)
    if (CWnd* text = GetDlgItem(IDC_NOT_INSTALLED))
      text->SetWindowText(std::string("尚未安装支持此种模式下的 MPEG4 编码器\n") + kReinstall);
}

BOOL CMpeg4OptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_QUALITY_FIRST: OnQualityFirst(); return TRUE;
    case IDC_CONFIGURE: state_.Video().Configure(GetSafeHwnd()); return TRUE;
    case IDC_FORMATS:
      // A disabled list holds only message lines, so selections in it are not stored.
      if (HIWORD(wParam) == LBN_SELCHANGE && formats_.IsWindowEnabled()) state_.Audio().SelectFormat(formats_.GetCurSel());
      return TRUE;
    default: return COptionPage::OnCommand(wParam, lParam);
  }
}

// AVI ---------------------------------------------------------------------------------------

CAviOptionsPage::CAviOptionsPage(AviOptionsState& state) : COptionPage(AviTemplate(), state), state_(state) {
  BindControl(IDC_COMPRESSORS, compressors_);
  BindControl(IDC_TAGS, tags_);
  BindControl(IDC_TAG_FORMATS, formats_);
  BindControl(IDC_QUALITY, quality_);
}

void CAviOptionsPage::FillControls(bool) {
  AudioFormatList& audio = state_.Audio();
  tags_.ResetContent();
  // Each entry carries its tag index as item data, and OnCommand reads that back instead of the
  // row number.
  for (int i = 0; i < audio.TagCount(); ++i) tags_.SetItemData(tags_.AddString(audio.TagName(i)), static_cast<std::uintptr_t>(i));
  tags_.SetCurSel(audio.SelectedTag());
  FillFormats();
  VideoCompressorList& video = state_.Video();
  compressors_.ResetContent();
  for (int i = 0; i < video.Count(); ++i) compressors_.AddString(video.Description(i));
  compressors_.SetCurSel(video.Selected());
  EnableVideoControls();
  quality_.SetRange(0, 100);
  // The state keeps quality from 0 to 10000 and the slider runs 0..100, so 7500 shows as 75.
  quality_.SetPos(static_cast<int>(state_.Quality() / 100));
  ShowQuality();
}

void CAviOptionsPage::FillFormats() {
  AudioFormatList& audio = state_.Audio();
  formats_.ResetContent();
  for (int i = 0; i < audio.FormatCount(); ++i) formats_.AddString(audio.FormatDescription(i));
  formats_.SetCurSel(audio.SelectedFormat());
}

void CAviOptionsPage::EnableVideoControls() {
  VideoCompressorList& video = state_.Video();
  // Configure is enabled only for a selected compressor that has its own dialog, and the quality
  // controls only for one that supports quality.
  Enable(*this, IDC_CONFIGURE, video.Selected() >= 0 && video.HasConfigureDialog());
  const bool quality = video.Selected() >= 0 && video.SupportsQuality();
  for (int id : {IDC_QUALITY, IDC_QUALITY_LABEL, IDC_QUALITY_NUMBER}) Enable(*this, id, quality);
}

void CAviOptionsPage::ShowQuality() {
  if (CWnd* number = GetDlgItem(IDC_QUALITY_NUMBER)) number->SetWindowText(std::to_string(quality_.GetPos()));
}

BOOL CAviOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const bool changed = HIWORD(wParam) == CBN_SELCHANGE;
  switch (LOWORD(wParam)) {
    case IDC_TAGS:
      // GetCurSel returns -1 with no selection, which is skipped here before GetItemData is
      // called.
      if (changed && tags_.GetCurSel() >= 0) {
        state_.Audio().SelectTag(static_cast<int>(tags_.GetItemData(tags_.GetCurSel())));
        // A new tag has its own formats, so the format list is rebuilt.
        FillFormats();
      }
      return TRUE;
    case IDC_TAG_FORMATS:
      if (changed) state_.Audio().SelectFormat(formats_.GetCurSel());
      return TRUE;
    case IDC_COMPRESSORS:
      if (changed) {
        state_.Video().Select(compressors_.GetCurSel());
        EnableVideoControls();
      }
      return TRUE;
    case IDC_CONFIGURE: state_.Video().Configure(GetSafeHwnd()); return TRUE;
    default: return COptionPage::OnCommand(wParam, lParam);
  }
}

LRESULT CAviOptionsPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL) {
    // Any horizontal scroll on the page is taken as slider movement: position 42 is stored as 4200
    // and then shown as 42.
    state_.SetQuality(static_cast<DWORD>(quality_.GetPos()) * 100);
    ShowQuality();
    return 0;
  }
  return COptionPage::WindowProc(message, wParam, lParam);
}

// MP3 ---------------------------------------------------------------------------------------

CMp3OptionsPage::CMp3OptionsPage(Mp3OptionsState& state) : COptionPage(Mp3Template(), state), state_(state) {
  BindControl(IDC_FORMATS, formats_);
}

void CMp3OptionsPage::FillControls(bool) { FillMp3FormatList(formats_, state_.Audio()); }

BOOL CMp3OptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_FORMATS) {
    if (HIWORD(wParam) == LBN_SELCHANGE && formats_.IsWindowEnabled()) state_.Audio().SelectFormat(formats_.GetCurSel());
    return TRUE;
  }
  return COptionPage::OnCommand(wParam, lParam);
}

// WAVE --------------------------------------------------------------------------------------

CWavOptionsPage::CWavOptionsPage(WavOptionsState& state) : COptionPage(WavTemplate(), state), state_(state) {}

CWavOptionsPage::~CWavOptionsPage() = default;

BOOL CWavOptionsPage::OnInitDialog() {
  // The three radio groups share the page: each is exclusive only within itself.
  const std::vector<std::vector<int>> members = {
      {IDC_BITS8, IDC_BITS16}, {IDC_MONO, IDC_STEREO}, {1019, 1020, 1021, 1022, 1023, 1024}};
  for (const std::vector<int>& ids : members) {
    auto group = std::make_unique<QButtonGroup>();
    group->setExclusive(true);
    for (int id : ids)
      if (CWnd* radio = GetDlgItem(static_cast<UINT>(id)))
        if (auto* button = qobject_cast<QAbstractButton*>(radio->Widget())) group->addButton(button);
    groups_.push_back(std::move(group));
  }
  return COptionPage::OnInitDialog();
}

void CWavOptionsPage::FillControls(bool) {
  const WavOptions& o = state_.Options();
  // A rate, channel count or bit depth not listed here leaves every button in that group
  // unchecked.
  for (int i = 0; i < 6; ++i) CheckDlgButton(IDC_RATE_FIRST + i, o.samplesPerSec == kRates[i]);
  CheckDlgButton(IDC_MONO, o.channels == 1);
  CheckDlgButton(IDC_STEREO, o.channels == 2);
  CheckDlgButton(IDC_BITS8, o.bitsPerSample == 8);
  CheckDlgButton(IDC_BITS16, o.bitsPerSample == 16);
  CheckDlgButton(IDC_USE_ADVANCED, o.useAdvanced != 0);
  EnableGroups();
}

void CWavOptionsPage::EnableGroups() {
  // The enabled state follows the stored flag, not the checkbox, so FillControls and OnCommand
  // both set the flag before calling this.
  const bool on = state_.Options().useAdvanced != 0;
  for (int id : {IDC_BITS_FRAME, IDC_CHANNELS_FRAME, IDC_RATE_FRAME, IDC_BITS8, IDC_BITS16, IDC_MONO, IDC_STEREO})
    Enable(*this, id, on);
  for (int i = 0; i < 6; ++i) Enable(*this, IDC_RATE_FIRST + i, on);
}

BOOL CWavOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  WavOptions& o = state_.Options();
  const int id = LOWORD(wParam);
  if (id >= IDC_RATE_FIRST && id < IDC_RATE_FIRST + 6) {
    // The ID offset picks the rate: ID 1023 is offset 4, which gives 44100.
    o.samplesPerSec = kRates[id - IDC_RATE_FIRST];
    return TRUE;
  }
  switch (id) {
    // Mono stores 1 and stereo stores 2, because IDC_STEREO is IDC_MONO + 1.
    case IDC_MONO: case IDC_STEREO: o.channels = static_cast<decltype(o.channels)>(id - IDC_MONO + 1); return TRUE;
    case IDC_BITS8: o.bitsPerSample = 8; return TRUE;
    case IDC_BITS16: o.bitsPerSample = 16; return TRUE;
    case IDC_USE_ADVANCED:
      // The checkbox already shows the new state when this command arrives, so it is read back
      // instead of toggling the flag.
      o.useAdvanced = IsDlgButtonChecked(IDC_USE_ADVANCED) ? 1 : 0;
      EnableGroups();
      return TRUE;
    default: return COptionPage::OnCommand(wParam, lParam);
  }
}

}  // namespace vpsprite
