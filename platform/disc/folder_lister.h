// Folders for browsing trees: POSIX paths ("/home/ann/Videos") and paths on the discs of
// the drive table ("E:\MPEGAV"). The roots are "/", the home folder and every drive that
// holds a disc. POSIX names compare exactly, drive paths without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::disc {

struct FolderEntry {
  std::string name;
  bool isFolder = false;
  bool hidden = false;  // POSIX names beginning with '.'
};

// "/", the home folder (when it exists and is not "/"), then "X:\" for each drive with a disc.
std::vector<std::string> FolderTreeRoots();

// The entries of a folder without "." and "..", in the order the folder gives them; empty
// when the path names no readable folder.
std::vector<FolderEntry> ListFolder(std::string_view folder);

// True for an existing folder (a drive root with a disc included).
bool IsFolderPath(std::string_view path);
// True for an existing file (not a folder).
bool IsFilePath(std::string_view path);

// The folder's path joined with a name: '\' for drive paths, '/' for POSIX paths.
std::string JoinFolderPath(std::string_view folder, std::string_view name);
// The separator of the path's kind.
char FolderSeparator(std::string_view path);
// The components of a path below its root ("/" or "X:\"), and the root itself.
std::string PathRoot(std::string_view path);
std::vector<std::string> PathComponents(std::string_view path);
// Two names of the same folder: exact for POSIX paths, without case for drive paths.
bool SameComponent(std::string_view pathKind, std::string_view a, std::string_view b);

}  // namespace platform::disc
