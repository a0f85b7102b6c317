// The converter page of the main form: the source and destination choices, the tag editor,
// the bar or the player slider, and the converter's questions. Its work is a
// ConverterSession (window-free); the page turns its controls into the session's calls and
// shows what the session reports.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/messages.h"
#include "platform/ui/dialog.h"
#include "programs/varnripper/core/converter_session.h"
#include "programs/varnripper/core/ripper_settings.h"
#include "programs/varnripper/ui/form_controls.h"
#include "programs/varnripper/ui/slider.h"

namespace varnripper {

class TConverterPage {
 public:
  // updateControls: the form's own control states follow the converter's.
  TConverterPage(CDialog& form, TSlider& playerSlider, const RipperSettings& settings,
                 std::function<void()> updateControls);
  ~TConverterPage();

  // The page's controls once the form exists.
  void InitControls();
  // The converter over the encoder; its messages go to the form's window.
  void Attach(ripper::TGogoTea& encoder, HWND notifyWindow);
  ConverterSession* Session() const { return session_.get(); }

  // The page's commands; false for others.
  bool OnCommand(UINT id);
  bool HandleMessage(const platform::Message& message) { return session_ && session_->HandleMessage(message); }
  // A result plays: the slider stands where the bar was.
  bool SliderShown() const;
  // A conversion is running (the close asks first).
  bool Converting() const;
  void UpdateControls();

 private:
  void ChooseSourceFiles();
  void ChooseDestFolder();
  void SetTagTextGrey(bool grey);
  void StartConversion();
  TagFields CurrentTag() const;
  ReplaceAnswer AskReplaceFileName(const std::string& target);
  ConverterSession::Hooks Hooks();

  CDialog& form_;
  TFormControls controls_;
  TSlider& playerSlider_;
  const RipperSettings& settings_;
  std::function<void()> updateControls_;
  std::unique_ptr<ConverterSession> session_;
  std::vector<std::string> sourceFiles_;
};

}  // namespace varnripper
