// Whether a file address ("file:" and what follows) names something a player may open.
#pragma once

#include <string_view>

// A regular file, a device node the drive table knows (a real drive), or a file on a disc
// named by a drive path ("E:\MPEGAV\AVSEQ01.DAT", "E:\Track02.cda"). FIFOs, sockets, folders
// and other devices are refused: opening them could block for ever or read without end.
bool IsPlayableFile(std::string_view path);
