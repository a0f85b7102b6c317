// Small controls of the suite's dialogs: hyperlink, auto-size label, picture list,
// caption bar, colour field, hover icon button and the title tip.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QIcon>
#include <QPixmap>

#include "platform/ui/button.h"

class QComboBox;
class QEvent;
class QObject;

namespace toolkit {
// The text shown for a failed hyperlink by the opener's result code (after the prefix).
std::string HyperlinkErrorText(int code);
constexpr const char* kHyperlinkErrorPrefix = "Unable to open hyperlink:\n\n";

enum class TextAlign { Left, Center, Right };
// The rectangle of a static fitted to its text size.
RECT FitRectToText(const RECT& window, SIZE text, TextAlign horizontal, bool centreVertically);
// A title tip shows only when the cell, less the offset, is narrower than the text + 3.
bool TitleTipNeeded(int cellWidth, int offset, int textWidth);
}  // namespace toolkit

class CAutoSizeLabel : public CWnd {
 public:
  void SetText(const std::string& text);
  // Overrides the alignment a template's static brings with it.
  void SetAlignment(toolkit::TextAlign align, bool centreVertically = false);
  void FitToText();

 protected:
  void PreSubclassWindow() override;
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override;
  toolkit::TextAlign align_ = toolkit::TextAlign::Left;
  bool centreVertically_ = false;
  bool alignmentSet_ = false;
};

class CHyperLink : public CAutoSizeLabel {
 public:
  static constexpr COLORREF kLinkColour = RGB(0, 0, 238);
  static constexpr COLORREF kVisitedColour = RGB(85, 26, 139);

  void SetURL(const std::string& url);
  const std::string& GetURL() const { return url_; }
  void SetVisited(bool visited);
  bool IsVisited() const { return visited_; }
  // Opens the target with the desktop's URL opener or, when that fails, with the open command
  // of HTML files; returns the classic result (above 32 means success).
  int GotoURL(const std::string& target);
  void ReportError(int code);
  void SetCursorResource(int id) { cursorId_ = id; }

 protected:
  void PreSubclassWindow() override;
  void OnPaint(CDC& dc) override;
  void OnLButtonUp(UINT flags, POINT point) override;

 private:
  std::string url_;
  bool visited_ = false;
  bool underline_ = true;
  int cursorId_ = 0;
};

class CCaptionStatic : public CWnd {
 public:
  void SetCaptionFont(const std::string& face, int height, int weight);
  void SetTextColor(COLORREF colour) { textColour_ = colour; Invalidate(); }
  void SetText(const std::string& text) { SetWindowText(text); Invalidate(); }

 protected:
  void PreSubclassWindow() override { ownerPaints_ = true; }
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override;

 private:
  std::string face_;
  int height_ = 12;
  int weight_ = 400;
  COLORREF textColour_ = RGB(0, 0, 0);
};

class CColorSwatchButton : public CButton {
 public:
  void SetColor(COLORREF colour) { colour_ = colour; }
  COLORREF GetColor() const { return colour_; }

 protected:
  void DrawItem(const DrawItemInfo& info) override;
  void OnLButtonUp(UINT flags, POINT point) override;

 private:
  COLORREF colour_ = RGB(0, 255, 0);
};

class CHoverIconButton : public CButton {
 public:
  CHoverIconButton();
  // Icons by resource number; the second (0: none) shows while not hovered.
  void SetIcon(int hoverIcon, int normalIcon);
  void SetIcons(QIcon hover, QIcon normal, int size);
  void SetFlat(bool flat) { flat_ = flat; Invalidate(); }
  void SetAlign(int value, bool repaint) { align_ = value; if (repaint) Invalidate(); }
  // With the flag set, the parent's pixels under the button (copied once, at the first
  // drawing after the flag is set) replace the background colours.
  void SetCopyParentBackground(bool copy, bool repaint = true);
  void SetColour(int index, COLORREF colour, bool repaint = true);
  bool IsHovering() const { return hover_; }

 protected:
  void DrawItem(const DrawItemInfo& info) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnKillFocus(CWnd* newFocus) override;
  void OnCaptureChanged(CWnd* newCapture) override;

 private:
  QIcon hoverIcon_;
  QIcon normalIcon_;
  int iconSize_ = 0;
  bool flat_ = true;
  bool hover_ = false;
  bool showText_ = true;
  bool border_ = true;
  int align_ = 0;
  std::array<COLORREF, 4> colours_{};
  bool copyParent_ = false;
  QPixmap parentPixels_;
};

// A drop-down list of pictures with texts. Items carry bitmap resource numbers (mode 128)
// or bitmaps (mode 64); plain texts are refused.
class CBitmapComboBox : public CWnd {
 public:
  static constexpr int kModeBitmaps = 64;
  static constexpr int kModeResources = 128;

  bool Create(CWnd* parent, const RECT& rect, UINT id);
  int AddItem(int bitmapResource, const std::string& text);
  int InsertItem(int index, int bitmapResource, const std::string& text);
  int AddString(const std::string&) { return -1; }
  int InsertString(int, const std::string&) { return -1; }
  int DeleteString(int) { return -1; }
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  int ItemHeight() const { return largestHeight_ + 6; }
  QComboBox* Combo() const;
  // The height of the drop-down list in pixels (its items scroll within it); false before
  // the window exists or for a height below 1.
  bool SetDroppedHeight(int pixels);
  int Mode() const { return mode_; }
  // The user's choice of an item is told to the parent as CBN_SELCHANGE, as a combo box does.
  void PreSubclassWindow() override;
  // Paints item `index` into rect (the list's owner drawing).
  void DrawListItem(CDC& dc, int index, const RECT& rect, bool selected, bool focused, bool enabled) const;

 protected:
  // The closed box shows its chosen item as the list draws it (selected while it has the focus).
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override;

 private:
  void UpdateItemHeights();
  int mode_ = kModeResources;
  int largestWidth_ = 0;
  int largestHeight_ = 0;
};

// A pop-up that shows the full text of a cell too narrow for it. While shown it holds the
// mouse capture and sees every mouse and key input of the program.
class TitleTipEx : public CWnd {
 public:
  TitleTipEx();
  ~TitleTipEx() override;
  bool Create(CWnd* parent);
  // cell in the parent's client coordinates. Returns true when the tip is now shown.
  bool Show(const RECT& cell, const std::string& text, int offset);
  void Hide();
  bool IsShown() const { return IsWindowVisible(); }
  const std::string& Text() const { return text_; }

 protected:
  BOOL OnEraseBkgnd(CDC& dc) override;
  void OnPaint(CDC& dc) override;

 private:
  class InputFilter;
  // Input while shown (and the release of a button pressed on it); true when swallowed.
  bool FilterInput(QObject* receiver, QEvent* event);
  void StopFiltering();
  // Hides the tip and posts a client mouse message, in its non-client form outside the
  // client area, to the window under the screen point.
  void ForwardMouse(UINT clientMessage, UINT keyFlags, POINT screen);

  CWnd* parent_ = nullptr;
  RECT textRect_{};
  std::string text_;
  std::unique_ptr<QObject> filter_;
  UINT pendingRelease_ = 0;  // the button-up message still owed to the window under the pointer
};
