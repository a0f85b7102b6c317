// The configuration dialog of video compressors, supplied by a program: the media layer has no
// windows, so a program that has them registers the dialog here (one per process).
#pragma once

#include <functional>
#include <vector>

#include "platform/base/win_types.h"

struct VideoCompressorSpec;

// Shows the dialog for `spec` over `parent`, editing the compressor's saved state block.
// True on OK (`state` then holds the edited block), false on Cancel (`state` untouched).
using CompressorDialog = std::function<bool(HWND parent, const VideoCompressorSpec& spec, std::vector<BYTE>& state)>;

// Registers the dialog (an empty function removes it).
void SetCompressorDialog(CompressorDialog dialog);
bool HasCompressorDialog();
// False when no dialog is registered or the user cancelled.
bool RunCompressorDialog(HWND parent, const VideoCompressorSpec& spec, std::vector<BYTE>& state);
