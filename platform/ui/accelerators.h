// Accelerator tables by number, and their translation of key messages into commands.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/win_types.h"

// One entry of an accelerator table: a virtual key code (FVIRTKEY) with the modifiers that
// must be down, and the command it sends. Character entries (no FVIRTKEY) are not used.
struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// A key message as the message loop sees it before dispatch. `modifiers` holds the FSHIFT,
// FCONTROL and FALT bits that were down with the key.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  BYTE modifiers = 0;
};

struct AcceleratorTable {
  int id = 0;
  std::vector<ACCEL> entries;
};
using HACCEL = std::shared_ptr<const AcceleratorTable>;

namespace platform::ui {
void RegisterAcceleratorResource(int id, std::vector<ACCEL> entries);
// The command an accelerator table gives a key message (WM_KEYDOWN or WM_SYSKEYDOWN, exactly
// the entry's modifiers down); 0 when no entry matches.
WORD FindAcceleratorCommand(const AcceleratorTable& table, const MSG& msg);
}  // namespace platform::ui

// Null when the program has no table `id`.
HACCEL LoadAccelerators(int id);
// Sends WM_COMMAND (high word 1: from an accelerator) with the entry's command to hwnd when
// the message matches an entry; returns 1 then, 0 otherwise.
int TranslateAccelerator(HWND hwnd, const HACCEL& table, const MSG* msg);
