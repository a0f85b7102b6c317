// The option pages' state records: round trips, damaged records, the pages' defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "programs/vpsprite/core/option_states.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Uses the two-call pattern: a null buffer asks for the size, then a buffer of that size must be
// filled with exactly that many bytes.
Bytes StateOf(IOptionState& page) {
  Bytes record(static_cast<std::size_t>(page.GetState(nullptr, 0)));
  EXPECT_EQ(static_cast<int>(record.size()), page.GetState(record.data(), static_cast<int>(record.size())));
  return record;
}

// The format's bytes as far as WaveFormatSize reaches, used to compare a selected format with a
// raw record.
Bytes Format(const WAVEFORMATEX* f) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(f);
  return Bytes(p, p + WaveFormatSize(*f));
}

// An encoder lookup that reports every encoder except libmp3lame as available.
const EncoderLookup kNoMp3 = [](const char* name) { return std::strcmp(name, "libmp3lame") != 0; };

// The four bytes of the code in memory order, so on a little-endian host the low byte is the first
// character.
std::string FourCCText(DWORD f) { return std::string(reinterpret_cast<const char*>(&f), 4); }

TEST(OptionStates, DefaultsOfThePages) {
  Mpeg4OptionsState mpeg4;
  ASSERT_TRUE(mpeg4.Video().GetSelection());
  EXPECT_EQ("DIV4", FourCCText(mpeg4.Video().GetSelection()->fccHandler));
  ASSERT_TRUE(mpeg4.Audio().GetSelectedFormat());
  EXPECT_EQ(12000u, mpeg4.Audio().GetSelectedFormat()->nAvgBytesPerSec);

  Mp3OptionsState mp3;
  ASSERT_TRUE(mp3.Audio().GetSelectedFormat());
  EXPECT_EQ(16000u, mp3.Audio().GetSelectedFormat()->nAvgBytesPerSec);

  AviOptionsState avi;
  EXPECT_EQ(10000u, avi.Quality());
  EXPECT_EQ("DIV4", FourCCText(avi.Video().GetSelection()->fccHandler));
  EXPECT_EQ(WAVE_FORMAT_MPEGLAYER3, avi.Audio().GetSelectedFormat()->wFormatTag);

  WavOptionsState wav;
  EXPECT_EQ(0u, wav.Options().useAdvanced);
  EXPECT_EQ(2u, wav.Options().channels);
  EXPECT_EQ(44100u, wav.Options().samplesPerSec);
  EXPECT_EQ(16u, wav.Options().bitsPerSample);
  // The WAVE page's record is its four DWORD fields, 16 bytes.
  EXPECT_EQ(16, wav.GetState(nullptr, 0));
}

TEST(OptionStates, EveryPageRoundTripsAChangedSelection) {
  Mpeg4OptionsState mpeg4;
  ASSERT_TRUE(mpeg4.SelectMode(true));
  mpeg4.Audio().SelectFormat(0);
  AviOptionsState avi;
  avi.SetQuality(5000);
  avi.Video().SelectFourCC(0x47504A4D);  // "MJPG"
  avi.Audio().SelectTag(1);
  Mp3OptionsState mp3;
  mp3.Audio().SelectFormat(1);

  Mpeg4OptionsState mpeg4b;
  AviOptionsState avib;
  Mp3OptionsState mp3b;
  IOptionState* from[] = {&mpeg4, &avi, &mp3};
  IOptionState* to[] = {&mpeg4b, &avib, &mp3b};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Each changed page's record, loaded into a fresh page, must give back the same bytes.
    const Bytes record = StateOf(*from[i]);
    ASSERT_FALSE(record.empty());
    to[i]->SetState(record.data(), static_cast<int>(record.size()));
    EXPECT_EQ(record, StateOf(*to[i]));
  }
  // The mode chosen with SelectMode(true) shows in the loaded page as the DIV3 compressor.
  EXPECT_EQ("DIV3", FourCCText(mpeg4b.Video().GetSelection()->fccHandler));
  EXPECT_EQ(5000u, avib.Quality());
}

