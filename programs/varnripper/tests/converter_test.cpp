// The converter on generated WAVE and MP3 files: order, tags, decoding against libmpg123,
// the overwrite question, and stopping in every state.
#include <mpg123.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "platform/base/messages.h"
#include "platform/base/tests/log_capture.h"
#include "programs/varnripper/core/converter_session.h"
#include "programs/varnripper/core/pcm_input.h"
#include "ripper/core/mpg_tools.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"

namespace varnripper {
namespace {
namespace fs = std::filesystem;

// How closely the converter's WAVE agrees with libmpg123's 16-bit decode (signal to difference, dB).
constexpr double kDecoderAgreementDb = 90.0;

// Full path of a file under the ripper fixtures.
std::string Fixture(const char* name) { return test_support::FixturePath(std::string("ripper/") + name).string(); }

// ResolveTarget either returns the target to write or nullopt to skip the file, and sets whether
// an existing file must be deleted first. A renamed target always gets the mode's extension,
// replacing a ".wav" one. Renaming onto another existing file also asks for its deletion.
TEST(ConverterTarget, OverwriteQuestion) {
  test_support::TempFolder folder;
  std::ofstream(folder / "taken.mp3") << "x";
  const std::string target = (folder / "song.mp3").string();
  struct Case {
    bool exists;
    ReplaceAnswer answer;
    std::optional<std::string> result;
    bool deleteExisting;
  } cases[] = {
      {false, {ReplaceAnswer::Skip, ""}, target, false},  // no question without a file
      {true, {ReplaceAnswer::Overwrite, ""}, target, true},
      {true, {ReplaceAnswer::Rename, (folder / "other").string()}, (folder / "other.mp3").string(), false},
      {true, {ReplaceAnswer::Rename, (folder / "other.wav").string()}, (folder / "other.mp3").string(), false},
      {true, {ReplaceAnswer::Rename, (folder / "taken.mp3").string()}, (folder / "taken.mp3").string(), true},
      {true, {ReplaceAnswer::Rename, ""}, std::nullopt, false},  // the save dialog was cancelled
      {true, {ReplaceAnswer::Skip, ""}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The flag starts as the opposite of the expected result, so each case proves ResolveTarget
    // writes it.
    bool deleteExisting = !c.deleteExisting;
    EXPECT_EQ(ResolveTarget(target, ".mp3", c.exists, c.answer, &deleteExisting), c.result) << c.answer.newName;
    EXPECT_EQ(deleteExisting, c.deleteExisting) << c.answer.newName;
  }
}

// Each genre menu choice maps to a fixed ID3 genre number; choice 0 gives 13.
TEST(ConverterTarget, GenresAreId3Numbers) {
  EXPECT_EQ(Id3GenreOfChoice(0), 13);  // 流行 Pop
  EXPECT_EQ(Id3GenreOfChoice(1), 17);
  EXPECT_EQ(Id3GenreOfChoice(2), 32);
  EXPECT_EQ(Id3GenreOfChoice(3), 98);
  EXPECT_EQ(Id3GenreOfChoice(4), 28);
  EXPECT_EQ(Id3GenreOfChoice(5), 103);
  EXPECT_EQ(Id3GenreOfChoice(6), 12);
}

// Only the file name's own extension decides the mode, in any letter case. Anything other than
// ".mp3", including a bare "mp3" name or ".mp3" in a folder name, means WAVE to MP3.
TEST(ConverterTarget, ModeFollowsTheExtensionInAnyCase) {
  const struct {
    const char* path;
    ConvertMode mode;
  } cases[] = {
      {"/music/a.mp3", ConvertMode::Mp3ToWave},  {"/music/A.MP3", ConvertMode::Mp3ToWave},
      {"/music/b.Mp3", ConvertMode::Mp3ToWave},  {"/music/c.wav", ConvertMode::WaveToMp3},
      {"/music/D.WAV", ConvertMode::WaveToMp3},  {"/music/mp3", ConvertMode::WaveToMp3},
      {"/music.mp3/e.wav", ConvertMode::WaveToMp3},
  };
  for (const auto& c : cases) EXPECT_EQ(ModeOfSource(c.path), c.mode) << c.path;
}

class Converter : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = std::make_shared<platform::MessageQueueTarget>(
        [this](const platform::Message& m) -> LRESULT { return session_ && session_->HandleMessage(m); });
    window_ = platform::RegisterWindowTarget(target_);
    // Encoder events are forwarded to the session only when messages are dispatched, which
    // PumpUntil does.
    encoder_.OnProgress = [this](ripper::TGogoTea*, int now, int all) { session_->OnEncoderProgress(now, all); };
    encoder_.OnError = [this](ripper::TGogoTea*, int code) { session_->OnEncoderError(code); };
    encoder_.OnFinish = [this](ripper::TGogoTea*, bool aborted) { session_->OnEncoderFinished(aborted); };
    ConverterSession::Hooks hooks;
    hooks.askReplace = [this](const std::string& t) {
      asked_.push_back(t);
      return answer_;
    };
    hooks.newTitle = [this](const std::string& title) { titles_.push_back(title); };
    hooks.tagFields = [this] {
      TagFields tag;
      // The tag title is the latest title reported by newTitle, so each file's tag carries its own
      // target name.
      tag.title = titles_.empty() ? "" : titles_.back();
      tag.artist = "Artist";
      return tag;
    };
    hooks.status = [this](const std::string& text) {
      status_ = text;
      // When armed, Stop runs from inside the session's own status callback at the moment
      // conversion starts, and it disarms itself so it fires once.
      if (stopWhenStarted_ && text == "开始进行格式转换...") {
        stopWhenStarted_ = false;
        session_->Stop();
        stopped_ = true;
      }
    };
    hooks.progress = [this](int position, int) { positions_.push_back(position); };
    hooks.error = [this](const std::string& text) { errors_.push_back(text); };
    session_ = std::make_unique<ConverterSession>(encoder_, window_, hooks);
  }
  void TearDown() override {
    // The session goes first, so no message is dispatched to it after its window is unregistered.
    session_.reset();
    platform::UnregisterWindowTarget(window_);
  }

