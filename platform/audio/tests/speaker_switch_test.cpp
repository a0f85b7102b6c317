#include "platform/audio/speaker_switch.h"

#include <gtest/gtest.h>

namespace {

// The reader that stays open answers as a fresh read of the mixer does, at its first read and
// at the later ones (kept up to date by the mixer's events, or not retried without a mixer).
TEST(SpeakerSwitchReader, AnswersAsAFreshReadOfTheMixer) {
  bool freshMuted = false;
  const bool freshFound = platform::audio::ReadSpeakerSwitchMuted(&freshMuted);
  platform::audio::SpeakerSwitchReader reader;
  for (int read = 0; read < 3; ++read) {
    SCOPED_TRACE(read);
    bool muted = !freshMuted;
    EXPECT_EQ(reader.Read(&muted), freshFound);
    if (freshFound) {
      EXPECT_EQ(muted, freshMuted);
    }
  }
}

}  // namespace
