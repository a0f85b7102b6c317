#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/base/tests/log_capture.h"
#include "platform/dvd/dvd_navigator.h"
#include "platform/dvd/tests/dvd_test_env.h"

namespace {
using namespace platform::dvd;
using dvd_test::DvdFixture;
using dvd_test::ReadUntil;
using dvd_test::ReadUntilKind;
using Kind = DvdReadResult::Kind;

bool HasEvent(const std::vector<DvdEvent>& events, DvdEventKind kind, int param) {
  return std::any_of(events.begin(), events.end(), [&](const DvdEvent& e) { return e.kind == kind && e.param == param; });
}

int Milliseconds(const DvdTimeCode& t) {
  return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 1000 + t.frames * 40;
}

std::unique_ptr<DvdNavigator> OpenFixture(const std::string& name) {
  std::string error;
  auto nav = DvdNavigator::Open(DvdFixture(name), &error);
  EXPECT_TRUE(nav) << error;
  return nav;
}

class DvdNavigatorDisc : public testing::TestWithParam<const char*> {};

TEST_P(DvdNavigatorDisc, CountsTitlesAndChapters) {
  auto nav = OpenFixture(GetParam());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->TitleCount(), 2);
  EXPECT_EQ(nav->ChapterCount(1), 3);
  EXPECT_EQ(nav->ChapterCount(2), 2);
  EXPECT_FALSE(nav->ChapterCount(3));
  EXPECT_FALSE(nav->ChapterCount(0));
}

// The disc starts in its manager menu: a still with two buttons, the first highlighted.
// Moving right highlights the second; activating it plays title 2.
TEST_P(DvdNavigatorDisc, MenuButtonsSelectAndActivate) {
  auto nav = OpenFixture(GetParam());
  ASSERT_TRUE(nav);
  ReadUntilKind(*nav, Kind::Still);
  ASSERT_TRUE(nav->InStill());
  auto events = nav->TakeEvents();
  EXPECT_TRUE(HasEvent(events, DvdEventKind::DomainChange, static_cast<int>(DvdDomain::VideoManagerMenu)));
  EXPECT_TRUE(HasEvent(events, DvdEventKind::StillOn, 0)) << "a still with buttons is not ended by StillOff";
  EXPECT_FALSE(HasEvent(events, DvdEventKind::TitleChange, 0));

  DvdHighlight h = nav->Highlight();
  ASSERT_TRUE(h.shown);
  EXPECT_EQ(h.button, 1);
  EXPECT_EQ(h.x0, 100);
  EXPECT_EQ(h.y0, 100);

  EXPECT_TRUE(nav->SelectRelativeButton(DvdButtonDirection::Right));
  h = nav->Highlight();
  EXPECT_EQ(h.button, 2);
  EXPECT_EQ(h.x0, 420);

  // A point outside every button selects nothing; one inside the first selects it.
  nav->SelectAtPosition(10, 10);
  EXPECT_EQ(nav->Highlight().button, 2);
  EXPECT_TRUE(nav->SelectAtPosition(150, 150));
  EXPECT_EQ(nav->Highlight().button, 1);
  EXPECT_TRUE(nav->SelectAtPosition(500, 150));

  ASSERT_TRUE(nav->ActivateButton());
  ASSERT_TRUE(ReadUntil(*nav, [&](const DvdReadResult&) { return nav->Domain() == DvdDomain::Title; }));
  events = nav->TakeEvents();
  EXPECT_TRUE(HasEvent(events, DvdEventKind::TitleChange, 2));
  EXPECT_TRUE(HasEvent(events, DvdEventKind::ChapterStart, 1));
  EXPECT_TRUE(HasEvent(events, DvdEventKind::StillOff, 0));
  ASSERT_TRUE(nav->CurrentLocation());
  EXPECT_EQ(nav->CurrentLocation()->title, 2);
}

INSTANTIATE_TEST_SUITE_P(FolderAndImage, DvdNavigatorDisc, testing::Values("dvd-folder", "dvd.iso"));

