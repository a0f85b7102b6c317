// C interface of the CD access library: drive list, handles, table of contents and raw
// audio reads. Every record is byte-packed and little-endian; sizes and offsets are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#define VARNRIP_EXPORT extern "C" __attribute__((visibility("default")))

#pragma pack(push, 1)

constexpr int kCdListSlots = 8;
constexpr int kCdIdTextBytes = 65;
constexpr int kCdTocSlots = 100;
constexpr int kCdFrameBytes = 2352;
constexpr uint8_t kControlDataMask = 0x04;  // control bit of a data track

struct CdDriveEntry {
  uint8_t hostAdapter;
  uint8_t target;
  uint8_t lun;
  uint8_t reserved;
  char idText[kCdIdTextBytes];  // zero-terminated UTF-8
  uint8_t unused[52];
};

struct CdDriveList {
  uint8_t maxEntries;  // set by the caller
  uint8_t numEntries;  // filled by the library
  CdDriveEntry entries[kCdListSlots];
};

struct CdHandleRequest {
  uint8_t size;  // 12
  uint8_t version;  // 1
  uint8_t hostAdapter;
  uint8_t target;
  uint8_t lun;
  uint8_t zero[7];
};

struct CdTocEntry {
  uint8_t reserved1;
  uint8_t adrControl;  // ADR in the high nibble; control bit 2 (value 4) = data track
  uint8_t trackNumber;
  uint8_t reserved2;
  uint8_t address[4];  // 0, minute, second, frame (binary)
};

struct CdTableOfContents {
  uint8_t dataLength[2];  // bytes after this field: 2 + 8 x entries
  uint8_t firstTrack;
  uint8_t lastTrack;
  CdTocEntry entries[kCdTocSlots];
};

// Header of a read request; the sample buffer of bufferLength bytes follows it.
struct CdReadRecord {
  uint32_t startFrame;  // logical block address
  uint32_t frameCount;
  uint32_t bufferLength;
  uint32_t returnedLength;
  uint32_t status;
  int32_t startOffset;
  uint8_t buffer[];
};

#pragma pack(pop)

static_assert(sizeof(CdDriveEntry) == 121);
static_assert(offsetof(CdDriveEntry, hostAdapter) == 0);
static_assert(offsetof(CdDriveEntry, target) == 1);
static_assert(offsetof(CdDriveEntry, lun) == 2);
static_assert(offsetof(CdDriveEntry, reserved) == 3);
static_assert(offsetof(CdDriveEntry, idText) == 4);
static_assert(offsetof(CdDriveEntry, unused) == 69);
static_assert(sizeof(CdDriveList) == 970);
static_assert(offsetof(CdDriveList, maxEntries) == 0);
static_assert(offsetof(CdDriveList, numEntries) == 1);
static_assert(offsetof(CdDriveList, entries) == 2);
static_assert(sizeof(CdHandleRequest) == 12);
static_assert(offsetof(CdHandleRequest, size) == 0);
static_assert(offsetof(CdHandleRequest, version) == 1);
static_assert(offsetof(CdHandleRequest, hostAdapter) == 2);
static_assert(offsetof(CdHandleRequest, target) == 3);
static_assert(offsetof(CdHandleRequest, lun) == 4);
static_assert(offsetof(CdHandleRequest, zero) == 5);
static_assert(sizeof(CdTocEntry) == 8);
static_assert(offsetof(CdTocEntry, reserved1) == 0);
static_assert(offsetof(CdTocEntry, adrControl) == 1);
static_assert(offsetof(CdTocEntry, trackNumber) == 2);
static_assert(offsetof(CdTocEntry, reserved2) == 3);
static_assert(offsetof(CdTocEntry, address) == 4);
static_assert(sizeof(CdTableOfContents) == 804);
static_assert(offsetof(CdTableOfContents, dataLength) == 0);
static_assert(offsetof(CdTableOfContents, firstTrack) == 2);
static_assert(offsetof(CdTableOfContents, lastTrack) == 3);
static_assert(offsetof(CdTableOfContents, entries) == 4);
static_assert(sizeof(CdReadRecord) == 24);
static_assert(offsetof(CdReadRecord, startFrame) == 0);
static_assert(offsetof(CdReadRecord, frameCount) == 4);
static_assert(offsetof(CdReadRecord, bufferLength) == 8);
static_assert(offsetof(CdReadRecord, returnedLength) == 12);
static_assert(offsetof(CdReadRecord, status) == 16);
static_assert(offsetof(CdReadRecord, startOffset) == 20);
static_assert(offsetof(CdReadRecord, buffer) == 24);

using CdHandle = uint32_t;  // 0 = none

// ModifyCDParms parameter: with value 1 the next ReadTOC reads the disc again.
constexpr int kCdParmRereadToc = 36;

VARNRIP_EXPORT void GetCDList(CdDriveList* list);
VARNRIP_EXPORT CdHandle GetCDHandle(const CdHandleRequest* request);
VARNRIP_EXPORT int ModifyCDParms(CdHandle handle, int parameter, int value);
VARNRIP_EXPORT int ReadTOC(CdHandle handle, CdTableOfContents* toc);
VARNRIP_EXPORT int ReadCDAudioLBA(CdHandle handle, CdReadRecord* read);
VARNRIP_EXPORT int CloseCDHandle(CdHandle handle);

// Test hook: reads touching any of these sectors fail (count 0 clears the list).
VARNRIP_EXPORT void VarnRipFailSectors(const int32_t* sectors, int count);
