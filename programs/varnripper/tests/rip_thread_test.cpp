// Rips generated cue/bin images through the CD access library and the encoder component.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/messages.h"
#include "platform/disc/cd_reader.h"
#include "programs/varnripper/core/rip_session.h"
#include "programs/varnripper/core/ripper_global.h"
#include "ripper/cdaccess/drive_catalog.h"
#include "ripper/tests/mp3_probe.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"
#include "toolkit/core/volume_serial.h"

namespace varnripper {
namespace {
namespace fs = std::filesystem;

// Rips the three fixture cue/bin images end to end and checks what lands on disk. The fixture maps
// drive letters to the images, opens a drive, builds its track list from the TOC and the disc
// layout, and turns the audio tracks into a RipJob. Run wires a fresh encoder into a RipSession,
// starts it on a registered window, and pumps the window queue and the encoder's messages until
// the session reports its end. The tests then compare each WAVE with the image sectors byte for
// byte, probe MP3 lengths, and check the outcome, the messages and that no VRTempWave file is
// left. List must run before Job, because Job reads the handle and cue path that List stores.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Rip : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test picks its image by drive letter; TearDown clears the catalog again.
    varnrip::UseDriveCatalog(std::make_shared<varnrip::FixedDriveCatalog>(std::vector<varnrip::CatalogDrive>{
        {'E', Image("tones.cue"), true}, {'F', Image("extra.cue"), true}, {'G', Image("high.cue"), true}}));
    // Messages are handed to the session only while one exists; otherwise the callback returns 0.
    target_ = std::make_shared<platform::MessageQueueTarget>(
        [this](const platform::Message& m) -> LRESULT { return session_ && session_->HandleMessage(m); });
    window_ = platform::RegisterWindowTarget(target_);
  }
  void TearDown() override {
    // The session goes first, while its window is still registered. Then come the window, the
    // injected sector failures, the catalog and the CD handle.
    session_.reset();
    platform::UnregisterWindowTarget(window_);
    // Clears any failing sectors a test injected, so they cannot reach the next test.
    VarnRipFailSectors(nullptr, 0);
    varnrip::UseDriveCatalog(nullptr);
    if (handle_) CloseCDHandle(handle_);
  }

  static std::string Image(const char* name) { return test_support::FixturePath(std::string("ripper/") + name).string(); }

  // Opens the drive and lists its tracks as the main form does.
  TrackListing List(char letter, const char* cue) {
    // The drive index is counted from 'A', so 'E' gives 4.
    CdHandleRequest request{12, 1, 0, static_cast<uint8_t>(letter - 'A'), 0, {}};
    handle_ = GetCDHandle(&request);
    EXPECT_NE(handle_, 0u);
    // Sets the reread-TOC parameter before the TOC is read; ReadTOC must then return 1.
    ModifyCDParms(handle_, kCdParmRereadToc, 1);
    CdTableOfContents toc{};
    EXPECT_EQ(ReadTOC(handle_, &toc), 1);
    const auto layout = platform::disc::ReadDiscLayout(Image(cue));
    cue_ = Image(cue);
    // A track's end is where the audio run starting at its start sector ends in the layout. On
    // extra.cue this stops track 2 at sector 290, before the data track's pregap.
    return BuildTrackList(&toc, letter, [layout](int32_t start) { return platform::disc::AudioRunEnd(layout, start); });
  }

  RipJob Job(const TrackListing& listing, TOutputType type) {
    RipJob job;
    job.handle = handle_;
    job.driveRoot = cue_;
    job.outputDir = out_.Path();
    job.outputType = type;
    // Data tracks are skipped, but each kept track keeps its position i in the listing;
    // RipProgress::listIndex refers back to that position.
    for (std::size_t i = 0; i < listing.items.size(); ++i)
      if (!listing.items[i].isData)
        job.tracks.push_back({static_cast<int>(i), listing.items[i].caption, listing.items[i].info});
    return job;
  }

