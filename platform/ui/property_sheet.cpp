/*
 * Builds a tabbed sheet dialog whose template holds two hidden frames, marking where the tab bar
 * and the current page go, plus OK and Cancel buttons. OnInitDialog puts the tab bar over the
 * first frame and shows the start page. SetActivePage runs the leave and show checks and creates a
 * page's window on its first visit; ShowPage then moves the page into the second frame and selects
 * its tab. made_ records which pages have windows, so OK, Cancel and DestroyWindow act only on
 * those.
 */
#include "platform/ui/property_sheet.h"

#include <algorithm>

#include <QSignalBlocker>
#include <QTabBar>

#include "platform/ui/resources.h"

namespace {
constexpr int kMargin = 4;
constexpr int kTabHeight = 14;
constexpr int kButtonHeight = 14;
constexpr int kButtonWidth = 50;

// With pages 200x100 and 150x140, the page area is 200x140, pageTop is 18 and buttonTop is 164, so
// the sheet is 208x182. OK spans x 100–150 and Cancel spans 154–204, so Cancel's right edge lines
// up with the frames'. With no pages the area is 120x60.
DialogTemplate SheetTemplate(const std::string& title, const std::vector<CPropertyPage*>& pages) {
  int width = 120, height = 60;
  for (const CPropertyPage* page : pages) {
    if (!page) continue;
    width = std::max(width, page->Template().cx);
    height = std::max(height, page->Template().cy);
  }
  const int pageTop = kMargin + kTabHeight;
  const int buttonTop = pageTop + height + kMargin + 2;
  DialogTemplate t{0, title, width + 2 * kMargin, buttonTop + kButtonHeight + kMargin, {}};
  t.controls = {
      {ControlKind::Frame, CPropertySheet::kTabPlace, "", kMargin, kMargin, width, kTabHeight, CS_HIDDEN},
      {ControlKind::Frame, CPropertySheet::kPagePlace, "", kMargin, pageTop, width, height, CS_HIDDEN},
      {ControlKind::DefPushButton, IDOK, "确定", width + kMargin - 2 * kButtonWidth - kMargin, buttonTop, kButtonWidth,
       kButtonHeight, CS_TABSTOP},
      {ControlKind::PushButton, IDCANCEL, "取消", width + kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight,
       CS_TABSTOP},
  };
  return t;
}
}  // namespace

CPropertySheet::CPropertySheet(const std::string& title, std::vector<CPropertyPage*> pages, int startPage, CWnd* parent,
                               int iconId)
    : CDialog(SheetTemplate(title, pages), parent), startPage_(startPage), iconId_(iconId) {
  // Null pages are dropped after the template has been sized, so the indices, startPage included,
  // count only the pages that remain.
  std::erase(pages, nullptr);
  pages_ = std::move(pages);
  made_.assign(pages_.size(), false);
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  return active_ >= 0 && active_ < GetPageCount() ? pages_[static_cast<std::size_t>(active_)] : nullptr;
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  if (iconId_ != 0) {
    const QIcon icon = platform::ui::LoadIconResource(iconId_);
    if (!icon.isNull()) Widget()->setWindowIcon(icon);
  }
  tabs_ = new QTabBar(Widget());
  tabs_->setFont(Widget()->font());
  tabs_->setDrawBase(true);
  for (const CPropertyPage* page : pages_) tabs_->addTab(QString::fromStdString(page->Template().caption));
  RECT place{};
  // Without the marker, place stays all zero and the tab bar sits at (0,0) with zero width.
  if (CWnd* marker = GetDlgItem(kTabPlace)) {
    marker->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  tabs_->setGeometry(place.left, place.top, place.right - place.left, tabs_->sizeHint().height());
  tabs_->show();
  // When the switch is refused, the blocker stops the reverting setCurrentIndex from firing this
  // handler again.
  QObject::connect(tabs_, &QTabBar::currentChanged, Widget(), [this](int index) {
    if (switching_) return;
    if (!SetActivePage(index)) {
      const QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(active_);
    }
  });
  if (!pages_.empty()) SetActivePage(startPage_ >= 0 && startPage_ < GetPageCount() ? startPage_ : 0);
  return TRUE;
}

bool CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  // Selecting the shown page again succeeds without calling either page's hooks.
  if (index == active_) return true;
  CPropertyPage* old = GetActivePage();
  // The old page is asked first. If the new page then fails to be created or refuses to show, the
  // old page stays shown and active_ is unchanged, even though its OnKillActive has already run.
  if (old && !old->OnKillActive()) return false;
  CPropertyPage* page = pages_[static_cast<std::size_t>(index)];
  if (!made_[static_cast<std::size_t>(index)]) {
    if (!page->Create(this)) return false;
    made_[static_cast<std::size_t>(index)] = true;
  }
  if (!page->OnSetActive()) return false;
  if (old) old->ShowWindow(false);
  active_ = index;
  ShowPage(index);
  return true;
}

void CPropertySheet::ShowPage(int index) {
  CPropertyPage* page = pages_[static_cast<std::size_t>(index)];
  RECT place{};
  if (CWnd* marker = GetDlgItem(kPagePlace)) {
    marker->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  page->MoveWindow(place);
  page->ShowWindow(true);
  // switching_ makes the currentChanged handler ignore this change made by code.
  if (tabs_ && tabs_->currentIndex() != index) {
    switching_ = true;
    tabs_->setCurrentIndex(index);
    switching_ = false;
  }
}

void CPropertySheet::OnOK() {
  // A refusal from the shown page keeps the sheet open on that page.
  if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive()) return;
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (made_[i] && !pages_[i]->OnApply()) {
      // The first page that refuses is brought forward; pages before it have already applied.
      SetActivePage(static_cast<int>(i));
      return;
    }
  EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (made_[i]) pages_[i]->OnReset();
  EndDialog(IDCANCEL);
}

void CPropertySheet::DestroyWindow() {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (made_[i] && pages_[i]->Widget()) pages_[i]->DestroyWindow();
  // Clearing made_ and active_ means a sheet opened again creates its pages anew. tabs_ is dropped
  // because it goes away with the sheet's widget.
  made_.assign(pages_.size(), false);
  active_ = -1;
  tabs_ = nullptr;
  CDialog::DestroyWindow();
}
