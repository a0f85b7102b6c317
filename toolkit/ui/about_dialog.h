// The about box: a picture across the top, the program's version and contact links.
#pragma once

#include <string>
#include <utility>

#include "platform/ui/dialog.h"
#include "toolkit/ui/small_controls.h"

namespace toolkit {
// "3, 0, 0, 1" reads 3.0.0.1: commas become dots and blanks go.
std::string NormalizeVersionText(std::string text);
}  // namespace toolkit

// The running program's version from the build; empty when it has none.
std::string GetFileVersionText();

class CAboutDialog : public CDialog {
 public:
  static constexpr int kPicture = 1000;
  static constexpr int kVersionLabel = 1001;
  static constexpr int kVersionText = 1002;
  static constexpr int kMailLabel = 1003;
  static constexpr int kMailLink = 1004;
  static constexpr int kWebLabel = 1005;
  static constexpr int kWebLink = 1006;
  static constexpr int kWebLabel2 = 1007;
  static constexpr int kWebLink2 = 1008;

  // caption: the program's about caption; bitmapId: its picture resource.
  CAboutDialog(const std::string& caption, int bitmapId, CWnd* parent = nullptr);
  // The version the box shows instead of the build's (before DoModal).
  void SetVersionText(std::string text) { versionText_ = std::move(text); }
  BOOL OnInitDialog() override;
  std::string VersionShown() const { return version_.GetWindowText(); }

 protected:
  BOOL OnEraseBkgnd(CDC& dc) override;

 private:
  int bitmapId_;
  std::string versionText_;
  CAutoSizeLabel versionLabel_, version_, mailLabel_, webLabel_, webLabel2_;
  CHyperLink mail_, web_, web2_;
};
