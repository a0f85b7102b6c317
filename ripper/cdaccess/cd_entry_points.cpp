// The six C entry points over the drive catalog and opened devices.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/base/log.h"
#include "platform/base/text_encoding.h"
#include "ripper/cdaccess/cd_device.h"
#include "ripper/cdaccess/cd_records.h"
#include "ripper/cdaccess/drive_catalog.h"

namespace varnrip {
namespace {

// Host adapter 0, LUN 0, target = the drive letter's index: stable for a lettered drive.
constexpr uint8_t kHostAdapter = 0;
constexpr uint8_t kLun = 0;

// Process-wide state behind one mutex: the open devices by handle, the next handle number, and the
// sectors forced to fail. The devices are shared so that a call which found one keeps it alive
// through a concurrent CloseCDHandle.
struct HandleTable {
  std::mutex mutex;
  std::map<CdHandle, std::shared_ptr<CdDevice>> devices;
  CdHandle next = 1;
  std::set<int32_t> failingSectors;
};

// Sectors listed in $MORVANE_CD_FAIL_SECTORS ("400,401,...") join the failing sectors
// whenever a handle is opened, so a test can make another process's reads fail.
std::set<int32_t> FailingSectorsFromEnvironment() {
  std::set<int32_t> sectors;
  const char* text = std::getenv("MORVANE_CD_FAIL_SECTORS");
  // Parsing stops at the first text strtol cannot read, and one comma after each number is
  // skipped: "400,401" gives {400, 401}, while "400;401" gives only {400}.
  while (text && *text) {
    char* end = nullptr;
    const long sector = std::strtol(text, &end, 10);
    if (end == text) break;
    sectors.insert(static_cast<int32_t>(sector));
    text = *end == ',' ? end + 1 : end;
  }
  return sectors;
}

HandleTable& Table() {
  // A function-local static, built on first use.
  static HandleTable table;
  return table;
}

std::shared_ptr<CdDevice> Find(CdHandle handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.devices.find(handle);
  // A shared copy is returned, so the table lock is released before the device is used.
  return it == table.devices.end() ? nullptr : it->second;
}

bool HitsFailingSector(int64_t start, int64_t count) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  // lower_bound finds the smallest failing sector at or above start; the read hits it when that
  // sector is below start+count. Start 398 with count 3 covers 398 to 400 and hits 400.
  auto it = table.failingSectors.lower_bound(static_cast<int32_t>(start));
  return it != table.failingSectors.end() && *it < start + count;
}

// Nothing may leave the library as an exception: a failure is the call's failure result.
template <typename Result, typename Body>
Result Guarded(const char* call, Result failure, Body body) {
  try {
    // After an exception is logged, the call returns the caller's failure value.
    return body();
  } catch (const std::exception& error) {
    MORVANE_LOG(ripper, Error, "CD access: %s failed: %s", call, error.what());
  } catch (...) {
    MORVANE_LOG(ripper, Error, "CD access: %s failed", call);
  }
  return failure;
}

}  // namespace
}  // namespace varnrip

using namespace varnrip;

void GetCDList(CdDriveList* list) {
  Guarded("GetCDList", 0, [&]() -> int {
    if (!list) return 0;
    // At most kCdListSlots entries are written whatever maxEntries says, and the whole array is
    // zeroed first.
    const int limit = std::min<int>(list->maxEntries, kCdListSlots);
    list->numEntries = 0;
    std::memset(list->entries, 0, sizeof list->entries);
    for (const auto& drive : CurrentDriveCatalog()->Drives()) {
      if (list->numEntries >= limit) break;
      // Only letters A to Z can be mapped to a target index.
      if (drive.letter < 'A' || drive.letter > 'Z') continue;
      CdDriveEntry& entry = list->entries[list->numEntries++];
      entry.hostAdapter = kHostAdapter;
      entry.target = static_cast<uint8_t>(drive.letter - 'A');
      entry.lun = kLun;
      platform::CopyUtf8(entry.idText, sizeof entry.idText, CdDevice::IdentificationText(drive));
    }
    return 0;
  });
}

