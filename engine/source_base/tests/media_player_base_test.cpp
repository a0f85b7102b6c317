/*
 * Checks the defaults of CMediaPlayerBase through a player that overrides only its destructor. The
 * first test calls all 63 player slots and expects 3 from each with no output changed. The second
 * test follows the reference count through QueryInterface, AddRef and Release down to deletion. A
 * file-level counter incremented by the destructor shows when the object is deleted.
 */
#include "engine/source_base/media_player_base.h"

#include <gtest/gtest.h>

namespace {
// Counts PlainPlayer destructions; the second test resets it because the first test also deletes a
// player.
int destroyed = 0;

class PlainPlayer : public CMediaPlayerBase {
 public:
  ~PlainPlayer() override { ++destroyed; }
};

TEST(MediaPlayerBase, EveryPlayerSlotAnswersNotSupported) {
  // The object comes back as IVMPlayer*, and is cast back to PlainPlayer* to show it is the
  // concrete type.
  PlainPlayer* player = static_cast<PlainPlayer*>(CreatePlayerObject<PlainPlayer>());
  IVMPlayer* p = player;
  int a = 0, b = 0, c = 0;
  std::intptr_t param = 0;
  char text[8] = {};
  MediaInfo info{};
  IVMFrame* frame = nullptr;
  // A braced list evaluates its elements left to right, so the results are in slot order.
  const int results[] = {
      p->Open("file:/x.mpg"), p->Play(0), p->Pause(1), p->Close(0), p->StepFrame(0),
      p->Previous(0), p->Next(0), p->SeekBackward(0, 5), p->SeekForward(0, 5),
      p->GetDuration(&a), p->GetPosition(&a), p->SetPosition(0, 10), p->SetVideoOwner(nullptr),
      p->SetVideoRect(0, 0, 10, 10), p->ShowVideo(1), p->GetVideoSize(&a, &b), p->HideCursor(1),
      p->GetState(&a), p->SetRate(0, 9), p->GetRate(&a), p->Reserved23(1, 2), p->Reserved24(1),
      p->SetVolume(0, 50), p->GetVolume(&a), p->HasVideo(&a), p->HasAudio(&a),
      p->GetFileTypeCounts(&a, &b), p->GetFileTypeInfo(0, &a, text, 8, &b, text, 8, &c),
      p->EnumCdDrives(&a, text, 8, &b), p->IsFullScreen(&a), p->SetFullScreen(1),
      p->GetTitleInfo(&a, &b), p->GetChapterInfo(0, &a, &b), p->PlayChapter(0, 1, 1),
      p->GetDiscType("D:\\", &a), p->SetChannelMode(0, 2), p->GetChannelMode(&a),
      p->SetSpectrumCallback(0, 1, 1, 1, 1, 1, nullptr, nullptr), p->SetEqualizer(0, 0, nullptr, 0),
      p->GetMediaInfo(nullptr, &info), p->GetEvent(&a, &b, &param, 0),
      p->SetNotifyWindow(nullptr, 0, 0), p->Reserved45(0), p->GrabFrame(0, -1, &frame),
      p->SetPlayMode(1), p->SelectAtPosition(1, 1), p->ActivateAtPosition(1, 1),
      p->SelectRelativeButton(0, 1), p->ActivateButton(0), p->GetSubpictureInfo(&a, &b, &c),
      p->SelectSubpicture(0, 1, 1), p->GetSubpictureLanguage(0, &a, text, 8),
      p->GetAudioStreamInfo(&a, &b), p->SelectAudioStream(0, 1),
      p->GetAudioStreamLanguage(0, &a, text, 8), p->GetAngleInfo(&a, &b), p->SelectAngle(0, 1),
      p->Reserved60(1, 2), p->Reserved61(1), p->Reserved62(1, 2, 3, 4), p->SetClosedCaptions(0, 1),
      p->GetClosedCaptions(&a), p->MenuCommand(0, 1)};
  // Slots 3 through 65 inclusive make 65 - 3 + 1 = 63 entries.
  static_assert(std::size(results) == 63, "slots 3 to 65");
  // Index i maps to slot i + 3; for example, index 0 is Open at slot 3 and index 62 is MenuCommand
  // at slot 65.
  for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 3) << "slot " << i + 3;
  EXPECT_EQ(a, 0);
  EXPECT_EQ(frame, nullptr);
  // Drops the single reference from CreatePlayerObject, which deletes the player.
  p->Release();
}

TEST(MediaPlayerBase, QueryInterfaceAndCounting) {
  destroyed = 0;
  IVMPlayer* p = CreatePlayerObject<PlainPlayer>();
  void* asUnknown = nullptr;
  void* asPlayer = nullptr;
  // Each successful QueryInterface adds a reference, so the count goes from 1 to 3; the two
  // Releases below then return 2 and 1.
  EXPECT_EQ(p->QueryInterface(IID_IUnknown, &asUnknown), S_OK);
  EXPECT_EQ(p->QueryInterface(IID_IVMPlayer, &asPlayer), S_OK);
  // IUnknown and IVMPlayer must resolve to the same pointer, the object itself.
  EXPECT_EQ(asUnknown, asPlayer);
  EXPECT_EQ(asPlayer, static_cast<void*>(p));
  EXPECT_EQ(p->Release(), 2u);
  EXPECT_EQ(p->Release(), 1u);

  void* other = reinterpret_cast<void*>(0x1234);
  // A refused interface sets the output to null even though it held a value, and adds no
  // reference; the following AddRef therefore returns 2.
  EXPECT_EQ(p->QueryInterface(IID_IVMFrame, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(p->AddRef(), 2u);
  EXPECT_EQ(p->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  // Dropping the last reference returns 0 and runs the destructor exactly once.
  EXPECT_EQ(p->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}
}  // namespace
