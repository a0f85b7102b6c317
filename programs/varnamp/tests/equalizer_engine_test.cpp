// The equalizer window with the real engine: a boost of the 60 Hz band raises the low tone
// in the played sound and leaves the 2 kHz tone alone.
#include "programs/varnamp/ui/equalizer_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/audio/pcm_capture.h"
#include "platform/audio/sink_clock.h"
#include "platform/base/messages.h"
#include "programs/varnamp/skins/audio_skin_generator.h"
#include "tests/support/temp_folder.h"
#include "toolkit/ui/error_dialog.h"

namespace {
using namespace varnamp;
namespace fs = std::filesystem;

// Looks for the file under MORVANE_FIXTURES, or under the current directory when that variable is
// unset.
std::string Fixture() {
  const char* dir = std::getenv("MORVANE_FIXTURES");
  return std::string(dir ? dir : ".") + "/varnamp/two-tones.mp3";
}

// Energy of one frequency in the left channel (Goertzel), after the first 100 ms.
double ToneEnergy(const platform::audio::CapturedStream& stream, double frequency) {
  const std::size_t channels = stream.format.channels;
  // Each frame holds channels 16-bit samples. For stereo that is 4 bytes per frame, so 176400
  // bytes give 44100 frames.
  const std::size_t frames = stream.pcm.size() / (2 * channels);
  const double rate = stream.format.rate;
  // At a rate of 44100 and a frequency of 60, this is 2·cos(0.008548) ≈ 1.999927. The closer the
  // value is to 2, the lower the tone relative to the rate.
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
  double s1 = 0, s2 = 0;
  // The loop starts at rate/10 frames, which is 4410 at 44100 Hz, so the first 100 ms are skipped.
  for (std::size_t frame = static_cast<std::size_t>(rate / 10); frame < frames; ++frame) {
    std::int16_t sample;
    // memcpy avoids an unaligned int16 read. The offset 2·channels·frame lands on the frame's
    // first sample, read in host byte order.
    std::memcpy(&sample, stream.pcm.data() + 2 * channels * frame, 2);
    const double s0 = sample + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The squared magnitude at the target frequency after the last frame. The tests only compare it
  // as a ratio between two plays of the same file.
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

class EqualizerEngineTest : public ::testing::Test {
 protected:
  // Capture starts before the engine is created so that everything the engine plays is recorded.
  // Error dialogs are answered with IDOK at once so that playback never waits on a dialog.
  void SetUp() override {
    platform::ui::EnsureApplication();
    toolkit::SetErrorDialogRunner([](const toolkit::ErrorDialogRequest&) { return IDOK; });
    platform::audio::SetSinkClock(
        std::make_shared<platform::audio::VirtualSinkClock>(platform::audio::VirtualSinkClock::Mode::FreeRunning));
    platform::audio::StartPcmCapture();
    ASSERT_EQ(CreateVMPlayer(&engine_), S_OK);
    target_ = std::make_shared<platform::MessageQueueTarget>();
    window_ = platform::RegisterWindowTarget(target_);
    // Engine notifications are sent to a registered message-queue target, and setup fails unless
    // the call returns 0.
    ASSERT_EQ(engine_->SetNotifyWindow(window_, WM_USER + 5, 0), 0);
    // Writes the default skin into the temporary folder. The audio.ini and equalizer.ini used
    // later come from that folder.
    ASSERT_TRUE(audioskin::WriteAudioSkin("default", folder_.Path()));
    ASSERT_TRUE(owner_.CreateWnd(nullptr, RECT{0, 0, 320, 128}, 0));
  }
  // Tears down roughly in reverse order. The equalizer goes before its owner window, and the
  // engine is closed and released before its notify target is unregistered. The global capture,
  // clock and dialog hooks are reset so that later tests start clean.
  void TearDown() override {
    if (equalizer_) equalizer_->DestroyWindow();
    owner_.DestroyWindow();
    if (engine_ != nullptr) {
      engine_->Close(0);
      engine_->Release();
    }
    platform::UnregisterWindowTarget(window_);
    platform::audio::StopPcmCapture();
    platform::audio::SetSinkClock(nullptr);
    toolkit::SetErrorDialogRunner(nullptr);
  }

  // Plays the file through with the equalizer applied as the main window does at an item's
  // start; returns what was heard.
  platform::audio::CapturedStream Play() {
    EXPECT_EQ(engine_->Open(("file:" + Fixture()).c_str()), 0);
    // Applied after Open and before Play, so the settings are in place for the whole item.
    equalizer_->ApplyEqualizer(true);
    EXPECT_EQ(engine_->Play(0), 0);
    // A 20-second deadline makes a missing end event fail the test instead of hanging it. Each
    // GetEvent wait is at most 20 ms, so the deadline is checked often.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < end) {
      int category = 0, code = 0;
      std::intptr_t param = 0;
      if (engine_->GetEvent(&category, &code, &param, 20) == 0) ended = code == 0x20007;
    }
    EXPECT_TRUE(ended);
    engine_->Close(0);
    const auto streams = platform::audio::SnapshotPcmCapture();
    // Only the last captured stream is this play's sound. An empty stream is returned when nothing
    // was captured, and that fails the callers' size assertions.
    return streams.empty() ? platform::audio::CapturedStream{} : streams.back();
  }

  test_support::TempFolder folder_;
  IVMPlayer* engine_ = nullptr;
  std::shared_ptr<platform::MessageQueueTarget> target_;
  HWND window_ = nullptr;
  CWnd owner_;
  std::unique_ptr<CEqualizerWindow> equalizer_;
};

TEST_F(EqualizerEngineTest, A60HzBoostRaisesTheLowBandInTheHeardSound) {
  equalizer_ = std::make_unique<CEqualizerWindow>(&owner_, (folder_ / "audio.ini").string());
  equalizer_->SetEngine(engine_);
  equalizer_->SetPanelFile((folder_ / "equalizer.ini").string());
  ASSERT_TRUE(equalizer_->CreatePanel());

  // The bar moved while the switch is off: nothing reaches the engine.
  equalizer_->SetSliderPos("60BAND_POS", 25);
  // Makes the window read the moved slider. Position 25 becomes band value 10 by the same
  // truncation as EqualizerSliderToValue.
  equalizer_->OnSkinProgressNotify(1);
  ASSERT_EQ(equalizer_->Values().bands[0], 10);
  const platform::audio::CapturedStream flat = Play();
  // Requires more than 88200 bytes, so there are samples left after the 100 ms that ToneEnergy
  // skips.
  ASSERT_GT(flat.pcm.size(), 44100u * 2);

  // With the switch on, the next Play's ApplyEqualizer(true) sends the stored bands to the engine.
  equalizer_->SetButtonState(CEqualizerWindow::kSwitch, 1);
  const platform::audio::CapturedStream boosted = Play();
  ASSERT_GT(boosted.pcm.size(), 44100u * 2);

  // The same file is played both times, so dividing boosted energy by flat energy cancels each
  // tone's own loudness and leaves only the equalizer's effect.
  const double lowGain = ToneEnergy(boosted, 60) / ToneEnergy(flat, 60);
  const double highGain = ToneEnergy(boosted, 2000) / ToneEnergy(flat, 2000);
  // +10 on a band doubles its amplitude: four times the energy.
  EXPECT_GT(lowGain, 2.5) << "60 Hz energy ratio";
  // The 2 kHz ratio must stay between 0.7 and 1.3, which shows the boost did not spill into the
  // high band.
  EXPECT_NEAR(highGain, 1.0, 0.3) << "2 kHz energy ratio";
}

}  // namespace
