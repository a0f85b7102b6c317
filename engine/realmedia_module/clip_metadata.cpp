/*
 * Opens the file with libavformat and copies five container metadata texts into a ClipMetadata,
 * then closes the context. A file that cannot be opened gives all-empty texts.
 */
#include "engine/realmedia_module/clip_metadata.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {
std::string Entry(const AVDictionary* metadata, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
  // With flags 0, av_dict_get matches the key case-insensitively. A missing key or a null value
  // gives an empty string.
  return entry && entry->value ? entry->value : "";
}
}  // namespace

ClipMetadata ReadClipMetadata(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return {};
  ClipMetadata clip{Entry(format->metadata, "title"), Entry(format->metadata, "author"),
                    Entry(format->metadata, "copyright"), Entry(format->metadata, "comment"),
                    Entry(format->metadata, "keywords")};
  // When there is no "author" text, the "artist" entry is used instead.
  if (clip.author.empty()) clip.author = Entry(format->metadata, "artist");
  avformat_close_input(&format);
  return clip;
}