TEST(OptionStates, AFormatOnlyMpeg4RecordSelectsTheFormatAndNoCompressor) {
  Mpeg4OptionsState writer;
  writer.SelectMode(true);
  writer.Video().Select(-1);
  writer.Audio().SelectFormat(2);
  const Bytes record = StateOf(writer);
  // With no compressor selected, the MPEG-4 record holds nothing but the audio format's bytes.
  ASSERT_EQ(Format(writer.Audio().GetSelectedFormat()), record);

  Mpeg4OptionsState reader;
  reader.SetState(record.data(), static_cast<int>(record.size()));
  EXPECT_EQ(nullptr, reader.Video().GetSelection());
  ASSERT_TRUE(reader.Audio().GetSelectedFormat());
  EXPECT_EQ(record, Format(reader.Audio().GetSelectedFormat()));
}

TEST(OptionStates, DamagedRecordsGiveTheDefaults) {
  Mpeg4OptionsState mpeg4;
  AviOptionsState avi;
  Mp3OptionsState mp3;
  IOptionState* pages[] = {&mpeg4, &avi, &mp3};
  for (IOptionState* page : pages) {
    const Bytes defaults = StateOf(*page);
    // At least the 18-byte WAVEFORMATEX header, so the cut and patched copies below still reach
    // the patched offsets.
    ASSERT_GE(defaults.size(), 18u);
    Bytes cut(defaults.begin(), defaults.end() - 1);
    Bytes longer = defaults;
    longer.push_back(0);
    Bytes hugeState = defaults;
    const DWORD huge = 0x7FFFFFF0;
    // The MPEG-4 and AVI records get a huge 32-bit value at offset 4. The MP3 record gets a cbSize
    // low byte of 0xFF at WAVEFORMATEX offset 16.
    if (page != &mp3) std::memcpy(hugeState.data() + 4, &huge, 4);
    else hugeState[16] = 0xFF;  // cbSize beyond the record
    for (const Bytes& damaged : {cut, longer, hugeState, Bytes{1, 2, 3}}) {
      // Reset before each load, so a value left by the previous damaged record cannot decide the
      // comparison.
      page->SetDefaults(false);
      page->SetState(damaged.data(), static_cast<int>(damaged.size()));
      EXPECT_EQ(defaults, StateOf(*page));
    }
  }
}

TEST(OptionStates, AWantedFormatNoLongerOfferedLeavesNoSelection) {
  Mp3OptionsState saved;
  const Bytes record = StateOf(saved);
  // The record was saved with libmp3lame present; this page's format list lacks that encoder.
  Mp3OptionsState elsewhere{AudioFormatList(kNoMp3)};
  EXPECT_EQ(0, elsewhere.GetState(nullptr, 0));  // an empty record is saved
  elsewhere.SetState(record.data(), static_cast<int>(record.size()));
  EXPECT_EQ(nullptr, elsewhere.Audio().GetSelectedFormat());
}

TEST(OptionStates, AviRecordIsEmptyUnlessBothAreSelected) {
  AviOptionsState avi;
  avi.Audio().SelectTag(-1);
  // Without an audio format, the AVI page saves an empty record even though a compressor is
  // selected.
  EXPECT_EQ(0, avi.GetState(nullptr, 0));
  avi.SetDefaults(false);
  const int size = avi.GetState(nullptr, 0);
  const VideoCompressorSelection* s = avi.Video().GetSelection();
  ASSERT_TRUE(s);
  // The size is the compressor state, the format's extra cbSize bytes and a fixed 30 bytes.
  EXPECT_EQ(static_cast<int>(s->stateSize + 30 + avi.Audio().GetSelectedFormat()->cbSize), size);
}

}  // namespace
