/*
 * Builds a video compressor's option dialog from its spec and maps it onto the compressor's saved
 * state bytes. Every editable control gets the id OptionControl(i), which the layout, the
 * constructor, OnInitDialog and OnOK all use to find option i. OnInitDialog fills the controls
 * from values_. OnOK commits into values_ only when every field parses, and EditCompressorState
 * then writes those values back into the state.
 */
#include "converter/ui/compressor_config_dialog.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <string>

#include "platform/media/codecs/codec_state.h"
#include "platform/media/codecs/compressor_dialog_service.h"
#include "platform/base/gcc_false_reports.h"

namespace {

// Layout in dialog units: fieldX = 7+110+4 = 121, rangeX = 121+80+4 = 205, and the dialog width cx
// = 205+70+7 = 282.
constexpr int kRowHeight = 18;
constexpr int kLabelWidth = 110;
constexpr int kFieldWidth = 80;
constexpr int kRangeWidth = 70;
constexpr int kMargin = 7;

MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN
std::string RangeText(const CodecOptionSpec& option) {
  return "(" + std::to_string(option.minimum) + " - " + std::to_string(option.maximum) + ")";
}
MORVANE_STRING_RESTRICT_FALSE_REPORT_END

std::string RangeRequest(const CodecOptionSpec& option) {
  return std::string(option.label) + ":\n请输入 " + std::to_string(option.minimum) + " 到 " +
         std::to_string(option.maximum) + " 之间的整数";
}

DialogTemplate MakeTemplate(const VideoCompressorSpec& spec) {
  DialogTemplate t;
  t.caption = std::string("视频压缩选项 - ") + spec.description;
  const int fieldX = kMargin + kLabelWidth + 4;
  const int rangeX = fieldX + kFieldWidth + 4;
  t.cx = rangeX + kRangeWidth + kMargin;
  int y = kMargin;
  for (std::size_t i = 0; i < spec.options.size(); ++i, y += kRowHeight) {
    const CodecOptionSpec& option = spec.options[i];
    const int id = CCompressorConfigDialog::OptionControl(i);
    t.controls.push_back({ControlKind::Text, -1, option.label, kMargin, y + 2, kLabelWidth, 10});
    if (!option.choices.empty()) {
      // A drop list spans both the field and range columns, 80+4+70 = 154 wide, so it ends at x
      // 275 like the range text does.
      t.controls.push_back({ControlKind::DropList, id, "", fieldX, y, kFieldWidth + 4 + kRangeWidth, 13, CS_TABSTOP});
    } else {
      t.controls.push_back({ControlKind::Edit, id, "", fieldX, y, kFieldWidth, 13, CS_TABSTOP});
      t.controls.push_back({ControlKind::Text, -1, RangeText(option), rangeX, y + 2, kRangeWidth, 10});
    }
  }
  y += 4;
  t.controls.push_back({ControlKind::DefPushButton, IDOK, "确定", t.cx - 2 * (50 + kMargin), y, 50, 14, CS_TABSTOP});
  t.controls.push_back({ControlKind::PushButton, IDCANCEL, "取消", t.cx - 50 - kMargin, y, 50, 14, CS_TABSTOP});
  t.cy = y + 14 + kMargin;
  return t;
}

// The number a field holds, or nothing when it holds no whole number.
std::optional<long long> ParseNumber(std::string text) {
  // Spaces and tabs around the number are trimmed and a blank field yields nothing. from_chars
  // rejects a leading '+', a decimal point or trailing text, so "12x" and "1.5" fail.
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first, last - first + 1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Too many digits saturate toward the sign, so the later clamp picks the option's nearest bound
  // instead of refusing the field.
  if (error == std::errc::result_out_of_range) return text[0] == '-' ? LLONG_MIN : LLONG_MAX;
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

CCompressorConfigDialog::CCompressorConfigDialog(const VideoCompressorSpec& spec, CodecOptionValues values, CWnd* parent)
    : CDialog(MakeTemplate(spec), parent), spec_(spec), values_(std::move(values)) {
  // lists_ gets exactly one entry per option, in option order, so lists_[i] always matches option
  // i. spec is kept by reference and must outlive the dialog.
  for (std::size_t i = 0; i < spec_.options.size(); ++i) {
    if (spec_.options[i].choices.empty()) {
      lists_.push_back(nullptr);
      continue;
    }
    lists_.push_back(std::make_unique<CComboBox>());
    BindControl(OptionControl(i), *lists_.back());
  }
}

CCompressorConfigDialog::~CCompressorConfigDialog() = default;

BOOL CCompressorConfigDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  for (std::size_t i = 0; i < spec_.options.size(); ++i) {
    const CodecOptionSpec& option = spec_.options[i];
    auto it = values_.find(option.key);
    // A value missing from values_ falls back to the option's default, and either one is clamped
    // into range before display.
    const int value = std::clamp(it != values_.end() ? it->second : option.fallback, option.minimum, option.maximum);
    if (CComboBox* list = lists_[i].get()) {
      for (const char* name : option.choices) list->AddString(name);
      // Choice k stands for the value minimum + k, so the selection index is the value's offset
      // from minimum.
      list->SetCurSel(value - option.minimum);
    } else if (CWnd* field = GetDlgItem(static_cast<UINT>(OptionControl(i)))) {
      field->SetWindowText(std::to_string(value));
    }
  }
  return TRUE;
}

void CCompressorConfigDialog::OnOK() {
  // Edits go into a copy, so a refused field leaves values_ as it was.
  CodecOptionValues entered = values_;
  for (std::size_t i = 0; i < spec_.options.size(); ++i) {
    const CodecOptionSpec& option = spec_.options[i];
    if (CComboBox* list = lists_[i].get()) {
      const int selected = list->GetCurSel();
      if (selected >= 0) entered[option.key] = std::clamp(option.minimum + selected, option.minimum, option.maximum);
      continue;
    }
    CWnd* field = GetDlgItem(static_cast<UINT>(OptionControl(i)));
    const std::optional<long long> number = field ? ParseNumber(field->GetWindowText()) : std::nullopt;
    // An unparsable field shows the range request and returns without EndDialog, so the dialog
    // stays open.
    if (!number) {
      CDataExchange dx(this, true);
      dx.Fail(OptionControl(i), RangeRequest(option));
      return;
    }
    const int value = static_cast<int>(std::clamp<long long>(*number, option.minimum, option.maximum));
    entered[option.key] = value;
    // The clamped number replaces what was typed: "1001" with a maximum of 1000 becomes 1000.
    field->SetWindowText(std::to_string(value));
  }
  values_ = std::move(entered);
  EndDialog(IDOK);
}

bool EditCompressorState(HWND parent, const VideoCompressorSpec& spec, std::vector<BYTE>& state) {
  // Starting from the defaults keeps options that the state block lacks at their default values. A
  // state that fails to read returns false before any dialog opens, and state is left untouched.
  CodecOptionValues values = DefaultOptionValues(spec);
  if (ReadCodecState(state.data(), state.size(), spec.fourcc, spec.options, &values) != CodecStateResult::Ok) return false;
  CCompressorConfigDialog dialog(spec, std::move(values), CWnd::FromHandle(parent));
  if (dialog.DoModal() != IDOK) return false;
  state = WriteCodecState(spec.fourcc, dialog.Values());
  return true;
}

void RegisterCompressorConfigDialog() { SetCompressorDialog(EditCompressorState); }
