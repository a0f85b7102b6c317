// One MPEG audio file: its first pair of frame headers, its ID3v1 tag, and writing or
// removing that tag.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "ripper/core/mpeg_header.h"

namespace ripper {

constexpr std::size_t kTagTextBytes = 30;
constexpr std::size_t kTagYearBytes = 4;
constexpr int64_t kTagBytes = 128;

struct TMPEGData : TMPEGHeaderFields {
  std::string Header = "BAD";
  std::string Title = "[notag]";
  std::string Artist = "[notag]";
  std::string Album = "[notag]";
  std::string Comment = "[notag]";
  std::string Year = "    ";
  uint8_t Genre = 255;
  uint8_t Track = 0;
  int64_t FileLength = 0;
};

class TMPEGAudio {
 public:
  TMPEGAudio() = default;

  // Stores the name and reads the file; see ReadFromFile.
  int OpenFile(const std::string& fileName);
  // 0, or the system's error number for a file that exists but cannot be opened.
  int ReadFromFile();
  bool IsValid() const;

  const TMPEGData& Data() const { return data_; }
  const std::string& FileName() const { return fileName_; }
  std::time_t FileDate() const { return fileDate_; }
  // Drives have no volume label here: always empty.
  const std::string& VolumeLabel() const { return volumeLabel_; }
  int64_t HeaderPosition() const { return headerPosition_; }
  bool Selected() const { return selected_; }
  void SetSelected(bool value) { selected_ = value; }

  void SetTitle(const std::string& value);
  void SetArtist(const std::string& value);
  void SetAlbum(const std::string& value);
  void SetComment(const std::string& value);
  void SetYear(const std::string& value);
  void SetGenre(uint8_t value);
  void SetTrack(uint8_t value);

  // 0, -1 when the file does not exist, else the system's error number.
  int WriteTag();
  int RemoveTag();

  std::string VersionText() const { return MpegVersionText(data_.Version); }
  std::string LayerText() const { return MpegLayerText(data_.Layer); }
  std::string ModeText() const { return MpegModeText(data_.Mode); }
  std::string GenreText() const;
  std::string IsValidText(const std::string& yes, const std::string& no) const { return IsValid() ? yes : no; }
  std::string CopyrightText(const std::string& yes, const std::string& no) const { return data_.Copyright ? yes : no; }
  std::string OriginalText(const std::string& yes, const std::string& no) const { return data_.Original ? yes : no; }
  std::string ErrorProtectionText(const std::string& yes, const std::string& no) const { return data_.ErrorProtection ? yes : no; }
  std::string SelectedText(const std::string& yes, const std::string& no) const { return selected_ ? yes : no; }

  void SetFormatString(const std::string& format);
  const std::string& FormattedText() const { return formatted_; }

 private:
  void ResetData();
  void ResetHeaderKeepingFile();
  bool IsValidHeader(const TMPEGHeaderFields& header) const;
  void ReadTag(std::FILE* file);
  void SetText(std::string& field, const std::string& value, std::size_t limit);
  void Reformat();

  TMPEGData data_;
  std::string fileName_;
  std::time_t fileDate_ = 0;
  unsigned attributes_ = 0;
  std::string volumeLabel_;
  int64_t headerPosition_ = 0;
  int64_t searchLimit_ = 0;
  bool selected_ = false;
  std::string format_;
  std::string formatted_;
};

}  // namespace ripper
