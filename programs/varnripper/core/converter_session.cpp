/*
 * Runs the converter page's conversions. Start records the files and settings and creates a
 * TConvertThread, whose posted kConvertNextMessage reaches StartFile through HandleMessage.
 * StartFile resolves the target, then starts the encoder or the decoder. The finish arrives as
 * OnEncoderFinished or as an end of stream in OnDecoderEvent; both run AfterConversion (tag,
 * source deletion, auto play) and Release the thread for the next file. state_ decides which
 * player events are acted on, and state changes go through SetState so the stateChanged hook
 * fires, except in AbortForClose.
 */
#include "programs/varnripper/core/converter_session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/base/log.h"
#include "programs/varnripper/core/encoder_settings.h"
#include "ripper/core/mpg_tools.h"

namespace varnripper {
namespace fs = std::filesystem;

namespace {
std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  if (!path.empty()) fs::remove(path, ignored);
}
}  // namespace

// An index out of range, such as -1 for no choice, falls back to the last entry, 12.
uint8_t Id3GenreOfChoice(int comboIndex) {
  return comboIndex >= 0 && comboIndex < static_cast<int>(kGenreNumbers.size())
             ? kGenreNumbers[static_cast<std::size_t>(comboIndex)]
             : kGenreNumbers.back();
}

ConvertMode ModeOfSource(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".mp3" ? ConvertMode::Mp3ToWave : ConvertMode::WaveToMp3;
}

std::string WithExtension(const std::string& name, const std::string& extension) {
  return fs::path(name).replace_extension(extension).string();
}

// Without an existing file the planned target is kept as it is. Rename with an empty name skips,
// just as Skip does.
std::optional<std::string> ResolveTarget(const std::string& target, const std::string& extension, bool exists,
                                         const ReplaceAnswer& answer, bool* deleteExisting) {
  *deleteExisting = false;
  if (!exists) return target;
  switch (answer.choice) {
    case ReplaceAnswer::Overwrite:
      *deleteExisting = true;
      return target;
    case ReplaceAnswer::Rename: {
      if (answer.newName.empty()) return std::nullopt;
      const std::string chosen = WithExtension(answer.newName, extension);
      std::error_code error;
      *deleteExisting = fs::exists(chosen, error);  // the save dialog asked already
      return chosen;
    }
    case ReplaceAnswer::Skip:
      break;
  }
  return std::nullopt;
}

ConverterSession::ConverterSession(ripper::TGogoTea& encoder, HWND notifyWindow, Hooks hooks)
    : encoder_(encoder),
      notify_(notifyWindow),
      hooks_(std::move(hooks)),
      decoder_(notifyWindow, kDecodePlayerBase),
      wavePlayer_(notifyWindow, kWavePlayerBase) {}

ConverterSession::~ConverterSession() {
  if (state_ == ConverterState::Encoding || state_ == ConverterState::Decoding) AbortForClose();
}

void ConverterSession::SetState(ConverterState state) {
  state_ = state;
  if (hooks_.stateChanged) hooks_.stateChanged();
}

bool ConverterSession::Start(std::vector<std::string> files, ConvertMode mode, std::string destFolder, bool autoPlay,
                             bool deleteSource, const RipperSettings& settings) {
  // An empty list or a run already underway is refused, and every field keeps its value.
  if (files.empty() || state_ != ConverterState::Idle) return false;
  // Dropping the previous thread destroys it, which terminates and joins it before a new one is
  // made.
  thread_.reset();
  files_ = std::move(files);
  mode_ = mode;
  destFolder_ = std::move(destFolder);
  autoPlay_ = autoPlay;
  deleteSource_ = deleteSource;
  settings_ = settings;
  SetState(mode == ConvertMode::WaveToMp3 ? ConverterState::Encoding : ConverterState::Decoding);
  if (hooks_.showSlider) hooks_.showSlider(false);
  // The thread posts index 0 at once, since its semaphore starts at 1; StartFile handles it when
  // that window message arrives.
  thread_ = std::make_unique<TConvertThread>(static_cast<int>(files_.size()), notify_);
  return true;
}