  // Pumps both message sources until `done` holds (or 60 s pass).
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Both queues are needed: the window target carries session messages and the encoder has its
      // own queue.
      target_->DispatchPending();
      encoder_.DispatchMessages(2);
    }
    return true;
  }
  bool Idle() const { return session_->State() == ConverterState::Idle; }
  std::string Dest() const { return folder_.Path().string() + "/"; }
  std::string Copy(const char* fixture, const std::string& name) {
    // copy_file with default options fails when the name already exists, so each name is used once
    // per test.
    fs::copy_file(Fixture(fixture), folder_ / name);
    return (folder_ / name).string();
  }

  test_support::TempFolder folder_;
  std::shared_ptr<platform::MessageQueueTarget> target_;
  HWND window_ = nullptr;
  ripper::TGogoTea encoder_;
  std::unique_ptr<ConverterSession> session_;
  ReplaceAnswer answer_;
  std::vector<std::string> asked_, titles_, errors_;
  std::vector<int> positions_;
  std::string status_;
  bool stopWhenStarted_ = false, stopped_ = false;
  RipperSettings settings_;
};

TEST_F(Converter, AnUnreadableWaveIsNamedInTheErrorAndEndsTheRun) {
  const std::string empty = (folder_ / "empty.wav").string();
  // A zero-byte file cannot be read as WAVE.
  std::ofstream(empty).flush();  // zero bytes
  const std::vector<std::string> files = {empty, Copy("st44_16.wav", "b.wav")};
  // Arguments after the folder are play-after and delete-source; both are off here.
  ASSERT_TRUE(session_->Start(files, ConvertMode::WaveToMp3, Dest(), false, false, settings_));
  ASSERT_TRUE(PumpUntil([&] { return !errors_.empty() && Idle(); }));
  // Nothing more may start afterwards.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < settle) {
    target_->DispatchPending();
    encoder_.DispatchMessages(2);
  }
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find(empty), std::string::npos) << errors_[0];
  EXPECT_FALSE(fs::exists(Dest() + "empty.mp3"));
  // The first failure ends the whole run, so the readable second file stays unconverted.
  EXPECT_FALSE(fs::exists(Dest() + "b.mp3"));  // the rest of the run is not converted
  EXPECT_TRUE(fs::exists(empty));
}

