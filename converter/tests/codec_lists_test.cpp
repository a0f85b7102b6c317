// The audio format and video compressor lists and the pages' default rules, against this
// installation and against a described one.
#include <gtest/gtest.h>

#include <cstring>

#include "converter/codecs/audio_format_list.h"
#include "converter/codecs/video_compressor_list.h"
#include "platform/media/codecs/codec_state.h"

namespace {

// An encoder lookup that answers yes only for the names adpcm_ima_wav, pcm_alaw and pcm_s16le, so
// it describes an installation with PCM, IMA ADPCM and A-law encoders but no MP3 encoder.
const EncoderLookup kNoMp3 = [](const char* name) {
  return std::strcmp(name, "adpcm_ima_wav") == 0 || std::strcmp(name, "pcm_alaw") == 0 || std::strcmp(name, "pcm_s16le") == 0;
};

// The installation has the PCM encoder, yet the list holds only two tags: IMA ADPCM first and
// A-law second. Rebuild with no wanted format selects no tag and no format.
TEST(AudioFormatList, LeavesPcmOutAndKeepsDriverOrder) {
  AudioFormatList list(kNoMp3);
  list.Rebuild(nullptr);
  ASSERT_EQ(2, list.TagCount());
  EXPECT_EQ(WAVE_FORMAT_IMA_ADPCM, list.TagOf(0));
  EXPECT_EQ(WAVE_FORMAT_ALAW, list.TagOf(1));
  EXPECT_EQ(-1, list.SelectedTag());
  EXPECT_EQ(nullptr, list.GetSelectedFormat());
}

// A default-constructed list uses this installation's encoders. For each page rate, 16000 and
// 12000 bytes/s, the chosen MP3 format is 44100 Hz stereo and its average bytes per second equal
// the requested rate.
TEST(AudioFormatList, Mp3DefaultsPickTheRateOfThePage) {
  AudioFormatList list;
  list.Rebuild(nullptr);
  for (DWORD avg : {16000u, 12000u}) {
    ASSERT_TRUE(list.SelectDefaultMp3Format(avg));
    const WAVEFORMATEX* f = list.GetSelectedFormat();
    ASSERT_TRUE(f);
    EXPECT_EQ(WAVE_FORMAT_MPEGLAYER3, f->wFormatTag);
    EXPECT_EQ(44100u, f->nSamplesPerSec);
    EXPECT_EQ(2, f->nChannels);
    EXPECT_EQ(avg, f->nAvgBytesPerSec);
  }
}

// Without an MP3 encoder the MP3 default returns false and leaves both the tag and the format
// cleared, but the AVI default still picks something.
TEST(AudioFormatList, WithoutAnMp3EncoderNothingIsSelected) {
  AudioFormatList list(kNoMp3);
  list.Rebuild(nullptr);
  EXPECT_FALSE(list.SelectDefaultMp3Format(16000));
  EXPECT_EQ(-1, list.SelectedTag());
  EXPECT_EQ(nullptr, list.GetSelectedFormat());
  // The AVI rule keeps the last tag and, without a 12000 bytes/s format, its last format.
  list.SelectDefaultAviFormat();
  // Tag 1 is A-law, the second and last of the two tags this lookup allows.
  EXPECT_EQ(1, list.SelectedTag());
  EXPECT_EQ(list.FormatCount() - 1, list.SelectedFormat());
}

// A chosen format is saved as its full WAVEFORMATEX bytes and passed to Rebuild of a fresh list.
// The list must find a format whose every byte matches, extra bytes included.
TEST(AudioFormatList, WantedFormatIsFoundAgainByItsWholeBytes) {
  AudioFormatList list;
  list.Rebuild(nullptr);
  ASSERT_TRUE(list.SelectDefaultMp3Format(16000));
  const WAVEFORMATEX* chosen = list.GetSelectedFormat();
  std::vector<BYTE> saved(reinterpret_cast<const BYTE*>(chosen), reinterpret_cast<const BYTE*>(chosen) + WaveFormatSize(*chosen));
  EXPECT_EQ(30u, saved.size());  // 18 + the 12 bytes of the MPEG Layer-3 fields
  AudioFormatList again;
  // The wanted format is handed to Rebuild as a pointer, so it is reselected while the list is
  // built.
  again.Rebuild(reinterpret_cast<const WAVEFORMATEX*>(saved.data()));
  ASSERT_TRUE(again.GetSelectedFormat());
  EXPECT_EQ(0, std::memcmp(saved.data(), again.GetSelectedFormat(), saved.size()));
  // One extra byte differs: no driver offers it any more.
  saved[20] ^= 0xFF;
  again.Rebuild(reinterpret_cast<const WAVEFORMATEX*>(saved.data()));
  // A wanted format that no driver offers clears the tag as well as the format, not only the
  // format.
  EXPECT_EQ(-1, again.SelectedTag());
  EXPECT_EQ(nullptr, again.GetSelectedFormat());
}

// Selecting a format does nothing until a tag is chosen. A new tag starts at format 0, and
// choosing the current tag again keeps the format. An index past the end clears the format, and -1
// clears the tag.
TEST(AudioFormatList, SelectionRules) {
  AudioFormatList list(kNoMp3);
  list.Rebuild(nullptr);
  list.SelectFormat(0);  // nothing without a tag
  EXPECT_EQ(-1, list.SelectedFormat());
  list.SelectTag(1);
  EXPECT_EQ(0, list.SelectedFormat());
  // This assumes A-law offers at least four formats here, so index 3 is valid.
  list.SelectFormat(3);
  list.SelectTag(1);  // the same tag: nothing changes
  EXPECT_EQ(3, list.SelectedFormat());
  list.SelectFormat(999);
  // 999 is past the end, so the format is cleared rather than clamped.
  EXPECT_EQ(-1, list.SelectedFormat());
  list.SelectTag(-1);
  EXPECT_EQ(-1, list.SelectedTag());
}

const VideoCompressorList::Installed kOnlyDiv4 = [](const VideoCompressorSpec& spec) {
  return spec.fourcc == MakeFourCC('D', 'I', 'V', '4');
};

TEST(VideoCompressorList, OnlyDiv4Installed) {
  VideoCompressorList list(kOnlyDiv4);
  list.Rebuild(nullptr);
  ASSERT_EQ(1, list.Count());
  EXPECT_EQ(-1, list.Selected());
  EXPECT_EQ(nullptr, list.GetSelection());
  // "Quality first" wants DIV3: none; back to DIV4 (letter case ignored).
  EXPECT_FALSE(list.SelectFourCC(MakeFourCC('D', 'I', 'V', '3')));
  EXPECT_EQ(-1, list.Selected());
  EXPECT_TRUE(list.SelectFourCC(MakeFourCC('d', 'i', 'v', '4')));
  EXPECT_TRUE(list.SupportsQuality());
  EXPECT_FALSE(list.HasConfigureDialog());
}

TEST(VideoCompressorList, SelectionStateSurvivesARebuild) {
  VideoCompressorList list;
  list.Rebuild(nullptr);
  ASSERT_TRUE(list.SelectFourCC(MakeFourCC('X', 'V', 'I', 'D')));
  const std::vector<BYTE> state =
      WriteCodecState(MakeFourCC('X', 'V', 'I', 'D'), {{"ratemode", 1}, {"datarate", 700}, {"keyint", 30}});
  VideoCompressorSelection wanted{MakeFourCC('x', 'v', 'i', 'd'), state.data(), static_cast<DWORD>(state.size())};
  VideoCompressorList again;
  again.Rebuild(&wanted);
  const VideoCompressorSelection* back = again.GetSelection();
  ASSERT_TRUE(back);
  EXPECT_EQ(MakeFourCC('X', 'V', 'I', 'D'), back->fccHandler);
  ASSERT_EQ(state.size(), back->stateSize);
  EXPECT_EQ(0, std::memcmp(state.data(), back->state, state.size()));
  // A selection naming a compressor that is not installed selects none.
  VideoCompressorList missing(kOnlyDiv4);
  missing.Rebuild(&wanted);
  EXPECT_EQ(-1, missing.Selected());
}

}  // namespace
