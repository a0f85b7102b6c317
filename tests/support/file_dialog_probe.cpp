#include "tests/support/file_dialog_probe.h"

#include <algorithm>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>

namespace test_support {

FileDialogProbe::FileDialogProbe(int rowsExpected) : rowsExpected_(rowsExpected) {
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, settings_.path());
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
}

namespace {
constexpr int kReadingLimitMs = 3000;  // an empty folder is looked at as it is by then
constexpr int kFillingLimitMs = 60000;  // a folder that never shows all the entries expected
constexpr int kSettleMs = 200;        // columns sized to what the read folder shows

// The widest cell of `column` over every row of the folder shown, seen or not.
int WidestCell(const QTreeView& view, int column) {
  const QAbstractItemView& items = view;  // its size hint per index is public there
  const QAbstractItemModel& model = *view.model();
  int widest = 0;
  for (int row = 0; row < model.rowCount(view.rootIndex()); ++row)
    widest = std::max(widest, items.sizeHintForIndex(model.index(row, column, view.rootIndex())).width());
  return widest;
}
}  // namespace

void FileDialogProbe::Poll() {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (dialog == nullptr || !dialog->isVisible()) return;
  if (!sinceShown_.isValid()) sinceShown_.start();
  if (dialog->viewMode() != QFileDialog::Detail) {
    dialog->setViewMode(QFileDialog::Detail);  // looked at on a later round, laid out
    return;
  }
  const auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  const int rows = view != nullptr ? view->model()->rowCount(view->rootIndex()) : 0;
  const bool filled = rows >= rowsExpected_ || (rows > 0 && sinceShown_.elapsed() >= kFillingLimitMs);
  if (filled && !sinceFilled_.isValid()) sinceFilled_.start();
  const bool settled = filled ? sinceFilled_.elapsed() >= kSettleMs : rows == 0 && sinceShown_.elapsed() >= kReadingLimitMs;
  if (!settled) return;
  timer_.stop();
  Inspect(*dialog);
  dialog->reject();
}

void FileDialogProbe::Inspect(QFileDialog& dialog) {
  look_.seen = true;
  look_.size = dialog.size();
  const auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) {
    look_.cutColumns << QStringLiteral("(no detail view)");
    return;
  }
  const QHeaderView* header = view->header();
  const int visibleWidth = view->viewport()->width();
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    const int left = header->sectionViewportPosition(column);
    const int width = header->sectionSize(column);
    const int shown = column == 0 ? 0 : WidestCell(*view, column);  // names may be any length
    if (left < 0 || left + width > visibleWidth || width < header->sectionSizeHint(column) || width < shown)
      look_.cutColumns << view->model()->headerData(column, Qt::Horizontal).toString();
  }
}

}  // namespace test_support
