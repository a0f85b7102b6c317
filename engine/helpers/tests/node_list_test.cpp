/*
 * Exercises NodeList with stack-allocated Block nodes. It covers pops on an empty list, FIFO order
 * and the count, reuse of a popped node, and Init leaving the nodes' payload untouched.
 */
#include "engine/helpers/node_list.h"

#include <gtest/gtest.h>

namespace {
struct Block : NodeLinks {
  explicit Block(int t) : playTimeMs(t) {}
  int playTimeMs;
};

TEST(NodeList, PopFrontOnEmptyListGivesNull) {
  NodeList<Block> list;
  EXPECT_EQ(list.PopFront(), nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ItemAt(0), nullptr);
}

TEST(NodeList, IsFifoAndKeepsCountThroughNodes) {
  NodeList<Block> list;
  Block a(10), b(20), c(30);
  list.PushBack(&a);
  list.PushBack(&b);
  list.PushBack(&c);
  EXPECT_EQ(list.Count(), 3);
  // Every pushed node points at the same list counter, which PopFront decrements through the node
  // itself.
  EXPECT_EQ(a.listCount, b.listCount);
  EXPECT_EQ(list.ItemAt(0), &a);
  EXPECT_EQ(list.ItemAt(2), &c);
  EXPECT_EQ(list.ItemAt(3), nullptr);
  EXPECT_EQ(list.ItemAt(-1), nullptr);

  EXPECT_EQ(list.PopFront(), &a);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ItemAt(0), &b);
  // A popped node has its links cleared, so it can be appended again and now comes out last, after
  // b and c.
  list.PushBack(&a);
  EXPECT_EQ(list.PopFront(), &b);
  EXPECT_EQ(list.PopFront(), &c);
  EXPECT_EQ(list.PopFront(), &a);
  EXPECT_EQ(list.PopFront(), nullptr);
  EXPECT_EQ(list.Count(), 0);
}

TEST(NodeList, InitForgetsNodesWithoutTouchingThem) {
  NodeList<Block> list;
  Block a(1);
  list.PushBack(&a);
  list.Init();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PopFront(), nullptr);
  EXPECT_EQ(a.playTimeMs, 1);
}
}  // namespace
