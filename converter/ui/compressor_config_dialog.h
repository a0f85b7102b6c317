// The configuration dialog of a video compressor, made from the compressor's option table:
// one row per option (a list for options with named values, a number field otherwise). It edits
// the compressor's saved state block; numbers outside an option's range are clamped.
#pragma once

#include <memory>
#include <vector>

#include "platform/media/codecs/video_codecs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

class CCompressorConfigDialog : public CDialog {
 public:
  static constexpr int kFirstOptionControl = 1100;  // option i: field kFirstOptionControl + i

  CCompressorConfigDialog(const VideoCompressorSpec& spec, CodecOptionValues values, CWnd* parent = nullptr);
  ~CCompressorConfigDialog() override;

  // The values shown when the dialog opened, and after OK the values entered.
  const CodecOptionValues& Values() const { return values_; }
  static int OptionControl(std::size_t option) { return kFirstOptionControl + static_cast<int>(option); }

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  const VideoCompressorSpec& spec_;
  CodecOptionValues values_;
  std::vector<std::unique_ptr<CComboBox>> lists_;  // per option; null for number fields
};

// Reads `state`, runs the dialog over `parent` and on OK writes the edited values back into
// `state`. False on Cancel, or when `state` is not this compressor's (left untouched).
bool EditCompressorState(HWND parent, const VideoCompressorSpec& spec, std::vector<BYTE>& state);

// Makes this dialog the one video compressors show (SetCompressorDialog).
void RegisterCompressorConfigDialog();