void ConverterSession::EndThread() {
  if (thread_) thread_->Terminate();
}

void ConverterSession::RemoveTarget() { RemoveQuietly(target_); }

void ConverterSession::ReportError(const std::string& text) {
  MORVANE_LOG(varnripper, Error, "converter: %s", text.c_str());
  if (hooks_.error) hooks_.error(text);
}

void ConverterSession::StartFile(int index) {
  if (index < 0 || index >= static_cast<int>(files_.size()) || !thread_) return;
  const std::string source = files_[static_cast<std::size_t>(index)];
  const bool toMp3 = mode_ == ConvertMode::WaveToMp3;
  const std::string extension = toMp3 ? ".mp3" : ".wav";
  // destFolder_ is concatenated, not joined, so it needs its trailing separator: "C:/out/" with
  // "a.wav" gives "C:/out/a.mp3".
  const std::string planned = destFolder_ + fs::path(source).stem().string() + extension;
  std::error_code error;
  const bool exists = fs::exists(planned, error);
  // Only an existing target asks the user; with no askReplace hook the default answer is
  // Overwrite.
  const ReplaceAnswer answer = exists && hooks_.askReplace ? hooks_.askReplace(planned) : ReplaceAnswer{};
  bool deleteExisting = false;
  const auto target = ResolveTarget(planned, extension, exists, answer, &deleteExisting);
  // Skipping releases the semaphore so the thread posts the next index; after the last file
  // nothing more arrives, so the page returns to idle here.
  const auto skip = [&] {
    thread_->Release();
    if (index + 1 == static_cast<int>(files_.size())) ResetState();
  };
  if (!target) {
    // The user kept the existing file: this one is skipped.
    skip();
    return;
  }
  if (fs::equivalent(*target, source, error)) {
    // Replacing the target would delete the source before it is read.
    ReportError("无法转换 " + source + "：目标文件就是源文件。");
    skip();
    return;
  }
  // An Overwrite, or a Rename onto an existing file, removes that file before writing.
  if (deleteExisting) RemoveQuietly(*target);
  source_ = source;
  target_ = *target;
  SetState(toMp3 ? ConverterState::Encoding : ConverterState::Decoding);
  // Any EGogoTeaError ends the whole run: the thread is stopped, the partial target removed and
  // the page reset.
  if (toMp3) {
    try {
      ApplyEncoderSettings(encoder_, settings_);
      encoder_.SetSourceFile(source_);
      if (hooks_.newTitle) hooks_.newTitle(FileNameOf(target_));
      encoder_.SetDestinationFile(target_);
      encoder_.Start();
    } catch (const ripper::EGogoTeaError& e) {
      // Which file of the run could not be encoded.
      ReportError(std::string("对不起，压缩MP3文件时出现错误! ") + e.what() + "\n" + source_);
      EndThread();
      RemoveTarget();
      ResetState();
      return;
    }
  } else {
    // The output, a target given with the wav: prefix, is opened before the input; a failed input
    // open or play closes the output and ends the run as an encoder error does.
    decoder_.SetOutputModule(0);
    decoder_.OutputOpen("wav:" + target_);
    if (!decoder_.InputOpen(source_) || !decoder_.Play()) {
      ReportError(decoder_.LastError());
      decoder_.OutputClose();
      EndThread();
      RemoveTarget();
      ResetState();
      return;
    }
  }
  if (hooks_.status) hooks_.status("开始进行格式转换...");
}

void ConverterSession::ShowPercent(int percent) {
  if (hooks_.status) hooks_.status("正在进行格式转换\"" + FileNameOf(target_) + "\"，已完成" + std::to_string(percent) + "%");
}

// Returns the page to idle: progress bar shown instead of the slider, status ready, progress zero,
// then the state change.
void ConverterSession::ResetState() {
  if (hooks_.showSlider) hooks_.showSlider(false);
  if (hooks_.status) hooks_.status("就绪");
  if (hooks_.progress) hooks_.progress(0, 100);
  SetState(ConverterState::Idle);
}

