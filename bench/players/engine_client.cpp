// A client of libVPlayer.so alone, as a program built apart from the engine uses it: it loads
// the library, opens the file, plays it without a video window (no Qt application, so no
// window is ever made) and asks for the position once a second, until it is ended or the file
// ends.
//
//   bench_engine_client LIBRARY FILE
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/interface/ivm_player.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIBRARY FILE\n", argv[0]);
    return 1;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  using Create = HRESULT (*)(IVMPlayer**);
  const auto create = reinterpret_cast<Create>(dlsym(library, "CreateVMPlayer"));
  IVMPlayer* player = nullptr;
  if (create == nullptr || create(&player) != 0 || player == nullptr) return 1;
  const std::string address = std::string("file:") + argv[2];
  if (player->Open(address.c_str()) != kPlayerOk || player->Play(0) != kPlayerOk) return 1;
  for (int state = kStatePlaying; state == kStatePlaying || state == kStatePaused;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int position = 0;
    player->GetPosition(&position);
    player->GetState(&state);
  }
  player->Close(0);
  player->Release();
  return 0;
}