  RipResult Run(RipJob job, std::function<void(const RipProgress&)> onProgress = {}) {
    // A fresh encoder is made per run, and session_ is built on it; the three callbacks below
    // forward the encoder's events to the session.
    encoder_ = std::make_unique<ripper::TGogoTea>();
    RipperSettings settings;
    // Channel 2 maps to _STEREO, which the MP3 test reads back as mode 0.
    settings.Channel = 2;
    session_ = std::make_unique<RipSession>(*encoder_, settings);
    encoder_->OnProgress = [this](ripper::TGogoTea*, int now, int all) { session_->OnEncoderProgress(now, all); };
    encoder_->OnError = [this](ripper::TGogoTea*, int code) { session_->OnEncoderError(code); };
    encoder_->OnFinish = [this](ripper::TGogoTea*, bool aborted) { session_->OnEncoderFinished(aborted); };
    std::optional<RipResult> result;
    // result is a local captured by reference; onEnded fills it, and that ends the loop below.
    session_->onEnded = [&](const RipResult& r) { result = r; };
    session_->onProgress = [&](const RipProgress& p) {
      progress_.push_back(p);
      if (onProgress) onProgress(p);
    };
    session_->Start(std::move(job), window_);
    // Hooks that run on the rip thread wait on this flag before they call Stop.
    started_ = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Both queues must be pumped. The session's window messages arrive through DispatchPending,
    // and the encoder's callbacks through DispatchMessages.
    while (!result && std::chrono::steady_clock::now() < deadline) {
      target_->DispatchPending();
      encoder_->DispatchMessages(2);
    }
    EXPECT_TRUE(result.has_value());
    // If the 60 s deadline passes, the expectation fails and a default RipResult is returned.
    return result.value_or(RipResult{});
  }

  // Output goes to "AudioCD" plus the volume serial of the cue image, under the temporary folder.
  fs::path Folder() const { return out_.Path() / ("AudioCD" + std::to_string(GetVolumeSerial(cue_))); }

  // The image's bytes of sectors [start, end).
  std::vector<uint8_t> Sectors(const char* bin, int start, int end) {
    const auto image = ReadAll(test_support::FixturePath(std::string("ripper/") + bin));
    // Raw sectors are 2352 bytes each, so sectors [10, 20) are bytes 23520 to 47040 of the .bin.
    return {image.begin() + start * 2352, image.begin() + end * 2352};
  }

  void ExpectWave(const fs::path& wave, const char* bin, const TTrackInfo& info) {
    const auto bytes = ReadAll(wave);
    ASSERT_GE(bytes.size(), 44u) << wave;
    // The 44-byte header is rebuilt from the file's data length and must match exactly. The
    // payload must then equal the track's sectors.
    const auto header = WaveHeader(static_cast<uint32_t>(bytes.size() - 44));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin())) << wave;
    EXPECT_TRUE(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()) == Sectors(bin, info.StartSector, info.EndSector))
        << wave << ": sectors " << info.StartSector << ".." << info.EndSector;
  }

  bool NoTemporaryFiles() const {
    std::error_code error;
    // If the folder is missing, the error_code overload yields no entries and the result is true.
    // rfind at position 0 tests for the prefix.
    for (const auto& entry : fs::directory_iterator(Folder(), error))
      if (entry.path().filename().string().rfind("VRTempWave", 0) == 0) return false;
    return true;
  }

  test_support::TempFolder out_;
  std::shared_ptr<platform::MessageQueueTarget> target_;
  HWND window_ = nullptr;
  CdHandle handle_ = 0;
  std::string cue_;
  std::unique_ptr<ripper::TGogoTea> encoder_;
  std::unique_ptr<RipSession> session_;
  // Atomic because the rip thread reads it while the test thread sets it.
  std::atomic<bool> started_{false};
  std::vector<RipProgress> progress_;
};

TEST_F(Rip, WaveTracksHoldTheirSectorsWithTheLastIncluded) {
  const TrackListing listing = List('E', "tones.cue");
  ASSERT_EQ(listing.items.size(), 3u);
  const RipResult result = Run(Job(listing, TOutputType::Wave));
  EXPECT_EQ(result.outcome, RipOutcome::Done);
  EXPECT_EQ(result.folder, Folder());
  for (const auto& item : listing.items) ExpectWave(Folder() / (item.caption + ".wav"), "tones.bin", item.info);
  EXPECT_TRUE(NoTemporaryFiles());
  // The progress shown belongs to the track being read (updates are coalesced).
  ASSERT_FALSE(progress_.empty());
  for (const RipProgress& p : progress_) {
    ASSERT_GE(p.listIndex, 0);
    const TTrackInfo& info = listing.items[static_cast<std::size_t>(p.listIndex)].info;
    // Each progress update must carry the bar maximum of its own track: a 100-sector track gives
    // 4. ripPos must not exceed that track's read count (4 reads for 100 sectors).
    EXPECT_EQ(p.ripMax, RipBarMaximum(info.EndSector - info.StartSector));
    EXPECT_LE(p.ripPos, static_cast<int>(ReadSizes(info.EndSector - info.StartSector).size()));
  }
}

