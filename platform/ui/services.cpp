#include "platform/ui/services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QUrl>

#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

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

int QtMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  if (auto answer = AutomaticAnswer(text, caption, type)) return *answer;
  EnsureApplication();
  QMessageBox box(OwnerWidget(owner));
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
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  const int clicked = box.exec();
  // Closed without a button (the session ends): the answer that changes least.
  if (!box.clickedButton()) {
    if ((type & 0x0F) == MB_YESNO) return IDNO;
    return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
  }
  switch (clicked) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
  }
}

UiServices QtServices() {
  UiServices s;
  s.messageBox = QtMessageBox;
  s.openFiles = [](const FileDialogRequest& r) {
    EnsureApplication();
    std::vector<std::string> out;
    const QString title = QString::fromStdString(r.title), start = QString::fromStdString(r.initialPath),
                  filter = QString::fromStdString(r.filter);
    if (r.multiple) {
      for (const QString& f : QFileDialog::getOpenFileNames(OwnerWidget(r.owner), title, start, filter))
        out.push_back(f.toStdString());
    } else {
      const QString f = QFileDialog::getOpenFileName(OwnerWidget(r.owner), title, start, filter);
      if (!f.isEmpty()) out.push_back(f.toStdString());
    }
    return out;
  };
  s.saveFile = [](const FileDialogRequest& r) -> std::optional<std::string> {
    EnsureApplication();
    const QString f = QFileDialog::getSaveFileName(OwnerWidget(r.owner), QString::fromStdString(r.title),
                                                   QString::fromStdString(r.initialPath),
                                                   QString::fromStdString(r.filter), nullptr,
                                                   r.confirmOverwrite ? QFileDialog::Options()
                                                                      : QFileDialog::DontConfirmOverwrite);
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
  };
  s.pickFolder = [](HWND owner, const std::string& title, const std::string& start) -> std::optional<std::string> {
    EnsureApplication();
    const QString f = QFileDialog::getExistingDirectory(OwnerWidget(owner), QString::fromStdString(title),
                                                        QString::fromStdString(start));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
  };
  s.pickColour = [](HWND owner, COLORREF initial) -> std::optional<COLORREF> {
    EnsureApplication();
    const QColor c = QColorDialog::getColor(ToQColor(initial), OwnerWidget(owner));
    if (!c.isValid()) return std::nullopt;
    return FromQColor(c);
  };
  s.pickFont = [](HWND owner, const QFont& initial) -> std::optional<QFont> {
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

}  // namespace platform::ui

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  return platform::ui::Services().messageBox(owner, text, caption, type);
}
