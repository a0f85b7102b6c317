/*
 * Draws one window's area into its top-level backing store and flushes only that region to the
 * screen, with no paint event.
 */
#include "platform/ui/direct_paint.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace platform::ui {

bool PaintDirect(CWnd& window, const RECT& area, const std::function<void(QPainter&)>& paint) {
  QWidget* widget = window.Widget();
  if (widget == nullptr || !widget->isVisible()) return false;
  QWidget* top = widget->window();
  QWindow* handle = top->windowHandle();
  QBackingStore* store = top->backingStore();
  if (handle == nullptr || !handle->isExposed() || store == nullptr || store->paintDevice() == nullptr ||
      store->paintDevice()->devType() != QInternal::Image)
    return false;
  const QPoint offset = widget->mapTo(top, QPoint(0, 0));
  // The area is cut to the widget: left 0 and right 500 on a widget 300 wide paints 300 pixels,
  // and no overlap returns true with nothing drawn.
  const QRect rect = QRect(area.left, area.top, area.right - area.left, area.bottom - area.top) & widget->rect();
  if (rect.isEmpty()) return true;
  const QRegion region(rect.translated(offset));
  store->beginPaint(region);
  {
    QPainter painter(store->paintDevice());
    painter.setClipRegion(region);
    // The translation lets paint use the widget's own coordinates inside the top-level store.
    painter.translate(offset);
    paint(painter);
  }
  store->endPaint();
  store->flush(region, handle);
  return true;
}

}  // namespace platform::ui