TEST(DvdNavigator, ChaptersTimesAndSeeks) {
  auto nav = OpenFixture("dvd-folder");
  ASSERT_TRUE(nav);
  EXPECT_FALSE(nav->CurrentLocation()) << "no location outside a title";
  ASSERT_TRUE(nav->PlayChapterInTitle(1, 3));
  ASSERT_TRUE(ReadUntilKind(*nav, Kind::Block));
  auto where = nav->CurrentLocation();
  ASSERT_TRUE(where);
  EXPECT_EQ(where->title, 1);
  EXPECT_EQ(where->chapter, 3);
  // Chapters start on a group of pictures (every 0.48 s): chapter 3 at 3.84 s.
  EXPECT_NEAR(Milliseconds(where->time), 4000, 500);
  auto total = nav->TotalTitleTime();
  ASSERT_TRUE(total);
  EXPECT_EQ(total->hours * 3600 + total->minutes * 60 + total->seconds, 6);

  EXPECT_FALSE(nav->PlayNextChapter()) << "chapter 3 is the last";
  EXPECT_TRUE(nav->PlayPrevChapter());
  ASSERT_TRUE(ReadUntilKind(*nav, Kind::Block));
  EXPECT_EQ(nav->CurrentLocation()->chapter, 2);
  auto events = nav->TakeEvents();
  EXPECT_TRUE(HasEvent(events, DvdEventKind::ChapterStart, 2));

  ASSERT_TRUE(nav->PlayAtTime({0, 0, 1, 0}));
  ASSERT_TRUE(ReadUntilKind(*nav, Kind::Block));
  EXPECT_EQ(nav->CurrentLocation()->chapter, 1);
  EXPECT_NEAR(Milliseconds(nav->CurrentLocation()->time), 1000, 500);

  EXPECT_FALSE(nav->PlayChapterInTitle(1, 4));
  EXPECT_FALSE(nav->PlayChapterInTitle(3, 1));
}

TEST(DvdNavigator, StreamsAndLanguages) {
  auto nav = OpenFixture("dvd-folder");
  ASSERT_TRUE(nav);
  ASSERT_TRUE(nav->PlayChapterInTitle(1, 1));
  ASSERT_TRUE(ReadUntilKind(*nav, Kind::Block));
  ASSERT_EQ(nav->AudioStreamCount(), 2);
  auto a0 = nav->AudioAttributes(0), a1 = nav->AudioAttributes(1);
  ASSERT_TRUE(a0 && a1);
  EXPECT_EQ(a0->language, "en");
  EXPECT_EQ(a0->format, DvdAudioFormat::Ac3);
  EXPECT_EQ(a1->language, "ja");
  EXPECT_TRUE(a1->format == DvdAudioFormat::Mpeg1 || a1->format == DvdAudioFormat::Mpeg2);
  EXPECT_FALSE(nav->AudioAttributes(2));

  ASSERT_EQ(nav->SubpictureStreamCount(), 2);
  EXPECT_EQ(nav->SubpictureAttributes(0)->language, "zh");
  EXPECT_EQ(nav->SubpictureAttributes(1)->language, "de");

  EXPECT_EQ(nav->CurrentAudioStream(), 0);
  EXPECT_EQ(nav->ActiveAudioStreamId(), 0x80);
  EXPECT_EQ(a0->streamId, 0x80);
  EXPECT_EQ(a1->streamId, 0xC0);
  EXPECT_TRUE(nav->SelectAudioStream(1));
  EXPECT_EQ(nav->CurrentAudioStream(), 1);
  EXPECT_EQ(nav->ActiveAudioStreamId(), 0xC0);
  EXPECT_FALSE(nav->SelectAudioStream(2));
  EXPECT_EQ(nav->CurrentAudioStream(), 1);

  EXPECT_TRUE(nav->SelectSubpictureStream(1));
  EXPECT_EQ(nav->CurrentSubpictureStream(), 1);
  EXPECT_EQ(nav->ActiveSubpicturePhysical(), nav->SubpictureAttributes(1)->physical);
  EXPECT_TRUE(nav->SetSubpictureState(true));
  EXPECT_TRUE(nav->SubpictureOn());
  EXPECT_TRUE(nav->SetSubpictureState(false));
  EXPECT_FALSE(nav->SubpictureOn());
  EXPECT_FALSE(nav->SelectSubpictureStream(2));

  int count = 0, current = 0;
  ASSERT_TRUE(nav->AngleInfo(&count, &current));
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(nav->SelectAngle(2));
}

// The end of title 2 is an endless still without buttons: StillOff ends it, and the disc's
// program ends.
TEST(DvdNavigator, StillWithoutButtonsEndsWithStillOff) {
  auto nav = OpenFixture("dvd-folder");
  ASSERT_TRUE(nav);
  ASSERT_TRUE(nav->PlayChapterInTitle(2, 2));
  ReadUntilKind(*nav, Kind::Still);
  ASSERT_TRUE(nav->InStill());
  EXPECT_TRUE(HasEvent(nav->TakeEvents(), DvdEventKind::StillOn, 1));
  EXPECT_TRUE(nav->StillOff());
  ASSERT_TRUE(ReadUntilKind(*nav, Kind::End));
  const auto events = nav->TakeEvents();
  EXPECT_TRUE(HasEvent(events, DvdEventKind::StillOff, 0));
  EXPECT_TRUE(HasEvent(events, DvdEventKind::Stopped, 0));
  EXPECT_FALSE(HasEvent(events, DvdEventKind::Error, static_cast<int>(DvdErrorKind::ReadFailed)));
  EXPECT_EQ(nav->Domain(), DvdDomain::Stop);
}

