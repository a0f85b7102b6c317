/*
 * Tests Mp3ThreadBlock, the hand-off between the client and the decoding thread. It has one
 * command slot that holds a posted command until the thread clears it, two one-shot reply values,
 * and a status record that the thread publishes and the client reads.
 */
#include "engine/sources/mp3/mp3_thread_block.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using vplayer::Mp3ThreadBlock;

TEST(Mp3ThreadBlock, OneCommandAtATime) {
  Mp3ThreadBlock block;
  EXPECT_TRUE(block.PostCommand(vplayer::kMp3Seek, 1234));
  // A second post is refused while the first command is still in the slot.
  EXPECT_FALSE(block.PostCommand(vplayer::kMp3Play, 0));
  vplayer::Mp3CommandSlot slot;
  ASSERT_TRUE(block.PeekCommand(&slot));
  EXPECT_EQ(slot.command, vplayer::kMp3Seek);
  EXPECT_EQ(slot.argument, 1234);
  // Peeking leaves the command in place, and only ClearCommand frees the slot for the next post.
  block.ClearCommand();
  EXPECT_FALSE(block.PeekCommand(&slot));
  EXPECT_TRUE(block.PostCommand(vplayer::kMp3Play, 0));
}

TEST(Mp3ThreadBlock, RepliesAreTakenOnce) {
  Mp3ThreadBlock block;
  block.SetReply(4);
  block.SetErrorReply(2);
  // TakeReply returns the stored value and resets it to 0, and each reply kind is kept apart.
  EXPECT_EQ(block.TakeReply(Mp3ThreadBlock::kLastCommandReply), 4);
  EXPECT_EQ(block.TakeReply(Mp3ThreadBlock::kLastCommandReply), 0);
  EXPECT_EQ(block.TakeReply(Mp3ThreadBlock::kErrorReply), 2);
  EXPECT_EQ(block.TakeReply(Mp3ThreadBlock::kErrorReply), 0);
}

// Every command the thread sees carries the argument posted with it, and every status it
// reads is one the other side wrote whole.
TEST(Mp3ThreadBlock, ArgumentsAndStatusCrossThreadsIntact) {
  Mp3ThreadBlock block;
  constexpr int kCommands = 20000;
  std::thread thread([&] {
    int seen = 0;
    vplayer::Mp3CommandSlot slot;
    while (seen < kCommands) {
      // The thread spins until a command appears; clearing comes after the status is published.
      if (!block.PeekCommand(&slot)) continue;
      // The argument is derived from the command and its equalizer's preamp, so pairing one post's
      // argument with another post's record fails.
      EXPECT_EQ(slot.argument, slot.command * 7 + slot.equalizer.preamp);
      vplayer::Mp3Status s;
      // All three fields carry the same count, so a status read half-written shows up as unequal
      // fields.
      s.durationMs = s.positionMs = s.sampleRate = seen;
      block.PublishStatus(s);
      block.ClearCommand();
      ++seen;
    }
  });
  for (int i = 0; i < kCommands;) {
    const vplayer::Mp3Status s = block.ReadStatus();
    ASSERT_EQ(s.durationMs, s.positionMs);
    ASSERT_EQ(s.positionMs, s.sampleRate);
    vplayer::Mp3EqualizerRecord eq;
    eq.preamp = i % 5;
    const int command = 1 + i % 6;
    // i advances only when a post is accepted, so exactly kCommands commands reach the thread and
    // it can stop after that many.
    if (block.PostCommand(command, command * 7 + eq.preamp, &eq)) ++i;
  }
  thread.join();
}

}  // namespace
