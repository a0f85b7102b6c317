// TfrmAbout: the toolkit's about box with the ripper's caption, picture and version.
#pragma once

#include "programs/varnripper/ui/resource_ids.h"
#include "toolkit/ui/about_dialog.h"

namespace varnripper {

class TfrmAbout : public CAboutDialog {
 public:
  static constexpr const char* kVersion = "3.0.0.1";
  explicit TfrmAbout(CWnd* parent) : CAboutDialog("关于MorvaneLumora音频转换器", IDB_ABOUT, parent) {
    SetVersionText(kVersion);
  }
};

}  // namespace varnripper
