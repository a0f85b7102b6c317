// CreateVMPlayer when memory runs out: every allocation of the calling thread from the
// n-th on fails, for each n until creation needs no more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/interface/ivm_player.h"
#include "engine/interface/player_types.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {
thread_local long allocationsLeft = -1;  // -1: no failures

void* Allocate(std::size_t size) {
  if (allocationsLeft == 0) throw std::bad_alloc();
  if (allocationsLeft > 0) --allocationsLeft;
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {
TEST(CreateVMPlayerOutOfMemory, ReportsOutOfMemoryAndRemembersNothing) {
  disc_test::ScopedDriveSettings settings;
  int failures = 0;
  for (long n = 0; n < 10000; ++n) {
    IVMPlayer* engine = reinterpret_cast<IVMPlayer*>(0x1);
    allocationsLeft = n;
    HRESULT result = E_FAIL;
    try {
      result = CreateVMPlayer(&engine);
    } catch (...) {
      allocationsLeft = -1;
      FAIL() << "an exception left CreateVMPlayer when allocation " << n << " failed";
    }
    allocationsLeft = -1;
    if (result == E_OUTOFMEMORY) {
      ++failures;
      EXPECT_EQ(engine, nullptr);
      continue;
    }
    // Creation went through: the engine works and was the only one made.
    ASSERT_EQ(result, S_OK) << n;
    ASSERT_NE(engine, nullptr);
    int state = 0;
    EXPECT_EQ(engine->GetState(&state), 0);
    EXPECT_EQ(state, kStateNoMedia);
    EXPECT_EQ(engine->Release(), 0u);
    break;
  }
  EXPECT_GT(failures, 0) << "creation never allocated";
}
}  // namespace
