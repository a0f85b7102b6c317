// Where a conversion writes: the target path made from the source and free "_NN" names for the
// rename policy (reserved by creating the file exclusively).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "programs/vpsprite/core/converter_settings.h"

// Output folder (a separator added when missing) + the source's title + the type's extension
// ("avi" for MPEG-4 and AVI, "mp3", "wav"). Sources may use '\' or '/' (drive paths "E:\...").
std::string MakeTargetPath(std::string_view source, std::string_view outputFolder, OutputType type);

// The output folder made absolute against `current` when it is relative: the runs make the
// output folder the current one, so a relative folder would be taken from there a second time.
// An empty text stays empty; a trailing separator stays.
std::string AbsoluteOutputFolder(std::string_view folder, const std::filesystem::path& current);

// The first of target_01 .. target_99 (before the extension) that does not exist, created
// empty and exclusively so no other process picks it too; none when all 99 exist.
std::optional<std::string> ReserveRenamedTarget(std::string_view target);

// Both paths name the same existing file (device and inode).
bool IsSameFile(const std::string& a, const std::string& b);

bool PathExists(const std::string& path);
