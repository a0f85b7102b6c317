/*
 * Derives facts about a disc from its drive table entry: whether a CD has an audio track, and a
 * 32-bit serial. The serial is an FNV-1a hash of the ISO 9660 primary volume descriptor when one
 * is found. Otherwise it hashes the CD layout, or a folder drive's canonical path.
 */
#include "platform/disc/disc_probe.h"

#include <cdio/iso9660.h>

#include <array>
#include <fstream>
#include <string>

#include "platform/disc/cd_reader.h"
#include "platform/disc/drive_table.h"

namespace platform::disc {
namespace {
// The primary volume descriptor sits at logical sector 16, which is 16 * 2048 = 32768 bytes in.
constexpr std::size_t kPvdOffset = 16 * ISO_BLOCKSIZE;

std::uint32_t Fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 16777619u;
  }
  // A zero hash becomes 1, because 0 means no medium to callers.
  return hash == 0 ? 1 : hash;
}

bool IsPrimaryVolumeDescriptor(const std::array<std::uint8_t, ISO_BLOCKSIZE>& sector) {
  return sector[0] == 1 && sector[1] == 'C' && sector[2] == 'D' && sector[3] == '0' && sector[4] == '0' &&
         sector[5] == '1';
}

std::uint32_t IsoImageSerial(const std::filesystem::path& image) {
  std::ifstream in(image, std::ios::binary);
  std::array<std::uint8_t, ISO_BLOCKSIZE> sector{};
  in.seekg(kPvdOffset);
  // A short file, or a sector 16 without type 1 and CD001, gives 0.
  if (!in.read(reinterpret_cast<char*>(sector.data()), sector.size()) || !IsPrimaryVolumeDescriptor(sector))
    return 0;
  return Fnv1a(sector.data(), sector.size());
}

std::uint32_t CdSerial(const std::filesystem::path& deviceOrCue) {
  const auto cd = OpenCdReader(deviceOrCue);
  if (!cd || cd->Layout().tracks.empty()) return 0;
  // A CD whose first track is data is hashed like an ISO image. Audio-first CDs, failed reads and
  // data without a descriptor fall back to the layout.
  if (!cd->Layout().tracks.front().IsAudio()) {
    std::array<std::uint8_t, ISO_BLOCKSIZE> sector{};
    if (cd->ReadData(16, sector.data()) && IsPrimaryVolumeDescriptor(sector))
      return Fnv1a(sector.data(), sector.size());
  }
  return LayoutSerial(cd->Layout());
}

std::uint32_t SerialOf(const Drive& drive) {
  switch (drive.kind) {
    case MediumKind::IsoImage: return IsoImageSerial(drive.source);
    case MediumKind::Device:
    case MediumKind::CueImage: return CdSerial(drive.source);
    case MediumKind::Folder: {
      // The canonical form makes different spellings of the same folder hash alike.
      const std::string text = std::filesystem::weakly_canonical(drive.source).string();
      return Fnv1a(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    case MediumKind::None: break;
  }
  return 0;
}
}  // namespace

bool DriveHasAudioTrack(std::string_view driveText) {
  const std::optional<char> letter = DriveLetterOf(driveText);
  if (!letter) return false;
  const std::optional<Drive> drive = FindDrive(*letter);
  if (!drive || (drive->kind != MediumKind::Device && drive->kind != MediumKind::CueImage)) return false;
  return ReadDiscLayout(drive->source).HasAudioTrack();
}

std::uint32_t VolumeSerial(std::string_view text) {
  // Only text of at most three characters that starts with a drive goes through the drive table.
  // Anything longer is taken as a host device or image path.
  if (const std::optional<char> letter = DriveLetterOf(text); letter && text.size() <= 3) {
    const std::optional<Drive> drive = FindDrive(*letter);
    return drive ? SerialOf(*drive) : 0;
  }
  Drive direct;
  direct.source = std::string(text);
  direct.kind = ClassifySource(direct.source);
  return SerialOf(direct);
}

}  // namespace platform::disc
