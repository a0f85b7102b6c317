// The main window over the real engine (null sound output): a list of three generated files
// plays through, each item followed by the next, and the end of the list stops.
#include <gtest/gtest.h>

#include <fstream>

#include "programs/varnamp/skins/AudioSkinGenerator.h"
#include "programs/varnamp/tests/memory_playlist.h"
#include "programs/varnamp/ui/AudioPlayerDialog.h"
#include "tests/support/event_pump.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"
#include "toolkit/ui/error_dialog.h"

namespace {
using namespace varnamp;

class RecordingDialog : public CAudioPlayerDialog {
 public:
  using CAudioPlayerDialog::CAudioPlayerDialog;
  void OnMediaChanged() override {
    CAudioPlayerDialog::OnMediaChanged();
    int state = 0;
    Engine()->GetState(&state);
    const int index = Playlist()->GetCurrentIndex();
    if (state != kStateNoMedia && (played.empty() || played.back() != index)) played.push_back(index);
  }
  std::vector<int> played;
};

TEST(MainWindowRealEngine, AListOfThreeFilesPlaysThroughAndStops) {
  platform::ui::EnsureApplication();
  test_support::TempFolder folder;
  test_support::ScopedEnv autostart("XDG_CONFIG_HOME", (folder / "xdg").string());
  test_support::ScopedEnv audio("MORVANE_AUDIO", "null");
  ASSERT_TRUE(audioskin::WriteAudioSkin("default", folder / "skins" / "audio" / "default"));
  std::ofstream(folder / "audio.ini") << "[MAIN_SETUP]\nDefaultSkin=default\nLoopMode=FALSE\nPlayMode=FALSE\n";
  CPlayerBaseDialog::SetEngineFactory(nullptr);  // the library's engine
  toolkit::SetErrorDialogRunner([](const toolkit::ErrorDialogRequest&) { return IDOK; });

  RecordingDialog dialog(CAudioSettings(folder / "audio.ini", folder.Path()));
  auto list = std::make_unique<varnamp_test::MemoryPlaylist>();
  for (const char* name : {"mp3player/short.mp3", "mp3player/mpeg2.mp3", "mp3player/short.mp3"})
    list->defaultList.push_back({MakeMediaUrl(test_support::FixturePath(name).string()), name, 1});
  dialog.SetPlaylist(std::move(list));
  ASSERT_TRUE(dialog.Create(nullptr));
  ASSERT_EQ(dialog.Playlist()->GetCount(), 3);
  ASSERT_TRUE(dialog.PlayCurrentItem(true));
  const auto stopped = [&] {
    int state = 0;
    dialog.Engine()->GetState(&state);
    return dialog.played.size() == 3 && state != kStatePlaying;
  };
  EXPECT_TRUE(test_support::WaitUntilPumped(stopped, std::chrono::seconds(30)));
  EXPECT_EQ(dialog.played, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(dialog.GetScrollText("SONGTITLE_INFO", ""), " 当前曲目信息 : 3. mp3player/short.mp3 [01] ");
  test_support::PumpEvents(std::chrono::milliseconds(1500));  // no fourth item: the list ended
  EXPECT_EQ(dialog.played.size(), 3u);
  dialog.DestroyWindow();
  toolkit::SetErrorDialogRunner(nullptr);
}

}  // namespace
