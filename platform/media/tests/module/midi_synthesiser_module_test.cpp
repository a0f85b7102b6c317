// The media filters' library loads without the MIDI synthesiser's libraries; the first
// synthesiser loads them and sounds. A program of its own: nothing else in the process has
// played MIDI before.
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/media/ffmpeg/midi_synthesiser.h"

namespace {

bool Loaded(const char* nameStart) {
  struct Search {
    const char* name;
    bool found = false;
  } search{nameStart};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const char* slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
        const char* base = slash ? slash + 1 : (info->dlpi_name ? info->dlpi_name : "");
        if (std::strncmp(base, s->name, std::strlen(s->name)) == 0) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

// One note of half a second at 120 bpm.
std::vector<std::uint8_t> OneNote() {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,  // one track, 480 ticks a beat
          'M', 'T', 'r', 'k', 0, 0, 0, 16,                           // the track's 16 bytes:
          0x00, 0xC0, 0x00,                                          // program 0
          0x00, 0x90, 0x3C, 0x64,                                    // note on C4
          0x81, 0x70, 0x80, 0x3C, 0x40,                              // 240 ticks later: note off
          0x00, 0xFF, 0x2F, 0x00};                                   // end of track
}

TEST(MidiSynthesiserModule, TheFirstSynthesiserLoadsTheSynthesiserLibrariesAndSounds) {
  ASSERT_TRUE(Loaded("libplatform_media.so"));
  EXPECT_FALSE(Loaded("libfluidsynth")) << "the media filters brought the synthesiser's libraries";

  const char* font = std::getenv("MORVANE_SOUNDFONT");
  auto synth = NewMidiSynthesiser(44100, font ? font : "/usr/share/sounds/sf2/TimGM6mb.sf2");
  ASSERT_NE(synth, nullptr);
  EXPECT_TRUE(Loaded("libfluidsynth"));
  ASSERT_TRUE(synth->StartSong(OneNote(), 0));
  std::vector<std::int16_t> block(2 * 4410);
  synth->Render(block.data(), 4410);
  long loudest = 0;
  for (std::int16_t sample : block) loudest = std::max<long>(loudest, std::labs(sample));
  EXPECT_GT(loudest, 100) << "the note is silent";
}

}  // namespace
