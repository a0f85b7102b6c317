// Planted race: a worker thread fills a buffer of ours that the main thread copies through a
// library call, with nothing ordering the two: Qt's QByteArray copy (argument "qt") or FFmpeg's
// copy of a packet that does not own its data (argument "ffmpeg"). The copy itself runs
// inside the library, so a suppression that names the library would hide it; the TSan pass
// must report it.
#include <QCoreApplication>
#include <QTimer>

extern "C" {
#include <libavcodec/packet.h>
}

#include <chrono>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <thread>

namespace {

char g_buffer[4096];

// Byte by byte through a volatile pointer: the compiler turns neither into a block fill that
// the sanitizer would not see.
[[gnu::noinline]] void FillFromWorker() {
  volatile char* bytes = g_buffer;
  for (int i = 1; i <= 200; ++i) {
    for (std::size_t j = 0; j < sizeof g_buffer; ++j) bytes[j] = static_cast<char>(i + j);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

[[gnu::noinline]] void CopyThroughQt() {
  const QByteArray copy(g_buffer, sizeof g_buffer);
  std::printf("copied %d bytes, first %d\n", static_cast<int>(copy.size()), copy.at(0));
}

[[gnu::noinline]] void CopyThroughFfmpeg() {
  AVPacket borrowed{};
  borrowed.data = reinterpret_cast<std::uint8_t*>(g_buffer);
  borrowed.size = sizeof g_buffer;
  AVPacket* owned = av_packet_alloc();
  if (owned != nullptr && av_packet_ref(owned, &borrowed) == 0)
    std::printf("copied %d bytes, first %d\n", owned->size, owned->data[0]);
  av_packet_free(&owned);
}

}  // namespace

int main(int argc, char** argv) {
  const bool ffmpeg = argc > 1 && std::string_view(argv[1]) == "ffmpeg";
  QCoreApplication app(argc, argv);
  std::thread worker(FillFromWorker);
  QTimer::singleShot(50, &app, [&app, ffmpeg] {
    if (ffmpeg)
      CopyThroughFfmpeg();
    else
      CopyThroughQt();
    app.quit();
  });
  const int result = app.exec();
  worker.join();
  return result;
}
