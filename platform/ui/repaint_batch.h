// Repaints held together so that they reach the display in one flush.
#pragma once

#include <QPointer>
#include <QWidget>

class CWnd;

// While one lives, immediate repaints asked for in a top-level window or its children wait for
// the window's next paint pass (an immediate repaint after the batch, else the event loop's), so
// changes made together reach the display in one flush.
class CRepaintBatch {
 public:
  explicit CRepaintBatch(CWnd& window);
  ~CRepaintBatch();
  CRepaintBatch(const CRepaintBatch&) = delete;
  CRepaintBatch& operator=(const CRepaintBatch&) = delete;

 private:
  QPointer<QWidget> window_;
  bool outermost_ = false;
};