// A jump away from a held still plays the new place: its blocks come before any still.
TEST(DvdNavigator, JumpFromAHeldStillReadsTheNewPlace) {
  auto nav = OpenFixture("dvd-folder");
  ASSERT_TRUE(nav);
  ReadUntilKind(*nav, Kind::Still);
  ASSERT_TRUE(nav->InStill());
  ASSERT_TRUE(nav->PlayChapterInTitle(2, 2));
  EXPECT_FALSE(nav->InStill());
  bool stillFirst = false;
  ASSERT_TRUE(ReadUntil(*nav, [&](const DvdReadResult& r) {
    stillFirst = stillFirst || r.kind == Kind::Still;
    return r.kind == Kind::Block || r.kind == Kind::Still;
  }));
  EXPECT_FALSE(stillFirst) << "the menu's still was reported again for title 2";
  EXPECT_EQ(nav->CurrentLocation()->title, 2);
}

TEST(DvdNavigator, MenusAndResume) {
  auto nav = OpenFixture("dvd-folder");
  ASSERT_TRUE(nav);
  ASSERT_TRUE(nav->PlayChapterInTitle(1, 2));
  ASSERT_TRUE(ReadUntilKind(*nav, Kind::Block));
  ASSERT_TRUE(nav->ShowMenu(DvdMenu::Root));
  ASSERT_TRUE(ReadUntil(*nav, [&](const DvdReadResult&) { return nav->Domain() == DvdDomain::VideoTitleSetMenu; }));
  ReadUntilKind(*nav, Kind::Still);
  EXPECT_EQ(nav->Highlight().button, 1);
  EXPECT_FALSE(nav->CurrentLocation());
  ASSERT_TRUE(nav->Resume());
  ASSERT_TRUE(ReadUntil(*nav, [&](const DvdReadResult&) { return nav->Domain() == DvdDomain::Title; }));
  EXPECT_EQ(nav->CurrentLocation()->title, 1);
  EXPECT_EQ(nav->CurrentLocation()->chapter, 2);
  EXPECT_FALSE(nav->Resume()) << "resume only from a menu";
}

TEST(DvdNavigator, DamagedTitleEndsInAnError) {
  auto nav = OpenFixture("dvd-truncated");
  ASSERT_TRUE(nav);
  ASSERT_TRUE(nav->PlayChapterInTitle(1, 1));
  EXPECT_TRUE(ReadUntilKind(*nav, Kind::Error));
  EXPECT_TRUE(HasEvent(nav->TakeEvents(), DvdEventKind::Error, static_cast<int>(DvdErrorKind::ReadFailed)));
  EXPECT_FALSE(nav->LastError().empty());
}

// Title 1 jumps to itself while a register holds 0, which no check can tell before it runs:
// the library loops inside a call. Once it has been at it for two seconds of processor time,
// commands fail and questions answer at once, and the navigator goes without waiting for it.
void WaitStuck(const DvdNavigator& nav) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!nav.Stuck() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(DvdNavigator, ReaderLeftInALoopingLibraryCallHoldsUpNoOne) {
  dvd_test::InOwnProcess([] {
    auto nav = OpenFixture("../dvd-damaged/title-loops-while-register");
    ASSERT_TRUE(nav);
    EXPECT_FALSE(nav->Stuck());
    std::thread([reader = nav.get()] {
      std::uint8_t block[kDvdBlockSize];
      reader->Read(block);  // the first play: never comes back
    }).detach();
    WaitStuck(*nav);
    ASSERT_TRUE(nav->Stuck());
    EXPECT_FALSE(nav->PlayChapterInTitle(2, 1));
    EXPECT_FALSE(nav->SelectAtPosition(10, 10));
    EXPECT_EQ(nav->TitleCount(), 2);
    EXPECT_EQ(nav->Domain(), DvdDomain::FirstPlay);
    std::uint8_t block[kDvdBlockSize];
    EXPECT_EQ(nav->Read(block).kind, Kind::Error);
    EXPECT_NE(nav->LastError().find("loop"), std::string::npos) << nav->LastError();
  });
}

// The same loop met by a command (playing a chapter before any read starts the disc's first
// play on the command thread): the command fails instead of keeping its caller.
TEST(DvdNavigator, CommandLeftInALoopingLibraryCallFails) {
  dvd_test::InOwnProcess([] {
    auto nav = OpenFixture("../dvd-damaged/title-loops-while-register");
    ASSERT_TRUE(nav);
    EXPECT_FALSE(nav->PlayChapterInTitle(2, 1));
    EXPECT_TRUE(nav->Stuck());
    EXPECT_FALSE(nav->ShowMenu(DvdMenu::Title));
  });
}

