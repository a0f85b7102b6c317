/*
 * Small dialog controls built on a Qt-backed window layer. Labels and hyperlinks resize themselves
 * to their text, and a hyperlink opens its target through the desktop service or the HTML open
 * command and reports failures by result code. The hover button, caption bar and colour field
 * paint themselves, and the picture combo box draws each item from a bitmap resource number stored
 * as item data. While the title tip is shown it holds the capture and an application-wide event
 * filter. Mouse input is posted to the window under the pointer, and a key hides the tip and goes
 * to its parent.
 */
#include "toolkit/ui/small_controls.h"

#include <filesystem>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include "platform/base/happens_before.h"
#include "platform/base/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_messages.h"
#include "platform/ui/memory_dc.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "toolkit/ui/bitmap_helpers.h"
#include "toolkit/ui/desktop_open_command.h"

namespace toolkit {

// Codes without a case give the default text with the number in it, e.g. 7 gives "Unknown Error
// (7) occurred.".
std::string HyperlinkErrorText(int code) {
  switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "Unknown Error (" + std::to_string(code) + ") occurred.";
  }
}

// Example: window {10,10,50,30}, text {60,16}, centred both ways: vertical grow (16-20)/2 = -2
// gives top 12, bottom 28; horizontal grow (60-40)/2 = 10 gives left 0, right 60. Right alignment
// keeps the right edge (left 50-60 = -10). Truncating division leaves an odd extra pixel on the
// right or bottom.
RECT FitRectToText(const RECT& window, SIZE text, TextAlign horizontal, bool centreVertically) {
  RECT r = window;
  if (centreVertically) {
    const int grow = (text.cy - (r.bottom - r.top)) / 2;
    r.top -= grow;
    r.bottom = r.top + text.cy;
  } else {
    r.bottom = r.top + text.cy;
  }
  switch (horizontal) {
    case TextAlign::Center: {
      const int grow = (text.cx - (r.right - r.left)) / 2;
      r.left -= grow;
      r.right = r.left + text.cx;
      break;
    }
    case TextAlign::Right: r.left = r.right - text.cx; break;
    case TextAlign::Left: r.right = r.left + text.cx; break;
  }
  return r;
}

// Example: cell 100, offset 5, text 93: 95 < 96, so a tip is needed. The +3 matches the tip width
// Show gives the window.
bool TitleTipNeeded(int cellWidth, int offset, int textWidth) { return cellWidth - offset < textWidth + 3; }

}  // namespace toolkit