TEST_F(Converter, ASourceThatIsItsOwnTargetIsNeverDeleted) {
  // An MP3 among WAVE files: its target in its own folder is itself.
  const std::string mp3 = Copy("lame128.mp3", "b.mp3");
  const auto size = fs::file_size(mp3);
  const std::vector<std::string> files = {Copy("st44_16.wav", "a.wav"), mp3};
  answer_ = {ReplaceAnswer::Overwrite, ""};
  LogCapture log("varnripper");
  ASSERT_TRUE(session_->Start(files, ConvertMode::WaveToMp3, Dest(), false, false, settings_));
  ASSERT_TRUE(PumpUntil([&] { return !errors_.empty() && Idle(); }));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find(mp3), std::string::npos) << errors_[0];
  // The message shown is also in the log.
  EXPECT_EQ(log.Text(), "morvane[varnripper] error: converter: " + errors_[0] + "\n");
  ASSERT_TRUE(fs::exists(mp3));
  EXPECT_EQ(fs::file_size(mp3), size);
  ripper::TMPEGAudio converted;
  ASSERT_EQ(converted.OpenFile(Dest() + "a.mp3"), 0);
  EXPECT_TRUE(converted.IsValid());
}

TEST_F(Converter, ThreeWaveFilesConvertInOrderWithTheirOwnTags) {
  // The three sources differ in channel count, rate and bit depth; each must still give a valid
  // MP3.
  const std::vector<std::string> files = {Copy("st44_16.wav", "a.wav"), Copy("mono22_16.wav", "b.wav"),
                                          Copy("st44_8.wav", "c.wav")};
  ASSERT_TRUE(session_->Start(files, ConvertMode::WaveToMp3, Dest(), false, false, settings_));
  ASSERT_TRUE(PumpUntil([&] { return titles_.size() == 3 && Idle(); }));
  // Targets are announced in source order, one per file.
  EXPECT_EQ(titles_, (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));
  for (const char* name : {"a", "b", "c"}) {
    ripper::TMPEGAudio mpeg;
    ASSERT_EQ(mpeg.OpenFile(Dest() + name + ".mp3"), 0);
    EXPECT_TRUE(mpeg.IsValid()) << name;
    EXPECT_EQ(mpeg.Data().Title, std::string(name) + ".mp3");
    EXPECT_EQ(mpeg.Data().Artist, "Artist");
    EXPECT_EQ(mpeg.Data().Genre, 13);  // 流行 is Pop
    // Sources stay because delete-source was off.
    EXPECT_TRUE(fs::exists(Dest() + name + ".wav"));
  }
  EXPECT_TRUE(errors_.empty());
  // The status text returns to ready once the run ends.
  EXPECT_EQ(status_, "就绪");
}

TEST_F(Converter, DeleteSourceOnlyAfterItsConversion) {
  const std::string source = Copy("long44.wav", "long.wav");
  bool existedWhileEncoding = false;
  // Delete-source is on here.
  ASSERT_TRUE(session_->Start({source}, ConvertMode::WaveToMp3, Dest() + "", false, true, settings_));
  ASSERT_TRUE(PumpUntil([&] {
    // Sampled on every pump while encoding with progress seen, this proves the source still
    // existed during its own conversion.
    if (!positions_.empty() && session_->State() == ConverterState::Encoding) existedWhileEncoding |= fs::exists(source);
    return !titles_.empty() && Idle();
  }));
  EXPECT_TRUE(existedWhileEncoding);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_TRUE(fs::exists(Dest() + "long.mp3"));
}

// Decodes with libmpg123's default settings (gapless) to 16-bit.
std::vector<int16_t> Mpg123Decode(const std::string& path) {
  mpg123_init();
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  mpg123_format_none(handle);
  // Output is fixed to 44.1 kHz stereo 16-bit so it matches the fixture and the converter's WAVE
  // sample for sample.
  mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  std::vector<int16_t> pcm;
  if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
    unsigned char buffer[16384];
    size_t done = 0;
    int result;
    // The last read can return an end code with bytes in the buffer. Those bytes are kept and then
    // the loop stops. done/2 turns bytes into 16-bit samples.
    while ((result = mpg123_read(handle, buffer, sizeof buffer, &done)) == MPG123_OK || result == MPG123_NEW_FORMAT ||
           done > 0) {
      const auto* samples = reinterpret_cast<const int16_t*>(buffer);
      pcm.insert(pcm.end(), samples, samples + done / 2);
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
  }
  mpg123_delete(handle);
  return pcm;
}

