/*
 * Implements the classic list box, combo box, edit, progress, spin, tree, image list and tool tip
 * calls on top of Qt widgets. Each control finds its widget through Widget() and a qobject_cast,
 * so when no widget of the expected type is attached, every call returns an error value, zero or
 * an empty result. Make builds and attaches a widget, and PreSubclassWindow turns Qt signals into
 * parent notifications, either through NotifyParent or as WM_NOTIFY messages that carry
 * NMHDR-headed structures. Per-item integers and image indexes are kept in item data under private
 * roles above Qt::UserRole.
 */
#include "platform/ui/controls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QHoverEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "platform/base/text_encoding.h"

namespace {
// Creates W under the parent's widget, or as a top-level widget when the parent is null. It sets
// the default GUI font and the rect's geometry, then attaches the widget to wnd under id before
// showing it.
template <typename W>
W* Make(CWnd& wnd, CWnd* parent, const RECT& rect, UINT id) {
  platform::ui::EnsureApplication();
  auto* widget = new W(parent ? parent->Widget() : nullptr);
  widget->setFont(DefaultGuiFont());
  widget->setGeometry(platform::ui::ToQRect(rect));
  wnd.Attach(widget, id);
  widget->show();
  return widget;
}

// The header lives on the stack only for the duration of the send, so a handler must not keep the
// lParam pointer. With no parent, nothing is sent.
void SendNotify(CWnd& from, UINT code) {
  if (CWnd* parent = from.GetParent()) {
    NMHDR header{from.GetSafeHwnd(), from.GetDlgCtrlID(), code};
    parent->SendMessage(WM_NOTIFY, from.GetDlgCtrlID(), reinterpret_cast<LPARAM>(&header));
  }
}

// List, combo and tree items all keep their data in kDataRole. The two image roles are used by the
// tree only.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;
}  // namespace

// --- edit ---

bool CEdit::Create(CWnd* parent, const RECT& rect, UINT id) { return Make<QLineEdit>(*this, parent, rect, id); }
// Returns null when no widget is attached or the widget is not a QLineEdit. Every member checks
// this.
QLineEdit* CEdit::Edit() const { return qobject_cast<QLineEdit*>(Widget()); }
void CEdit::PreSubclassWindow() {
  // textEdited fires only for user edits, not for setText, so text changed by code sends no
  // EN_CHANGE.
  if (QLineEdit* e = Edit()) QObject::connect(e, &QLineEdit::textEdited, e, [this] { NotifyParent(EN_CHANGE); });
}

// --- list box ---

