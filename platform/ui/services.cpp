#include "platform/ui/services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "platform/ui/win_app.h"

namespace platform::ui {
namespace {
QWidget* OwnerWidget(HWND owner) {
  CWnd* wnd = FindFrameworkWindow(owner);
  return wnd ? wnd->Widget() : nullptr;
}

// $MORVANE_MESSAGEBOX_ANSWER answers boxes without showing them (tests and their child
// processes): a comma-separated list of IDOK, IDYES... numbers used in turn, the last one
// for every box after it. $MORVANE_MESSAGEBOX_LOG names a file that gets one line per box:
// type, caption, text (line breaks as \n) and answer, separated by tabs.
std::optional<int> AutomaticAnswer(const std::string& text, const std::string& caption, UINT type) {
  const char* answers = std::getenv("MORVANE_MESSAGEBOX_ANSWER");
  if (!answers || !*answers) return std::nullopt;
  static std::mutex mutex;
  static int asked = 0;
  std::lock_guard lock(mutex);
  std::vector<int> list;
  for (const char* p = answers; *p;) {
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (end == p) break;
    list.push_back(static_cast<int>(value));
    p = *end == ',' ? end + 1 : end;
    if (*end != ',') break;
  }
  const int answer = list.empty() ? IDOK : list[std::min<std::size_t>(asked, list.size() - 1)];
  ++asked;
  if (const char* log = std::getenv("MORVANE_MESSAGEBOX_LOG"); log && *log) {
    std::string flat = text;
    for (std::size_t at = flat.find('\n'); at != std::string::npos; at = flat.find('\n', at + 2)) flat.replace(at, 1, "\\n");
    if (std::FILE* file = std::fopen(log, "a")) {
      std::fprintf(file, "%u\t%s\t%s\t%d\n", type, caption.c_str(), flat.c_str(), answer);
      std::fclose(file);
    }
  }
  return answer;
}

// The answer of a box closed without a button (the session ends): the one that changes least.
int MostCarefulAnswer(UINT type) {
  if ((type & 0x0F) == MB_YESNO) return IDNO;
  return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
}

// A box stands over its owner's window. An owner not on the screen (a dialog still being
// set up) hands that to the nearest window up its chain that is, else to the active window;
// a box over a window that was never placed would sit in the screen's corner.
QWidget* BoxOwner(HWND owner) {
  QWidget* widget = OwnerWidget(owner);
  for (QWidget* window = widget ? widget->window() : nullptr; window != nullptr;
       window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
    if (window->isVisible()) return window;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return widget;
}

int QtMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  if (auto answer = AutomaticAnswer(text, caption, type)) return *answer;
  if (IsSessionEnding()) return MostCarefulAnswer(type);
  EnsureApplication();
  QMessageBox box(BoxOwner(owner));
  box.setText(QString::fromStdString(text));
  box.setWindowTitle(QString::fromStdString(caption));
  switch (type & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  switch (type & 0x0F) {
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_RETRYCANCEL: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  if (type & MB_DEFBUTTON2) {
    const QList<QAbstractButton*> buttons = box.buttons();
    if (buttons.size() >= 2) box.setDefaultButton(qobject_cast<QPushButton*>(buttons[1]));
  }
  const int clicked = box.exec();
  if (!box.clickedButton()) return MostCarefulAnswer(type);
  switch (clicked) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Retry: return IDRETRY;
    default: return IDOK;
  }
}

// The chosen paths; none when the dialog was cancelled.
QStringList RunFileDialog(QFileDialog& dialog) {
  if (IsSessionEnding()) return {};
  FitFileDialog(dialog);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

UiServices QtServices() {
  UiServices s;
  s.messageBox = QtMessageBox;
  s.openFiles = [](const FileDialogRequest& r) {
    EnsureApplication();
    QFileDialog dialog(OwnerWidget(r.owner), QString::fromStdString(r.title), QString::fromStdString(r.initialPath),
                       QString::fromStdString(r.filter));
    dialog.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    std::vector<std::string> out;
    for (const QString& f : RunFileDialog(dialog)) out.push_back(f.toStdString());
    return out;
  };
  s.saveFile = [](const FileDialogRequest& r) -> std::optional<std::string> {
    EnsureApplication();
    QFileDialog dialog(OwnerWidget(r.owner), QString::fromStdString(r.title), QString::fromStdString(r.initialPath),
                       QString::fromStdString(r.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
    const QStringList chosen = RunFileDialog(dialog);
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return chosen.first().toStdString();
  };
  s.pickFolder = [](HWND owner, const std::string& title, const std::string& start) -> std::optional<std::string> {
    EnsureApplication();
    QFileDialog dialog(OwnerWidget(owner), QString::fromStdString(title), QString::fromStdString(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const QStringList chosen = RunFileDialog(dialog);
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return chosen.first().toStdString();
  };
  s.pickColour = [](HWND owner, COLORREF initial) -> std::optional<COLORREF> {
    if (IsSessionEnding()) return std::nullopt;
    EnsureApplication();
    const QColor c = QColorDialog::getColor(ToQColor(initial), OwnerWidget(owner));
    if (!c.isValid()) return std::nullopt;
    return FromQColor(c);
  };
  s.pickFont = [](HWND owner, const QFont& initial) -> std::optional<QFont> {
    if (IsSessionEnding()) return std::nullopt;
    EnsureApplication();
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, OwnerWidget(owner));
    if (!ok) return std::nullopt;
    return font;
  };
  s.openUrl = [](const std::string& target) {
    EnsureApplication();
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(target)));
  };
  return s;
}
}  // namespace

UiServices& Services() {
  static UiServices services = QtServices();
  return services;
}

void ResetServices() { Services() = QtServices(); }

namespace {
// The widest text the detail view's size column can show in `view`'s font: the largest count
// of each unit ("1,023 bytes", "1,024.00 KiB", ...), whatever the folder holds.
int WidestSizeText(const QTreeView& view) {
  const QFontMetrics metrics(view.font());
  int widest = 0;
  for (const QLocale& locale : {QLocale(), QLocale::system()}) {
    for (int unit = 1; unit <= 6; ++unit) {  // up to EiB
      const qint64 largest = (qint64(1) << (10 * unit)) - 1;
      widest = std::max(widest, metrics.horizontalAdvance(locale.formattedDataSize(largest)));
    }
  }
  // The item delegate's text margins and the focus frame, as its size hint adds them.
  const int frame = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  return widest + 2 * frame + 4;
}
}  // namespace

void FitFileDialog(QFileDialog& dialog) {
  // Type and date as wide as what they show (the date's width depends on the locale); size as
  // wide as any size text, since sizes arrive after the names and only some rows would be
  // measured; the name takes the rest of the detail view.
  if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    for (int column = 0; column < header->count(); ++column)
      header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    constexpr int kSizeColumn = 1;
    if (header->count() > kSizeColumn) {
      header->setSectionResizeMode(kSizeColumn, QHeaderView::Fixed);
      header->resizeSection(kSizeColumn, std::max(header->sectionSizeHint(kSizeColumn), WidestSizeText(*view)));
    }
  }
  QSize size = dialog.sizeHint().expandedTo(QSize(800, 500));
  if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableGeometry().size());
  dialog.resize(size);
}

}  // namespace platform::ui

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  return platform::ui::Services().messageBox(owner, text, caption, type);
}
