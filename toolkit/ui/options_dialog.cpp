/*
 * Builds the modal options dialog from an in-code template and shows one registered page at a time
 * in its hidden frame. OnInitDialog turns each entry into a callback tree item whose data is the
 * entry index. WindowProc answers the tree's text requests from the entry titles and handles
 * kShowPageMessage, which a tree selection posts. ShowPage hides the current page, creates the new
 * one on first use and syncs the tree. The dialog does not own its pages.
 */
#include "toolkit/ui/options_dialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "platform/base/text_encoding.h"

namespace {
// The frame is created hidden: only its rectangle is used, as the area the pages fill.
DialogTemplate OptionsTemplate(const OptionsDialogLayout& ids) {
  return DialogTemplate{ids.templateId,
                        "设置",
                        342,
                        192,
                        {
                            {ControlKind::DefPushButton, IDOK, "关闭", 6, 172, 87, 14},
                            {ControlKind::TreeView, ids.tree, "", 6, 5, 87, 162},
                            {ControlKind::Frame, ids.frame, "", 97, 23, 239, 166, CS_HIDDEN},
                            {ControlKind::Text, ids.caption, "", 99, 5, 234, 13},
                        }};
}
}  // namespace

void CTreeCtrlPage::SetNotifyWindow(CWnd* window) {
  // A null or destroyed window is ignored and the previous one is kept.
  if (window && IsWindow(window->GetSafeHwnd())) notify_ = window;
}

void CTreeCtrlPage::OnOK() {
  OnApply();
  EndDialog(IDOK);
}

void CTreeCtrlPage::OnCancel() { EndDialog(IDCANCEL); }

bool CTreeCtrlPage::OnDialogKey(int qtKey, QWidget* target) {
  if (qtKey == Qt::Key_Escape) return true;  // swallowed
  // Enter belongs to a multi-line edit of the page that wants it; elsewhere nothing.
  if (qobject_cast<QPlainTextEdit*>(target) && target->property("wantReturn").toBool() && Widget() &&
      Widget()->isAncestorOf(target))
    return false;
  // Every other key, Enter included, is consumed, so it cannot close the page.
  return true;
}

void CTreeCtrlPage::NotifyCommand(UINT command) {
  // Checked again at send time, because the window may have been destroyed since it was set.
  if (notify_ && IsWindow(notify_->GetSafeHwnd())) notify_->SendMessage(WM_COMMAND, command, 0);
}

COptionsDialog::COptionsDialog(CWnd* parent, const OptionsDialogLayout& layout)
    : CDialog(OptionsTemplate(layout), parent), layout_(layout) {
  BindControl(layout_.caption, captionBar_);
  BindControl(layout_.tree, tree_);
}

bool COptionsDialog::AddPage(CTreeCtrlPage& page, const std::string& title, CTreeCtrlPage* parentPage) {
  // Refused once the window exists, because tree items are built only in OnInitDialog. A parent
  // page must be added before its children; otherwise they become top-level items.
  if (Widget()) return false;
  entries_.push_back(Entry{&page, parentPage, title});
  return true;
}

void COptionsDialog::SetNotifyWindow(CWnd* window) {
  if (window && IsWindow(window->GetSafeHwnd())) notify_ = window;
}

BOOL COptionsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* tree = qobject_cast<QTreeWidget*>(tree_.Widget());
  tree->setRootIsDecorated(true);
  tree_.ModifyStyle(0, TVS_TRACKSELECT);
  // The page area is the frame inset by 2 pixels on each side.
  const QRect frame = GetDlgItem(static_cast<UINT>(layout_.frame))->Widget()->geometry().adjusted(2, 2, -2, -2);
  pageRect_ = platform::ui::FromQRect(frame);
  SetWindowText(caption_.empty() ? Template().caption : caption_);
  captionBar_.SetCaptionFont("宋体", 14, 700);
  items_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    e.page->SetNotifyWindow(notify_);
    QTreeWidgetItem* parentItem = nullptr;
    if (e.parent) {
      auto found = items_.find(e.parent);
      if (found != items_.end()) parentItem = found->second;
    }
    QTreeWidgetItem* item = tree_.InsertCallbackItem(i, parentItem);
    if (parentItem && !parentItem->isExpanded()) parentItem->setExpanded(true);
    items_[e.page] = item;
  }
  QObject::connect(tree, &QTreeWidget::currentItemChanged, Widget(),
                   [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnTreeSelection(item); });
  // A currentPage set before opening chooses the first page; if it is out of range, page 0 is
  // shown.
  const int first = currentPage >= 0 && currentPage < static_cast<int>(entries_.size()) ? currentPage : 0;
  if (!entries_.empty() && ShowPage(first)) currentPage = first;
  return TRUE;
}

