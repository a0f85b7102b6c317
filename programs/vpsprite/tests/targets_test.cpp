// Target paths, the existing-target policies with their answers, and the temporary file that
// replaces the target only on success.
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "programs/vpsprite/core/prepared_target.h"
#include "programs/vpsprite/core/target_paths.h"
#include "tests/support/leftover_temporaries.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Touch writes "old" by default, so later checks can tell an untouched target from the "new" text
// a conversion writes; the stream truncates any file already there.
void Touch(const fs::path& path, const std::string& text = "old") { std::ofstream(path) << text; }
// Read returns the whole file as one string; a file that cannot be opened gives an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The cases show that only the last extension is swapped for the type's: "song.tar.wav" stays
// "song.tar.wav" for kWave, and a name without one gets one appended. A dot in a folder
// ("/media.d") is not taken as an extension, and a backslash path still yields its file name.
// kMpeg4 and kAvi both give ".avi", and a folder with or without a trailing slash gives one
// separator.
TEST(TargetPaths, MakeTargetPath) {
  struct Case {
    const char* source;
    const char* folder;
    OutputType type;
    const char* target;
  } cases[] = {
      {"E:\\MPEGAV\\AVSEQ01.DAT", "/out", OutputType::kMpeg4, "/out/AVSEQ01.avi"},
      {"/media/clip.mpg", "/out/", OutputType::kAvi, "/out/clip.avi"},
      {"/media/clip.mpg", "/out/", OutputType::kMp3, "/out/clip.mp3"},
      {"/media/song.tar.wav", "/out/", OutputType::kWave, "/out/song.tar.wav"},
      {"/media/noextension", "/o/", OutputType::kWave, "/o/noextension.wav"},
      {"/media.d/name", "/o/", OutputType::kMp3, "/o/name.mp3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.target, MakeTargetPath(c.source, c.folder, c.type)) << c.source;
  // No length limit.
  const std::string longName(400, 'x');
  EXPECT_EQ("/o/" + longName + ".avi", MakeTargetPath("/m/" + longName + ".mpg", "/o", OutputType::kAvi));
}

TEST(TargetPaths, ARelativeOutputFolderIsTakenFromTheCurrentOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"out/x", "/w/out/x"}, {"./a/../b/", "/w/b/"}, {"/abs/", "/abs/"}, {"", ""}, {"..", "/"}};
  // A relative folder is joined onto "/w" and normalized, and a trailing slash is kept:
  // "./a/../b/" gives "/w/b/" and ".." gives "/". An absolute folder and the empty string come
  // back as typed.
  for (const auto& [typed, taken] : cases) EXPECT_EQ(taken, AbsoluteOutputFolder(typed, "/w")) << typed;
}

TEST(TargetPaths, RenameTakesTheFirstFreeNumberAndReservesIt) {
  test_support::TempFolder folder;
  const std::string target = (folder / "a.avi").string();
  Touch(target);
  // Numbering starts at 01 with two digits, placed before the extension.
  EXPECT_EQ((folder / "a_01.avi").string(), ReserveRenamedTarget(target));
  // The reservation is a file, so the next search (another process) gets the next name.
  EXPECT_EQ((folder / "a_02.avi").string(), ReserveRenamedTarget(target));
  // Filling a_03 to a_99 takes every two-digit number, so the next search finds no free name and
  // reserves nothing.
  for (int i = 3; i <= 99; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "a_%02d.avi", i);
    Touch(folder / name);
  }
  EXPECT_EQ(std::nullopt, ReserveRenamedTarget(target));
  const std::string plain = (folder / "noext").string();
  // Without an extension the number goes at the end of the name.
  EXPECT_EQ((folder / "noext_01").string(), ReserveRenamedTarget(plain));
}

// answerYes is what the overwrite question returns; questions is how many times that question must
// be asked.
struct PolicyCase {
  const char* name;
  TargetPolicy policy;
  bool answerYes;
  PreparedTarget::Outcome outcome;
  const char* finalName;  // relative to the folder
  int questions;
};