bool CListBox::Create(CWnd* parent, const RECT& rect, UINT id) { return Make<QListWidget>(*this, parent, rect, id); }
QListWidget* CListBox::List() const { return qobject_cast<QListWidget*>(Widget()); }
void CListBox::PreSubclassWindow() {
  QListWidget* l = List();
  if (!l) return;
  // currentRowChanged also fires for SetCurSel and clearing, so LBN_SELCHANGE reaches the parent
  // for changes made by code as well.
  QObject::connect(l, &QListWidget::currentRowChanged, l, [this] { NotifyParent(LBN_SELCHANGE); });
  QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this] { NotifyParent(LBN_DBLCLK); });
}
int CListBox::AddString(const std::string& text) { return InsertString(GetCount(), text); }
int CListBox::InsertString(int index, const std::string& text) {
  QListWidget* l = List();
  if (!l) return LB_ERR;
  // An out-of-range index, including -1, appends. For example, index 7 with 3 items inserts at 3
  // and returns 3.
  if (index < 0 || index > l->count()) index = l->count();
  l->insertItem(index, QString::fromStdString(text));
  return index;
}
int CListBox::DeleteString(int index) {
  QListWidget* l = List();
  if (!l || index < 0 || index >= l->count()) return LB_ERR;
  // takeItem only detaches the item, so delete frees it. The result is the count left, e.g. 3
  // after deleting from 4.
  delete l->takeItem(index);
  return l->count();
}
void CListBox::ResetContent() { if (List()) List()->clear(); }
int CListBox::GetCount() const { return List() ? List()->count() : 0; }
// currentRow is -1 when nothing is selected, and that maps to LB_ERR.
int CListBox::GetCurSel() const { return List() && List()->currentRow() >= 0 ? List()->currentRow() : LB_ERR; }
int CListBox::SetCurSel(int index) {
  QListWidget* l = List();
  if (!l) return LB_ERR;
  // Any out-of-range index clears the selection, so SetCurSel(-1) deselects, but it still returns
  // LB_ERR.
  if (index < 0 || index >= l->count()) {
    l->setCurrentRow(-1);
    return LB_ERR;
  }
  l->setCurrentRow(index);
  return index;
}
std::string CListBox::GetText(int index) const {
  QListWidget* l = List();
  if (!l || index < 0 || index >= l->count()) return {};
  return l->item(index)->text().toStdString();
}
int CListBox::SetItemData(int index, std::uintptr_t data) {
  QListWidget* l = List();
  if (!l || index < 0 || index >= l->count()) return LB_ERR;
  // The value is stored as quint64 so that a full 64-bit uintptr_t fits.
  l->item(index)->setData(kDataRole, QVariant::fromValue<quint64>(data));
  return 0;
}
std::uintptr_t CListBox::GetItemData(int index) const {
  QListWidget* l = List();
  if (!l || index < 0 || index >= l->count()) return 0;
  // An item that was never given data has an invalid variant, which converts to 0, the same value
  // as the error result.
  return static_cast<std::uintptr_t>(l->item(index)->data(kDataRole).toULongLong());
}

// --- combo box ---

bool CComboBox::Create(CWnd* parent, const RECT& rect, UINT id, bool editable) {
  QComboBox* box = Make<QComboBox>(*this, parent, rect, id);
  box->setEditable(editable);
  return true;
}
QComboBox* CComboBox::Combo() const { return qobject_cast<QComboBox*>(Widget()); }
// activated fires only when the user picks an item, so unlike the list box, SetCurSel sends no
// CBN_SELCHANGE.
void CComboBox::PreSubclassWindow() {
  if (QComboBox* c = Combo())
    QObject::connect(c, &QComboBox::activated, c, [this] { NotifyParent(CBN_SELCHANGE); });
}
int CComboBox::AddString(const std::string& text) { return InsertString(GetCount(), text); }
int CComboBox::InsertString(int index, const std::string& text) {
  QComboBox* c = Combo();
  if (!c) return CB_ERR;
  // Same placement rule as the list box: an out-of-range index appends.
  if (index < 0 || index > c->count()) index = c->count();
  c->insertItem(index, QString::fromStdString(text));
  return index;
}
int CComboBox::DeleteString(int index) {
  QComboBox* c = Combo();
  if (!c || index < 0 || index >= c->count()) return CB_ERR;
  // Returns the number of items left after the removal.
  c->removeItem(index);
  return c->count();
}
void CComboBox::ResetContent() { if (Combo()) Combo()->clear(); }
int CComboBox::GetCount() const { return Combo() ? Combo()->count() : 0; }
int CComboBox::GetCurSel() const { return Combo() && Combo()->currentIndex() >= 0 ? Combo()->currentIndex() : CB_ERR; }
int CComboBox::SetCurSel(int index) {
  QComboBox* c = Combo();
  if (!c) return CB_ERR;
  if (index < 0 || index >= c->count()) {
    c->setCurrentIndex(-1);
    return CB_ERR;
  }
  c->setCurrentIndex(index);
  return index;
}
std::string CComboBox::GetLBText(int index) const {
  QComboBox* c = Combo();
  if (!c || index < 0 || index >= c->count()) return {};
  return c->itemText(index).toStdString();
}
int CComboBox::SetItemData(int index, std::uintptr_t data) {
  QComboBox* c = Combo();
  if (!c || index < 0 || index >= c->count()) return CB_ERR;
  c->setItemData(index, QVariant::fromValue<quint64>(data), kDataRole);
  return 0;
}
std::uintptr_t CComboBox::GetItemData(int index) const {
  QComboBox* c = Combo();
  if (!c || index < 0 || index >= c->count()) return 0;
  return static_cast<std::uintptr_t>(c->itemData(index, kDataRole).toULongLong());
}

