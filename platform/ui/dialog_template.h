// Dialog templates as C++ tables: controls with ids and geometry in dialog units.
// Dialog units convert with fixed base units of the 9-point CJK dialog font, so layouts
// do not depend on the installed font.
#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "platform/base/win_types.h"

enum class ControlKind {
  PushButton,
  DefPushButton,
  CheckBox,
  RadioButton,
  OwnerDrawButton,
  Text,         // static text, left-aligned
  CenterText,
  RightText,
  Frame,        // a hidden or etched frame used as a marker
  EtchedLine,   // horizontal etched line
  Picture,
  Edit,
  MultiLineEdit,
  ListBox,
  ComboBox,
  DropList,
  TreeView,
  ListView,
  Progress,
  Trackbar,
  Spin,
  GroupBox,
};

// Style bits a template may give a control beyond its kind.
constexpr UINT CS_HIDDEN = 0x1;
constexpr UINT CS_DISABLED = 0x2;
constexpr UINT CS_READONLY = 0x4;
constexpr UINT CS_WANTRETURN = 0x8;
constexpr UINT CS_TABSTOP = 0x10;
constexpr UINT CS_VERTICAL = 0x20;  // a vertical track bar

struct DialogControl {
  ControlKind kind = ControlKind::Text;
  int id = 0;
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  UINT style = 0;
};

// Dialog styles.
constexpr UINT DS_NOCAPTION = 0x1;  // no caption or frame: a skinned window
constexpr UINT DS_PIXELS = 0x2;     // the template's sizes and control geometry are pixels

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int cx = 0, cy = 0;  // dialog units (pixels with DS_PIXELS)
  std::vector<DialogControl> controls;
  UINT style = 0;
  int menu = 0;  // MENU table shown as the dialog's menu bar (0: none)
};

// Fixed dialog base units (pixels per 4 horizontal and per 8 vertical dialog units).
constexpr int kDialogBaseX = 6;
constexpr int kDialogBaseY = 12;
constexpr int DluToPixelsX(int units) { return units * kDialogBaseX / 4; }
constexpr int DluToPixelsY(int units) { return units * kDialogBaseY / 8; }
RECT DialogUnitsToPixels(int x, int y, int cx, int cy);

namespace platform::ui {
// The Qt widget a control kind stands for, placed by the template geometry.
QWidget* MakeTemplateWidget(const DialogControl& control, QWidget* parent);
// Gives a widget made for a template control its font, geometry, visibility, state and id.
void PlaceTemplateWidget(QWidget* widget, const DialogControl& control);
}  // namespace platform::ui
