/*
 * Turns template controls into Qt widgets and places them, converting dialog units to pixels with
 * the fixed base units. MakeTemplateWidget picks one widget class per ControlKind and then hands
 * the widget to PlaceTemplateWidget, which sets its font, geometry, visibility, enabled state and
 * controlId property.
 */
#include "platform/ui/dialog_template.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "platform/ui/gdi.h"
#include "platform/ui/list_ctrl.h"

// Each part is converted on its own with truncation: x 10 and cx 40 give left 15 and right 75,
// while x 1 and cx 1 give right 2, although 2 units alone convert to 3.
RECT DialogUnitsToPixels(int x, int y, int cx, int cy) {
  const int left = DluToPixelsX(x), top = DluToPixelsY(y);
  return RECT{left, top, left + DluToPixelsX(cx), top + DluToPixelsY(cy)};
}

namespace platform::ui {

QWidget* MakeTemplateWidget(const DialogControl& c, QWidget* parent) {
  const QString text = QString::fromStdString(c.text);
  QWidget* w = nullptr;
  switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
      auto* b = new QPushButton(text, parent);
      b->setDefault(c.kind == ControlKind::DefPushButton);
      // autoDefault is off, so a button does not become the default just by taking the focus.
      b->setAutoDefault(false);
      w = b;
      break;
    }
    // An owner-drawn button gets a bare widget with no text or drawing of its own.
    case ControlKind::OwnerDrawButton: w = new QWidget(parent); break;
    case ControlKind::CheckBox: w = new QCheckBox(text, parent); break;
    case ControlKind::RadioButton: w = new QRadioButton(text, parent); break;
    case ControlKind::Text:
    case ControlKind::CenterText:
    case ControlKind::RightText: {
      auto* l = new QLabel(text, parent);
      l->setAlignment((c.kind == ControlKind::CenterText ? Qt::AlignHCenter
                       : c.kind == ControlKind::RightText ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
      l->setWordWrap(true);
      w = l;
      break;
    }
    case ControlKind::Frame: {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::Box);
      f->setFrameShadow(QFrame::Sunken);
      w = f;
      break;
    }
    case ControlKind::EtchedLine: {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::HLine);
      f->setFrameShadow(QFrame::Sunken);
      w = f;
      break;
    }
    case ControlKind::Picture: w = new QLabel(parent); break;
    case ControlKind::Edit: {
      auto* e = new QLineEdit(text, parent);
      e->setReadOnly(c.style & CS_READONLY);
      w = e;
      break;
    }
    case ControlKind::MultiLineEdit: {
      auto* e = new QPlainTextEdit(text, parent);
      e->setReadOnly(c.style & CS_READONLY);
      // CDialog::OnDialogKey reads this property and leaves Return to an edit that has it set.
      e->setProperty("wantReturn", (c.style & CS_WANTRETURN) != 0);
      w = e;
      break;
    }
    case ControlKind::ListBox: w = new QListWidget(parent); break;
    case ControlKind::ComboBox: {
      auto* box = new QComboBox(parent);
      // ComboBox lets the user type; DropList only lets the user choose.
      box->setEditable(true);
      w = box;
      break;
    }
    case ControlKind::DropList: w = new QComboBox(parent); break;
    case ControlKind::TreeView: {
      auto* tree = new QTreeWidget(parent);
      tree->setHeaderHidden(true);
      w = tree;
      break;
    }
    case ControlKind::ListView: w = MakeListViewWidget(parent); break;
    case ControlKind::Progress: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);  // a progress bar is only the bar; dialogs show their own numbers
      w = bar;
      break;
    }
    case ControlKind::Trackbar: w = new QWidget(parent); break;
    case ControlKind::Spin: w = new QSpinBox(parent); break;
    case ControlKind::GroupBox: w = new QGroupBox(text, parent); break;
  }
  PlaceTemplateWidget(w, c);
  return w;
}

void PlaceTemplateWidget(QWidget* w, const DialogControl& c) {
  w->setFont(DefaultGuiFont());
  w->setGeometry(ToQRect(DialogUnitsToPixels(c.x, c.y, c.cx, c.cy)));
  // A combo box's height in a template includes its drop-down list; the box itself is one line.
  if (c.kind == ControlKind::ComboBox || c.kind == ControlKind::DropList)
    w->resize(w->width(), std::min(w->height(), w->sizeHint().height()));
  if (c.style & CS_HIDDEN) w->hide();
  else w->show();
  if (c.style & CS_DISABLED) w->setEnabled(false);
  w->setProperty("controlId", c.id);
}

}  // namespace platform::ui