namespace {
// One line only: width is the advance of the whole string, height the font's line height.
SIZE MeasureText(const QWidget* w, const std::string& text) {
  const QFontMetrics metrics(w->font());
  return SIZE{metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}
}  // namespace

// --- auto-size label and hyperlink -----------------------------------------------------------

void CAutoSizeLabel::PreSubclassWindow() {
  ownerPaints_ = true;
  // A static of a template brings its own style: left, centred or right text.
  if (const auto* label = qobject_cast<const QLabel*>(Widget()); label && !alignmentSet_) {
    const Qt::Alignment a = label->alignment();
    align_ = (a & Qt::AlignRight) ? toolkit::TextAlign::Right
             : (a & Qt::AlignHCenter) ? toolkit::TextAlign::Center
                                      : toolkit::TextAlign::Left;
    centreVertically_ = (a & Qt::AlignVCenter) != 0;
  }
  // Fitting after the alignment is known keeps the matching edge (or centre) fixed while resizing.
  FitToText();
}

void CAutoSizeLabel::SetAlignment(toolkit::TextAlign align, bool centreVertically) {
  align_ = align;
  centreVertically_ = centreVertically;
  alignmentSet_ = true;
}

void CAutoSizeLabel::SetText(const std::string& text) {
  SetWindowText(text);
  // The fit measures the window text, so the text has to be set first.
  FitToText();
}

void CAutoSizeLabel::FitToText() {
  QWidget* w = Widget();
  // Before a widget exists nothing is resized; PreSubclassWindow fits the label later.
  if (!w) return;
  const RECT now = platform::ui::FromQRect(w->geometry());
  const RECT fitted = toolkit::FitRectToText(now, MeasureText(w, GetWindowText()), align_, centreVertically_);
  w->setGeometry(platform::ui::ToQRect(fitted));
}

void CAutoSizeLabel::OnPaint(CDC& dc) {
  RECT rc;
  GetClientRect(&rc);
  dc.SelectFont(Widget()->font());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  // DT_NOPREFIX draws ampersands as they are instead of as mnemonics.
  dc.DrawText(GetWindowText(), &rc, DT_SINGLELINE | DT_NOPREFIX);
}

void CHyperLink::PreSubclassWindow() {
  // URL and text default to each other; when both are empty both stay empty.
  if (url_.empty()) url_ = GetWindowText();
  if (GetWindowText().empty()) SetWindowText(url_);
  // The base fit runs after the text is settled, so it measures the final text.
  CAutoSizeLabel::PreSubclassWindow();
  QWidget* w = Widget();
  const auto cursor = platform::ui::LoadCursorResource(cursorId_);
  // The pointing hand stands in when no cursor resource loads.
  w->setCursor(cursor ? *cursor : QCursor(Qt::PointingHandCursor));
  w->setToolTip(QString::fromStdString(url_));
}

void CHyperLink::SetURL(const std::string& url) {
  url_ = url;
  // Before the widget exists only the URL is stored; PreSubclassWindow sets the tooltip later.
  if (Widget()) {
    FitToText();
    Widget()->setToolTip(QString::fromStdString(url_));
  }
}

void CHyperLink::SetVisited(bool visited) {
  visited_ = visited;
  Invalidate();
}

void CHyperLink::OnPaint(CDC& dc) {
  RECT rc;
  GetClientRect(&rc);
  QFont font = Widget()->font();
  font.setUnderline(underline_);
  dc.SelectFont(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(visited_ ? kVisitedColour : kLinkColour);
  dc.DrawText(GetWindowText(), &rc, DT_SINGLELINE | DT_NOPREFIX);
}

int CHyperLink::GotoURL(const std::string& target) {
  // The opener's answer in the classic form: above 32 opened, else an error code.
  const int opened = platform::ui::Services().openUrl(target) ? 33 : 31;
  if (opened > 32) return opened;
  // Otherwise the open command of HTML files, with the target after its cut-off placeholder.
  const auto exec = toolkit::DefaultOpenCommand("text/html", toolkit::XdgSearchPath::FromEnvironment());
  // With no HTML open command the desktop service's failure (31) is returned.
  if (!exec) return opened;
  std::vector<std::string> argv = toolkit::OpenCommandWithTarget(*exec, target);
  // An empty command line is reported as 2, the file-not-found text.
  if (argv.empty()) return 2;
  std::filesystem::path program = argv.front();
  // A relative program name is searched on the PATH; findExecutable yields an empty string when
  // nothing is found.
  if (!program.is_absolute())
    program = QStandardPaths::findExecutable(QString::fromStdString(argv.front())).toStdString();
  if (program.empty()) return 2;  // the program is not there
  // The program is passed separately, so only its arguments stay in argv.
  argv.erase(argv.begin());
  // A positive start result counts as opened and is turned into the success code 33.
  return platform::StartDetached(program, argv) > 0 ? 33 : 2;
}

void CHyperLink::ReportError(int code) {
  platform::ui::Services().messageBox(GetSafeHwnd(), toolkit::kHyperlinkErrorPrefix + toolkit::HyperlinkErrorText(code), "",
                                      MB_OK | MB_ICONEXCLAMATION);
}

void CHyperLink::OnLButtonUp(UINT, POINT point) {
  RECT rc;
  GetClientRect(&rc);
  // A release outside the client area, e.g. after dragging off the link, opens nothing.
  if (point.x < 0 || point.y < 0 || point.x >= rc.right || point.y >= rc.bottom) return;
  const int result = GotoURL(url_);
  // Success repaints the link in the visited colour; a failure shows a message box with the prefix
  // and the code's text.
  if (result > 32) SetVisited(true);
  else ReportError(result);
}

// --- caption bar -------------------------------------------------------------------------------

void CCaptionStatic::SetCaptionFont(const std::string& face, int height, int weight) {
  face_ = face;
  height_ = height;
  weight_ = weight;
  // The font is built anew from these fields on every paint, so a repaint is enough.
  Invalidate();
}

void CCaptionStatic::OnPaint(CDC& target) {
  RECT rc;
  GetClientRect(&rc);
  // Drawing into a memory DC avoids flicker from the fill followed by the text.
  CMemoryDC dc(&target, rc);
  dc.FillSolidRect(rc, RGB(231, 235, 222));
  dc.FrameRect(rc, RGB(0, 0, 0));
  // The parent's font is used, or the default GUI font without a parent, unless a face was set.
  QFont font = Widget()->parentWidget() ? Widget()->parentWidget()->font() : DefaultGuiFont();
  if (!face_.empty()) {
    // The second family is a fallback for when the named face is not installed.
    QFont made(QStringList{QString::fromStdString(face_), QStringLiteral("WenQuanYi Micro Hei")});
    made.setPixelSize(height_);
    // Only weights of 700 and above are bold; 600, for example, draws normal.
    made.setWeight(weight_ >= 700 ? QFont::Bold : QFont::Normal);
    font = made;
  }
  dc.SelectFont(font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(textColour_);
  // The text is indented 5 pixels from the left edge and centred vertically.
  RECT text{rc.left + 5, rc.top, rc.right, rc.bottom};
  dc.DrawText(GetWindowText(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// --- colour field ------------------------------------------------------------------------------

void CColorSwatchButton::DrawItem(const DrawItemInfo& info) {
  CDC& dc = *info.dc;
  dc.FillSolidRect(info.rect, GetSysColor(COLOR_BTNFACE));
  dc.DrawEdge(info.rect, EDGE_ETCHED, BF_RECT);
  const RECT inside{info.rect.left + 1, info.rect.top + 1, info.rect.right - 1, info.rect.bottom - 1};
  dc.FillSolidRect(inside, colour_);
}

void CColorSwatchButton::OnLButtonUp(UINT flags, POINT point) {
  // The pushed state is read before the base handler processes the release; only a release that
  // ends a push opens the picker.
  const bool pushed = IsPushed();
  CButton::OnLButtonUp(flags, point);
  if (!pushed) return;
  // A cancelled picker returns nothing and the colour stays.
  if (auto chosen = platform::ui::Services().pickColour(GetSafeHwnd(), colour_)) {
    colour_ = *chosen;
    Invalidate();
  }
}

// --- hover icon button ---------------------------------------------------------------------------

CHoverIconButton::CHoverIconButton() {
  // Indices 0 and 1 are background and text when not lit, 2 and 3 when hovered or pressed, as
  // DrawItem reads them.
  colours_ = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE),
              GetSysColor(COLOR_BTNTEXT)};
}

void CHoverIconButton::SetIcon(int hoverIcon, int normalIcon) {
  QIcon hover = platform::ui::LoadIconResource(hoverIcon);
  // Resource 0 gives a null icon, which SetIcons replaces with the hover icon.
  QIcon normal = normalIcon ? platform::ui::LoadIconResource(normalIcon) : QIcon();
  const QList<QSize> sizes = hover.availableSizes();
  // The size comes from the hover icon's first listed size, 16 when it lists none.
  SetIcons(hover, normal, sizes.isEmpty() ? 16 : sizes.first().width());
}

void CHoverIconButton::SetIcons(QIcon hover, QIcon normal, int size) {
  hoverIcon_ = std::move(hover);
  normalIcon_ = normal.isNull() ? hoverIcon_ : std::move(normal);
  // Masked to 0..255, so 300 becomes 44.
  iconSize_ = size & 0xFF;
  Invalidate();
}

void CHoverIconButton::SetCopyParentBackground(bool copy, bool repaint) {
  copyParent_ = copy;
  // Dropping the cached pixels makes the next draw copy the parent again.
  parentPixels_ = QPixmap();
  if (repaint) Invalidate();
}

void CHoverIconButton::SetColour(int index, COLORREF colour, bool repaint) {
  // The index is masked to 0..3: 4 becomes 0, -1 becomes 3.
  colours_[static_cast<std::size_t>(index & 3)] = colour;
  if (repaint) Invalidate();
}

void CHoverIconButton::OnMouseMove(UINT flags, POINT point) {
  CButton::OnMouseMove(flags, point);
  if (!flat_) return;
  // A move with the left button already held does not start hovering.
  if ((flags & MK_LBUTTON) && !hover_) return;
  // Without the capture this is the first move over the button: hover starts and the capture is
  // taken so that leaving can be seen.
  if (GetCapture() != this) {
    if (HasActiveWindow() && GetParent()) {
      hover_ = true;
      SetCapture();
      RedrawWindow();
    }
    return;
  }
  RECT rc;
  GetClientRect(&rc);
  POINT screen = point;
  ClientToScreen(&screen);
  const bool inside = point.x >= 0 && point.y >= 0 && point.x < rc.right && point.y < rc.bottom;
  // Staying lit also needs no other window covering the point.
  if (inside && WindowFromPoint(screen) == this) return;
  hover_ = false;
  RedrawWindow();
  // During a drag with the left button held the capture is kept.
  if (!(flags & MK_LBUTTON)) ReleaseCapture();
}

void CHoverIconButton::OnKillFocus(CWnd* newFocus) {
  CButton::OnKillFocus(newFocus);
  if (hover_) {
    hover_ = false;
    RedrawWindow();
  }
}

void CHoverIconButton::OnCaptureChanged(CWnd* newCapture) {
  // As the skin button: the hover flag stays until the keyboard focus goes.
  // The capture is already gone (releasing here would take it from its new holder).
  if (hover_ && newCapture != this) RedrawWindow();
}

void CHoverIconButton::DrawItem(const DrawItemInfo& info) {
  CDC& dc = *info.dc;
  RECT r = info.rect;
  const bool pressed = info.state & ODS_SELECTED;
  const bool disabled = info.state & ODS_DISABLED;
  // Non-flat buttons with focus or default status get a black frame, and everything else shrinks
  // one pixel inside it.
  if (!flat_ && ((info.state & ODS_FOCUS) || defaultButton_)) {
    dc.FrameRect(r, RGB(0, 0, 0));
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  const bool lit = hover_ || pressed;
  QWidget* parent = Widget()->parentWidget();
  // The parent is copied only once after the flag is set; the geometry is in parent coordinates,
  // so the region picks out the area under the button.
  if (copyParent_ && parent && parentPixels_.isNull()) {
    // The parent alone (no children, so not this button) under the button's rectangle.
    const QRect under = Widget()->geometry();
    parentPixels_ = QPixmap(under.size());
    parentPixels_.fill(Qt::transparent);
    parent->render(&parentPixels_, QPoint(), QRegion(under), QWidget::DrawWindowBackground);
  }
  if (copyParent_ && !parentPixels_.isNull())
    dc.Painter()->drawPixmap(r.left, r.top, parentPixels_, r.left, r.top, r.right - r.left, r.bottom - r.top);
  else
    dc.FillSolidRect(r, lit ? colours_[2] : colours_[0]);
  // Flat buttons that are neither hovered nor pressed, and flat buttons without a border, get no
  // edge.
  if (!pressed && !flat_) {
    dc.DrawEdge(r, EDGE_RAISED, BF_RECT);
  } else if (!pressed && flat_ && hover_ && border_) {
    dc.Draw3dRect(r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  } else if (pressed && !flat_) {
    dc.FrameRect(r, GetSysColor(COLOR_BTNSHADOW));
  } else if (pressed && flat_ && border_) {
    dc.Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  const std::string text = showText_ ? GetWindowText() : std::string();
  // Pressed contents move one pixel right and down.
  const int shift = pressed ? 1 : 0;
  RECT textArea = r;
  const QIcon& icon = lit ? hoverIcon_ : normalIcon_;
  if (!icon.isNull() && iconSize_ > 0) {
    // Example: with no text, r from 0 to 40 and a 16-pixel icon, x = 12; with text the icon sits 3
    // pixels from the left.
    int x = text.empty() ? (r.left + r.right - iconSize_) / 2 : r.left + 3;
    int y = (r.top + r.bottom - iconSize_) / 2;
    const QPixmap pixmap = icon.pixmap(iconSize_, iconSize_);
    if (disabled) dc.DrawEmbossedImage(x + shift, y + shift, pixmap.toImage());
    else dc.Painter()->drawPixmap(x + shift, y + shift, pixmap);
    // Text starts 3 pixels after the icon.
    if (!text.empty()) textArea.left = x + iconSize_ + 3;
  }
  if (!text.empty()) {
    RECT t{textArea.left + shift, textArea.top + shift, textArea.right + shift, textArea.bottom + shift};
    dc.SetBkMode(TRANSPARENT);
    if (disabled) {
      dc.DrawEmbossedText(text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
      dc.SetTextColor(lit ? colours_[3] : colours_[1]);
      dc.DrawText(text, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
}

// --- picture list ------------------------------------------------------------------------------

namespace {
// Lets the combo box's own DrawListItem paint each row of the list, passing on the row's selected,
// focus and enabled states.
class PictureDelegate : public QStyledItemDelegate {
 public:
  PictureDelegate(const CBitmapComboBox* box, QObject* parent) : QStyledItemDelegate(parent), box_(box) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    CDC dc(painter);
    box_->DrawListItem(dc, index.row(), platform::ui::FromQRect(option.rect), option.state & QStyle::State_Selected,
                       option.state & QStyle::State_HasFocus, option.state & QStyle::State_Enabled);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // Rows keep the default width but take the box's item height, the tallest bitmap plus 6.
    return QSize(base.width(), box_->ItemHeight());
  }

 private:
  const CBitmapComboBox* box_;
};
}  // namespace

bool CBitmapComboBox::Create(CWnd* parent, const RECT& rect, UINT id) {
  // The application object has to exist before the first widget is made.
  platform::ui::EnsureApplication();
  auto* combo = new QComboBox(parent ? parent->Widget() : nullptr);
  combo->setGeometry(platform::ui::ToQRect(rect));
  Attach(combo, id);
  combo->show();
  // Creation is not checked and always reports success.
  return true;
}

// Made here or taken over from a dialog template: either way its list and its face are ours.
void CBitmapComboBox::PreSubclassWindow() {
  QComboBox* combo = Combo();
  if (!combo) return;
  ownerPaints_ = true;
  // The combo box owns the delegate as its QObject parent.
  combo->setItemDelegate(new PictureDelegate(this, combo));
  // activated fires for a user's choice only, so SetCurSel does not notify the parent.
  QObject::connect(combo, &QComboBox::activated, combo, [this] { NotifyParent(CBN_SELCHANGE); });
}

void CBitmapComboBox::OnPaint(CDC& dc) {
  QComboBox* combo = Combo();
  if (!combo) return;
  // The style's frame and arrow, with the field left empty for the item.
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.frame = true;
  option.editable = false;
  option.subControls = QStyle::SC_All;
  // While the list is open the arrow is drawn in its open state.
  if (combo->view() && combo->view()->isVisible()) option.state |= QStyle::State_On;
  QStyle* style = combo->style();
  style->drawComplexControl(QStyle::CC_ComboBox, &option, dc.Painter(), combo);
  const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  const bool focused = combo->hasFocus();
  DrawListItem(dc, combo->currentIndex(), platform::ui::FromQRect(field), focused, focused, combo->isEnabled());
}

QComboBox* CBitmapComboBox::Combo() const { return qobject_cast<QComboBox*>(Widget()); }
int CBitmapComboBox::GetCount() const { return Combo() ? Combo()->count() : 0; }
int CBitmapComboBox::GetCurSel() const { return Combo() ? Combo()->currentIndex() : -1; }
int CBitmapComboBox::SetCurSel(int index) {
  // An out-of-range index, -1 included, is refused and the selection stays.
  if (!Combo() || index < 0 || index >= GetCount()) return -1;
  Combo()->setCurrentIndex(index);
  return index;
}

int CBitmapComboBox::AddItem(int bitmapResource, const std::string& text) {
  mode_ = kModeResources;
  return InsertItem(GetCount(), bitmapResource, text);
}

int CBitmapComboBox::InsertItem(int index, int bitmapResource, const std::string& text) {
  QComboBox* combo = Combo();
  if (!combo) return -1;
  // -1 appends; any other index outside 0..count is refused with -1.
  if (index == -1) index = combo->count();  // at the end
  if (index < 0 || index > combo->count()) return -1;
  // The resource number is kept as item data; DrawListItem loads the bitmap from it on each paint.
  combo->insertItem(index, QString::fromStdString(text), bitmapResource);
  const QImage image = platform::ui::LoadBitmapResource(bitmapResource);
  // The largest sizes only ever grow; a bitmap that fails to load leaves them unchanged.
  if (!image.isNull()) {
    largestWidth_ = std::max(largestWidth_, image.width());
    largestHeight_ = std::max(largestHeight_, image.height());
    UpdateItemHeights();
  }
  return index;
}

namespace {
// The pop-up window that holds a combo box's list.
QWidget* DropDownOf(const QComboBox& combo) { return combo.view() ? combo.view()->parentWidget() : nullptr; }
}  // namespace

bool CBitmapComboBox::SetDroppedHeight(int pixels) {
  QComboBox* combo = Combo();
  QWidget* dropDown = combo ? DropDownOf(*combo) : nullptr;
  if (!dropDown || pixels < 1) return false;
  // Example: 100 pixels with an item height of 22 show 4 items; at least one is always allowed.
  combo->setMaxVisibleItems(std::max(1, pixels / std::max(1, ItemHeight())));
  dropDown->setFixedHeight(pixels);
  return true;
}

void CBitmapComboBox::UpdateItemHeights() {
  if (QComboBox* combo = Combo()) {
    combo->setMinimumHeight(ItemHeight());
    // The view asks the delegate again for its size hints, which picks up the new item height.
    combo->view()->doItemsLayout();
  }
}

void CBitmapComboBox::DrawListItem(CDC& dc, int index, const RECT& rect, bool selected, bool focused,
                                   bool enabled) const {
  // Disabled items are painted grey whatever their selection.
  if (!enabled) {
    dc.FillSolidRect(rect, RGB(192, 192, 192));
  } else {
    dc.FillSolidRect(rect, selected ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
  }
  dc.SetTextColor(enabled && selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
  QComboBox* combo = Combo();
  // The background is painted even for -1 (nothing chosen) before returning.
  if (!combo || index < 0 || index >= combo->count()) return;
  const QImage image = platform::ui::LoadBitmapResource(combo->itemData(index).toInt());
  const std::string text = combo->itemText(index).toStdString();
  const int height = rect.bottom - rect.top;
  if (!image.isNull()) {
    // A bitmap without text is centred; with text it sits 2 pixels from the left.
    const int x = text.empty() ? (rect.left + rect.right - image.width()) / 2 : rect.left + 2;
    DrawBitmapCell(dc, image, x, rect.top + (height - image.height()) / 2, 1, 0, 1, 0);
  }
  if (!text.empty()) {
    // Text starts after the widest bitmap plus 4, so all texts line up whatever each item's bitmap
    // width.
    RECT t{rect.left + largestWidth_ + 4, rect.top, rect.right, rect.bottom};
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (focused && enabled) {
    QPen pen(Qt::DotLine);
    dc.Painter()->save();
    dc.Painter()->setPen(pen);
    // The dotted focus frame is pulled in one pixel so its right and bottom edges fall inside
    // rect.
    dc.Painter()->drawRect(platform::ui::ToQRect(rect).adjusted(0, 0, -1, -1));
    dc.Painter()->restore();
  }
}

// --- title tip ---------------------------------------------------------------------------------

class TitleTipEx::InputFilter : public QObject {
 public:
  explicit InputFilter(TitleTipEx* tip) : tip_(tip) {}
  bool eventFilter(QObject* receiver, QEvent* event) override {
    platform::TakenOver(event);  // an application filter sees posted events before their receiver
    return tip_->FilterInput(receiver, event);
  }

 private:
  TitleTipEx* tip_;
};

// One filter per tip, reused: Show installs it and StopFiltering removes it.
TitleTipEx::TitleTipEx() : filter_(std::make_unique<InputFilter>(this)) {}

TitleTipEx::~TitleTipEx() {
  // At shutdown the application may already be gone, so it is checked first.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

bool TitleTipEx::Create(CWnd* parent) {
  // A second Create does nothing and keeps the first parent.
  if (Widget()) return true;
  parent_ = parent;
  platform::ui::EnsureApplication();
  // The tip belongs to its parent's window: a modal dialog holding the list then does not
  // block the pointer input the tip takes while it holds the capture.
  QWidget* owner = parent ? parent->Widget() : nullptr;
  auto* tip = new QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // Showing without activation keeps the keyboard focus in the window below.
  tip->setAttribute(Qt::WA_ShowWithoutActivating);
  tip->setFont(parent && parent->Widget() ? parent->Widget()->font() : DefaultGuiFont());
  Attach(tip, 0);
  ownerPaints_ = true;
  return true;
}

bool TitleTipEx::Show(const RECT& cell, const std::string& text, int offset) {
  // Nothing is shown while a tip is already up or when no widget has the focus.
  if (!Widget() || IsShown() || !QApplication::focusWidget()) return false;
  const QFontMetrics metrics(Widget()->font());
  const int textWidth = metrics.horizontalAdvance(QString::fromStdString(text));
  const int cellWidth = cell.right - cell.left, cellHeight = cell.bottom - cell.top;
  // The cell's area in tip coordinates, shifted by the offset and one pixel larger on each side.
  // Example: cell 80x18, offset 4 gives {-5,-1,76,19}; moves inside it are swallowed.
  textRect_ = RECT{-1 - offset, -1, cellWidth - offset, cellHeight + 1};
  if (!toolkit::TitleTipNeeded(cellWidth, offset, textWidth)) return false;
  text_ = text;
  POINT corner{cell.left + offset, cell.top};
  // The tip is a top-level window, so its position is in screen coordinates.
  if (parent_) parent_->ClientToScreen(&corner);
  // The tip is as wide as the text plus 3 and as high as the cell.
  Widget()->setGeometry(corner.x, corner.y, textWidth + 3, cellHeight);
  Widget()->show();
  Widget()->raise();
  SetCapture();
  // The capture: every input of the program passes the tip first while it is shown.
  pendingRelease_ = 0;
  QCoreApplication::instance()->installEventFilter(filter_.get());
  return true;
}

void TitleTipEx::Hide() {
  // The filter goes first, so no owed release is waited for after a plain hide.
  StopFiltering();
  if (GetCapture() == this) ReleaseCapture();
  if (Widget()) Widget()->hide();
}

void TitleTipEx::StopFiltering() {
  pendingRelease_ = 0;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

BOOL TitleTipEx::OnEraseBkgnd(CDC& dc) {
  RECT rc;
  GetClientRect(&rc);
  dc.FillSolidRect(rc, GetSysColor(COLOR_INFOBK));
  dc.FrameRect(rc, GetSysColor(COLOR_WINDOWTEXT));
  return TRUE;
}

void TitleTipEx::OnPaint(CDC& dc) {
  RECT rc;
  GetClientRect(&rc);
  dc.SelectFont(Widget()->font());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
  // At the tip's top-left corner, inside the border drawn in the client area.
  RECT t{1, 1, rc.right, rc.bottom};
  dc.DrawText(text_, &t, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
}

bool TitleTipEx::FilterInput(QObject* receiver, QEvent* event) {
  // Each input reaches the window object first and then the widget; look at it once.
  if (!receiver->isWidgetType()) return false;
  if (!IsShown()) {
    // Qt delivers the release of a press on the tip to the hidden tip; pass it on too.
    const auto mouse = platform::ui::MouseMessageOf(*event);
    // Once hidden, only the owed button release is taken; all other input passes on normally.
    if (!pendingRelease_ || !mouse || mouse->message != pendingRelease_) return false;
    const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
    // The filter stops before forwarding, so the forwarded release is not seen again.
    StopFiltering();
    ForwardMouse(mouse->message, static_cast<UINT>(mouse->wParam),
                 POINT{static_cast<LONG>(global.x()), static_cast<LONG>(global.y())});
    return true;
  }
  if (const auto mouse = platform::ui::MouseMessageOf(*event)) {
    const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
    const POINT screen{static_cast<LONG>(global.x()), static_cast<LONG>(global.y())};
    if (mouse->message == WM_MOUSEMOVE) {
      POINT local = screen;
      ScreenToClient(&local);
      const bool inside = local.x >= textRect_.left && local.x < textRect_.right && local.y >= textRect_.top &&
                          local.y < textRect_.bottom;
      // Moves over the text area are swallowed, so the tip stays up.
      if (inside) return true;
    }
    ForwardMouse(mouse->message, static_cast<UINT>(mouse->wParam), screen);
    // Per button, down, up and double-click messages come in that order: 0, 1 and 2 after the
    // button's down message. A right-button double click has offset 2, so the release owed is the
    // right-button up.
    const UINT offset = (mouse->message - WM_LBUTTONDOWN) % 3;
    if (mouse->message != WM_MOUSEMOVE && offset != 1) {
      // Keep watching for the release of this button.
      pendingRelease_ = mouse->message - offset + 1;
      // ForwardMouse has hidden the tip and removed the filter, so it is installed again, after
      // setting pendingRelease_, to catch the release.
      QCoreApplication::instance()->installEventFilter(filter_.get());
    }
    return true;
  }
  if (const auto key = platform::ui::KeyMessageOf(*event)) {
    // A key hides the tip and is reposted to the parent, which then handles it as if the tip had
    // not been there.
    Hide();
    if (parent_) parent_->PostMessage(key->message, key->wParam, key->lParam);
    return true;
  }
  switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
      // While some widget has the focus these events pass on untouched; only without one is the
      // tip hidden and the event swallowed.
      if (QApplication::focusWidget()) return false;
      Hide();
      return true;
    default:
      return false;
  }
}

void TitleTipEx::ForwardMouse(UINT clientMessage, UINT keyFlags, POINT screen) {
  Hide();
  CWnd* target = CWnd::WindowFromPoint(screen);
  // If the tip is still reported under the point, its parent receives the message.
  if (target == this) target = parent_;
  if (target) {
    POINT client = screen;
    target->ScreenToClient(&client);
    // The client point goes in as two 16-bit halves, the usual mouse lParam form.
    target->PostMessage(clientMessage, keyFlags, MAKELONG(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
    return;
  }
  // Outside every client area: the frame of one of our windows gets the non-client form.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    CWnd* wnd = CWnd::FromWidget(top);
    if (!wnd || wnd == this || !top->isVisible() || !top->frameGeometry().contains(QPoint(screen.x, screen.y))) continue;
    // Points above the client area count as the caption, the rest of the frame as the border.
    const int hit = screen.y < top->geometry().top() ? HTCAPTION : HTBORDER;
    wnd->PostMessage(NonClientMouseMessage(clientMessage), static_cast<WPARAM>(hit),
                     MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    return;
  }
}