void COptionsDialog::OnTreeSelection(QTreeWidgetItem* item) {
  if (selecting_ || !item) return;
  const int index = static_cast<int>(tree_.GetItemData(item));
  // Posted rather than done inside the signal, so the switch runs after the tree has finished
  // changing its selection.
  if (index != currentPage) PostMessage(kShowPageMessage, static_cast<WPARAM>(index), 0);
}

void COptionsDialog::SupplyItemText(NMTVDISPINFO& info) const {
  // Requests that ask for no text, give no buffer or no room, or carry an index past the entries,
  // are left unanswered.
  if (!(info.item.mask & TVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0) return;
  const std::size_t index = info.item.lParam;
  if (index >= entries_.size()) return;
  platform::CopyUtf8(info.item.pszText, static_cast<std::size_t>(info.item.cchTextMax), entries_[index].title);
}

LRESULT COptionsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == static_cast<std::uintptr_t>(layout_.tree) && header->code == TVN_GETDISPINFO) {
      SupplyItemText(*reinterpret_cast<NMTVDISPINFO*>(lParam));
      return 0;
    }
  }
  if (message == kShowPageMessage) {
    const int index = static_cast<int>(wParam);
    if (ShowPage(index)) currentPage = index;
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

bool COptionsDialog::ShowPage(int index) {
  // The caption is cleared and the current page hidden before the index is checked, so an invalid
  // index leaves no page shown while currentPage keeps its value.
  captionBar_.SetText("");
  if (currentPage >= 0 && currentPage < static_cast<int>(entries_.size())) {
    CTreeCtrlPage* current = entries_[static_cast<std::size_t>(currentPage)].page;
    if (current && current->Widget()) current->ShowWindow(false);
  }
  if (index < 0 || index >= static_cast<int>(entries_.size()) || !entries_[static_cast<std::size_t>(index)].page)
    return false;
  Entry& e = entries_[static_cast<std::size_t>(index)];
  captionBar_.SetText(e.title);
  if (!e.page->Widget() && !e.page->Create(this)) return false;
  e.page->MoveWindow(pageRect_);
  e.page->ShowWindow(true);
  e.page->SetFocus();
  if (auto it = items_.find(e.page); it != items_.end()) {
    // selecting_ makes OnTreeSelection ignore the signal this raises, so no second show message is
    // posted.
    selecting_ = true;
    it->second->treeWidget()->setCurrentItem(it->second);
    selecting_ = false;
  }
  return true;
}

void COptionsDialog::OnOK() {
  // Only pages already created are validated. The first failing one is shown and the dialog stays
  // open, so pages get OnOK only when all of them pass.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    CTreeCtrlPage* page = entries_[i].page;
    if (page->Widget() && !page->UpdateData(true)) {
      if (ShowPage(static_cast<int>(i))) currentPage = static_cast<int>(i);
      return;
    }
  }
  for (Entry& e : entries_)
    if (e.page->Widget()) e.page->OnOK();
  EndDialog(IDOK);
}

void COptionsDialog::OnCancel() {
  for (Entry& e : entries_)
    if (e.page->Widget()) e.page->OnCancel();
  EndDialog(IDCANCEL);
}

bool COptionsDialog::OnDialogKey(int qtKey, QWidget* target) {
  // Escape is consumed here as on the pages, so it does not cancel the dialog.
  if (qtKey == Qt::Key_Escape) return true;  // swallowed
  return CDialog::OnDialogKey(qtKey, target);
}
