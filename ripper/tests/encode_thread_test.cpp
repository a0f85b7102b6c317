// The worker's protocol with a scripted encoder library: start, progress steps, the end,
// errors, abort and termination, each reported by a message to the window.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ripper/core/encode_thread.h"

namespace ripper {
namespace {

// The script: frame results in order; the last one repeats.
std::vector<int> script;
// Atomic because the test thread polls it while the worker calls ScriptedFrame.
std::atomic<int> frameCalls{0};
std::vector<std::string> calls;  // close/end order, written by the worker only
// The scripted entry points are plain functions, so they reach test state only through these
// globals, which SetUp resets.
bool throwOnFrame = false;
int closeResult = 0;

int ScriptedFrame() {
  // The call is counted before any throw, so an exception still shows as a call.
  const int n = frameCalls++;
  if (throwOnFrame) throw std::runtime_error("inside the encoder");
  // The pause keeps long encodes running while the abort and terminate tests act mid-encode.
  std::this_thread::sleep_for(std::chrono::microseconds(100));
  // Past its end the script repeats its last result, so {kMpgeOk} alone encodes until stopped.
  return script[std::min<std::size_t>(n, script.size() - 1)];
}
int CloseCoder() {
  calls.push_back("close");
  return closeResult;
}
int EndCoder() { calls.push_back("end"); return 0; }

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Defaulted equality and the stream operator let gtest compare and print whole message lists.
  bool operator==(const Posted&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Posted& p) {
  return out << "{" << p.message << "," << static_cast<long long>(p.wParam) << "," << p.lParam << "}";
}

class EncodeThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frameCalls = 0;
    calls.clear();
    throwOnFrame = false;
    closeResult = 0;
    // Messages the worker posts to this window land in queue_, which UntilFinish drains.
    window_ = platform::RegisterWindowTarget(queue_);
    EncoderEntryPoints library;
    library.processFrame = &ScriptedFrame;
    library.closeCoder = &CloseCoder;
    library.endCoder = &EndCoder;
    thread_ = std::make_unique<TEncodeThread>(library, window_);
    thread_->Resume();
  }
  void TearDown() override {
    thread_.reset();
    platform::UnregisterWindowTarget(window_);
  }

  // Messages until (and with) the finish report.
  std::vector<Posted> UntilFinish() {
    std::vector<Posted> out;
    platform::Message m;
    // A Take that times out ends the list, so a missing finish shows up as a short list, not a
    // hang.
    while (queue_->Take(&m, 5000)) {
      out.push_back({m.message, m.wParam, m.lParam});
      if (m.message == kEncoderFinish) break;
    }
    return out;
  }

  std::shared_ptr<platform::MessageQueueTarget> queue_ = std::make_shared<platform::MessageQueueTarget>();
  HWND window_ = nullptr;
  std::unique_ptr<TEncodeThread> thread_;
};

// The finish report's wParam when the encode did not complete.
constexpr WPARAM kAborted = static_cast<WPARAM>(-1);

TEST_F(EncodeThreadTest, ProgressEveryStepThenTheEnd) {
  script.assign(249, kMpgeOk);
  script.push_back(kMpgeFinished);
  // The start carries the frame total (250) and the progress step (100).
  thread_->PostThreadMessage(kEncodeStart, 250, 100);
  // Progress goes out at 0, 100 and 200. kEncoderDone comes before the final 250 of 250 and the
  // finish with wParam 0.
  const std::vector<Posted> expected = {{kEncoderProgress, 0, 250},   {kEncoderProgress, 100, 250},
                                        {kEncoderProgress, 200, 250}, {kEncoderDone, 0, 0},
                                        {kEncoderProgress, 250, 250}, {kEncoderFinish, 0, 0}};
  EXPECT_EQ(UntilFinish(), expected);
  EXPECT_EQ(frameCalls, 250);
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "end"}));
}

TEST_F(EncodeThreadTest, AnErrorIsReportedThenFinishAsAborted) {
  script = {kMpgeOk, kMpgeOk, kMpgeWriteError};
  thread_->PostThreadMessage(kEncodeStart, 50, 10);
  const std::vector<Posted> expected = {
      {kEncoderProgress, 0, 50}, {kEncoderError, kMpgeWriteError, 0}, {kEncoderFinish, kAborted, 0}};
  EXPECT_EQ(UntilFinish(), expected);
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "end"}));
}

// The last bytes are written when the coder closes: when they do not fit (a full disk), the
// encode failed, whatever the last frame said.
TEST_F(EncodeThreadTest, AFileThatCannotBeClosedIsAnErrorNotTheEnd) {
  script = {kMpgeOk, kMpgeFinished};
  closeResult = kMpgeWriteError;
  thread_->PostThreadMessage(kEncodeStart, 2, 10);
  // The close failure arrives after Done and the full progress, and turns the finish into aborted.
  const std::vector<Posted> expected = {{kEncoderProgress, 0, 2},          {kEncoderDone, 0, 0},
                                        {kEncoderProgress, 2, 2},          {kEncoderError, kMpgeWriteError, 0},
                                        {kEncoderFinish, kAborted, 0}};
  EXPECT_EQ(UntilFinish(), expected);
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "end"}));
}

TEST_F(EncodeThreadTest, AnExceptionInsideTheLibraryCountsAsTen) {
  script = {kMpgeOk};
  throwOnFrame = true;
  thread_->PostThreadMessage(kEncodeStart, 50, 10);
  const auto posted = UntilFinish();
  ASSERT_EQ(posted.size(), 3u);
  // An exception thrown by the library is reported as error code 10.
  EXPECT_EQ(posted[1], (Posted{kEncoderError, 10, 0}));
  EXPECT_EQ(posted[2], (Posted{kEncoderFinish, kAborted, 0}));
}

TEST_F(EncodeThreadTest, AbortClosesTheCoderAndReportsAborted) {
  script = {kMpgeOk};
  thread_->PostThreadMessage(kEncodeStart, 100000, 100000);
  // Only one progress message is expected, which shows that the second start had no effect.
  thread_->PostThreadMessage(kEncodeStart, 7, 7);  // ignored while encoding
  while (frameCalls < 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  thread_->PostThreadMessage(kEncodeAbort, 0, 0);
  const std::vector<Posted> expected = {{kEncoderProgress, 0, 100000}, {kEncoderFinish, kAborted, 0}};
  EXPECT_EQ(UntilFinish(), expected);
  const int callsAtAbort = frameCalls;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // No further frame calls within 30 ms of the finish shows the worker stopped calling the
  // library.
  EXPECT_EQ(frameCalls, callsAtAbort);
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "end"}));
}

TEST_F(EncodeThreadTest, TerminatedMidEncodeIsReportedAsAbortedNotCompleted) {
  script = {kMpgeOk};
  thread_->PostThreadMessage(kEncodeStart, 100000, 100000);
  while (frameCalls < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Termination still yields an aborted finish and the close-then-end calls.
  thread_->Terminate();
  thread_->WaitFor();
  const std::vector<Posted> expected = {{kEncoderProgress, 0, 100000}, {kEncoderFinish, kAborted, 0}};
  EXPECT_EQ(UntilFinish(), expected);
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "end"}));
}

TEST_F(EncodeThreadTest, QuitWhileIdleEndsQuietly) {
  thread_->PostThreadMessage(kEncodeQuit, 0, 0);
  thread_->WaitFor();
  // A quit while idle posts nothing and calls neither close nor end.
  EXPECT_EQ(queue_->Pending(), 0u);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace ripper
