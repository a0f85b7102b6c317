// The converter page's work without its controls: WAVE -> MP3 through the encoder component
// with an ID3v1 tag, MP3 -> WAVE through the player stand-in, one file at a time paced by
// TConvertThread, and playing the result. The page hands it the notify window's messages
// and the encoder's events, and shows what the hooks report.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/messages.h"
#include "programs/varnripper/core/convert_thread.h"
#include "programs/varnripper/core/ripper_settings.h"
#include "programs/varnripper/core/xaudio_player.h"
#include "ripper/core/gogo_tea.h"

namespace varnripper {

enum class ConverterState { Idle = 0, Encoding = 1, Decoding = 2, PlayingMp3 = 3, PlayingWave = 4 };
enum class ConvertMode { WaveToMp3 = 0, Mp3ToWave = 1 };

constexpr UINT kDecodePlayerBase = 0x0400 + 310;  // XaudioPlayer's messages
constexpr UINT kWavePlayerBase = 0x0400 + 320;    // WavePlayer's messages

// The ID3v1 numbers of the genres the page offers: 流行 Pop, 摇滚 Rock, 古典 Classical,
// 轻音乐 Easy Listening, 美声 Vocal, 戏曲 Opera, 其他风格 Other.
inline constexpr std::array<uint8_t, 7> kGenreNumbers = {13, 17, 32, 98, 28, 103, 12};
uint8_t Id3GenreOfChoice(int comboIndex);

struct TagFields {
  std::string title, artist, album, year, comment;
  int genreIndex = 0;
};

// The answer to "<target>已存在。是否要更换文件名？".
struct ReplaceAnswer {
  enum Choice { Overwrite, Rename, Skip } choice = Overwrite;
  std::string newName;  // Rename: the name chosen in the save dialog
};

// The mode a chosen file asks for: MP3 files (".mp3" in any case) are decoded, others encoded.
ConvertMode ModeOfSource(const std::string& path);

// `name` with `extension` (".mp3"), replacing the extension it has.
std::string WithExtension(const std::string& name, const std::string& extension);
// The target to write: the planned one, or the answer's new name; nullopt skips the file.
// `deleteExisting` tells whether an existing file is to be replaced.
std::optional<std::string> ResolveTarget(const std::string& target, const std::string& extension, bool exists,
                                         const ReplaceAnswer& answer, bool* deleteExisting);

class ConverterSession {
 public:
  struct Hooks {
    std::function<ReplaceAnswer(const std::string& target)> askReplace;
    std::function<void(const std::string& title)> newTitle;  // the tag editor's title; genre back to 0
    std::function<TagFields()> tagFields;
    std::function<void(const std::string& text)> status;
    std::function<void(int position, int maximum)> progress;
    std::function<void(int value, int maximum)> playPosition;
    std::function<void(bool showSlider)> showSlider;  // the slider replaces the bar while a result plays
    std::function<void(const std::string& text)> error;
    std::function<void()> stateChanged;
  };

  ConverterSession(ripper::TGogoTea& encoder, HWND notifyWindow, Hooks hooks);
  ~ConverterSession();

  // Starts converting `files` into `destFolder` (ending in '/'); false when there are none.
  bool Start(std::vector<std::string> files, ConvertMode mode, std::string destFolder, bool autoPlay,
             bool deleteSource, const RipperSettings& settings);
  // The stop button.
  void Stop();
  // The window closes during a conversion: nothing partial stays behind.
  void AbortForClose();
  // Releasing the slider while a result plays.
  void SeekPlayer(int value, int maximum);
  ConverterState State() const { return state_; }
  const std::string& Target() const { return target_; }

  bool HandleMessage(const platform::Message& message);
  void OnEncoderProgress(int now, int all);
  void OnEncoderError(int code);
  void OnEncoderFinished(bool aborted);

 private:
  void StartFile(int index);
  // Shows a failure through the error hook and logs it.
  void ReportError(const std::string& text);
  void OnDecoderEvent(UINT offset, WPARAM wParam, LPARAM lParam);
  void OnWavePlayerEvent(UINT offset, WPARAM wParam, LPARAM lParam);
  void ShowPercent(int percent);
  void ResetState();
  void AfterConversion();
  void WriteMp3Tag(const std::string& file);
  void EndThread();
  void RemoveTarget();
  void SetState(ConverterState state);

  ripper::TGogoTea& encoder_;
  HWND notify_;
  Hooks hooks_;
  std::unique_ptr<TConvertThread> thread_;
  TXaudioPlayer decoder_;      // XaudioPlayer: decoding and MP3 playback
  TXaudioPlayer wavePlayer_;   // WavePlayer: WAVE playback
  ConverterState state_ = ConverterState::Idle;
  ConvertMode mode_ = ConvertMode::WaveToMp3;
  std::vector<std::string> files_;
  std::string destFolder_;
  bool autoPlay_ = false;
  bool deleteSource_ = false;
  RipperSettings settings_;
  std::string source_, target_;
};

}  // namespace varnripper
