// The device-change broadcast the disc watcher posts to a window: WM_DEVICECHANGE with
// wParam DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE and lParam a DEV_BROADCAST_VOLUME*
// (valid while the message is handled).
#pragma once

#include "platform/base/win_types.h"

constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr DWORD DBT_DEVTYP_VOLUME = 0x00000002;
constexpr WORD DBTF_MEDIA = 0x0001;

struct DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
};

struct DEV_BROADCAST_VOLUME {
  DWORD dbcv_size;
  DWORD dbcv_devicetype;
  DWORD dbcv_reserved;
  DWORD dbcv_unitmask;  // bit n: drive 'A' + n
  WORD dbcv_flags;
};
