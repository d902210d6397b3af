/*
 * Checks CBusInbox, a queue built here with room for four messages. Stream messages keep only the
 * newest per stream, and Push reports whether the caller should schedule a delivery. TakeAll
 * empties the queue, so the next arrival schedules one again.
 */
#include "platform/bus_inbox.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(BusInbox, StreamsKeepOnlyTheNewestAndTheQueueIsBounded) {
  CBusInbox inbox(4);
  EXPECT_TRUE(inbox.Push(1, BusMessage{"Tarn", 0, 1, {}}, false)) << "the first arrival schedules a delivery";
  for (uint8_t i = 0; i < 100; ++i) {
    EXPECT_FALSE(inbox.Push(2, BusMessage{"sound", 0, 1, {i}}, true));
    EXPECT_FALSE(inbox.Push(2, BusMessage{"sound", 0, 2, {static_cast<uint8_t>(i + 1)}}, true));
  }
  EXPECT_FALSE(inbox.Push(3, BusMessage{"a", 0, 0, {}}, false));
  // The two sound streams, which differ in their third field, hold one slot each with their last
  // data, 99 and 100. That makes "a" the fourth message, so "b" is dropped and counted.
  EXPECT_FALSE(inbox.Push(3, BusMessage{"b", 0, 0, {}}, false)) << "over the limit";
  EXPECT_EQ(inbox.Dropped(), 1u);
  auto items = inbox.TakeAll();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].second.name, "Tarn");
  EXPECT_EQ(items[1].second.data, std::vector<uint8_t>{99});
  EXPECT_EQ(items[2].second.data, std::vector<uint8_t>{100});
  EXPECT_EQ(items[3].second.name, "a");
  EXPECT_TRUE(inbox.TakeAll().empty());
  EXPECT_TRUE(inbox.Push(1, BusMessage{"Tarn", 0, 1, {}}, false)) << "empty again: a new delivery is scheduled";
}

}  // namespace
}  // namespace tarn
