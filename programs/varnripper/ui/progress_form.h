// TProgressForm "正在转换": the rip's progress, modal over the main form. Closing it acts as
// its stop button.
#pragma once

#include <functional>

#include "platform/ui/dialog.h"
#include "programs/varnripper/core/rip_track_thread.h"

namespace varnripper {

class TProgressForm : public CDialog {
 public:
  explicit TProgressForm(CWnd* parent);

  // The stop button and closing the window; the owner confirms and stops the rip.
  std::function<void()> OnStopClick;

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void Show(const RipProgress& progress);
  void ToggleDetail();
  void Close() { EndDialog(IDCANCEL); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void SetText(int id, const std::string& text);
  void SetBar(int id, int position, int maximum);
  bool detail_ = false;
};

// Texts of the progress form, shared by the form and its tests.
std::string ShortenedName(const std::string& path, std::size_t maxCharacters);
int Percent(int position, int maximum);

}  // namespace varnripper