// The tag comes from the tagFields hook, or empty fields without it; a nonzero WriteTag result is
// reported but does not stop the run.
void ConverterSession::WriteMp3Tag(const std::string& file) {
  const TagFields tag = hooks_.tagFields ? hooks_.tagFields() : TagFields{};
  ripper::TMPEGAudio mpeg;
  mpeg.OpenFile(file);
  mpeg.SetTitle(tag.title);
  mpeg.SetArtist(tag.artist);
  mpeg.SetAlbum(tag.album);
  mpeg.SetComment(tag.comment);
  mpeg.SetYear(tag.year);
  mpeg.SetGenre(Id3GenreOfChoice(tag.genreIndex));
  if (mpeg.WriteTag() != 0) ReportError("无法写入MP3文件信息: " + file);
}

// Runs once state is Idle, so a successful auto play can move it to a playing state; the decoder's
// output is reset from WAVE writing before it plays. Clearing target_ makes a later
// OnEncoderFinished treat the event as no conversion of this session.
void ConverterSession::AfterConversion() {
  if (deleteSource_) RemoveQuietly(source_);
  if (mode_ == ConvertMode::WaveToMp3) {
    WriteMp3Tag(target_);
    if (autoPlay_ && decoder_.InputOpen(target_)) {
      decoder_.OutputReset();
      SetState(ConverterState::PlayingMp3);
      decoder_.Play();
    }
  } else if (autoPlay_ && wavePlayer_.InputOpen(target_)) {
    SetState(ConverterState::PlayingWave);
    wavePlayer_.Play();
  }
  source_.clear();
  target_.clear();
}

// Every branch ends in ResetState, so the page is idle even while an aborted encode's finish event
// is still to come.
void ConverterSession::Stop() {
  switch (state_) {
    case ConverterState::Encoding:
      encoder_.Abort();  // the finish event removes the target
      break;
    case ConverterState::Decoding:
      decoder_.Stop();
      decoder_.OutputClose();
      EndThread();
      RemoveTarget();
      break;
    case ConverterState::PlayingMp3:
      decoder_.Stop();
      break;
    case ConverterState::PlayingWave:
      wavePlayer_.Stop();
      break;
    case ConverterState::Idle:
      break;
  }
  ResetState();
}

// Unlike Stop, this sets state_ without SetState, so no hook runs while the window closes; in any
// playing state both players are simply stopped.
void ConverterSession::AbortForClose() {
  EndThread();
  if (state_ == ConverterState::Encoding) {
    encoder_.Abort();
    RemoveTarget();  // the encoder writes on into a removed file until its abort lands
  } else if (state_ == ConverterState::Decoding) {
    decoder_.Stop();
    decoder_.OutputClose();
    RemoveTarget();
  } else {
    decoder_.Stop();
    wavePlayer_.Stop();
  }
  target_.clear();
  state_ = ConverterState::Idle;
}

void ConverterSession::SeekPlayer(int value, int maximum) {
  if (state_ == ConverterState::PlayingMp3) decoder_.InputSeek(value, maximum);
  if (state_ == ConverterState::PlayingWave) wavePlayer_.InputSeek(value, maximum);
}

// The percent is computed in 64 bits because now times 100 can pass the int range, e.g. 30000000;
// a zero or negative total is ignored.
void ConverterSession::OnEncoderProgress(int now, int all) {
  if (state_ != ConverterState::Encoding || all <= 0) return;
  if (hooks_.progress) hooks_.progress(now, all);
  ShowPercent(static_cast<int>(int64_t{now} * 100 / all));
}

void ConverterSession::OnEncoderError(int code) {
  ReportError("对不起，压缩MP3文件时出现错误! 错误号为: " + std::to_string(code));
}

void ConverterSession::OnEncoderFinished(bool aborted) {
  if (target_.empty()) return;  // not a conversion of this session
  // An aborted encode ends the whole run and drops its partial file.
  if (aborted) {
    EndThread();
    RemoveTarget();
    target_.clear();
    ResetState();
    return;
  }
  // ResetState comes before AfterConversion so its Idle does not overwrite a playing state, and
  // the thread is released only after that, for the next file.
  ResetState();
  AfterConversion();
  if (thread_) thread_->Release();
}

