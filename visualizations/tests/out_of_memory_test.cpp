// Allocation failures: the plug-ins answer with their failure results and keep no
// half-built state; no exception leaves them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

#include "visualizations/quendrix/nebula_vis.h"
#include "visualizations/quendrix/warp_map.h"
#include "visualizations/tests/audio_blocks.h"
#include "visualizations/tests/frame_buffer.h"
#include "visualizations/zirkalon/zirkalon_scene.h"
#include "visualizations/zirkalon/zirkalon_vis.h"

namespace {
// Allocations whose size falls in [gFailFrom, gFailTo] fail while a guard is active.
std::atomic<std::size_t> gFailFrom{std::numeric_limits<std::size_t>::max()};
// With gFailFrom at its maximum and gFailTo at 0 the range is empty, so no allocation fails while
// no guard is active.
std::atomic<std::size_t> gFailTo{0};

// Both ends are inclusive; for example, a range from 4000 to 4000 fails only requests of exactly
// 4000 bytes.
bool ShouldFail(std::size_t size) { return size >= gFailFrom && size <= gFailTo; }

// A zero-byte request asks malloc for 1 byte, because malloc(0) may return null and that would
// look like a failure.
void* Allocate(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }
}  // namespace

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  // A size inside the failing range, or a null result from malloc, throws std::bad_alloc.
  if (!ShouldFail(size))
    if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
// Array new goes through scalar new, so the same failing range applies to both.
void* operator new[](std::size_t size) { return ::operator new(size); }
// The nothrow forms return null in the same cases where the throwing forms would throw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return ShouldFail(size) ? nullptr : Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ShouldFail(size) ? nullptr : Allocate(size); }
// Every delete form calls free to match malloc; the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
using vis::testing::FrameBuffer;
using vis::testing::LoudBlock;

class FailingAllocations {
 public:
  // The upper end is set before the lower end. gFailFrom still holds its maximum while gFailTo
  // changes, so the range stays empty until both ends are in place. With the default upper end,
  // every request of at least from bytes fails.
  FailingAllocations(std::size_t from, std::size_t to = std::numeric_limits<std::size_t>::max()) {
    gFailTo = to;
    gFailFrom = from;
  }
  ~FailingAllocations() {
    // Resetting the lower end first empties the range at once, before the upper end changes.
    gFailFrom = std::numeric_limits<std::size_t>::max();
    gFailTo = 0;
  }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

TEST(OutOfMemory, QuendrixInitAnswersOutOfMemoryAndRendersNothing) {
  IVisualization* object = nullptr;
  ASSERT_EQ(quendrix::CreateNebula(&object), S_OK);
  {
    // The renderer object itself fits; its random table and particle pool do not.
    FailingAllocations guard(64 * 1024);
    // The guard fails every request of 64 KiB or more, and Init answers E_OUTOFMEMORY.
    EXPECT_EQ(object->Init(0), E_OUTOFMEMORY);
  }
  FrameBuffer f(40, 30, false, 0x00112233);
  const VisData loud = LoudBlock(255);
  EXPECT_EQ(object->Render(f.Pointer(), 40, 30, f.Pitch(), 32, &loud), S_OK);
  // All 1200 pixels still hold the non-zero fill colour, so Render drew nothing after the failed
  // Init.
  EXPECT_EQ(f.LitPixels(), 40u * 30u);
  EXPECT_EQ(f.At(20, 15), 0x112233u);
  EXPECT_EQ(object->Init(0), S_OK) << "a later Init with memory works";
  EXPECT_EQ(object->Render(f.Pointer(), 40, 30, f.Pitch(), 32, &loud), S_OK);
  EXPECT_EQ(object->Release(), 0u);
}

TEST(OutOfMemory, ZirkalonWithoutItsGlowTableFailsEveryFrameAndDrawsNothing) {
  IVisualization* object = nullptr;
  ASSERT_EQ(zirkalon::CreateZirkalon(&object), S_OK);
  FrameBuffer f(40, 30, false, 0x00445566);
  const VisData loud = LoudBlock(255);
  {
    // Every request of 60 KiB or more fails during this first frame.
    FailingAllocations guard(60 * 1024);  // the 64 KB glow table
    EXPECT_EQ(object->Render(f.Pointer(), 40, 30, f.Pitch(), 32, &loud), E_FAIL);
  }
  // Render keeps answering E_FAIL after the guard has ended, so later frames do not make the glow
  // table again.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(object->Render(f.Pointer(), 40, 30, f.Pitch(), 32, &loud), E_FAIL);
  EXPECT_EQ(f.At(20, 15), 0x445566u);
  EXPECT_EQ(f.LitPixels(), 40u * 30u);
  EXPECT_EQ(object->Release(), 0u);
}

TEST(OutOfMemory, ZirkalonSceneThatCannotBeMadeFailsTheFrameAndIsMadeLater) {
  IVisualization* object = nullptr;
  ASSERT_EQ(zirkalon::CreateZirkalon(&object), S_OK);
  FrameBuffer f(40, 30, false, 0x00445566);
  const VisData loud = LoudBlock(255);
  {
    // Only a request of exactly the scene's size fails, so the other allocations of the frame go
    // through.
    FailingAllocations guard(sizeof(zirkalon::ZirkalonScene), sizeof(zirkalon::ZirkalonScene));
    EXPECT_EQ(object->Render(f.Pointer(), 40, 30, f.Pitch(), 32, &loud), E_FAIL);
  }
  EXPECT_EQ(f.At(20, 15), 0x445566u);
  // The next frame, without a guard, makes the scene. Fewer than 1200 lit pixels show that the
  // fill was replaced.
  EXPECT_EQ(object->Render(f.Pointer(), 40, 30, f.Pitch(), 32, &loud), S_OK);
  EXPECT_LT(f.LitPixels(), 40u * 30u) << "the frame was cleared and drawn";
  EXPECT_EQ(object->Release(), 0u);
}

TEST(OutOfMemory, WarpMapThatCannotBeFinishedLeavesNoMap) {
  // 1000 x 2: the three arrays hold 16000 bytes each; the swirl's two column tables
  // (4000 bytes each) are what fails.
  quendrix::CNebulaRandom random(4);
  quendrix::CWarpMap map;
  map.SetType(quendrix::WarpType::Rise);
  {
    FailingAllocations guard(4000, 4000);
    // Build returns false and Exists is false, even though the three arrays of 16000 bytes were
    // allocated, so a failed build keeps no map.
    EXPECT_FALSE(map.Build(1000, 2, random));
    EXPECT_FALSE(map.Exists());
  }
  ASSERT_TRUE(map.Build(1000, 2, random));
  // Once allocations work again, the same object builds the map. For a Rise map at (500, 0) the
  // row is -1, meaning no source, so that pixel becomes black.
  EXPECT_EQ(map.At(500, 0).row, -1) << "nothing lies 6 rows below a 2-row frame";
}
}  // namespace
