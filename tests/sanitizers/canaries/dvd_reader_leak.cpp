// Planted leak: a DVD reader opened and never closed. The ASan pass's LeakSanitizer must
// report it.
#include <dvdread/dvd_reader.h>

#include <cstdio>
#include <thread>

#include "platform/disc/disc_library_log.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <DVD folder or image>\n", argv[0]);
    return 2;
  }
  bool opened = false;
  // On a thread of its own, so no stack the leak check scans still holds the reader.
  std::thread([&] { opened = DVDOpen2(nullptr, platform::disc::DvdReadLogger(), argv[1]) != nullptr; }).join();
  return opened ? 0 : 2;
}