TEST_F(Rip, DiscWithADataThirdTrackEndsTheAudioBeforeItsPregap) {
  const TrackListing listing = List('F', "extra.cue");
  ASSERT_EQ(listing.items.size(), 3u);
  EXPECT_TRUE(listing.items[2].isData);
  // Track 2 ends at 290, where the audio run ends, not where the data track starts.
  EXPECT_EQ(listing.items[1].info.EndSector, 290);
  const RipResult result = Run(Job(listing, TOutputType::Wave));
  EXPECT_EQ(result.outcome, RipOutcome::Done);
  ExpectWave(Folder() / "曲目 1.wav", "extra.bin", listing.items[0].info);
  ExpectWave(Folder() / "曲目 2.wav", "extra.bin", listing.items[1].info);
}

TEST_F(Rip, DiscStartingAtTrackFiveReadsEachTrackByPosition) {
  const TrackListing listing = List('G', "high.cue");
  ASSERT_EQ(listing.items.size(), 2u);
  // The disc starts at track 5, so the files are named after track numbers 5 and 6, not after list
  // positions.
  EXPECT_EQ(listing.items[0].info.TrackNumber, 5);
  const RipResult result = Run(Job(listing, TOutputType::Wave));
  EXPECT_EQ(result.outcome, RipOutcome::Done);
  ExpectWave(Folder() / "曲目 5.wav", "high.bin", listing.items[0].info);
  ExpectWave(Folder() / "曲目 6.wav", "high.bin", listing.items[1].info);
}