// --- progress and spin ---

bool CProgressCtrl::Create(CWnd* parent, const RECT& rect, UINT id) {
  if (!Make<QProgressBar>(*this, parent, rect, id)) return false;
  Bar()->setTextVisible(false);  // only the bar: callers show their own numbers
  return true;
}
QProgressBar* CProgressCtrl::Bar() const { return qobject_cast<QProgressBar*>(Widget()); }
void CProgressCtrl::SetRange(int lower, int upper) { if (Bar()) Bar()->setRange(lower, upper); }
int CProgressCtrl::SetPos(int pos) {
  const int previous = GetPos();
  // The position is pinned to the range. With a range of 0..100, SetPos(150) shows 100 and returns
  // the position held before.
  if (Bar()) Bar()->setValue(std::clamp(pos, Bar()->minimum(), Bar()->maximum()));
  return previous;
}
// A QProgressBar that has not been given a value reports minimum()-1, so the max with minimum()
// reports minimum() instead.
int CProgressCtrl::GetPos() const { return Bar() ? std::max(Bar()->value(), Bar()->minimum()) : 0; }

bool CSpinButtonCtrl::Create(CWnd* parent, const RECT& rect, UINT id) { return Make<QSpinBox>(*this, parent, rect, id); }
QSpinBox* CSpinButtonCtrl::Spin() const { return qobject_cast<QSpinBox*>(Widget()); }
// Reversed bounds are swapped, so SetRange(10, 0) gives 0..10.
void CSpinButtonCtrl::SetRange(int lower, int upper) { if (Spin()) Spin()->setRange(std::min(lower, upper), std::max(lower, upper)); }
int CSpinButtonCtrl::SetPos(int pos) {
  const int previous = GetPos();
  // QSpinBox clamps the value to its range, so GetPos may differ from pos.
  if (Spin()) Spin()->setValue(pos);
  return previous;
}
int CSpinButtonCtrl::GetPos() const { return Spin() ? Spin()->value() : 0; }

// --- tree ---

namespace {
// An item whose text is asked of the tree's parent each time it is shown.
class CallbackTextItem : public QTreeWidgetItem {
 public:
  // Column 0's display and edit text are requested from the parent on every call. Every other role
  // and column uses the stored data.
  QVariant data(int column, int role) const override {
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
      // The control object of the tree now (none once it is gone).
      const auto* tree = dynamic_cast<const CTreeCtrl*>(CWnd::FromWidget(treeWidget()));
      // Once the control object is gone, the item shows empty text. const_cast is needed because
      // HTREEITEM is a non-const pointer.
      return tree ? QString::fromStdString(tree->RequestItemText(const_cast<CallbackTextItem*>(this))) : QString();
    }
    return QTreeWidgetItem::data(column, role);
  }
};

// Track-select drawing: the item under the pointer is underlined, in the hot colour unless it
// is selected (on the selection bar it keeps the highlight text colour).
class HotTrackDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only the hovered item changes: it is underlined and its text colour becomes COLOR_HOTLIGHT.
  // Hover state is reported only after ModifyStyle enables WA_Hover.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_MouseOver) {
      option->font.setUnderline(true);
      option->palette.setColor(QPalette::Text, platform::ui::ToQColor(GetSysColor(COLOR_HOTLIGHT)));
    }
  }
};
}  // namespace

