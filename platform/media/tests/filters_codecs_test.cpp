// The codec lists over libavcodec and the compressors' saved state.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>
#include <set>

#include "platform/media/codecs/audio_codecs.h"
#include "platform/media/codecs/audio_compressor.h"
#include "platform/media/codecs/codec_state.h"
#include "platform/media/codecs/compressor_category.h"
#include "platform/media/codecs/video_codecs.h"
#include "platform/media/codecs/video_compressor.h"

namespace {

// For every listed audio tag, each advertised format must be a whole block whose length matches
// what its own header gives and whose tag is the one it is listed under; then, for the eight tags
// checked, a tag must be listed exactly when libavcodec finds an encoder under the name
// AudioEncoderForTag gives it.
TEST(AudioCodecs, ListExactlyTheTagsWhoseEncoderExists) {
  std::set<WORD> listed;
  for (const auto& driver : EnumerateAudioDrivers())
    for (const auto& tag : driver.tags) {
      listed.insert(tag.tag);
      EXPECT_FALSE(tag.formats.empty()) << tag.name;
      for (const auto& f : tag.formats) {
        // Whole formats: the header says how many bytes follow it.
        ASSERT_GE(f.format.size(), sizeof(WAVEFORMATEX));
        const WAVEFORMATEX h = WaveHeaderOf(f.format);
        EXPECT_EQ(f.format.size(), WaveFormatSize(h));
        EXPECT_EQ(tag.tag, h.wFormatTag);
      }
    }
  // Both ways count: a tag listed without an encoder fails, and so does an encoder whose tag is
  // missing from the list.
  for (WORD tag : {WAVE_FORMAT_MPEGLAYER3, WAVE_FORMAT_MPEG, WAVE_FORMAT_IMA_ADPCM, WAVE_FORMAT_ADPCM, WAVE_FORMAT_ALAW,
                   WAVE_FORMAT_MULAW, WAVE_FORMAT_GSM610, WAVE_FORMAT_PCM})
    EXPECT_EQ(avcodec_find_encoder_by_name(AudioEncoderForTag(tag)) != nullptr, listed.count(tag) == 1) << tag;
}

TEST(VideoCodecs, ListExactlyTheCompressorsWhoseEncoderExists) {
  std::set<DWORD> listed;
  // A set, so the count below is 0 or 1 even if a fourcc were enumerated twice.
  for (const auto* spec : EnumerateVideoCompressors()) listed.insert(spec->fourcc);
  for (const auto& spec : KnownVideoCompressors())
    EXPECT_EQ(avcodec_find_encoder_by_name(spec.encoder) != nullptr, listed.count(spec.fourcc) == 1) << spec.name;
}

TEST(CompressorCategories, FollowTheInstalledEncoders) {
  // An installation with no MP3 encoder and only the DIV4 compressor's library entry.
  const EncoderLookup fake = [](const char* name) { return std::strcmp(name, "pcm_alaw") == 0 || std::strcmp(name, "msmpeg4") == 0; };
  std::vector<std::string> audio, video;
  for (auto& m : EnumerateCategory(CLSID_AudioCompressorCategory, fake)) audio.push_back(m.friendlyName);
  for (auto& m : EnumerateCategory(CLSID_VideoCompressorCategory, fake)) video.push_back(m.friendlyName);
  EXPECT_EQ(std::vector<std::string>{"CCITT A-Law"}, audio);
  // DIV3 and DIV4 share the bitstream's encoder.
  EXPECT_EQ((std::vector<std::string>{"MPEG-4 V3 (DIV3)", "MPEG-4 V3 (DIV4)"}), video);
  // The same lookup over a category that is not a compressor category yields nothing.
  EXPECT_TRUE(EnumerateCategory(CLSID_FileWriter, fake).empty());
}

TEST(AudioCompressor, FirstCapabilityCarriesItsTagAndRefusesOtherTags) {
  ComPtr<IBaseFilter> filter = CAudioCompressor::Create(WAVE_FORMAT_ALAW, "CCITT A-Law");
  ASSERT_TRUE(filter);
  auto* compressor = static_cast<CAudioCompressor*>(static_cast<CTransformFilter*>(filter.Get()));
  ComPtr<IAMStreamConfig> config;
  ASSERT_EQ(S_OK, compressor->Output()->QueryInterface(IID_IAMStreamConfig, config.PutVoid()));
  int count = 0, size = 0;
  ASSERT_EQ(S_OK, config->GetNumberOfCapabilities(&count, &size));
  ASSERT_GT(count, 0);
  CMediaType caps;
  ASSERT_EQ(S_OK, config->GetStreamCaps(0, &caps, nullptr));
  ASSERT_TRUE(caps.Wave());
  EXPECT_EQ(WAVE_FORMAT_ALAW, caps.Wave()->wFormatTag);
  // The first capability is taken back as it stands; a PCM type, which carries another tag, is
  // refused.
  EXPECT_EQ(S_OK, config->SetFormat(&caps));
  CMediaType pcm = MakePcmType(2, 44100, 16);
  EXPECT_TRUE(FAILED(config->SetFormat(&pcm)));
  // A block shorter than its header announces is no format.
  CMediaType shortBlock = caps;
  // Only cbSize changes: the block keeps its length, so the header now announces 40 extension
  // bytes more than the block holds.
  reinterpret_cast<WAVEFORMATEX*>(shortBlock.format.data())->cbSize = 40;
  EXPECT_TRUE(FAILED(config->SetFormat(&shortBlock)));
}

TEST(VideoCompressor, QualityMapsOrIsNotImplemented) {
  for (const auto* spec : EnumerateVideoCompressors()) {
    ComPtr<IBaseFilter> filter = CVideoCompressor::Create(*spec);
    ASSERT_TRUE(filter);
    auto* compressor = static_cast<CVideoCompressor*>(static_cast<CTransformFilter*>(filter.Get()));
    ComPtr<IAMVideoCompression> compression;
    ASSERT_EQ(S_OK, compressor->Output()->QueryInterface(IID_IAMVideoCompression, compression.PutVoid()));
    // 1.0 is the top of the accepted range and 1.5 lies past it; compressors without VIDCF_QUALITY
    // answer E_NOTIMPL instead of storing any value.
    const HRESULT hr = compression->put_Quality(1.0);
    if (spec->flags & VIDCF_QUALITY) {
      EXPECT_EQ(S_OK, hr) << spec->name;
      double q = 0;
      EXPECT_EQ(S_OK, compression->get_Quality(&q));
      EXPECT_DOUBLE_EQ(1.0, q);
      EXPECT_EQ(E_INVALIDARG, compression->put_Quality(1.5));
    } else {
      EXPECT_EQ(E_NOTIMPL, hr) << spec->name;
    }
    ComPtr<IAMVfwCompressDialogs> driver;
    ASSERT_EQ(S_OK, filter->QueryInterface(IID_IAMVfwCompressDialogs, driver.PutVoid()));
    ICINFO info;
    // With ICM_GETINFO the driver fills `info` and returns the number of bytes it wrote, here the
    // whole ICINFO; its fourcc and flags must then match the spec.
    ASSERT_EQ(static_cast<LONG>(sizeof info), driver->SendDriverMessage(ICM_GETINFO, reinterpret_cast<std::intptr_t>(&info), sizeof info));
    EXPECT_EQ(spec->fourcc, info.fccHandler);
    EXPECT_EQ(spec->flags, info.dwFlags);
  }
}

// The spec shared by the codec-state tests, which use both its fourcc and its option list.
const VideoCompressorSpec& Div4() { return *FindVideoCompressorSpec(MakeFourCC('d', 'i', 'v', '4')); }

TEST(CodecState, RoundTripsThroughTheCompressor) {
  ComPtr<IBaseFilter> a = CVideoCompressor::Create(Div4());
  ASSERT_TRUE(a);
  ComPtr<IAMVfwCompressDialogs> driver;
  a->QueryInterface(IID_IAMVfwCompressDialogs, driver.PutVoid());
  CodecOptionValues values{{kOptionRateMode, 1}, {kOptionDataRate, 900}, {kOptionKeyInterval, 12}};
  // A state written from these values and set on the compressor must come back from ICM_GETSTATE
  // byte for byte.
  const std::vector<BYTE> block = WriteCodecState(Div4().fourcc, values);
  ASSERT_EQ(S_OK, driver->SetState(block.data(), static_cast<int>(block.size())));
  // With no buffer and a size of 0 the call returns the size of the state block; the second call
  // fills `back` and returns ICERR_OK.
  const LONG size = driver->SendDriverMessage(ICM_GETSTATE, 0, 0);
  std::vector<BYTE> back(static_cast<std::size_t>(size));
  ASSERT_EQ(ICERR_OK, driver->SendDriverMessage(ICM_GETSTATE, reinterpret_cast<std::intptr_t>(back.data()), size));
  EXPECT_EQ(block, back);
}

TEST(CodecState, IgnoresUnknownKeysAndClampsValues) {
  CodecOptionValues values = DefaultOptionValues(Div4());
  const std::vector<BYTE> block =
      WriteCodecState(MakeFourCC('D', 'I', 'V', '4'), {{"future-key", 3}, {kOptionDataRate, 999999}, {kOptionKeyInterval, -5}});
  ASSERT_EQ(CodecStateResult::Ok, ReadCodecState(block.data(), block.size(), Div4().fourcc, Div4().options, &values));
  // An unknown key is dropped rather than copied in, while out-of-range values are clamped: 999999
  // to 50000 and -5 to 0.
  EXPECT_EQ(0u, values.count("future-key"));
  EXPECT_EQ(50000, values.at(kOptionDataRate));
  EXPECT_EQ(0, values.at(kOptionKeyInterval));
}

TEST(CodecState, RefusesBlocksItCannotRead) {
  const std::vector<BYTE> good = WriteCodecState(Div4().fourcc, {{kOptionDataRate, 800}});
  struct Case {
    const char* what;
    std::vector<BYTE> block;
    CodecStateResult expected;
  };
  // Dropping the last 2 bytes and adding one zero byte both give Malformed, so the reader takes
  // the block's length to be exact.
  std::vector<BYTE> truncated(good.begin(), good.end() - 2);
  std::vector<BYTE> trailing = good;
  trailing.push_back(0);
  std::vector<BYTE> foreign = {0x10, 0x27, 0, 0, 0x45, 0x23, 1, 0, 0, 0};  // another system's driver block
  std::vector<BYTE> version = good;
  // Byte 4 is the byte the reader checks as the version; 9 gives OtherVersion.
  version[4] = 9;
  // A well-formed block for MP42 is refused for DIV4 as OtherCompressor.
  const std::vector<BYTE> otherCodec = WriteCodecState(MakeFourCC('M', 'P', '4', '2'), {});
  const Case cases[] = {{"truncated", truncated, CodecStateResult::Malformed},
                        {"trailing", trailing, CodecStateResult::Malformed},
                        {"foreign", foreign, CodecStateResult::Foreign},
                        {"version", version, CodecStateResult::OtherVersion},
                        {"other compressor", otherCodec, CodecStateResult::OtherCompressor},
                        {"empty", {}, CodecStateResult::Malformed}};
  for (const Case& c : cases) {
    // Each case starts with the data rate at 1234, so a refusal must leave the values untouched.
    CodecOptionValues values{{kOptionDataRate, 1234}};
    EXPECT_EQ(c.expected, ReadCodecState(c.block.data(), c.block.size(), Div4().fourcc, Div4().options, &values)) << c.what;
    EXPECT_EQ(1234, values.at(kOptionDataRate)) << c.what;  // unchanged
  }
  // The compressor refuses them too and keeps its state.
  ComPtr<IBaseFilter> filter = CVideoCompressor::Create(Div4());
  ComPtr<IAMVfwCompressDialogs> driver;
  filter->QueryInterface(IID_IAMVfwCompressDialogs, driver.PutVoid());
  // The buffer and its length go as the two message parameters; a return of 0 means the block was
  // not taken.
  EXPECT_EQ(0, driver->SendDriverMessage(ICM_SETSTATE, reinterpret_cast<std::intptr_t>(foreign.data()),
                                         static_cast<std::intptr_t>(foreign.size())));
}

}  // namespace
