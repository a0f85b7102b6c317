// What the engine object answers, slot by slot, while no source is open; shared by the
// in-process tests and the test that calls the library through its own slot table.
//
// The calls use these arguments: Open("abc"); GetFileTypeInfo(0, ...); GetDiscType on a
// drive that does not exist; GetMediaInfo("abc", ...) (no source for a short address);
// every q is 0 unless the slot's comment says otherwise.
#pragma once

#include <array>

inline constexpr int kSlotCount = 67;
inline constexpr int kNotAResult = -1;  // slots 0-2 and 66 are not player operations

inline constexpr std::array<int, kSlotCount> kNoSourceResults = {
    kNotAResult, kNotAResult, kNotAResult,  // QueryInterface, AddRef, Release
    4,                                      // 3 Open("abc")
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,        // 4-14
    0,                                      // 15 SetVideoOwner: stored
    1, 1, 1, 1,                             // 16-19 video window
    0,                                      // 20 GetState: writes 1
    2, 2, 2, 2, 2, 2, 2, 2,                 // 21-28
    3,                                      // 29 GetFileTypeCounts: writes 20 and 5
    0,                                      // 30 GetFileTypeInfo
    0,                                      // 31 EnumCdDrives
    2, 2, 2, 2, 2,                          // 32-36
    0,                                      // 37 GetDiscType: writes 1 (empty)
    2,                                      // 38 SetChannelMode(0, 3): stored
    0,                                      // 39 GetChannelMode: writes 3
    2, 2,                                   // 40-41
    1,                                      // 42 GetMediaInfo("abc")
    1,                                      // 43 GetEvent: nothing queued
    0,                                      // 44 SetNotifyWindow: stored
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,        // 45-55
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2,           // 56-65
    kNotAResult,                            // 66 destructor
};