bool ConverterSession::HandleMessage(const platform::Message& message) {
  if (message.message == kConvertNextMessage) {
    StartFile(static_cast<int>(message.wParam));
    return true;
  }
  // Each player owns four consecutive message numbers from its base; the offset picks the event.
  if (message.message >= kDecodePlayerBase && message.message < kDecodePlayerBase + 4) {
    OnDecoderEvent(message.message - kDecodePlayerBase, message.wParam, message.lParam);
    return true;
  }
  if (message.message >= kWavePlayerBase && message.message < kWavePlayerBase + 4) {
    OnWavePlayerEvent(message.message - kWavePlayerBase, message.wParam, message.lParam);
    return true;
  }
  return false;
}

void ConverterSession::OnDecoderEvent(UINT offset, WPARAM wParam, LPARAM lParam) {
  const int value = static_cast<int>(wParam);
  const int range = static_cast<int>(lParam);
  switch (offset) {
    case kXaInputPositionMessage:
      if (state_ == ConverterState::Decoding && range > 0) {
        if (hooks_.progress) hooks_.progress(value, range);
        // Here the percent is value*100/range in int, e.g. 512 of 2048 gives 25.
        ShowPercent(value * 100 / range);
      } else if (state_ == ConverterState::PlayingMp3 && hooks_.playPosition) {
        hooks_.playPosition(value, range);
      }
      break;
    case kXaPlayerStateMessage:
      // End of stream while decoding is a finished file, handled like a finished encode; while
      // playing it only stops and resets the player.
      if (value == kXaEndOfStream && state_ == ConverterState::Decoding) {
        decoder_.OutputClose();
        decoder_.InputClose();
        ResetState();
        AfterConversion();
        if (thread_) thread_->Release();
      } else if (value == kXaEndOfStream && state_ == ConverterState::PlayingMp3) {
        decoder_.Stop();
        decoder_.OutputReset();
        ResetState();
      } else if (value == kXaStopped && range == 1 && state_ == ConverterState::Decoding) {
        // The decoder failed (a stop asked here is handled where it is asked).
        const std::string why = decoder_.LastError();
        decoder_.OutputClose();
        EndThread();
        RemoveTarget();
        target_.clear();
        ResetState();
        if (!why.empty()) ReportError(why);
      }
      break;
    case kXaInputStateMessage:
      if (state_ == ConverterState::PlayingMp3 && hooks_.showSlider) hooks_.showSlider(true);
      if (state_ == ConverterState::Decoding && hooks_.showSlider) hooks_.showSlider(false);
      break;
    case kXaInputTimecodeMessage:
      if (state_ == ConverterState::PlayingMp3 && hooks_.status) {
        char text[64];
        // The timecode arrives as the two message values, each printed as a two-digit field.
        std::snprintf(text, sizeof text, "正在播放 - %.2d:%.2d", value, range);
        hooks_.status(text);
      }
      break;
    default:
      break;
  }
}

void ConverterSession::OnWavePlayerEvent(UINT offset, WPARAM wParam, LPARAM lParam) {
  // Wave player events are ignored unless its playback is current; end of stream or a stop both
  // return the page to idle.
  if (state_ != ConverterState::PlayingWave) return;
  const int value = static_cast<int>(wParam);
  const int range = static_cast<int>(lParam);
  switch (offset) {
    case kXaPlayerStateMessage:
      if (value == kXaEndOfStream || value == kXaStopped) {
        wavePlayer_.OutputReset();
        ResetState();
      }
      break;
    case kXaInputStateMessage:
      if (hooks_.showSlider) hooks_.showSlider(true);
      break;
    case kXaInputPositionMessage:
      if (hooks_.playPosition) hooks_.playPosition(value, range);
      break;
    case kXaInputTimecodeMessage:
      if (hooks_.status) {
        char text[64];
        std::snprintf(text, sizeof text, "正在播放 - %.2d:%.2d", value, range);
        hooks_.status(text);
      }
      break;
    default:
      break;
  }
}

}  // namespace varnripper
