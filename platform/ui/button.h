// Push buttons: the classic press/click behaviour with owner drawing through DrawItem.
#pragma once

#include "platform/ui/window.h"

struct DrawItemInfo {
  UINT id = 0;
  UINT state = 0;  // ODS_*
  RECT rect{};
  CDC* dc = nullptr;
};

class CButton : public CWnd {
 public:
  // A framework button window at rect (pixels) inside parent.
  bool Create(const std::string& text, CWnd* parent, const RECT& rect, UINT id, bool defaultButton = false);
  QWidget* CreateFromTemplate(const DialogControl& control, QWidget* parent) override;

  bool IsPushed() const { return pushed_; }
  // Check boxes and radio buttons (the standard ones a template makes).
  int GetCheck() const;
  void SetCheck(int state);
  bool IsDefaultButton() const { return defaultButton_; }

 protected:
  void PreSubclassWindow() override;
  // Paints the button; the default draws a classic push button.
  virtual void DrawItem(const DrawItemInfo& info);
  void OnPaint(CDC& dc) override;
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnLButtonDblClk(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;

  bool defaultButton_ = false;
  bool standard_ = false;  // a check box or radio button drawn and run by its widget

 private:
  bool tracking_ = false;  // the left button went down on us
  bool pushed_ = false;    // ... and the pointer is still over us
};
