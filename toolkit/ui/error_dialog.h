// The modal error dialog: message with a message icon and a collapsible details pane.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QLabel>

#include "platform/ui/dialog.h"

class CErrorDialog : public CDialog {
 public:
  static constexpr int kTemplateId = 129;
  static constexpr int kIgnoreButton = 5;
  static constexpr int kDetailEdit = 1000;
  static constexpr int kMarkerCollapsed = 1001;
  static constexpr int kDetailsButton = 1002;
  static constexpr int kMarkerExpanded = 1003;
  static constexpr int kMarkerMessage = 1004;
  static constexpr int kMarkerIcon = 1005;
  static constexpr int kIconStatic = 0xFFFF;

  CErrorDialog();
  // Stores the texts before the window exists; detail may be null.
  void SetUp(const std::string& message, const char* title, UINT style, const char* detail);

  BOOL OnInitDialog() override;
  void OnCancel() override {}  // Esc and the close box leave the dialog open
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  const std::string& Message() const { return message_; }
  QLabel* IconStatic() const { return iconStatic_; }
  void ToggleDetails();

 protected:
  void OnPaint(CDC& dc) override;
  void OnDestroy() override;

 private:
  RECT MarkerClientRect(int id) const;

  std::string message_;
  std::string title_;
  UINT style_ = 0;
  bool hasDetail_ = false;
  bool collapsed_ = true;
  std::string detail_;
  QLabel* iconStatic_ = nullptr;
};

namespace toolkit {
struct ErrorDialogRequest {
  std::string message;
  std::string title;  // empty: the default title
  UINT style = 0;
  bool hasDetail = false;
  std::string detail;
};
// Tests replace how error dialogs are shown; null puts back the real dialog.
void SetErrorDialogRunner(std::function<int(const ErrorDialogRequest&)> runner);
}  // namespace toolkit

int ShowErrorDialogText(const std::string& message, const char* title, UINT style, const char* detail);
int ShowErrorText(const std::string& message, const char* title, UINT style, const char* detail);
int ShowErrorDialog(int stringId, UINT style, const char* detail);
