// The arrow part of a drop-down button: a push button that opens a menu shows a separated
// down arrow at its right end. The button's click (on either part) opens the menu.
#pragma once

class QWidget;

namespace toolkit {

inline constexpr int kDropDownArrowWidth = 16;

// Adds the arrow part to `button` (it follows the button's size and enabled state); returns it.
QWidget* AddDropDownArrow(QWidget* button);

}  // namespace toolkit
