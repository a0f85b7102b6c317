/*
 * Unit tests for the base layer: the rand sequence, GUID literals, UTF-8 cutting and validation,
 * case-insensitive file lookup, the settings folder, events, semaphores, the replaceable tick
 * source and the window message queue. Each test builds its own objects; the tick-source,
 * settings-folder and message tests undo their global changes before ending.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/crt_rand.h"
#include "platform/base/folders.h"
#include "platform/base/guid.h"
#include "platform/base/messages.h"
#include "platform/base/sync.h"
#include "platform/base/text_encoding.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

TEST(CrtRand, MatchesTheClassicSequence) {
  platform::CrtRand r;  // seed 1
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int e : expected) EXPECT_EQ(r.Next(), e);
  // Reseeding with 1 restarts the sequence from its first value.
  r.Seed(1);
  EXPECT_EQ(r.Next(), 41);
}

TEST(Guid, LiteralAndTextRoundTrip) {
  constexpr GUID g = MakeGuid("{BBE368E9-A9DA-4E68-A720-B693A1658DF9}");
  // Checked at compile time, so MakeGuid must be usable in constant expressions.
  static_assert(g.Data1 == 0xBBE368E9 && g.Data2 == 0xA9DA && g.Data3 == 0x4E68);
  static_assert(g.Data4[0] == 0xA7 && g.Data4[7] == 0xF9);
  EXPECT_EQ(GuidToString(g), "{BBE368E9-A9DA-4E68-A720-B693A1658DF9}");
}

struct CutCase {
  std::string text;
  std::size_t max;
  std::string expected;
};

TEST(TextEncoding, CutNeverSplitsACharacter) {
  // Each of these four characters takes three bytes, so a limit of 11 keeps 9 bytes and 2 keeps
  // none; the five-byte string keeps only "a" at 4 because its multi-byte character would be cut.
  const CutCase cases[] = {
      {"视频文件", 12, "视频文件"}, {"视频文件", 11, "视频文"}, {"视频文件", 3, "视"},
      {"视频文件", 2, ""},          {"ab视", 4, "ab"},          {"abc", 0, ""},
      {"a\xF0\x9F\x8E\xB5z", 4, "a"}, {"a\xF0\x9F\x8E\xB5z", 5, "a\xF0\x9F\x8E\xB5"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CutUtf8(c.text, c.max), c.expected) << c.max;
  char buffer[13];
  // The text is 13 bytes but the buffer leaves room for the terminator, so the final byte is
  // dropped and 12 bytes are reported.
  EXPECT_EQ(platform::CopyUtf8(buffer, sizeof buffer, "视频文件!"), 12u);
  EXPECT_STREQ(buffer, "视频文件");
}

TEST(TextEncoding, ValidityAndLegacyDecoding) {
  EXPECT_TRUE(platform::IsValidUtf8("plain 中文"));
  EXPECT_FALSE(platform::IsValidUtf8("\xC0\x80"));        // overlong
  EXPECT_FALSE(platform::IsValidUtf8("\xED\xA0\x80"));    // surrogate
  EXPECT_FALSE(platform::IsValidUtf8("\xE4\xB8"));        // cut short
  platform::TextEncoding enc;
  EXPECT_EQ(platform::DecodeLegacyText("\xC4\xE3\xBA\xC3", &enc), "你好");  // GBK bytes
  EXPECT_EQ(enc, platform::TextEncoding::Gb18030);
  EXPECT_EQ(platform::DecodeLegacyText("你好", &enc), "你好");
  EXPECT_EQ(enc, platform::TextEncoding::Utf8);
  EXPECT_TRUE(platform::IsValidUtf8(platform::DecodeLegacyText("\x81")));  // neither: still valid UTF-8
}

TEST(Folders, CaseInsensitiveLookupStaysInsideTheFolder) {
  TempFolder tmp;
  fs::create_directories(tmp.path() / "Skins" / "Blue");
  std::ofstream(tmp.path() / "Skins" / "Blue" / "Skin.INI") << "x";
  // Backslash separators are accepted and every component is matched regardless of case.
  EXPECT_EQ(platform::FindCaseInsensitive(tmp.path(), "skins\\blue\\skin.ini"),
            tmp.path() / "Skins" / "Blue" / "Skin.INI");
  EXPECT_EQ(platform::FindCaseInsensitive(tmp.path(), "skins/none.ini"), std::nullopt);
  // A relative path that climbs out of the base folder finds nothing, even though the file exists.
  EXPECT_EQ(platform::FindCaseInsensitive(tmp.path() / "Skins", "../Skins/Blue/skin.ini"), std::nullopt);
  // An absolute path is not looked up outside the base folder.
  EXPECT_EQ(platform::FindCaseInsensitive(tmp.path(), "/etc/passwd"), std::nullopt);
}

TEST(Folders, SettingsFolderFollowsTheEnvironment) {
  TempFolder tmp;
  setenv("MORVANE_CONFIG_DIR", (tmp.path() / "cfg").c_str(), 1);
  EXPECT_EQ(platform::SettingsFolder(), tmp.path() / "cfg");
  // Asking for the folder also creates it.
  EXPECT_TRUE(fs::is_directory(tmp.path() / "cfg"));
  unsetenv("MORVANE_CONFIG_DIR");
}

TEST(Sync, AutoResetEventReleasesOneWaiterPerSet) {
  CEvent event(false, false);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  CEvent manual(true, false);
  manual.Set();
  EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
}

TEST(Sync, SemaphoreRespectsItsMaximum) {
  CSemaphore s(1, 1);
  // The count is already at its maximum, so the release is refused.
  EXPECT_FALSE(s.Release());
  EXPECT_EQ(s.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(s.Wait(10), WAIT_TIMEOUT);
  LONG previous = -1;
  EXPECT_TRUE(s.Release(1, &previous));
  // The earlier Wait consumed the only unit, so the count before this release is 0.
  EXPECT_EQ(previous, 0);
}

TEST(Clock, TickSourceCanBeReplaced) {
  std::uint64_t now = 5000;
  platform::SetTickSource([&] { return now; });
  EXPECT_EQ(timeGetTime(), 5000u);
  // The source returns 64-bit ticks; only the low 32 bits survive, so the value reads 7.
  now = 0x100000000ull + 7;
  EXPECT_EQ(GetTickCount(), 7u);  // wraps like a 32-bit count
  // An empty source restores the real clock; the later check allows 1 ms of slack on a 5 ms sleep.
  platform::SetTickSource({});
  const DWORD a = timeGetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(timeGetTime() - a, 4u);
}

TEST(Messages, PostedMessagesArriveInOrderFromOtherThreads) {
  auto target = std::make_shared<platform::MessageQueueTarget>();
  HWND hwnd = platform::RegisterWindowTarget(target);
  ASSERT_TRUE(IsWindow(hwnd));
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) PostMessage(hwnd, WM_USER + 101, i, -i);
  });
  for (int i = 0; i < 100; ++i) {
    platform::Message m;
    // Take waits up to 2000 ms; order must match posting order from the other thread.
    ASSERT_TRUE(target->Take(&m, 2000));
    EXPECT_EQ(m.message, WM_USER + 101);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(i));
    EXPECT_EQ(m.lParam, -i);
    EXPECT_EQ(m.hwnd, hwnd);
  }
  poster.join();
  platform::UnregisterWindowTarget(hwnd);
  EXPECT_FALSE(IsWindow(hwnd));
  // Once unregistered the handle is no longer a window and posting to it fails.
  EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
}

TEST(Messages, SendCallsTheHandlerDirectly) {
  auto target = std::make_shared<platform::MessageQueueTarget>(
      [](const platform::Message& m) -> LRESULT { return static_cast<LRESULT>(m.wParam * 2); });
  HWND hwnd = platform::RegisterWindowTarget(target);
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 21, 0), 42);
  platform::UnregisterWindowTarget(hwnd);
  // Sending to an unregistered handle returns 0 rather than calling the handler.
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 21, 0), 0);
}
