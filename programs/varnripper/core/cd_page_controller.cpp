/*
 * Holds the CD page's drive state apart from its controls. ListDrives fills drives_, OpenDrive
 * swaps the single open handle_, and ReadTrackList builds listing_ from that handle's table of
 * contents. PlanRip turns the checked rows of listing_ into a job with its byte count,
 * PrepareOutputFolder checks the destination, and CompleteJob adds the handle, drive root and a
 * pause callback. ListDrives must come before OpenDrive, whose index selects from drives_.
 */
#include "programs/varnripper/core/cd_page_controller.h"

#include <cmath>
#include <memory>

#include "platform/disc/cd_audio_device.h"
#include "platform/disc/cd_reader.h"
#include "platform/disc/drive_table.h"
#include "programs/varnripper/core/ripper_settings.h"

namespace varnripper {
namespace fs = std::filesystem;

TCdPageController::~TCdPageController() {
  if (handle_) CloseCDHandle(handle_);
}

// The count is clamped to kCdListSlots again, so a larger numEntries never copies past the entries
// array.
const std::vector<CdDriveEntry>& TCdPageController::ListDrives() {
  CdDriveList list{};
  list.maxEntries = kCdListSlots;
  GetCDList(&list);
  drives_.assign(list.entries, list.entries + std::min<int>(list.numEntries, kCdListSlots));
  return drives_;
}

// The letter is 'A' plus the entry's target, so target 3 gives 'D'; an index outside drives_ gives
// 0.
char TCdPageController::DriveLetter() const {
  if (driveIndex_ < 0 || driveIndex_ >= static_cast<int>(drives_.size())) return 0;
  return static_cast<char>('A' + drives_[static_cast<std::size_t>(driveIndex_)].target);
}

bool TCdPageController::OpenDrive(int index) {
  // handle_ is zeroed before the new open so a failed open leaves no old handle behind;
  // driveIndex_ changes either way.
  if (handle_) CloseCDHandle(handle_);
  handle_ = 0;
  const CdDriveEntry& entry = drives_[static_cast<std::size_t>(index)];
  CdHandleRequest request{12, 1, entry.hostAdapter, entry.target, entry.lun, {}};
  driveIndex_ = index;
  handle_ = GetCDHandle(&request);
  return handle_ != 0;
}

const TrackListing& TCdPageController::ReadTrackList() {
  if (!handle_) return listing_;
  ModifyCDParms(handle_, kCdParmRereadToc, 1);
  CdTableOfContents toc{};
  // ReadTOC reports success with 1; any other result hands BuildTrackList a null table.
  const bool read = ReadTOC(handle_, &toc) == 1;
  AudioRunEndFunction audioEnd;
  if (read)
    if (auto drive = platform::disc::FindDrive(DriveLetter()); drive && !drive->source.empty()) {
      // The layout is shared into the callback so it lives as long as audioEnd does; an empty
      // layout leaves audioEnd unset.
      auto layout = std::make_shared<platform::disc::DiscLayout>(platform::disc::ReadDiscLayout(drive->source));
      if (!layout->tracks.empty())
        audioEnd = [layout](int32_t start) { return platform::disc::AudioRunEnd(*layout, start); };
    }
  listing_ = BuildTrackList(read ? &toc : nullptr, DriveLetter(), audioEnd);
  return listing_;
}

bool TCdPageController::ConcernsDrive(const DEV_BROADCAST_VOLUME* volume) const {
  const char letter = DriveLetter();
  // Null and non-volume broadcasts always concern the drive; a volume one matches by the letter's
  // bit, 'D' testing bit 3, and never matches while the letter is 0.
  return !volume || volume->dbcv_devicetype != DBT_DEVTYP_VOLUME ||
         (letter >= 'A' && letter <= 'Z' && (volume->dbcv_unitmask >> (letter - 'A') & 1));
}

std::optional<RipPlan> TCdPageController::PlanRip(const std::vector<ListedTrack>& tracks) const {
  RipPlan plan;
  for (std::size_t i = 0; i < tracks.size() && i < listing_.items.size(); ++i) {
    const TrackListItem& item = listing_.items[i];
    if (!tracks[i].checked || item.isData) continue;
    // Megabytes become bytes at 1048576 each, rounded: 40.5 MB gives 42467328.
    plan.neededBytes += static_cast<uint64_t>(std::llround(item.info.SizeMB * 1048576));
    plan.job.tracks.push_back({static_cast<int>(i), tracks[i].caption, item.info});
  }
  if (plan.job.tracks.empty()) return std::nullopt;
  return plan;
}

std::string TCdPageController::PrepareOutputFolder(const fs::path& folder, uint64_t neededBytes) {
  // A folder removed since it was chosen is made again (the rip makes its own in it anyway);
  // its free space is then the one to check, not "no space" for a missing folder.
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder, error))
    return "无法创建文件夹 " + folder.string() + "。请重新选择存放音轨的目录。";
  const auto free = FreeBytes(folder);
  if (!free || *free <= neededBytes)
    return "您在" + folder.string() + "上没有足够的磁盘空间供临时文件使用！请重新选择存放音轨的目录。";
  return {};
}

void TCdPageController::CompleteJob(RipJob& job, const fs::path& outputDir, bool wave) const {
  job.handle = handle_;
  job.driveRoot = std::string{DriveLetter(), ':', '\\'};
  job.outputDir = outputDir;
  job.outputType = wave ? TOutputType::Wave : TOutputType::Mp3;
  job.pausePlaybackOf = [letter = DriveLetter()](int trackNumber) {
    auto drive = platform::disc::FindDrive(letter);
    auto device = drive ? platform::disc::CdAudioDevice::OpenShared(*drive) : nullptr;
    if (!device || device->Mode() != platform::disc::CdAudioMode::Playing) return;
    if (auto position = device->Position(); position && position->track == trackNumber) device->Pause();
  };
}

}  // namespace varnripper
