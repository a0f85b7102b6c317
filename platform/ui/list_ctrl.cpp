/*
 * Puts a list control on one Qt widget that shows a single QStandardItemModel in one of two views,
 * chosen by a stacked layout: a tree view for report mode, or a list view for the icon, small-icon
 * and list modes. Both views share the model and the report view's selection model, so selection,
 * current item and check boxes stay the same whichever view is showing. Items are rows and
 * subitems are columns, and the item data and image index sit in custom roles on column 0.
 * CListCtrl keeps the style bits and ApplyStyle pushes them into both views. The handlers that
 * PreSubclassWindow connects turn Qt signals into WM_NOTIFY messages sent to the parent, and they
 * do nothing until a ListViewWidget is attached.
 */
#include "platform/ui/list_ctrl.h"

#include <algorithm>
#include <array>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"

namespace {
// Roles on column 0: kDataRole holds the item data as a quint64 and kImageRole the image index;
// both lie above Qt's own roles.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

// QRect's right() is left+width-1, so the edges are built from width and height to get RECT's
// exclusive right and bottom.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
}  // namespace

namespace platform::ui {
namespace {
// Label edits end through the control, which asks the parent whether to keep the text.
class LabelDelegate : public QStyledItemDelegate {
 public:
  using Commit = std::function<bool(int row, const QString& text)>;
  LabelDelegate(QObject* parent, Commit commit) : QStyledItemDelegate(parent), commit_(std::move(commit)) {}
  // Runs when an edit is committed: the text is stored only for column 0, and only when commit_
  // returns true, so a parent that answers zero keeps the old label.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || index.column() != 0) return;
    if (commit_(index.row(), line->text())) model->setData(index, line->text(), Qt::DisplayRole);
  }

 private:
  Commit commit_;
};
}  // namespace

// One model shown by a report view or by a list view in icon, small-icon or list mode.
class ListViewWidget : public QWidget {
 public:
  // Stack index 0 is the report view and 1 the grid; Active and ShowReport depend on this order.
  explicit ListViewWidget(QWidget* parent) : QWidget(parent), model_(this), report_(this), grid_(this) {
    auto* layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&report_);
    layout->addWidget(&grid_);
    report_.setModel(&model_);
    report_.setRootIsDecorated(false);
    report_.setItemsExpandable(false);
    report_.setUniformRowHeights(true);
    grid_.setModel(&model_);
    // The grid shares the report's selection model, so selection read through Report() covers both
    // views.
    grid_.setSelectionModel(report_.selectionModel());
    grid_.setMovement(QListView::Static);
    grid_.setResizeMode(QListView::Adjust);
    for (QAbstractItemView* view : Views()) {
      // The filter sees presses on both viewports for lastPress, and mouse moves for forwarding.
      view->viewport()->installEventFilter(this);
      // Editing stays off until ApplyStyle turns it on for LVS_EDITLABELS.
      view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
  }

  QStandardItemModel& Model() { return model_; }
  QTreeView& Report() { return report_; }
  QListView& Grid() { return grid_; }
  std::array<QAbstractItemView*, 2> Views() { return {&report_, &grid_}; }
  QAbstractItemView& Active() {
    return static_cast<QStackedLayout*>(layout())->currentIndex() == 0 ? static_cast<QAbstractItemView&>(report_)
                                                                        : static_cast<QAbstractItemView&>(grid_);
  }
  void ShowReport(bool report) { static_cast<QStackedLayout*>(layout())->setCurrentIndex(report ? 0 : 1); }

  // Where the last mouse press was, in this widget's coordinates.
  QPoint lastPress;
  // The image lists are only pointed to, never deleted here, so they must outlive their use.
  const CImageList* normalImages = nullptr;
  const CImageList* smallImages = nullptr;
  // Set by TrackMouseMoves; while true, moves over either viewport are sent on to this widget.
  bool forwardMoves = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      auto* viewport = static_cast<QWidget*>(watched);
      // Recorded on the press, before the view emits clicked on release, so the click handlers can
      // report where the press was.
      lastPress = viewport->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    if (event->type() == QEvent::MouseMove && forwardMoves) {
      // The control's own window sees the move too, in its client coordinates.
      const auto* move = static_cast<QMouseEvent*>(event);
      // The copy keeps the button, buttons and modifiers and moves the position into this widget's
      // coordinates.
      QMouseEvent own(QEvent::MouseMove, QPointF(static_cast<QWidget*>(watched)->mapTo(this, move->position().toPoint())),
                      move->globalPosition(), move->button(), move->buttons(), move->modifiers());
      QCoreApplication::sendEvent(this, &own);
    }
    // Never consumes the event, so the views still handle presses and moves themselves.
    return false;
  }

 private:
  QStandardItemModel model_;
  QTreeView report_;
  QListView grid_;
};

