// SPDX-License-Identifier: GPL-2.0-or-later
// The host's keyboard buffer: 15 keys in the order pressed, and a program that keeps checking
// it with nothing to do waits only after 100 quiet checks, counted again after every key.
#include "host/machine/key_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace keldrav {
namespace {

// The quiet checks, in a row, after which the program first waits.
int checksUntilWait(KeyBuffer& keys) {
  for (int checks = 1; checks <= 1000; ++checks) {
    if (keys.checkWaits(true))
      return checks;
  }
  return -1;
}

TEST(KeyBuffer, HoldsFifteenKeysInOrder) {
  KeyBuffer keys;
  for (int key = 1; key <= 16; ++key)
    EXPECT_EQ(keys.push({static_cast<std::uint8_t>(key), 0}), key <= 15) << key;
  for (int key = 1; key <= 15; ++key)
    EXPECT_EQ(keys.take().character, key);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(keys.take(), KeyPress{});
  keys.push({'a', 0});
  keys.clear();
  EXPECT_TRUE(keys.empty());
}

TEST(KeyBuffer, WaitsOnlyAfterAHundredQuietChecksFromTheLastKey) {
  const struct {
    const char* name;
    // What happens after the first wait, before the quiet checks are counted again.
    void (*between)(KeyBuffer&);
    int checks;
  } cases[] = {
      // A person's key ends the wait: the program takes it, and does all it does between
      // keys (the pen stores its sample) before it may wait again.
      {"a wait that ends with a key",
       [](KeyBuffer& keys) {
         keys.push({'6', 0});
         keys.waitEnded();
         keys.take();
       },
       100},
      // A wake without a key (the window changed its size) keeps the run going.
      {"a wait that ends with no key", [](KeyBuffer& keys) { keys.waitEnded(); }, 1},
      {"a check after a write", [](KeyBuffer& keys) { keys.checkWaits(false); }, 100},
      {"a check that finds a key",
       [](KeyBuffer& keys) {
         keys.push({'6', 0});
         EXPECT_FALSE(keys.checkWaits(true));
         keys.take();
       },
       100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyBuffer keys;
    EXPECT_EQ(checksUntilWait(keys), KeyBuffer::kQuietChecksBeforeWait);
    c.between(keys);
    EXPECT_EQ(checksUntilWait(keys), c.checks);
  }
}

}  // namespace
}  // namespace keldrav