TEST_F(Rip, Mp3TracksDecodeToTheirLength) {
  const TrackListing listing = List('G', "high.cue");
  const RipResult result = Run(Job(listing, TOutputType::Mp3));
  EXPECT_EQ(result.outcome, RipOutcome::Done);
  for (const auto& item : listing.items) {
    const auto facts = ripper_test::ProbeMp3((Folder() / (item.caption + ".mp3")).string());
    ASSERT_TRUE(facts.decoded) << item.caption;
    EXPECT_EQ(facts.mode, 0);  // channel 2: stereo
    // A sector holds 588 stereo 16-bit sample frames (2352 / 4). The allowed slack is 1152
    // samples, one MPEG Layer III frame.
    EXPECT_NEAR(facts.samples, (item.info.EndSector - item.info.StartSector) * 588, 1152);
    // The intermediate WAVE must not stay beside the MP3.
    EXPECT_FALSE(fs::exists(Folder() / (item.caption + ".wav")));
  }
  EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(Rip, FailedReadReportsRemovesTheTemporaryFileAndDoesNotOpenTheFolder) {
  const TrackListing listing = List('E', "tones.cue");
  // Sector 40 of the second track fails to read. Track 1 is already written, track 2 is dropped,
  // and track 3 is never started.
  const int32_t bad = listing.items[1].info.StartSector + 40;
  VarnRipFailSectors(&bad, 1);
  const RipResult result = Run(Job(listing, TOutputType::Wave));
  EXPECT_EQ(result.outcome, RipOutcome::Failed);
  EXPECT_EQ(result.messages, std::vector<std::string>{"对不起，无法抓取当前的音轨!"});
  EXPECT_TRUE(fs::exists(Folder() / "曲目 1.wav"));
  EXPECT_FALSE(fs::exists(Folder() / "曲目 2.wav"));
  EXPECT_FALSE(fs::exists(Folder() / "曲目 3.wav"));
  EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(Rip, StopWhileReadingEndsCleanly) {
  const TrackListing listing = List('E', "tones.cue");
  RipJob job = Job(listing, TOutputType::Wave);
  // The stop lands on the rip thread as the second track's reading begins.
  job.pausePlaybackOf = [this](int number) {
    if (number != 2) return;
    while (!started_) std::this_thread::yield();  // the session holds its thread only once Start returned
    session_->Stop();
  };
  const RipResult result = Run(std::move(job));
  EXPECT_EQ(result.outcome, RipOutcome::Stopped);
  EXPECT_TRUE(result.messages.empty());
  EXPECT_TRUE(result.folder.empty());
  EXPECT_TRUE(NoTemporaryFiles());
  EXPECT_TRUE(fs::exists(Folder() / "曲目 1.wav"));
  EXPECT_FALSE(fs::exists(Folder() / "曲目 2.wav"));
  EXPECT_FALSE(fs::exists(Folder() / "曲目 3.wav"));
}

TEST_F(Rip, StopWhileEncodingAbortsAndRemovesBothFiles) {
  const TrackListing listing = List('E', "tones.cue");
  // Stop is sent on the first progress report that says encoding, so no MP3 of any track may
  // remain.
  const RipResult result = Run(Job(listing, TOutputType::Mp3), [this](const RipProgress& p) {
    if (p.encoding) session_->Stop();
  });
  EXPECT_EQ(result.outcome, RipOutcome::Stopped);
  EXPECT_TRUE(NoTemporaryFiles());
  EXPECT_FALSE(fs::exists(Folder() / "曲目 1.mp3"));
  EXPECT_FALSE(fs::exists(Folder() / "曲目 2.mp3"));
}

// The owner goes (logout, SIGTERM) after a track was read and before its encode was asked:
// the thread must not wait for an encoder that nobody starts any more, so the owner's
// destructor returns.
TEST_F(Rip, OwnerGoingBetweenReadAndEncodeDoesNotWaitForEver) {
  const TrackListing listing = List('E', "tones.cue");
  RipJob job = Job(listing, TOutputType::Mp3);
  // Set only after construction; afterRead may run on the rip thread before make_unique returns,
  // so it polls for a non-null value.
  std::atomic<TRipTrackThread*> rip{nullptr};
  std::atomic<bool> reachedEncode{false};
  job.afterRead = [&] {
    reachedEncode = true;
    // Hold the thread here until the destructor has asked it to stop and gone on to join it.
    while (!rip.load() || !rip.load()->StopAsked()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  // The thread is built without a session, so no one ever answers its request to encode.
  auto thread = std::make_unique<TRipTrackThread>(std::move(job), window_);
  rip = thread.get();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!reachedEncode && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(reachedEncode);

  std::atomic<bool> destroyed{false};
  // The destructor runs on its own thread, so the test can time it and free it if it blocks.
  std::thread owner([&] {
    thread.reset();
    destroyed = true;
  });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!destroyed && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(destroyed) << "the destructor waits for an encoder that never runs";
  // Finishing the encode by hand releases a thread stuck waiting, so owner.join() can return.
  if (!destroyed) rip.load()->EncoderFinished(true);  // let the test end
  owner.join();
  EXPECT_TRUE(NoTemporaryFiles());
  EXPECT_FALSE(fs::exists(Folder() / "曲目 1.mp3"));
}

TEST_F(Rip, UnsafeCaptionsStayInsideTheFolder) {
  TrackListing listing = List('G', "high.cue");
  // One caption climbs out of the folder and one wears the temporary prefix; both are turned into
  // plain names inside Folder().
  listing.items[0].caption = "../../escaped";
  listing.items[1].caption = "VRTempWave0";
  const RipResult result = Run(Job(listing, TOutputType::Wave));
  EXPECT_EQ(result.outcome, RipOutcome::Done);
  ExpectWave(Folder() / "_._.._escaped.wav", "high.bin", listing.items[0].info);
  ExpectWave(Folder() / "_VRTempWave0.wav", "high.bin", listing.items[1].info);
  EXPECT_FALSE(fs::exists(out_.Path().parent_path() / "escaped.wav"));
}

TEST_F(Rip, TracksOfOneRipWithTheSameNameKeepEachOther) {
  TrackListing listing = List('E', "tones.cue");
  ASSERT_EQ(listing.items.size(), 3u);
  listing.items[0].caption = "a/b";
  listing.items[1].caption = "a\\b";  // cleaned to the same name
  listing.items[2].caption = "a_b";
  fs::create_directories(Folder());
  // A file left by an earlier rip is overwritten. Clashing names within one rip get " (2)", " (3)"
  // instead.
  std::ofstream(Folder() / "a_b.wav") << "from an earlier rip";  // replaced without a question
  const RipResult result = Run(Job(listing, TOutputType::Wave));
  EXPECT_EQ(result.outcome, RipOutcome::Done);
  ExpectWave(Folder() / "a_b.wav", "tones.bin", listing.items[0].info);
  ExpectWave(Folder() / "a_b (2).wav", "tones.bin", listing.items[1].info);
  ExpectWave(Folder() / "a_b (3).wav", "tones.bin", listing.items[2].info);
}

TEST_F(Rip, TemporaryFileThatCannotBeCreatedIsNamed) {
  const TrackListing listing = List('G', "high.cue");
  // A directory where the temporary file would go makes its creation fail. The message names that
  // path, and no folder is returned.
  fs::create_directories(Folder() / "VRTempWave0.wav" / "busy");
  const RipResult result = Run(Job(listing, TOutputType::Wave));
  EXPECT_EQ(result.outcome, RipOutcome::Failed);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_NE(result.messages[0].find((Folder() / "VRTempWave0.wav").string()), std::string::npos);
  EXPECT_TRUE(result.folder.empty());
}

TEST_F(Rip, FailedRenameKeepsTheTemporaryFile) {
  const TrackListing listing = List('G', "high.cue");
  // A directory at the final name makes the rename fail, so the temporary file stays and still
  // holds the whole track.
  fs::create_directories(Folder() / "曲目 5.wav" / "busy");
  const RipResult result = Run(Job(listing, TOutputType::Wave));
  EXPECT_EQ(result.outcome, RipOutcome::Failed);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_NE(result.messages[0].find("VRTempWave0.wav"), std::string::npos);
  ExpectWave(Folder() / "VRTempWave0.wav", "high.bin", listing.items[0].info);
}

TEST_F(Rip, FullDiskIsReportedAndLeavesNoFile) {
  const TrackListing listing = List('E', "tones.cue");
  // A file-size limit stands in for a full disk: writes past it fail.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
  // process.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // The limit is 200 sectors of data, 470400 bytes.
  small.rlim_cur = 200 * 2352;
  setrlimit(RLIMIT_FSIZE, &small);
  const RipResult result = Run(Job(listing, TOutputType::Wave));
  // The old limit and handler are restored right after the run, before any ASSERT can return
  // early.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result.outcome, RipOutcome::Failed);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_NE(result.messages[0].find("VRTempWave0.wav"), std::string::npos);
  EXPECT_FALSE(fs::exists(Folder() / "曲目 1.wav"));
  EXPECT_TRUE(NoTemporaryFiles());
}

// A disk with room for the first track's temporary WAVE but not for its MP3 beside it: the
// MP3 (about 17 KB, all of it still in the encoder's buffer) fails when the encoder closes it.
// The rip fails with the encoder's error and leaves neither a cut MP3 nor the temporary file.
TEST_F(Rip, AnMp3ThatDoesNotFitFailsTheRipAndLeavesNoFile) {
  const TrackListing listing = List('G', "high.cue");
  const TTrackInfo& first = listing.items[0].info;
  // A 100-sector first track would give 44 + 235200 = 235244 bytes.
  const std::size_t wave = 44 + static_cast<std::size_t>(first.EndSector - first.StartSector) * 2352;
  // Rounding up to 4096-byte blocks and adding two blocks: 235244 gives 237568 + 8192 = 245760
  // bytes.
  const std::size_t room = (wave + 4095) / 4096 * 4096 + 8192;
  // 0: as expected; 1: the rip did not fail; 2: not the encoder's error; 3: a file was left.
  const int outcome = test_support::RunOnSmallDisk(out_.Path(), room, [&] {
    const RipResult result = Run(Job(listing, TOutputType::Mp3));
    if (result.outcome != RipOutcome::Failed) return 1;
    if (result.messages != std::vector<std::string>{"对不起，压缩MP3文件时出现错误! 错误号为: " + std::to_string(kMpgeWriteError)}) return 2;
    return fs::exists(Folder() / "曲目 5.mp3") || !NoTemporaryFiles() ? 3 : 0;
  });
  // Skipped when mounting is not allowed, rather than failed.
  if (outcome == test_support::kNoSmallDisk) GTEST_SKIP() << "no right to mount a small disk";
  EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace varnripper