// AudioSpanOf gives a lead of encoderDelay + 529 and a length of frames × samplesPerFrame − delay
// − padding, only when a LAME tag gives the delay. Example: 116 × 1152 − 576 − 756 = 132300
// frames, 3 s at 44.1 kHz. An unknown frame count, or a gap longer than the frames (1152 − 2000 <
// 0), leaves the length unknown.
TEST(Mp3AudioSpan, TagFrameAndLameGapAsLibmpg123Trims) {
  struct Case {
    const char* name;
    vplayer::XingInfo tag;
    int samplesPerFrame;
    std::uint64_t lead;
    std::optional<std::uint64_t> length;
  };
  auto tag = [](bool frame, uint32_t frames, int delay, int padding) {
    vplayer::XingInfo info;
    info.tagFrame = frame;
    info.tagFrames = frames;
    info.encoderDelay = delay;
    info.encoderPadding = padding;
    return info;
  };
  const Case cases[] = {
      {"no tag frame", tag(false, 0, -1, -1), 1152, 0, std::nullopt},
      {"tag frame without LAME tag", tag(true, 116, -1, -1), 1152, 0, std::nullopt},
      {"LAME tag", tag(true, 116, 576, 756), 1152, 576 + 529, 116 * 1152 - 576 - 756},
      {"MPEG-2 frames", tag(true, 40, 576, 300), 576, 576 + 529, 40 * 576 - 576 - 300},
      {"unknown frame count", tag(true, 0, 576, 300), 1152, 576 + 529, std::nullopt},
      {"gap longer than the frames", tag(true, 1, 1000, 1000), 1152, 1000 + 529, std::nullopt},
  };
  for (const Case& c : cases) {
    const Mp3AudioSpan span = AudioSpanOf(c.tag, c.samplesPerFrame);
    EXPECT_EQ(span.lead, c.lead) << c.name;
    EXPECT_EQ(span.length, c.length) << c.name;
  }
}

TEST_F(Converter, Mp3ToWaveMatchesLibmpg123) {
  const std::string source = Copy("lame128.mp3", "tone.mp3");
  ASSERT_TRUE(session_->Start({source}, ConvertMode::Mp3ToWave, Dest(), false, false, settings_));
  ASSERT_TRUE(PumpUntil([&] { return Idle() && !positions_.empty(); }));
  EXPECT_TRUE(errors_.empty());
  const auto ours = OpenPcmInput(Dest() + "tone.wav");
  ASSERT_TRUE(ours);
  EXPECT_EQ(ours->Format().rate, 44100u);
  // Sized for two 16-bit samples per frame, matching the stereo reference.
  std::vector<int16_t> decoded(ours->TotalFrames() * 2);
  ASSERT_EQ(ours->Read(reinterpret_cast<uint8_t*>(decoded.data()), ours->TotalFrames()), ours->TotalFrames());
  const auto reference = Mpg123Decode(source);
  ASSERT_FALSE(reference.empty());
  // The tag frame and the encoder's gap are gone, as in libmpg123's output: 3 s of audio.
  EXPECT_EQ(reference.size() / 2, 3u * 44100);
  EXPECT_EQ(decoded.size(), reference.size());
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < decoded.size() && i < reference.size(); ++i) {
    const double r = reference[i], d = decoded[i];
    signal += r * r;
    noise += (r - d) * (r - d);
  }
  // Clamping the noise at 1 keeps the logarithm finite when both decodes are identical. The value
  // is recorded as a test property.
  const double snr = 10 * std::log10(signal / std::max(noise, 1.0));
  RecordProperty("snr_db", std::to_string(snr));
  EXPECT_GE(snr, kDecoderAgreementDb) << snr;
}

TEST(PcmInputTest, Mp3SeekGivesTheSamplesOfContinuousDecoding) {
  const auto whole = OpenPcmInput(Fixture("lame128.mp3"));
  ASSERT_TRUE(whole);
  const std::uint64_t total = whole->TotalFrames();
  ASSERT_EQ(total, 3u * 44100);
  std::vector<int16_t> all(total * 2);
  ASSERT_EQ(whole->Read(reinterpret_cast<uint8_t*>(all.data()), total), total);
  // Seeks land at the start, one second in, and 1000 frames before the end. Each must give the
  // same 1000 frames that continuous decoding put there.
  for (const std::uint64_t frame : {std::uint64_t{0}, std::uint64_t{44100}, total - 1000}) {
    const auto input = OpenPcmInput(Fixture("lame128.mp3"));
    ASSERT_TRUE(input->SeekFrame(frame));
    std::vector<int16_t> part(1000 * 2);
    ASSERT_EQ(input->Read(reinterpret_cast<uint8_t*>(part.data()), 1000), 1000u) << frame;
    EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin() + static_cast<std::ptrdiff_t>(frame * 2))) << frame;
    // At total−1000 the first read reaches the end, so the second read returns 0.
    EXPECT_EQ(input->Read(reinterpret_cast<uint8_t*>(part.data()), 1000), frame + 1000 == total ? 0u : 1000u);
  }
}

