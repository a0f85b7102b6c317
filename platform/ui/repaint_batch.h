// Repaints held together so that they reach the display in one flush.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class CWnd;

// While one lives, the immediate repaints asked for in a top-level window or its children do
// not paint at once: they wait for the window's next paint pass (an immediate repaint after the
// batch, else the event loop's), so changes made together reach the display in one flush.
class CRepaintBatch : public QObject {
 public:
  explicit CRepaintBatch(CWnd& window);
  ~CRepaintBatch() override;
  CRepaintBatch(const CRepaintBatch&) = delete;
  CRepaintBatch& operator=(const CRepaintBatch&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  bool held_ = false;  // a paint pass was asked for and held
};
