#include "engine/facade/source_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/facade/source_registry.h"

namespace {
TEST(SourceSelection, AddressToKind) {
  // A probe that reports the disc type by drive letter: V Video CD, S with segments, W DVD,
  // A audio, E empty, D data; X fails.
  std::string probedDrive;
  auto probe = [&probedDrive](const char* drive, int* type) {
    probedDrive = drive;
    switch (drive[0]) {
      case 'V': *type = kDiscVideoCd; return 0;
      case 'S': *type = kDiscVideoCdWithSegments; return 0;
      case 'W': *type = kDiscDvd; return 0;
      case 'A': *type = kDiscAudioCd; return 0;
      case 'E': *type = kDiscEmpty; return 0;
      case 'D': *type = kDiscData; return 0;
      default: return 4;
    }
  };
  struct Case {
    const char* address;
    std::optional<SourceKind> kind;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"file:", std::nullopt},
      {"abc", std::nullopt},
      {"file:/music/a.RM", SourceKind::RealMedia},
      {"file:/music/a.ra", SourceKind::RealMedia},
      {"FILE:/music/a.rt", SourceKind::RealMedia},
      {"file:E:\\Track02.CDA", SourceKind::CdaFile},
      {"file:/m/a.mp3", SourceKind::Mp3},
      {"File:/m/a.MP2", SourceKind::Mp3},
      {"file:/m/a.mp1", SourceKind::Mp3},
      {"file:/m/a.mpg", SourceKind::DirectShow},
      {"file:/m/a.mp3.avi", SourceKind::DirectShow},
      {"file:/m/arm", SourceKind::DirectShow},      // no dot: not ".rm"
      {"disk:V:\\", SourceKind::VideoCd},
      {"DISK:S:\\", SourceKind::VideoCd},
      {"disk:W:\\", SourceKind::Dvd},
      {"disk:A:\\", SourceKind::CdAudio},
      {"disk:E:\\", SourceKind::CdAudio},             // an empty drive goes to the CD player too
      {"disk:D:\\", SourceKind::CdAudio},
      {"disk:X:\\", std::nullopt},                    // the probe failed
      {"file:http://host/a.mp3", SourceKind::DirectShow},  // only local files go to the MP3 player
      {"file:HTTPS://host/a.MP2", SourceKind::DirectShow},
      {"file:rtp://host:5004/Track01.cda", SourceKind::DirectShow},
      {"file:http://host/a.rm", SourceKind::RealMedia},
      {"file:/m/http://x.mp3", SourceKind::Mp3},           // a local path
      {"http://host/a.mp3", SourceKind::DirectShow},  // any other text
      {"/plain/path.mpg", SourceKind::DirectShow},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseSourceKind(c.address, probe), c.kind) << (c.address ? c.address : "(null)");
  ChooseSourceKind("disk:W:\\ignored", probe);
  EXPECT_EQ(probedDrive, "W:\\ignored");  // the text after "disk:"
}

TEST(SourceSelection, OnlyClassesInTheBuildYieldASource) {
  struct Case {
    const char* address;
    SourceKind kind;
  };
  const Case cases[] = {{"file:/m/a.rm", SourceKind::RealMedia}, {"file:/m/Track01.cda", SourceKind::CdaFile},
                        {"file:/m/a.mp3", SourceKind::Mp3},      {"file:/m/a.mpg", SourceKind::DirectShow}};
  for (const Case& c : cases) {
    IVMPlayer* player = SelectSourcePlayer(c.address);
    EXPECT_EQ(player != nullptr, FindSourceFactory(c.kind) != nullptr) << c.address;
    if (player != nullptr) {
      // A new source holds exactly the one reference it was handed out with.
      EXPECT_EQ(player->AddRef(), 2u);
      player->Release();
      EXPECT_EQ(player->Release(), 0u);
    }
  }
  EXPECT_EQ(SelectSourcePlayer("file:"), nullptr);
  EXPECT_EQ(SelectSourcePlayer(nullptr), nullptr);
}
}  // namespace