TEST(PreparedTarget, PoliciesAndAnswers) {
  const PolicyCase cases[] = {
      {"overwrite", TargetPolicy::kOverwrite, false, PreparedTarget::Outcome::kGo, "t.avi", 0},
      {"skip", TargetPolicy::kSkip, false, PreparedTarget::Outcome::kSkip, "t.avi", 0},
      {"rename", TargetPolicy::kRename, false, PreparedTarget::Outcome::kGo, "t_01.avi", 0},
      {"ask, yes", TargetPolicy::kAsk, true, PreparedTarget::Outcome::kGo, "t.avi", 1},
      {"ask, no", TargetPolicy::kAsk, false, PreparedTarget::Outcome::kSkip, "t.avi", 1},
  };
  for (const PolicyCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempFolder folder;
    const std::string target = (folder / "t.avi").string();
    Touch(target);
    int asked = 0;
    // The first callback is the overwrite question and must receive the target path; the second,
    // the in-use retry question, stays empty because no target here is in use.
    TargetQuestions questions{[&](const std::string& t) { ++asked; EXPECT_EQ(target, t); return c.answerYes; }, {}};
    {
      // Prepare runs inside a block so that the prepared target is destroyed before the folder's
      // files are counted.
      PreparedTarget prepared = PreparedTarget::Prepare("/src/t.mpg", target, c.policy, questions);
      EXPECT_EQ(c.outcome, prepared.GetOutcome());
      EXPECT_EQ(c.questions, asked);
      EXPECT_EQ("old", Read(target));  // nothing is deleted before the conversion
      if (c.outcome == PreparedTarget::Outcome::kGo) {
        EXPECT_EQ((folder / c.finalName).string(), prepared.Target());
        // The write path is a sibling in the same folder whose name starts with "." plus the final
        // name plus ".morvane-", for example ".t_01.avi.morvane-" followed by more characters.
        EXPECT_NE(prepared.Target(), prepared.WritePath());
        EXPECT_EQ(fs::path(prepared.WritePath()).parent_path(), folder.Path());
        EXPECT_EQ(fs::path(prepared.WritePath()).filename().string().rfind(std::string(".") + c.finalName + ".morvane-", 0), 0u)
            << prepared.WritePath();
        std::ofstream(prepared.WritePath()) << "new";
        // Commit moves the written file onto Target(), so the text read back is "new".
        ASSERT_TRUE(prepared.Commit());
        EXPECT_EQ("new", Read(prepared.Target()));
      }
    }
    // Only the old target and the converted file are left.
    const auto files = std::distance(fs::directory_iterator(folder.Path()), {});
    // Rename keeps t.avi beside t_01.avi, which makes two files. Overwrite replaces t.avi in
    // place, and skip leaves it alone, so each of those leaves one file.
    EXPECT_EQ(c.outcome == PreparedTarget::Outcome::kGo && c.policy == TargetPolicy::kRename ? 2 : 1, files);
  }
}

TEST(PreparedTarget, CancelOrFailureLeavesTheOldTargetAndNoTraces) {
  for (TargetPolicy policy : {TargetPolicy::kOverwrite, TargetPolicy::kRename}) {
    test_support::TempFolder folder;
    const std::string target = (folder / "t.wav").string();
    Touch(target);
    {
      PreparedTarget prepared = PreparedTarget::Prepare("/src/t.mpg", target, policy, {});
      ASSERT_EQ(PreparedTarget::Outcome::kGo, prepared.GetOutcome());
      std::ofstream(prepared.WritePath()) << "partial";
    }  // not committed: the job was cancelled or failed
    EXPECT_EQ("old", Read(target));
    // For kRename the count of one shows that the reserved t_01.wav is removed along with the
    // partial file when nothing is committed.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(folder.Path()), {}));
  }
}

