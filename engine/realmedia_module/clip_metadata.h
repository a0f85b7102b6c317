// The descriptive texts of a media file's container.
#pragma once

#include <string>

struct ClipMetadata {
  std::string title;
  std::string author;
  std::string copyright;
  std::string abstract;  // the container's comment
  std::string keywords;  // empty when the file has none
};

// The texts of the file at path (all empty when it cannot be read).
ClipMetadata ReadClipMetadata(const std::string& path);