CdHandle GetCDHandle(const CdHandleRequest* request) {
  return Guarded<CdHandle>("GetCDHandle", CdHandle{0}, [&]() -> CdHandle {
    if (!request || request->hostAdapter != kHostAdapter || request->lun != kLun) return 0;
    // The target maps back to a letter: target 3 gives 'D'.
    const char letter = static_cast<char>('A' + request->target);
    for (const auto& drive : CurrentDriveCatalog()->Drives()) {
      if (drive.letter != letter) continue;
      std::shared_ptr<CdDevice> device = CdDevice::Open(drive);
      if (!device) return 0;
      auto& table = Table();
      std::lock_guard lock(table.mutex);
      // The environment's sectors are added on each open and are not removed here.
      table.failingSectors.merge(FailingSectorsFromEnvironment());
      const CdHandle handle = table.next++;
      // Handle 0 means failure, so it is skipped when the counter wraps.
      if (table.next == 0) table.next = 1;
      table.devices[handle] = std::move(device);
      return handle;
    }
    // Reached only when no catalog drive has that letter.
    MORVANE_LOG(ripper, Error, "CD access: no drive %c: in the drive table", letter);
    return 0;
  });
}

int ModifyCDParms(CdHandle handle, int parameter, int value) {
  return Guarded<int>("ModifyCDParms", 0, [&]() -> int {
    auto device = Find(handle);
    // Only the reread-TOC parameter is accepted. Value 1 drops the reader so the next ReadTOC
    // reads the current disc; other values change nothing but still return 1.
    if (!device || parameter != kCdParmRereadToc) return 0;
    if (value == 1) device->ForgetLayout();
    return 1;
  });
}

int ReadTOC(CdHandle handle, CdTableOfContents* toc) {
  return Guarded<int>("ReadTOC", 0, [&]() -> int {
    auto device = Find(handle);
    if (!device || !toc) return 0;
    auto layout = device->Layout();
    return layout && FillTableOfContents(*layout, toc) ? 1 : 0;
  });
}

int ReadCDAudioLBA(CdHandle handle, CdReadRecord* read) {
  return Guarded<int>("ReadCDAudioLBA", 0, [&]() -> int {
    if (!read) return 0;
    read->returnedLength = 0;
    read->startOffset = 0;
    auto device = Find(handle);
    if (!device) return 0;
    // The 64-bit product cannot overflow before it is compared with bufferLength.
    const uint64_t bytes = uint64_t{read->frameCount} * kCdFrameBytes;
    if (bytes > read->bufferLength) {
      MORVANE_LOG(ripper, Error, "CD access: %u frames do not fit a buffer of %u bytes", read->frameCount,
                  read->bufferLength);
      return 0;
    }
    const int64_t start = static_cast<int32_t>(read->startFrame);
    // Injected failures are checked before the device is touched.
    if (HitsFailingSector(start, read->frameCount)) {
      MORVANE_LOG(ripper, Error, "CD access: the read of %u sectors from sector %lld touches a sector set to fail",
                  read->frameCount, static_cast<long long>(start));
      return 0;
    }
    if (!device->ReadAudio(static_cast<int32_t>(start), read->frameCount, read->buffer)) return 0;
    // returnedLength is set only on success; startOffset always stays 0.
    read->returnedLength = static_cast<uint32_t>(bytes);
    return 1;
  });
}

int CloseCDHandle(CdHandle handle) {
  return Guarded<int>("CloseCDHandle", 0, [&]() -> int {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    // Erasing drops only the table's reference; calls already holding the device keep theirs.
    return table.devices.erase(handle) ? 1 : 0;
  });
}

void VarnRipFailSectors(const int32_t* sectors, int count) {
  Guarded("VarnRipFailSectors", 0, [&]() -> int {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    // Replaces the whole set; a null pointer or a count of 0 or less empties it. The environment's
    // sectors return at the next GetCDHandle.
    table.failingSectors.clear();
    for (int i = 0; sectors && i < count; ++i) table.failingSectors.insert(sectors[i]);
    return 0;
  });
}
