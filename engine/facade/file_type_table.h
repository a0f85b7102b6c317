// The engine's table of the file types it plays.
#pragma once

#include <array>

#include "engine/interface/player_types.h"

struct FileTypeEntry {
  const char* extension;
  FileTypeCategory category;
};

inline constexpr int kFileTypeCount = 20;
inline constexpr int kFileTypeCategoryCount = 5;
inline constexpr const char* kVideoFilesDescription = "视频文件";

inline constexpr std::array<FileTypeEntry, kFileTypeCount> kFileTypes = {{
    {"mpg", kFileCategoryVideo},   {"mpeg", kFileCategoryVideo}, {"dat", kFileCategoryVideo},
    {"vob", kFileCategoryVideo},   {"avi", kFileCategoryVideo},  {"m1v", kFileCategoryVideo},
    {"m2v", kFileCategoryVideo},   {"mp3", kFileCategoryAudio},  {"wav", kFileCategoryAudio},
    {"mpa", kFileCategoryAudio},   {"ac3", kFileCategoryAudio},  {"rm", kFileCategoryRealMedia},
    {"ra", kFileCategoryRealMedia}, {"rt", kFileCategoryRealMedia}, {"mid", kFileCategoryMidi},
    {"midi", kFileCategoryMidi},   {"rmi", kFileCategoryMidi},   {"asf", kFileCategoryWindowsMedia},
    {"wma", kFileCategoryWindowsMedia}, {"wmv", kFileCategoryWindowsMedia},
}};

// GetFileTypeInfo of the engine object: lengths count the terminating NUL; a text is copied
// only into a buffer larger than it.
int GetFileTypeInfoFromTable(int index, int* category, char* ext, int extSize, int* extLen, char* desc,
                             int descSize, int* descLen);