bool CTreeCtrl::Create(CWnd* parent, const RECT& rect, UINT id) {
  QTreeWidget* tree = Make<QTreeWidget>(*this, parent, rect, id);
  tree->setHeaderHidden(true);
  return true;
}
QTreeWidget* CTreeCtrl::Tree() const { return qobject_cast<QTreeWidget*>(Widget()); }
void CTreeCtrl::PreSubclassWindow() {
  QTreeWidget* t = Tree();
  if (!t) return;
  // setCurrentItem also emits currentItemChanged, so SelectItem sends TVN_SELCHANGED too.
  QObject::connect(t, &QTreeWidget::currentItemChanged, t, [this] { SendNotify(*this, TVN_SELCHANGED); });
  QObject::connect(t, &QTreeWidget::itemDoubleClicked, t, [this] { SendNotify(*this, NM_DBLCLK); });
  QObject::connect(t, &QTreeWidget::itemExpanded, t, [this](QTreeWidgetItem* item) { SendExpandNotify(item, TVE_EXPAND); });
  QObject::connect(t, &QTreeWidget::itemCollapsed, t, [this](QTreeWidgetItem* item) { SendExpandNotify(item, TVE_COLLAPSE); });
}
// Bits are removed before they are added, so a bit in both masks ends up set. Widget state changes
// only when TVS_TRACKSELECT flips; other bits are merely stored.
void CTreeCtrl::ModifyStyle(DWORD remove, DWORD add) {
  const DWORD before = style_;
  style_ = (style_ & ~remove) | add;
  QTreeWidget* t = Tree();
  if (!t || ((before ^ style_) & TVS_TRACKSELECT) == 0) return;
  if (style_ & TVS_TRACKSELECT) {
    t->setMouseTracking(true);
    t->viewport()->setMouseTracking(true);
    t->viewport()->setAttribute(Qt::WA_Hover, true);
    // The delegate is parented to the tree, which frees it.
    t->setItemDelegate(new HotTrackDelegate(t));
  } else {
    t->setItemDelegate(new QStyledItemDelegate(t));
  }
  // Repaints at once so the hot underline appears or disappears without waiting for the pointer to
  // move.
  t->viewport()->update();
}
// The item stores no text. Its data goes in kDataRole and is passed to the parent as lParam on
// each text request.
HTREEITEM CTreeCtrl::InsertCallbackItem(std::uintptr_t data, HTREEITEM parent) {
  QTreeWidget* t = Tree();
  if (!t) return nullptr;
  auto* item = new CallbackTextItem;
  item->setData(0, kDataRole, QVariant::fromValue<quint64>(data));
  if (parent) parent->addChild(item);
  else t->addTopLevelItem(item);
  return item;
}
std::string CTreeCtrl::RequestItemText(HTREEITEM item) const {
  CWnd* parent = GetParent();
  if (!item || !parent) return {};
  // Zeroing the buffer means a parent that writes nothing yields an empty string.
  char buffer[kTextRequestBuffer] = {};
  NMTVDISPINFO info{};
  info.hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), TVN_GETDISPINFO};
  info.item.mask = TVIF_TEXT | TVIF_PARAM;
  info.item.hItem = item;
  info.item.pszText = buffer;
  info.item.cchTextMax = kTextRequestBuffer;
  // lParam lets the parent identify the item without looking up the handle.
  info.item.lParam = GetItemData(item);
  parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info));
  // Whatever the parent wrote, never read past the buffer.
  buffer[kTextRequestBuffer - 1] = '\0';
  // The length stops at the first zero byte, so the result has at most kTextRequestBuffer - 1
  // (259) bytes.
  return std::string(platform::CutUtf8(buffer, std::char_traits<char>::length(buffer)));
}
HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent) {
  QTreeWidget* t = Tree();
  if (!t) return nullptr;
  // Both constructors append the item, as the parent's last child or as the tree's last top-level
  // item.
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(t);
  item->setText(0, QString::fromStdString(text));
  return item;
}
bool CTreeCtrl::SelectItem(HTREEITEM item) {
  if (!Tree()) return false;
  // A null item clears the current item.
  Tree()->setCurrentItem(item);
  return true;
}
HTREEITEM CTreeCtrl::GetSelectedItem() const { return Tree() ? Tree()->currentItem() : nullptr; }
// text(0) goes through data(), so for a callback item this also asks the parent.
std::string CTreeCtrl::GetItemText(HTREEITEM item) const { return item ? item->text(0).toStdString() : std::string(); }
bool CTreeCtrl::SetItemData(HTREEITEM item, std::uintptr_t data) {
  if (!item) return false;
  item->setData(0, kDataRole, QVariant::fromValue<quint64>(data));
  return true;
}
std::uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const {
  return item ? static_cast<std::uintptr_t>(item->data(0, kDataRole).toULongLong()) : 0;
}
bool CTreeCtrl::Expand(HTREEITEM item, bool expand) {
  if (!item) return false;
  item->setExpanded(expand);
  return true;
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return item ? item->parent() : nullptr; }
int CTreeCtrl::GetCount() const {
  QTreeWidget* t = Tree();
  if (!t) return 0;
  int count = 0;
  // The iterator visits every item, including children of collapsed items, so this counts the
  // whole tree in linear time.
  for (QTreeWidgetItemIterator it(t); *it; ++it) ++count;
  return count;
}
void CTreeCtrl::DeleteAllItems() { if (Tree()) Tree()->clear(); }
bool CTreeCtrl::DeleteItem(HTREEITEM item) {
  if (!item || !Tree()) return false;
  // Deleting a QTreeWidgetItem detaches it from the tree and deletes its children.
  delete item;
  return true;
}
HTREEITEM CTreeCtrl::GetRootItem() const {
  return Tree() && Tree()->topLevelItemCount() > 0 ? Tree()->topLevelItem(0) : nullptr;
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  // TVI_ROOT is null, so GetChildItem(TVI_ROOT) returns the first top-level item.
  if (!item) return GetRootItem();
  return item->childCount() > 0 ? item->child(0) : nullptr;
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (!item || !Tree()) return nullptr;
  if (QTreeWidgetItem* parent = item->parent()) {
    const int next = parent->indexOfChild(item) + 1;
    return next < parent->childCount() ? parent->child(next) : nullptr;
  }
  // Top-level items have no parent item, so their position is looked up in the tree itself.
  const int next = Tree()->indexOfTopLevelItem(item) + 1;
  return next < Tree()->topLevelItemCount() ? Tree()->topLevelItem(next) : nullptr;
}
bool CTreeCtrl::ItemHasChildren(HTREEITEM item) const { return item && item->childCount() > 0; }
bool CTreeCtrl::IsExpanded(HTREEITEM item) const { return item && item->isExpanded(); }
bool CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  if (!item) return false;
  // If both bits are set, TVE_EXPAND wins. Any code without it collapses the item.
  if (code & TVE_EXPAND) {
    item->setExpanded(true);
    return true;
  }
  item->setExpanded(false);
  // The item is collapsed first, then its children are detached and freed. An item can then be
  // filled again the next time it expands.
  if (code & TVE_COLLAPSERESET) qDeleteAll(item->takeChildren());
  return true;
}
void CTreeCtrl::SendExpandNotify(HTREEITEM item, UINT action) {
  // A subclass returning true keeps the notification from the parent.
  if (OnItemExpanding(item, action)) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  // Only the header, the action, hItem and lParam are filled in; itemNew.mask stays 0.
  NMTREEVIEW info;
  info.hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), TVN_ITEMEXPANDING};
  info.action = action;
  info.itemNew.hItem = item;
  info.itemNew.lParam = GetItemData(item);
  parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info));
}
// The list is not owned and must outlive its use. Every item is shown again, so a null list clears
// all icons and a new list takes effect at once.
void CTreeCtrl::SetImageList(const CImageList* images) {
  images_ = images;
  if (!Tree()) return;
  if (images_) Tree()->setIconSize(QSize(images_->Width(), images_->Height()));
  for (QTreeWidgetItemIterator it(Tree()); *it; ++it) ShowItemImage(*it);
}
HTREEITEM CTreeCtrl::InsertItem(const std::string& text, int image, int selectedImage, HTREEITEM parent) {
  // When insertion fails, SetItemImage receives null and does nothing.
  HTREEITEM item = InsertItem(text, parent);
  SetItemImage(item, image, selectedImage);
  return item;
}
bool CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  if (!item) return false;
  // The indexes are stored even without an image list, so they apply once a list is set.
  item->setData(0, kImageRole, image);
  item->setData(0, kSelectedImageRole, selectedImage);
  ShowItemImage(item);
  return true;
}
bool CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  // An item never given images returns false and leaves both outputs untouched.
  if (!item || !item->data(0, kImageRole).isValid()) return false;
  image = item->data(0, kImageRole).toInt();
  selectedImage = item->data(0, kSelectedImageRole).toInt();
  return true;
}
void CTreeCtrl::ShowItemImage(HTREEITEM item) const {
  const QVariant image = item->data(0, kImageRole);
  // No list, no stored index or an out-of-range index all clear the icon. For example, index 5
  // with 3 images shows nothing.
  if (!images_ || !image.isValid() || image.toInt() < 0 || image.toInt() >= images_->GetImageCount()) {
    item->setIcon(0, QIcon());
    return;
  }
  QIcon icon(QPixmap::fromImage(images_->Image(image.toInt())));
  const int selected = item->data(0, kSelectedImageRole).toInt();
  if (selected >= 0 && selected < images_->GetImageCount())
    icon.addPixmap(QPixmap::fromImage(images_->Image(selected)), QIcon::Selected);
  item->setIcon(0, icon);
}

