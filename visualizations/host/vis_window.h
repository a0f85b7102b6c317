// A window that shows a plug-in's frames live at the window's size.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "visualizations/host/host_session.h"

namespace vishost {
class CVisWindow final : public QWidget {
 public:
  CVisWindow(CHostSession& session, double framesPerSecond);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Tick();

  CHostSession& session_;
  QTimer timer_;
};
}  // namespace vishost
