#include "platform/ui/repaint_batch.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/ui/window.h"

// An immediate repaint marks its area dirty and sends the top-level window an update request,
// which paints every dirty area and flushes. Holding that request leaves the areas dirty for
// the next pass.
CRepaintBatch::CRepaintBatch(CWnd& window) {
  QWidget* widget = window.Widget();
  if (widget == nullptr) return;
  window_ = widget->window();
  window_->installEventFilter(this);
}

CRepaintBatch::~CRepaintBatch() {
  if (!window_) return;
  window_->removeEventFilter(this);
  // Nothing else may ask for a pass: the event loop makes one, which finds the areas already
  // painted when a repaint came first.
  if (held_) QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool CRepaintBatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::UpdateRequest) return false;
  held_ = true;
  return true;
}
