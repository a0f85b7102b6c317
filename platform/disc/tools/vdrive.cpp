// vdrive: puts a disc (a folder or an image) into a virtual drive or takes it out.
//   vdrive insert E: /path/to/disc.iso
//   vdrive eject E:
//   vdrive open E:      (opens the door: the disc stays but is not there until "close")
//   vdrive close E:
//   vdrive list
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/disc/drive_table.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: vdrive insert X: PATH | vdrive eject X: | vdrive open X: | vdrive close X: | vdrive list\n");
  return 2;
}

const char* KindName(platform::disc::MediumKind kind) {
  using platform::disc::MediumKind;
  switch (kind) {
    case MediumKind::Device: return "device";
    case MediumKind::Folder: return "folder";
    case MediumKind::IsoImage: return "iso";
    case MediumKind::CueImage: return "cue";
    case MediumKind::None: break;
  }
  return "empty";
}
}  // namespace

int main(int argc, char** argv) {
  using namespace platform::disc;
  if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
    for (const Drive& drive : LoadDriveTable())
      std::printf("%s\t%s\t%s\n", drive.Root().c_str(), drive.doorOpen ? "door open" : KindName(drive.kind),
                  drive.source.c_str());
    return 0;
  }
  if (argc < 3) return Usage();
  const std::optional<char> letter = DriveLetterOf(argv[2]);
  if (!letter) return Usage();
  if (std::strcmp(argv[1], "insert") == 0 && argc == 4) {
    if (ClassifySource(argv[3]) == MediumKind::None) {
      std::fprintf(stderr, "vdrive: %s is not a folder, .iso, .cue or .bin\n", argv[3]);
      return 1;
    }
    if (!InsertVirtualDisc(*letter, argv[3])) {
      std::fprintf(stderr, "vdrive: cannot put a disc into %c: (letters D-Z; is %s writable?)\n", *letter,
                   DrivesIniPath().c_str());
      return 1;
    }
    return 0;
  }
  if (std::strcmp(argv[1], "eject") == 0 && argc == 3) {
    if (!EjectVirtualDisc(*letter)) {
      std::fprintf(stderr, "vdrive: %c: is not a virtual drive\n", *letter);
      return 1;
    }
    return 0;
  }
  const bool open = std::strcmp(argv[1], "open") == 0;
  if ((open || std::strcmp(argv[1], "close") == 0) && argc == 3) {
    if (!SetDriveDoor(*letter, open)) {
      std::fprintf(stderr, "vdrive: cannot %s the door of %c:\n", argv[1], *letter);
      return 1;
    }
    return 0;
  }
  return Usage();
}