QWidget* MakeListViewWidget(QWidget* parent) { return new ListViewWidget(parent); }

}  // namespace platform::ui

using platform::ui::ListViewWidget;

// Always returns true; a null parent gives a top-level widget, and style_ is stored before Attach.
bool CListCtrl::Create(CWnd* parent, const RECT& rect, UINT id, DWORD style) {
  platform::ui::EnsureApplication();
  auto* widget = new ListViewWidget(parent ? parent->Widget() : nullptr);
  widget->setFont(DefaultGuiFont());
  widget->setGeometry(platform::ui::ToQRect(rect));
  style_ = style;
  Attach(widget, id);
  widget->show();
  return true;
}

// Null when nothing is attached or the widget is of another type; every method below checks for
// that.
ListViewWidget* CListCtrl::View() const { return dynamic_cast<ListViewWidget*>(Widget()); }

void CListCtrl::PreSubclassWindow() {
  ListViewWidget* v = View();
  if (!v) return;
  // One delegate, parented to the widget, serves both views.
  v->Report().setItemDelegate(new platform::ui::LabelDelegate(v, [this](int row, const QString& text) {
    return EndLabelEdit(row, text.toStdString());
  }));
  v->Grid().setItemDelegate(v->Report().itemDelegate());
  // LVN_ITEMCHANGED goes out for a current-item change, a selection change (with the first
  // selected row) and a check change, so one click may send it more than once.
  QObject::connect(v->Report().selectionModel(), &QItemSelectionModel::currentChanged, v,
                   [this](const QModelIndex& current) { SendListNotify(LVN_ITEMCHANGED, current.row(), 0); });
  QObject::connect(v->Report().selectionModel(), &QItemSelectionModel::selectionChanged, v,
                   [this] { SendListNotify(LVN_ITEMCHANGED, GetNextSelected(), 0); });
  QObject::connect(&v->Model(), &QStandardItemModel::dataChanged, v,
                   [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                     // Only changes that touch the check state notify, so text and image updates
                     // stay silent.
                     if (roles.contains(Qt::CheckStateRole)) SendListNotify(LVN_ITEMCHANGED, from.row(), 0);
                   });
  for (QAbstractItemView* view : v->Views()) {
    QObject::connect(view, &QAbstractItemView::clicked, v, [this, v](const QModelIndex& index) {
      // Reports the press point in control coordinates, not the release point.
      const POINT at{v->lastPress.x(), v->lastPress.y()};
      SendListNotify(NM_CLICK, index.row(), index.column(), at);
      // With LVS_EX_ONECLICKACTIVATE a single click also activates; otherwise activation comes
      // with the double click below.
      if (extendedStyle_ & LVS_EX_ONECLICKACTIVATE) SendListNotify(LVN_ITEMACTIVATE, index.row(), index.column(), at);
    });
    QObject::connect(view, &QAbstractItemView::doubleClicked, v, [this, v](const QModelIndex& index) {
      const POINT at{v->lastPress.x(), v->lastPress.y()};
      SendListNotify(NM_DBLCLK, index.row(), index.column(), at);
      if (!(extendedStyle_ & LVS_EX_ONECLICKACTIVATE)) SendListNotify(LVN_ITEMACTIVATE, index.row(), index.column(), at);
    });
  }
  QObject::connect(v->Report().header(), &QHeaderView::sectionClicked, v,
                   [this](int column) { SendListNotify(LVN_COLUMNCLICK, -1, column); });
  // Applies the style stored by Create to the new views.
  ApplyStyle();
}

// The NMLISTVIEW lives on the stack and is sent synchronously, so the parent may use it only while
// it handles the message; uNewState says only whether the item is selected now.
void CListCtrl::SendListNotify(UINT code, int item, int column, POINT point) const {
  CWnd* parent = GetParent();
  if (!parent) return;
  NMLISTVIEW info;
  info.hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), code};
  info.iItem = item;
  info.iSubItem = column;
  info.ptAction = point;
  info.lParam = item >= 0 ? GetItemData(item) : 0;
  info.uNewState = item >= 0 ? GetItemState(item, LVIS_SELECTED) : 0;
  parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info));
}