TEST_F(Converter, CancelledRenameSkipsTheFileAndKeepsTheExistingOne) {
  const std::string source = Copy("st44_16.wav", "song.wav");
  std::ofstream(Dest() + "song.mp3") << "keep me";
  answer_ = {ReplaceAnswer::Rename, ""};
  ASSERT_TRUE(session_->Start({source}, ConvertMode::WaveToMp3, Dest(), false, false, settings_));
  ASSERT_TRUE(PumpUntil([&] { return !asked_.empty() && Idle(); }));
  // The question names the full target path, asked once.
  EXPECT_EQ(asked_, std::vector<std::string>{Dest() + "song.mp3"});
  std::ifstream in(Dest() + "song.mp3");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  // No title means the file was skipped before any encoding, and the existing file stays
  // untouched.
  EXPECT_TRUE(titles_.empty());
}

TEST_F(Converter, StopWhileEncodingRemovesThePartialTargetAndTheRest) {
  const std::vector<std::string> files = {Copy("long44.wav", "one.wav"), Copy("st44_16.wav", "two.wav")};
  ASSERT_TRUE(session_->Start(files, ConvertMode::WaveToMp3, Dest(), false, false, settings_));
  ASSERT_TRUE(PumpUntil([&] { return !positions_.empty() && session_->State() == ConverterState::Encoding; }));
  // Stop returns the session to Idle at once. The encoder then finishes aborting and the partial
  // one.mp3 is removed afterwards.
  session_->Stop();
  EXPECT_TRUE(Idle());
  ASSERT_TRUE(PumpUntil([&] { return !encoder_.IsEncoding() && !fs::exists(Dest() + "one.mp3"); }));
  for (int i = 0; i < 20; ++i) PumpUntil([] { return true; });
  EXPECT_FALSE(fs::exists(Dest() + "two.mp3"));
  EXPECT_TRUE(Idle());
}

TEST_F(Converter, StopWhileDecodingRemovesThePartialTarget) {
  const std::string source = Copy("lame128.mp3", "tone.mp3");
  // Stop is called from the status hook while decoding.
  stopWhenStarted_ = true;  // the stop comes as soon as the decoder runs
  ASSERT_TRUE(session_->Start({source}, ConvertMode::Mp3ToWave, Dest(), false, false, settings_));
  ASSERT_TRUE(PumpUntil([&] { return stopped_; }));
  EXPECT_TRUE(Idle());
  // The partially decoded WAVE target is removed.
  EXPECT_FALSE(fs::exists(Dest() + "tone.wav"));
}

TEST_F(Converter, StopWhilePlayingTheResultKeepsIt) {
  for (const auto mode : {ConvertMode::WaveToMp3, ConvertMode::Mp3ToWave}) {
    const std::string source = mode == ConvertMode::WaveToMp3 ? Copy("st44_16.wav", "p.wav") : Copy("lame128.mp3", "q.mp3");
    const ConverterState playing = mode == ConvertMode::WaveToMp3 ? ConverterState::PlayingMp3 : ConverterState::PlayingWave;
    // The fourth argument plays the result after converting. Both modes run in turn on the same
    // session.
    ASSERT_TRUE(session_->Start({source}, mode, Dest(), true, false, settings_));
    ASSERT_TRUE(PumpUntil([&] { return session_->State() == playing; })) << static_cast<int>(mode) << " " << status_ << " " << (errors_.empty() ? "" : errors_[0]);
    // Seeking the player just before Stop must not disturb the kept file.
    session_->SeekPlayer(500, 1000);
    session_->Stop();
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(fs::exists(Dest() + (mode == ConvertMode::WaveToMp3 ? "p.mp3" : "q.wav")));
  }
}

TEST_F(Converter, CloseDuringAConversionLeavesNoPartialFile) {
  const std::string source = Copy("long44.wav", "big.wav");
  ASSERT_TRUE(session_->Start({source}, ConvertMode::WaveToMp3, Dest(), false, false, settings_));
  ASSERT_TRUE(PumpUntil([&] { return !positions_.empty() && session_->State() == ConverterState::Encoding; }));
  // Checked without pumping: closing removes the partial target synchronously and leaves the
  // source in place.
  session_->AbortForClose();
  EXPECT_FALSE(fs::exists(Dest() + "big.mp3"));
  EXPECT_TRUE(fs::exists(source));
}

}  // namespace
}  // namespace varnripper