// A chapter chosen from the manager menu's still, and the root menu opened before the
// chapter's first cell ends: the root menu's still holds (leaving the first still left
// nothing behind that passed over the next one).
TEST(DvdNavigator, MenuOpenedRightAfterLeavingAStillHoldsItsStill) {
  auto nav = OpenFixture("dvd-folder");
  ASSERT_TRUE(nav);
  ASSERT_TRUE(ReadUntilKind(*nav, Kind::Still) || nav->InStill());
  ASSERT_TRUE(nav->InStill());
  ASSERT_TRUE(nav->PlayChapterInTitle(1, 1));
  int blocks = 0;
  ASSERT_TRUE(ReadUntil(*nav, [&](const DvdReadResult& r) { return r.kind == Kind::Block && ++blocks == 50; }));
  ASSERT_TRUE(nav->ShowMenu(DvdMenu::Root));
  DvdReadResult last;
  ReadUntil(*nav, [&](const DvdReadResult& r) {
    last = r;
    return r.kind == Kind::Still || r.kind == Kind::End;
  });
  EXPECT_EQ(last.kind, Kind::Still) << "the root menu's still was passed over";
  EXPECT_EQ(nav->Domain(), DvdDomain::VideoTitleSetMenu);
}

// Playing a title whose title set cannot be read would leave the library without one.
TEST(DvdNavigator, TitleOfAnUnreadableTitleSetIsNotPlayed) {
  auto nav = OpenFixture("../dvd-damaged/title-set-missing");
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->TitleCount(), 2);
  EXPECT_FALSE(nav->PlayChapterInTitle(2, 1));
  ASSERT_TRUE(nav->PlayChapterInTitle(1, 1));
  EXPECT_TRUE(ReadUntilKind(*nav, Kind::End));
}

TEST(DvdNavigator, RefusesWhatIsNoDvdAndLogsWhy) {
  std::string error;
  {
    LogCapture off("");
    EXPECT_FALSE(DvdNavigator::Open("/nonexistent/disc", &error));
    EXPECT_EQ(off.Text(), "");
  }
  EXPECT_FALSE(error.empty());
  LogCapture disc("disc");
  EXPECT_FALSE(DvdNavigator::Open("/nonexistent/disc", nullptr));
  EXPECT_EQ(disc.Text(), "morvane[disc] error: DVD navigator: " + error + "\n");
}

TEST(DvdTimeCode, TicksRoundTrip) {
  const DvdTimeCode t = TimeCodeFromTicks(std::int64_t{3723} * 90000 + 45000, 25);
  EXPECT_EQ(t.hours, 1);
  EXPECT_EQ(t.minutes, 2);
  EXPECT_EQ(t.seconds, 3);
  EXPECT_EQ(t.frames, 12);
  EXPECT_EQ(TicksFromTimeCode(t, 25), std::int64_t{3723} * 90000 + 43200);
  EXPECT_EQ(TimeCodeFromTicks(-5, 25).seconds, 0);
}

}  // namespace

namespace {
// The manager menu's third button jumps to the title set's menu: its still is reached and
// held with its button live (the still of the menu left is not carried over to it).
TEST(DvdNavigator, TitleSetMenuFromAButtonHoldsItsStill) {
  auto nav = OpenFixture("dvd-folder");
  ASSERT_TRUE(nav);
  ReadUntilKind(*nav, Kind::Still);
  ASSERT_TRUE(nav->SelectRelativeButton(DvdButtonDirection::Lower));
  ASSERT_EQ(nav->Highlight().button, 3);
  ASSERT_TRUE(nav->ActivateButton());
  EXPECT_FALSE(nav->InStill());
  DvdReadResult last;
  ReadUntil(*nav, [&](const DvdReadResult& r) {
    last = r;
    return r.kind == Kind::Still || r.kind == Kind::End;
  });
  ASSERT_EQ(last.kind, Kind::Still) << "the disc's program ended instead";
  EXPECT_EQ(last.stillSeconds, 0xff);
  EXPECT_EQ(nav->Domain(), DvdDomain::VideoTitleSetMenu);
  const auto events = nav->TakeEvents();
  EXPECT_TRUE(HasEvent(events, DvdEventKind::StillOn, 0));
  EXPECT_FALSE(HasEvent(events, DvdEventKind::Stopped, 0));
  EXPECT_EQ(nav->Highlight().button, 1);
}
}  // namespace
