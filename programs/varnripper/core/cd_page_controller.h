// The CD page's work without its controls: the drives, the open drive's handle and track
// listing, which disc broadcasts concern it, and the rip job made from the checked tracks
// with its folder and free-space checks. TfrmMain shows the listing and asks the user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/device_broadcast.h"
#include "programs/varnripper/core/rip_track_thread.h"
#include "programs/varnripper/core/track_list.h"
#include "ripper/cdaccess/cd_records.h"

namespace varnripper {

// A track as the list shows it: checked or not, and its caption (the user may edit it).
struct ListedTrack {
  bool checked = false;
  std::string caption;
};

// The checked audio tracks as a job (handle and output still to be filled in) and the bytes
// they need.
struct RipPlan {
  RipJob job;
  uint64_t neededBytes = 0;
};

class TCdPageController {
 public:
  TCdPageController() = default;
  ~TCdPageController();
  TCdPageController(const TCdPageController&) = delete;
  TCdPageController& operator=(const TCdPageController&) = delete;

  // Reads the drive list again (empty: none found).
  const std::vector<CdDriveEntry>& ListDrives();
  const std::vector<CdDriveEntry>& Drives() const { return drives_; }
  int DriveIndex() const { return driveIndex_; }
  // The open drive's letter from its own entry (letters need not be contiguous); 0: none.
  char DriveLetter() const;
  // Closes the open drive and opens drive `index`; false when it cannot be opened.
  bool OpenDrive(int index);
  CdHandle Handle() const { return handle_; }

  // Reads the disc's table again (nothing without an open drive).
  const TrackListing& ReadTrackList();
  const TrackListing& Listing() const { return listing_; }
  void ClearListing() { listing_ = {}; }

  // Whether a disc broadcast is about the open drive (one that names no volume is).
  bool ConcernsDrive(const DEV_BROADCAST_VOLUME* volume) const;

  // The checked audio tracks in list order; none: nothing to rip.
  std::optional<RipPlan> PlanRip(const std::vector<ListedTrack>& tracks) const;
  // Makes the folder again when it went and checks its room: the message to show, or empty.
  static std::string PrepareOutputFolder(const std::filesystem::path& folder, uint64_t neededBytes);
  // Fills in the drive and the output of a planned job.
  void CompleteJob(RipJob& job, const std::filesystem::path& outputDir, bool wave) const;

 private:
  std::vector<CdDriveEntry> drives_;
  int driveIndex_ = 0;
  CdHandle handle_ = 0;
  TrackListing listing_;
};

}  // namespace varnripper
