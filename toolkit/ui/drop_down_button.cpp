/*
 * Draws the arrow part of a drop-down button as a child widget pinned to the button's right edge.
 * The child lets mouse events through to the button and watches the button's resize events to keep
 * its place. It paints an etched divider and the style's down arrow in the button's palette.
 */
#include "toolkit/ui/drop_down_button.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace toolkit {
namespace {

class DropDownArrowPart : public QWidget {
 public:
  explicit DropDownArrowPart(QWidget* button) : QWidget(button) {
    setObjectName(QStringLiteral("dropDownArrow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);  // a press on the arrow presses the button
    // This filter is the only way resize events reach Place; without it the part stays where it
    // was first put.
    button->installEventFilter(this);
    Place();
    show();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPalette& colours = parentWidget()->palette();
    // The margin is a quarter of the height, capped at 4: a height of 24 gives 4, a height of 12
    // gives 3.
    const int margin = std::min(4, height() / 4);
    // An etched line between the face and the arrow part.
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(0, margin, 0, height() - margin - 1);
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(1, margin, 1, height() - margin - 1);
    QStyleOption option;
    option.initFrom(parentWidget());
    // An 8-pixel-high arrow box, centred vertically, starting 3 pixels right of the divider.
    option.rect = QRect(3, (height() - 8) / 2, width() - 7, 8);
    parentWidget()->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, parentWidget());
  }

 private:
  void Place() {
    const QWidget* button = parentWidget();
    // Inset 2 pixels from the right, top and bottom edges; the height is clamped to 0 for buttons
    // less than 4 pixels tall.
    setGeometry(button->width() - kDropDownArrowWidth - 2, 2, kDropDownArrowWidth, std::max(0, button->height() - 4));
  }
};

}  // namespace

// A null button gives null. The part is a Qt child of the button and is deleted with it.
QWidget* AddDropDownArrow(QWidget* button) { return button ? new DropDownArrowPart(button) : nullptr; }

}  // namespace toolkit
