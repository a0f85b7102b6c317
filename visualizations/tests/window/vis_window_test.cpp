// The host's live window: frames appear at the window's size and clicks reach the plug-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include "visualizations/host/plugin_library.h"
#include "visualizations/host/vis_window.h"
#include "visualizations/tests/host_test_paths.h"

namespace vishost {
namespace {
// Counts the pixels whose red, green or blue bits are not all zero, ignoring the alpha byte.
std::size_t LitPixels(const QImage& image) {
  std::size_t lit = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
  return lit;
}

TEST(VisWindow, ShowsFramesAtItsOwnSize) {
  int argc = 1;
  char name[] = "vis_window_tests";
  char* argv[] = {name, nullptr};
  // With a last argument of 0, a QT_QPA_PLATFORM already set in the environment is kept.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // unless the run names another
  QApplication app(argc, argv);
  CPluginLibrary library;
  ASSERT_TRUE(library.Load(testing::ProgramFolder() / "visualizations" / "Zirkalon.so")) << library.Error();
  SessionOptions options;
  options.width = 200;
  options.height = 150;
  // The session is opened at 200 × 150. The checks below require it to take on the window's 240 ×
  // 180 once frames are drawn.
  CHostSession session(library.Create(), MakeSignal(SignalKind::Music), options);
  CVisWindow window(session, 100.0);
  window.resize(240, 180);
  window.show();
  QElapsedTimer clock;
  clock.start();
  // Events are pumped in 20 ms slices until 10 frames have been rendered, or until 5 s have passed
  // so the test cannot hang.
  while (session.FramesRendered() < 10 && clock.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  ASSERT_GE(session.FramesRendered(), 10);
  EXPECT_EQ(session.Width(), 240);
  EXPECT_EQ(session.Height(), 180);
  // grab() renders the widget into a pixmap, which works on the offscreen platform too.
  const QImage shot = window.grab().toImage();
  EXPECT_GT(LitPixels(shot), 500u);
}
}  // namespace
}  // namespace vishost
