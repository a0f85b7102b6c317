// A stand-in encoder library for the component's tests: it records the items it is given
// and answers with the version and processor units the test chose. Built twice: complete,
// and without MPGE_getVersion.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "ripper/encoder/mpge_api.h"

namespace {
std::mutex mutex;
std::vector<unsigned> items;
std::vector<uintptr_t> values;
unsigned version = 0x0230;
unsigned units = 0x2E;
int detectResult = 0;
}  // namespace

MPGE_EXPORT void FakeEncoderSetup(unsigned versionCode, unsigned unitBits, int detect) {
  std::lock_guard lock(mutex);
  version = versionCode;
  units = unitBits;
  detectResult = detect;
  items.clear();
  values.clear();
}

MPGE_EXPORT int FakeEncoderItems(unsigned* outItems, uintptr_t* outValues, int room) {
  std::lock_guard lock(mutex);
  const int count = static_cast<int>(items.size());
  for (int i = 0; i < count && i < room; ++i) {
    outItems[i] = items[i];
    outValues[i] = values[i];
  }
  return count;
}

int MPGE_initializeWork() {
  std::lock_guard lock(mutex);
  items.clear();
  values.clear();
  return 0;
}
int MPGE_setConfigure(unsigned item, uintptr_t value, uintptr_t) {
  std::lock_guard lock(mutex);
  items.push_back(item);
  values.push_back(value);
  return 0;
}
int MPGE_getConfigure(unsigned, void* answer) {
  const uint32_t frames = 1000;
  std::memcpy(answer, &frames, sizeof frames);
  return 0;
}
int MPGE_detectConfigure() { return detectResult; }
int MPGE_processFrame() {
  usleep(200);  // an encoder never finishes instantly
  return 0;
}
int MPGE_closeCoder() { return 0; }
int MPGE_endCoder() { return 0; }
int MPGE_getUnitStates(unsigned* out) {
  *out = units;
  return 0;
}
#ifndef FAKE_WITHOUT_VERSION
int MPGE_getVersion(unsigned* code, char* text) {
  *code = version;
  std::strcpy(text, "fake");
  return 0;
}
#endif
