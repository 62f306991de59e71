/*
 * Checks that a dataqueue works from zeroed memory, returns the stored pointers first in, first
 * out, and gives null once drained.
 */
#include <gtest/gtest.h>

#include "runtime/runtime.h"

TEST(DataqueueTest, ZeroFilledIsEmptyAndItemsLeaveInOrder) {
  dataqueue q{};
  EXPECT_TRUE(dataqueue_is_empty(&q));
  int items[3];
  for (int &i : items) ASSERT_EQ(dataqueue_add(&q, &i), 0);
  EXPECT_FALSE(dataqueue_is_empty(&q));
  EXPECT_EQ(dataqueue_getnext(&q), &items[0]);
  EXPECT_EQ(dataqueue_getnext(&q), &items[1]);
  // Added while items[2] still waits, so it must come out after it; an item already taken may be
  // queued again.
  ASSERT_EQ(dataqueue_add(&q, &items[0]), 0);
  EXPECT_EQ(dataqueue_getnext(&q), &items[2]);
  EXPECT_EQ(dataqueue_getnext(&q), &items[0]);
  EXPECT_TRUE(dataqueue_is_empty(&q));
  EXPECT_EQ(dataqueue_getnext(&q), nullptr);
  dataqueue_empty(&q);
  EXPECT_TRUE(dataqueue_is_empty(&q));
}

TEST(DataqueueTest, EmptyReleasesLinksOfAnUndrainedQueue) {
  dataqueue q{};
  int item;
  dataqueue_add(&q, &item);
  dataqueue_add(&q, &item);
  dataqueue_empty(&q);  // the leak checker of the sanitized build sees the rest
  EXPECT_TRUE(dataqueue_is_empty(&q));
}