// The converted file is readable as any new file of the user's (0666 less the umask), not
// private like a temporary.
TEST(PreparedTarget, ACommittedTargetHasTheModeOfANewFile) {
  // The umask in force during Prepare decides the mode, even though it is restored before Commit:
  // 022 gives 0644, 002 gives 0664 and 077 gives 0600.
  for (mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    const mode_t previous = ::umask(mask);
    test_support::TempFolder folder;
    const std::string target = (folder / "t.avi").string();
    PreparedTarget prepared = PreparedTarget::Prepare("/s.mpg", target, TargetPolicy::kOverwrite, {});
    ::umask(previous);
    ASSERT_EQ(PreparedTarget::Outcome::kGo, prepared.GetOutcome());
    ASSERT_TRUE(prepared.Commit());
    struct stat st {};
    ASSERT_EQ(0, ::stat(target.c_str(), &st));
    EXPECT_EQ(0666 & ~mask, st.st_mode & 0777) << std::oct << mask;
  }
}

// A conversion of a target removes what a killed conversion of it left and nothing else; a
// replaced target is written through its link and keeps its mode.
TEST(PreparedTarget, RemovesLeftoversOfAKilledConversionAndWritesThroughALink) {
  test_support::TempFolder folder;
  const fs::path real = folder / "real.avi", link = folder / "t.avi";
  Touch(real.string());
  ::chmod(real.c_str(), 0640);
  // The link is relative, so it resolves against its own folder.
  fs::create_symlink("real.avi", link);
  const test_support::LeftoverScene scene = test_support::PlantLeftovers(real);
  {
    PreparedTarget prepared = PreparedTarget::Prepare("/s.mpg", link.string(), TargetPolicy::kOverwrite, {});
    ASSERT_EQ(PreparedTarget::Outcome::kGo, prepared.GetOutcome());
    std::ofstream(prepared.WritePath()) << "new";
    ASSERT_TRUE(prepared.Commit());
  }
  // LeftoverFaults returns an empty string when the planted leftovers were handled as expected.
  EXPECT_EQ("", test_support::LeftoverFaults(scene));
  // The link stays a link, and the converted text lands in the file it points to, which keeps its
  // 0640 mode instead of taking the umask's.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ("new", Read(real.string()));
  struct stat st {};
  ASSERT_EQ(0, ::stat(real.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 0777);
}

TEST(PreparedTarget, ATargetThatIsTheSourceIsRenamedNotReplaced) {
  for (TargetPolicy policy : {TargetPolicy::kOverwrite, TargetPolicy::kAsk}) {
    test_support::TempFolder folder;
    const std::string source = (folder / "song.wav").string();
    Touch(source, "source");
    bool asked = false;
    // With a Wave output the target path equals the source path. Neither policy replaces the
    // source or asks, so the target is renamed to song_01.wav.
    PreparedTarget prepared =
        PreparedTarget::Prepare(source, MakeTargetPath(source, folder.Path().string(), OutputType::kWave), policy,
                                {[&](const std::string&) { return asked = true; }, {}});
    EXPECT_FALSE(asked);
    ASSERT_EQ(PreparedTarget::Outcome::kGo, prepared.GetOutcome());
    EXPECT_EQ((folder / "song_01.wav").string(), prepared.Target());
    EXPECT_EQ("source", Read(source));
  }
}

TEST(PreparedTarget, ATargetInUseAsksRetryUntilCancel) {
  test_support::TempFolder folder;
  const fs::path target = folder / "t.avi";
  fs::create_directory(target);  // a folder can never be replaced by the converted file
  int asked = 0;
  // The retry callback returns true for its first and second calls and false for the third, so
  // Prepare asks three times and then gives kSkip.
  PreparedTarget prepared = PreparedTarget::Prepare("/s.mpg", target.string(), TargetPolicy::kOverwrite,
                                                    {{}, [&](const std::string&) { return ++asked < 3; }});
  EXPECT_EQ(PreparedTarget::Outcome::kSkip, prepared.GetOutcome());
  EXPECT_EQ(3, asked);
}

TEST(PreparedTarget, AFolderThatTakesNoFileFails) {
  // A file cannot be created in a folder that does not exist under /proc, which gives kFail rather
  // than kSkip.
  PreparedTarget prepared =
      PreparedTarget::Prepare("/s.mpg", "/proc/no-such-folder/t.avi", TargetPolicy::kOverwrite, {});
  EXPECT_EQ(PreparedTarget::Outcome::kFail, prepared.GetOutcome());
}

}  // namespace
