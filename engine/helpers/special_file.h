// Whether a file address ("file:" and what follows) names something a player must not open.
#pragma once

#include <string_view>

// True for what exists but is neither a regular file nor a device node the drive table lists
// as a drive: FIFOs (opening one blocks until a writer comes), sockets, folders, other
// devices. Missing paths and drive paths ("E:\MPEGAV\AVSEQ01.DAT", resolved through the disc
// file view) are left to the player.
bool IsSpecialFile(std::string_view path);
