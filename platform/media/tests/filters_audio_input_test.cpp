// The audio renderer's input: frames are taken from inside each sample only.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio/pcm_capture.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/render/audio_renderer.h"

namespace {

template <typename Pred>
bool WaitUntil(Pred pred, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

namespace {

// A source with one PCM output that delivers given bytes as untimed samples.
class PcmSource final : public CBaseFilter {
 public:
  explicit PcmSource(CMediaType type) : CBaseFilter("PCM Source", GUID{}), pin_(std::make_unique<Pin>(this, std::move(type))) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override { return index == 0 ? pin_.get() : nullptr; }
  HRESULT Send(const std::vector<BYTE>& bytes) {
    return pin_->DeliverBytes(bytes.data(), static_cast<LONG>(bytes.size()), nullptr, nullptr, true);
  }
  IPin* Output() { return pin_.get(); }

 private:
  class Pin final : public CBaseOutputPin {
   public:
    Pin(CBaseFilter* f, CMediaType type) : CBaseOutputPin(f, "Out"), type_(std::move(type)) {}
    HRESULT CheckMediaType(const CMediaType& mt) override { return mt == type_ ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
    HRESULT GetMediaType(int position, CMediaType* mt) override {
      if (position != 0) return S_FALSE;
      *mt = type_;
      return S_OK;
    }
    // Buffers far larger than any sample, so bytes past a sample's end are readable garbage.
    HRESULT DecideBufferSize(LONG* count, LONG* size) override {
      *count = 0;
      *size = 64 * 1024;
      return S_OK;
    }

   private:
    CMediaType type_;
  };
  std::unique_ptr<Pin> pin_;
};

}  // namespace

TEST(AudioRendererInput, FramesComeFromTheSampleOnlyWhateverTheBlockAlignSays) {
  // 16-bit mono whose frames are padded to 4 bytes: each frame's sample is its first 2 bytes.
  CMediaType type = MakePcmType(1, 8000, 16);
  WAVEFORMATEX wf = *type.Wave();
  wf.nBlockAlign = 4;
  wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
  type.SetFormat(FORMAT_WaveFormatEx, wf);

  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ComPtr<PcmSource> source(new PcmSource(type));
  ComPtr<CAudioRenderer> renderer(new CAudioRenderer());
  ASSERT_EQ(graph->AddFilter(source.Get(), "source"), S_OK);
  ASSERT_EQ(graph->AddFilter(renderer.Get(), "renderer"), S_OK);
  ASSERT_EQ(graph->ConnectDirect(source->Output(), renderer->Input(), &type), S_OK);
  auto control = graph.As<IMediaControl>(IID_IMediaControl);

  std::vector<BYTE> bytes;
  for (int frame = 0; frame < 25; ++frame) {
    const BYTE f = static_cast<BYTE>(frame + 1);
    bytes.insert(bytes.end(), {f, static_cast<BYTE>(0x40 | f), 0xEE, 0xEE});  // sample, then padding
  }
  platform::audio::StartPcmCapture();
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_EQ(source->Send(bytes), S_OK);
  ASSERT_EQ(source->Send(bytes), S_OK);
  std::vector<std::uint8_t> expected;
  for (int round = 0; round < 2; ++round)
    for (int frame = 0; frame < 25; ++frame) {
      const BYTE f = static_cast<BYTE>(frame + 1);
      expected.insert(expected.end(), {f, static_cast<BYTE>(0x40 | f)});
    }
  // The output plays in real time: wait until what was sent has been heard, and a little more.
  WaitUntil([&] {
    const auto now = platform::audio::SnapshotPcmCapture();
    return !now.empty() && now.back().pcm.size() >= expected.size();
  }, 2000);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  control->Stop();
  const auto streams = platform::audio::StopPcmCapture();
  ASSERT_FALSE(streams.empty());
  EXPECT_EQ(streams.back().pcm, expected) << "25 frames per sample, padding dropped, nothing read past the sample";
}