// --- image list and tool tips ---

bool CImageList::Create(int cx, int cy) {
  // A non-positive size is rejected and the old size and images are kept. On success, existing
  // images are dropped.
  if (cx <= 0 || cy <= 0) return false;
  cx_ = cx;
  cy_ = cy;
  images_.clear();
  return true;
}
int CImageList::Add(const QImage& image) {
  // The size must match exactly, so a 16x16 list rejects a 32x32 image with -1. On success, the
  // new image's index is the old count.
  if (image.width() != cx_ || image.height() != cy_) return -1;
  images_.push_back(image);
  return static_cast<int>(images_.size()) - 1;
}
bool CImageList::Replace(int index, const QImage& image) {
  if (index < 0 || index >= GetImageCount() || image.width() != cx_ || image.height() != cy_) return false;
  images_[static_cast<std::size_t>(index)] = image;
  return true;
}
void CImageList::SetImageCount(int count) {
  QImage blank(cx_, cy_, QImage::Format_RGB32);
  blank.fill(Qt::black);
  // A negative count empties the list. Added images are black RGB32 images of the list's size.
  images_.resize(static_cast<std::size_t>(std::max(count, 0)), blank);
}
bool CImageList::Draw(CDC& dc, int index, POINT at) const {
  if (index < 0 || index >= GetImageCount()) return false;
  dc.DrawImage(at.x, at.y, images_[static_cast<std::size_t>(index)]);
  return true;
}

void CToolTipCtrl::AddTool(CWnd& window, const std::string& text) {
  // The tip belongs to the widget itself, so a second AddTool replaces the first. A window with no
  // widget is ignored.
  if (window.Widget()) window.Widget()->setToolTip(QString::fromStdString(text));
}
std::string CToolTipCtrl::GetText(const CWnd& window) {
  // Returns the text set by AddTool, or an empty string when the window has no widget.
  return window.Widget() ? window.Widget()->toolTip().toStdString() : std::string();
}