// Nonzero from the parent keeps the new text, and with no parent the edit always stands; pszText
// points into text and is valid only during the send.
bool CListCtrl::EndLabelEdit(int index, const std::string& text) {
  CWnd* parent = GetParent();
  if (!parent) return true;
  NMLVDISPINFO info;
  info.hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), LVN_ENDLABELEDIT};
  info.iItem = index;
  info.pszText = text.c_str();
  return parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info)) != 0;
}

void CListCtrl::ModifyStyle(DWORD remove, DWORD add) {
  // remove is applied before add, so a bit named in both ends up set.
  style_ = (style_ & ~remove) | add;
  ApplyStyle();
}

void CListCtrl::TrackMouseMoves(bool on) {
  // Moves without a pressed button reach the filter only with mouse tracking on, so ApplyStyle
  // runs too.
  if (ListViewWidget* v = View()) v->forwardMoves = on;
  ApplyStyle();
}

void CListCtrl::SetExtendedStyle(DWORD style) {
  extendedStyle_ = style;
  ApplyStyle();
}

// Brings both views into line with style_ and extendedStyle_ and rebuilds the decorations; it runs
// after every style or image-list change and can run again harmlessly.
void CListCtrl::ApplyStyle() {
  ListViewWidget* v = View();
  if (!v) return;
  const DWORD type = style_ & LVS_TYPEMASK;
  // Every type except LVS_REPORT shows the grid.
  v->ShowReport(type == LVS_REPORT);
  QListView& grid = v->Grid();
  if (type == LVS_ICON) {
    grid.setViewMode(QListView::IconMode);
    grid.setFlow(QListView::LeftToRight);
    grid.setWrapping(true);
  } else {
    grid.setViewMode(QListView::ListMode);
    // LVS_LIST fills columns top to bottom; small-icon mode lays items out left to right.
    grid.setFlow(type == LVS_LIST ? QListView::TopToBottom : QListView::LeftToRight);
    grid.setWrapping(true);
  }
  const CImageList* images = type == LVS_ICON ? v->normalImages : v->smallImages;
  // The icon size follows the first image of the list used by the current mode.
  if (images && images->GetImageCount() > 0) grid.setIconSize(images->Image(0).size());
  if (v->smallImages && v->smallImages->GetImageCount() > 0)
    v->Report().setIconSize(v->smallImages->Image(0).size());
  v->Report().header()->setVisible(!(style_ & LVS_NOCOLUMNHEADER));
  const auto selection = (style_ & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection;
  const auto editing = (style_ & LVS_EDITLABELS)
                           ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                           : QAbstractItemView::NoEditTriggers;
  for (QAbstractItemView* view : v->Views()) {
    view->setSelectionMode(selection);
    view->setEditTriggers(editing);
    // Tracking serves both hover selection and forwarded moves.
    view->setMouseTracking((extendedStyle_ & LVS_EX_TRACKSELECT) || v->forwardMoves);
  }
  v->Report().setSelectionBehavior((extendedStyle_ & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                                           : QAbstractItemView::SelectItems);
  const bool checks = extendedStyle_ & LVS_EX_CHECKBOXES;
  for (int row = 0; row < v->Model().rowCount(); ++row) {
    QStandardItem* item = v->Model().item(row, 0);
    // Turning boxes on gives an unchecked box to rows without one; turning them off clears the
    // stored state so no box is drawn.
    if (checks && !item->isCheckable()) item->setCheckState(Qt::Unchecked);
    item->setCheckable(checks);
    if (!checks) item->setData(QVariant(), Qt::CheckStateRole);
  }
  // The type may have switched between the normal and small lists, so every decoration is rebuilt.
  RefreshImages();
}

void CListCtrl::SetBkColor(COLORREF colour) {
  ListViewWidget* v = View();
  if (!v) return;
  for (QAbstractItemView* view : v->Views()) {
    QPalette p = view->palette();
    p.setColor(QPalette::Base, platform::ui::ToQColor(colour));
    view->setPalette(p);
  }
}

void CListCtrl::SetTextBkColor(COLORREF colour) {
  ListViewWidget* v = View();
  if (!v) return;
  for (QAbstractItemView* view : v->Views()) {
    QPalette p = view->palette();
    // AlternateBase is drawn only for views that alternate row colours.
    p.setColor(QPalette::AlternateBase, platform::ui::ToQColor(colour));
    view->setPalette(p);
  }
}

void CListCtrl::SetTextColor(COLORREF colour) {
  ListViewWidget* v = View();
  if (!v) return;
  for (QAbstractItemView* view : v->Views()) {
    QPalette p = view->palette();
    p.setColor(QPalette::Text, platform::ui::ToQColor(colour));
    view->setPalette(p);
  }
}

void CListCtrl::SetImageList(const CImageList* images, int which) {
  ListViewWidget* v = View();
  if (!v) return;
  (which == LVSIL_NORMAL ? v->normalImages : v->smallImages) = images;
  ApplyStyle();
}

void CListCtrl::RefreshImages() {
  ListViewWidget* v = View();
  if (!v) return;
  const CImageList* images = (style_ & LVS_TYPEMASK) == LVS_ICON ? v->normalImages : v->smallImages;
  for (int row = 0; row < v->Model().rowCount(); ++row) {
    QStandardItem* item = v->Model().item(row, 0);
    // A row without an image index, or with one outside the list, loses its decoration.
    const int image = item->data(kImageRole).isValid() ? item->data(kImageRole).toInt() : -1;
    if (images && image >= 0 && image < images->GetImageCount())
      item->setData(QPixmap::fromImage(images->Image(image)), Qt::DecorationRole);
    else
      item->setData(QVariant(), Qt::DecorationRole);
  }
}

int CListCtrl::InsertColumn(int column, const std::string& heading, int width) {
  ListViewWidget* v = View();
  if (!v) return -1;
  QStandardItemModel& model = v->Model();
  const int count = model.columnCount();
  // An out-of-range position appends; the return value is the column actually used.
  if (column < 0 || column > count) column = count;
  // With no columns at all, column 0 is created rather than inserted.
  if (count == 0 && column == 0) {
    // The first column exists as the item texts already.
    model.setColumnCount(1);
  } else {
    model.insertColumn(column);
  }
  model.setHorizontalHeaderItem(column, new QStandardItem(QString::fromStdString(heading)));
  v->Report().setColumnWidth(column, width);
  return column;
}

bool CListCtrl::SetColumnWidth(int column, int width) {
  ListViewWidget* v = View();
  if (!v || column < 0 || column >= GetColumnCount()) return false;
  v->Report().setColumnWidth(column, width);
  return true;
}

int CListCtrl::GetColumnWidth(int column) const {
  ListViewWidget* v = View();
  if (!v || column < 0 || column >= GetColumnCount()) return 0;
  return v->Report().columnWidth(column);
}

int CListCtrl::GetColumnCount() const {
  ListViewWidget* v = View();
  // Reports 0 until the first column has a heading, so a model that holds only item texts has no
  // columns.
  return v && v->Model().horizontalHeaderItem(0) ? v->Model().columnCount() : 0;
}

// Creates an empty read-only item for a subitem never set. Column 0 is allowed even before any
// column exists, and the result is null for a row or column out of range.
QStandardItem* CListCtrl::Cell(int index, int column) const {
  ListViewWidget* v = View();
  if (!v || index < 0 || index >= v->Model().rowCount() || column < 0) return nullptr;
  if (column >= std::max(GetColumnCount(), 1)) return nullptr;
  QStandardItem* cell = v->Model().item(index, column);
  if (!cell) {
    cell = new QStandardItem;
    cell->setEditable(false);
    v->Model().setItem(index, column, cell);
  }
  return cell;
}

int CListCtrl::InsertItem(int index, const std::string& text, int image) {
  ListViewWidget* v = View();
  if (!v) return -1;
  QStandardItemModel& model = v->Model();
  // An out-of-range position appends.
  if (index < 0 || index > model.rowCount()) index = model.rowCount();
  auto* item = new QStandardItem(QString::fromStdString(text));
  item->setEditable(style_ & LVS_EDITLABELS);
  if (extendedStyle_ & LVS_EX_CHECKBOXES) {
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
  }
  // The image index is stored before the insert, and the decoration is set afterwards because
  // SetItemImage finds the cell by row.
  if (image >= 0) item->setData(image, kImageRole);
  model.insertRow(index, item);
  if (image >= 0) SetItemImage(index, image);
  return index;
}

bool CListCtrl::SetItemText(int index, int column, const std::string& text) {
  QStandardItem* cell = Cell(index, column);
  if (!cell) return false;
  cell->setText(QString::fromStdString(text));
  return true;
}

std::string CListCtrl::GetItemText(int index, int column) const {
  ListViewWidget* v = View();
  if (!v || index < 0 || index >= v->Model().rowCount()) return {};
  // Reads without creating the cell, so a subitem never set gives an empty string.
  const QStandardItem* cell = v->Model().item(index, column);
  return cell ? cell->text().toStdString() : std::string();
}

bool CListCtrl::SetItemImage(int index, int image) {
  QStandardItem* cell = Cell(index, 0);
  ListViewWidget* v = View();
  if (!cell || !v) return false;
  // The index is kept even when the current list lacks it, so a later list or RefreshImages can
  // still show it.
  cell->setData(image, kImageRole);
  const CImageList* images = (style_ & LVS_TYPEMASK) == LVS_ICON ? v->normalImages : v->smallImages;
  if (images && image >= 0 && image < images->GetImageCount())
    cell->setData(QPixmap::fromImage(images->Image(image)), Qt::DecorationRole);
  else
    cell->setData(QVariant(), Qt::DecorationRole);
  return true;
}

int CListCtrl::GetItemImage(int index) const {
  QStandardItem* cell = Cell(index, 0);
  // -1 when no image was set.
  return cell && cell->data(kImageRole).isValid() ? cell->data(kImageRole).toInt() : -1;
}

bool CListCtrl::SetItemData(int index, std::uintptr_t data) {
  QStandardItem* cell = Cell(index, 0);
  if (!cell) return false;
  // Stored as a quint64 so a pointer-sized value survives the QVariant.
  cell->setData(QVariant::fromValue<quint64>(data), kDataRole);
  return true;
}

std::uintptr_t CListCtrl::GetItemData(int index) const {
  QStandardItem* cell = Cell(index, 0);
  // 0 for an out-of-range row or an item without data.
  return cell ? static_cast<std::uintptr_t>(cell->data(kDataRole).toULongLong()) : 0;
}

int CListCtrl::GetItemCount() const { return View() ? View()->Model().rowCount() : 0; }

bool CListCtrl::DeleteItem(int index) {
  ListViewWidget* v = View();
  if (!v || index < 0 || index >= v->Model().rowCount()) return false;
  v->Model().removeRow(index);
  return true;
}

void CListCtrl::DeleteAllItems() {
  if (ListViewWidget* v = View()) v->Model().removeRows(0, v->Model().rowCount());
}

bool CListCtrl::SetCheck(int index, bool checked) {
  QStandardItem* cell = Cell(index, 0);
  // Fails while checkboxes are off, so a box never appears on its own.
  if (!cell || !(extendedStyle_ & LVS_EX_CHECKBOXES)) return false;
  cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return true;
}

bool CListCtrl::GetCheck(int index) const {
  QStandardItem* cell = Cell(index, 0);
  // False for a missing row, and while boxes are off.
  return cell && cell->checkState() == Qt::Checked;
}

int CListCtrl::GetNextSelected(int after) const {
  ListViewWidget* v = View();
  if (!v) return -1;
  QItemSelectionModel* selection = v->Report().selectionModel();
  // Starts at after+1 and never below row 0; only column 0 is tested, which full-row selection
  // also covers.
  for (int row = std::max(after + 1, 0); row < v->Model().rowCount(); ++row)
    if (selection->isSelected(v->Model().index(row, 0))) return row;
  return -1;
}

int CListCtrl::GetSelectedCount() const {
  int count = 0;
  // Each call continues from the last hit, so counting takes one pass over the rows in all.
  for (int row = GetNextSelected(); row >= 0; row = GetNextSelected(row)) ++count;
  return count;
}

bool CListCtrl::SetSelected(int index) { return SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }

bool CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  ListViewWidget* v = View();
  if (!v || index < 0 || index >= v->Model().rowCount()) return false;
  QItemSelectionModel* selection = v->Report().selectionModel();
  const QModelIndex at = v->Model().index(index, 0);
  // Focus moves the current index without touching the selection.
  if (mask & LVIS_FOCUSED && state & LVIS_FOCUSED) selection->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
  if (mask & LVIS_SELECTED) {
    const auto rows = QItemSelectionModel::Rows;
    if (state & LVIS_SELECTED) {
      // Selects the whole row; with LVS_SINGLESEL other rows are cleared first, to match the
      // view's single-selection mode.
      selection->select(at, ((style_ & LVS_SINGLESEL) ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) | rows);
    } else {
      selection->select(at, QItemSelectionModel::Deselect | rows);
    }
  }
  return true;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
  ListViewWidget* v = View();
  if (!v || index < 0 || index >= v->Model().rowCount()) return 0;
  const QModelIndex at = v->Model().index(index, 0);
  UINT state = 0;
  if (v->Report().selectionModel()->isSelected(at)) state |= LVIS_SELECTED;
  // Focus is the selection model's current row, which need not be selected.
  if (v->Report().selectionModel()->currentIndex().row() == index) state |= LVIS_FOCUSED;
  return state & mask;
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = point;
  const int item = SubItemHitTest(&info);
  // flags gets only LVHT_ONITEM or LVHT_NOWHERE.
  if (flags) *flags = info.flags;
  return item;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const {
  ListViewWidget* v = View();
  if (!info) return -1;
  info->iItem = info->iSubItem = -1;
  info->flags = LVHT_NOWHERE;
  if (!v) return -1;
  QAbstractItemView& view = v->Active();
  // The point is in control coordinates and is mapped into the viewport of whichever view is
  // showing.
  const QPoint inViewport = view.viewport()->mapFrom(v, QPoint(info->pt.x, info->pt.y));
  const QModelIndex index = view.indexAt(inViewport);
  // A point off every item leaves -1 and LVHT_NOWHERE.
  if (!index.isValid()) return -1;
  info->iItem = index.row();
  info->iSubItem = index.column();
  info->flags = LVHT_ONITEM;
  return info->iItem;
}

bool CListCtrl::GetSubItemRect(int index, int column, RECT* rect) const {
  ListViewWidget* v = View();
  if (!v || !rect || index < 0 || index >= v->Model().rowCount()) return false;
  QAbstractItemView& view = v->Active();
  // A negative column falls back to column 0.
  const QRect inViewport = view.visualRect(v->Model().index(index, std::max(column, 0)));
  if (!inViewport.isValid()) return false;
  *rect = ToRect(inViewport.translated(view.viewport()->mapTo(v, QPoint(0, 0))));
  return true;
}

bool CListCtrl::GetItemRect(int index, RECT* rect) const { return GetSubItemRect(index, 0, rect); }

bool CListCtrl::SortItems(const CompareFunction& compare) {
  ListViewWidget* v = View();
  if (!v || !compare) return false;
  QStandardItemModel& model = v->Model();
  std::vector<QList<QStandardItem*>> rows;
  while (model.rowCount() > 0) rows.push_back(model.takeRow(0));
  std::stable_sort(rows.begin(), rows.end(), [&](const QList<QStandardItem*>& a, const QList<QStandardItem*>& b) {
    return compare(a.front()->data(kDataRole).toULongLong(), b.front()->data(kDataRole).toULongLong()) < 0;
  });
  for (auto& row : rows) model.appendRow(row);
  return true;
}

bool CListCtrl::EditLabel(int index) {
  ListViewWidget* v = View();
  // Works only with LVS_EDITLABELS; the edit opens in the view showing and ends through
  // LabelDelegate.
  if (!v || !(style_ & LVS_EDITLABELS) || index < 0 || index >= v->Model().rowCount()) return false;
  v->Active().edit(v->Model().index(index, 0));
  return true;
}

// Acts like a user click: the press point is set to the item's centre, the item is selected and
// focused, and clicked is emitted, so NM_CLICK (and, with one-click activation, LVN_ITEMACTIVATE)
// reaches the parent. Does nothing for an item without a rectangle.
void CListCtrl::ClickItem(int index) {
  ListViewWidget* v = View();
  RECT cell{};
  if (!v || !GetItemRect(index, &cell)) return;
  v->lastPress = QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  SetSelected(index);
  Q_EMIT v->Active().clicked(v->Model().index(index, 0));
}

void CListCtrl::ClickColumn(int column) {
  // Emitting the header's signal gives the parent LVN_COLUMNCLICK, as a real click would.
  if (ListViewWidget* v = View()) Q_EMIT v->Report().header()->sectionClicked(column);
}
