#include <gtest/gtest.h>

#include "support/support.h"

namespace {

TEST(ByteOrder, SwapsAndSwapsBack) {
  EXPECT_EQ(Swap16(0x1234), 0x3412);
  EXPECT_EQ(Swap32(0x12345678u), 0x78563412u);
  for (uint16_t v : {uint16_t(0), uint16_t(0x00FF), uint16_t(0xFF00), uint16_t(0xBEEF)}) EXPECT_EQ(Swap16(Swap16(v)), v);
  for (uint32_t v : {0u, 0x000000FFu, 0xFF000000u, 0xDEADBEEFu, 0x01020304u}) EXPECT_EQ(Swap32(Swap32(v)), v);
}

}  // namespace
