/*
 * Checks that damaged discs and damaged IFO files are refused before the DVD libraries read them.
 * Each IFO case changes a few bytes in a fresh copy of a good fixture file, then looks for an
 * expected phrase in the checker's error text. The FIFO test runs the open on a second thread with
 * a timeout, so a blocking open fails the test instead of hanging it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <vector>

#include "platform/dvd/dvd_ifo_check.h"
#include "platform/dvd/dvd_navigator.h"

namespace {
namespace fs = std::filesystem;
using namespace platform::dvd;

// The fixture root comes from MORVANE_FIXTURES, or else "fixtures" under the working directory.
fs::path Damaged(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return fs::path(root ? root : "fixtures") / "dvd-damaged" / name;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, because the stream iterator is already at
  // its end.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Reads big-endian. For example, bytes 00 00 01 02 give 258. The cast makes the shift by 24
  // happen on an unsigned 32-bit value.
  return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}

// Where the title set's first program chain lies (from its program chain table).
std::size_t FirstTitleChain(const std::vector<std::uint8_t>& vts) {
  // The sector number at offset 204 times 2048 gives the table's byte offset, so 3 gives 6144. The
  // entry at table+12 is counted from the table's start.
  const std::size_t table = U32(vts, 204) * 2048;
  return table + U32(vts, table + 12);
}

// A disc the libraries would crash on is refused before they read it; the navigator says why.
TEST(DvdDiscCheck, DamagedDiscsAreRefusedBeforeTheLibrariesReadThem) {
  // Every damaged disc must fail to open, and its error must mention "damaged".
  for (const char* name : {"ifo-truncated", "cell-mismatch.iso"}) {
    std::string error;
    EXPECT_FALSE(DvdNavigator::Open(Damaged(name).string(), &error)) << name;
    EXPECT_NE(error.find("damaged"), std::string::npos) << name << ": " << error;
  }
  std::string error;
  // The undamaged disc must open, so the failures above come from the damage.
  EXPECT_TRUE(DvdNavigator::Open(Damaged("good").string(), &error)) << error;
}

// Discs whose commands would stop the process on an assertion of the navigation library, or
// keep it inside one call for ever, are refused; the navigator says why. Discs whose loops
// hang on registers, or with a title set that cannot be read, open.
TEST(DvdDiscCheck, DiscsWhoseCommandsTheLibraryCannotRunAreRefused) {
  const struct {
    const char* disc;
    const char* reason;
  } refused[] = {
      {"jump-title-3", "jumps to title 3,"},
      {"jump-title-33", "jumps to title 33,"},
      {"jump-title-255", "jumps to title 127,"},
      {"title-jumps-to-itself", "lead back to it before any cell plays"},
      {"menus-jump-to-each-other", "lead back to it before any cell plays"},
  };
  // Reasons are matched as substrings. The trailing comma stops "jumps to title 3," from matching
  // the message for title 33.
  for (const auto& c : refused) {
    std::string error;
    EXPECT_FALSE(DvdNavigator::Open(Damaged(c.disc).string(), &error)) << c.disc;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.disc << ": " << error;
  }
  // These discs must open even though some of them hang or cannot read a title set later.
  for (const char* disc : {"two-titles", "title-loops-while-register", "title-set-missing"}) {
    std::string error;
    EXPECT_TRUE(DvdNavigator::Open(Damaged(disc).string(), &error)) << disc << ": " << error;
  }
}

// `damage` changes a copy of the good bytes, and `expected` is a phrase the checker's error must
// contain.
struct IfoCase {
  const char* what;
  std::function<void(std::vector<std::uint8_t>&)> damage;
  const char* expected;
};

// One change to a sound title set file each: what the libraries trust and must not.
TEST(DvdIfoCheck, TitleSetFaultsAreFound) {
  const auto good = ReadFile(Damaged("good/VIDEO_TS/VTS_01_0.IFO"));
  // An empty string means no fault was found. Everything below relies on the fixture passing.
  ASSERT_EQ(CheckTitleSetIfo(good), "");
  const std::vector<IfoCase> cases = {
      {"cut after the header", [](auto& b) { b.resize(2048); }, "truncated"},
      {"chain table past the end", [](auto& b) { b[204] = 0x7f; }, "past the end"},
      {"more programs than cells",
       [](auto& b) { b[FirstTitleChain(b) + 2] = static_cast<std::uint8_t>(b[FirstTitleChain(b) + 3] + 1); },
       "more programs than cells"},
      {"program at cell 0",
       [](auto& b) { b[FirstTitleChain(b) + U16(b, FirstTitleChain(b) + 230)] = 0; }, "cell the chain does not have"},
      {"angle block without its type",
       [](auto& b) { b[FirstTitleChain(b) + U16(b, FirstTitleChain(b) + 232)] = 0x40; }, "block mode"},
      {"titles of a 2:1 picture", [](auto& b) { b[512] = static_cast<std::uint8_t>((b[512] & ~0x0c) | 0x08); }, "aspect"},
      {"chapter in a chain that does not exist",
       [](auto& b) {
         // The title table's sector is at offset 200. The value 9 is written at the entry that
         // table+8 points to, giving a chain the title set does not have.
         const std::size_t table = U32(b, 200) * 2048;
         PutU16(b, table + U32(b, table + 8), 9);
       },
       "program chain the title set does not have"},
      {"cells without a cell table", [](auto& b) { PutU16(b, FirstTitleChain(b) + 232, 0); }, "no cell tables"},
  };
  for (const IfoCase& c : cases) {
    // Each case starts again from the good bytes, so the damage never adds up across cases.
    auto bytes = good;
    c.damage(bytes);
    // The message part calls the checker again, and gtest builds it only when the expectation
    // fails.
    EXPECT_NE(CheckTitleSetIfo(bytes).find(c.expected), std::string::npos) << c.what << ": " << CheckTitleSetIfo(bytes);
  }
  // Empty input must be reported as a fault.
  EXPECT_NE(CheckTitleSetIfo({}), "");
  // A title set file is also fed to the video-manager check, which must refuse it.
  EXPECT_NE(CheckVideoManagerIfo(good), "") << "a title set file is no video manager file";
}

TEST(DvdIfoCheck, VideoManagerFaultsAreFound) {
  const auto good = ReadFile(Damaged("good/VIDEO_TS/VIDEO_TS.IFO"));
  DvdVideoManagerInfo manager;
  // On success, `manager` holds the parsed title-set count and title list.
  ASSERT_EQ(CheckVideoManagerIfo(good, &manager), "");
  EXPECT_EQ(manager.titleSets, 1);
  EXPECT_EQ(manager.titles.size(), 1u);
  const std::vector<IfoCase> cases = {
      {"cut inside the title table", [](auto& b) { b.resize(2048 + 4); }, "truncated"},
      {"title in title set 2", [](auto& b) { b[U32(b, 196) * 2048 + 8 + 6] = 2; }, "title set the disc does not have"},
      {"no title sets", [](auto& b) { PutU16(b, 62, 0); }, "no title sets"},
      {"first play chain past the end", [](auto& b) { b[132] = 0x10; }, "past the end"},
      {"menus of a 2:1 picture", [](auto& b) { b[256] = static_cast<std::uint8_t>((b[256] & ~0x0c) | 0x04); }, "aspect"},
  };
  for (const IfoCase& c : cases) {
    auto bytes = good;
    c.damage(bytes);
    EXPECT_NE(CheckVideoManagerIfo(bytes).find(c.expected), std::string::npos) << c.what << ": " << CheckVideoManagerIfo(bytes);
  }
}

// A FIFO in place of VIDEO_TS.IFO would block the library's open until a writer comes.
TEST(DvdDiscCheck, FifoInTheFolderIsRefusedWithoutBlocking) {
  // The process id in the folder name keeps parallel runs apart. remove_all clears anything left
  // by an earlier run.
  const fs::path disc = fs::temp_directory_path() / ("morvane-dvd-fifo-" + std::to_string(::getpid()));
  fs::remove_all(disc);
  fs::copy(Damaged("good"), disc, fs::copy_options::recursive);
  const fs::path ifo = disc / "VIDEO_TS" / "VIDEO_TS.IFO";
  fs::remove(ifo);
  // A FIFO replaces VIDEO_TS.IFO. A plain open of it for reading waits until a writer appears.
  ASSERT_EQ(::mkfifo(ifo.c_str(), 0600), 0);
  // The lambda returns true only if the open failed with an error that mentions "regular".
  auto opened = std::async(std::launch::async, [&] {
    std::string error;
    return DvdNavigator::Open(disc.string(), &error) == nullptr && error.find("regular") != std::string::npos;
  });
  const bool finished = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Opening the FIFO for writing without blocking releases a blocked reader. Without this, get()
  // below would wait for ever.
  if (!finished) ::close(::open(ifo.c_str(), O_WRONLY | O_NONBLOCK));  // let the blocked open go
  EXPECT_TRUE(finished) << "opening blocked on the FIFO";
  EXPECT_TRUE(opened.get());
  // Cleanup is skipped if the ASSERT above ends the test early.
  fs::remove_all(disc);
}

}  // namespace
