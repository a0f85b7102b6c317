// Paths taken apart, file tests, unique names and the program folder. Separator: '/'.
#pragma once

#include <string>
#include <string_view>

// The folder part with a trailing '/'. An existing folder is its own folder; any other path
// (a file, or one that does not exist) is split at its last '/'. With `nameOnly`, only the
// innermost folder's name.
std::string GetPathFolder(std::string_view path, bool nameOnly = false);
// The file name with its extension.
std::string GetPathFileName(std::string_view path);
// The text after the last '.' of the file name, without the dot; empty when there is none.
std::string GetPathExtension(std::string_view path);
// Removes trailing blanks in place; returns the new length.
std::size_t TrimTrailingSpaces(std::string& text);

// A missing path does not exist; an existing folder gives `folderAnswer`; a file gives true.
bool FileExists(std::string_view path, bool folderAnswer);
// folder + name + "000".."998" + extension, the first that does not exist; empty when all do.
std::string MakeUniqueFileName(std::string_view path);
// The program folder with a trailing '/'.
std::string GetExeFolder();
// Creates the folder and any missing parents. Failures are not reported.
void CreateDirectoryTree(std::string_view path);
