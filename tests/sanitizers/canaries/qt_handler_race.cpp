// Planted race: a worker thread writes an int that a timer handler run by Qt's event loop
// reads, with nothing ordering the two. The TSan pass must report it.
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

int g_progress = 0;

void WriteFromWorker() {
  for (int i = 1; i <= 200; ++i) {
    g_progress = i;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

[[gnu::noinline]] void ReadInTimerHandler() { std::printf("progress %d\n", g_progress); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::thread worker(WriteFromWorker);
  QTimer::singleShot(50, &app, [&app] {
    ReadInTimerHandler();
    app.quit();
  });
  const int result = app.exec();
  worker.join();
  return result;
}
