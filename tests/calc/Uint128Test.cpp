// SPDX-License-Identifier: MIT
#include "Uint128.h"

#include <gtest/gtest.h>

namespace ipblocks {
namespace {

constexpr std::uint64_t kOnes = ~std::uint64_t{0};

// Where a carry or a borrow crosses the halves, and where the number wraps.
TEST(Uint128, CarriesAndBorrowsAcrossTheHalves) {
    EXPECT_EQ((Uint128{0, kOnes} + Uint128{0, 1}), (Uint128{1, 0}));
    EXPECT_EQ((Uint128{1, 0} - Uint128{0, 1}), (Uint128{0, kOnes}));
    EXPECT_EQ((Uint128::Max() + Uint128{0, 1}), (Uint128{}));
    EXPECT_EQ((Uint128{} - Uint128{0, 1}), Uint128::Max());
    EXPECT_LT((Uint128{0, kOnes}), (Uint128{1, 0}));
    EXPECT_LT((Uint128{1, 0}), (Uint128{1, 1}));
}

TEST(Uint128, CountsItsBits) {
    const struct {
        Uint128 n;
        int trailingZeros, bitWidth;
    } cases[] = {
        {{0, 0}, 128, 0},
        {{0, 1}, 0, 1},
        {{0, std::uint64_t{1} << 63}, 63, 64},
        {{1, 0}, 64, 65},
        {{std::uint64_t{1} << 63, 0}, 127, 128},
        {Uint128::Max(), 0, 128},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.n.TrailingZeros(128), c.trailingZeros) << c.n.high << " " << c.n.low;
        EXPECT_EQ(c.n.BitWidth(), c.bitWidth) << c.n.high << " " << c.n.low;
    }
    EXPECT_EQ(Uint128{}.TrailingZeros(32), 32);  // an IPv4 0: its 32 bits
    EXPECT_EQ(Uint128::LowOnes(0), (Uint128{}));
    EXPECT_EQ(Uint128::LowOnes(64), (Uint128{0, kOnes}));
    EXPECT_EQ(Uint128::LowOnes(65), (Uint128{1, kOnes}));
    EXPECT_EQ(Uint128::LowOnes(128), Uint128::Max());
    EXPECT_EQ(Uint128::PowerOfTwo(127), (Uint128{std::uint64_t{1} << 63, 0}));
}

}  // namespace
}  // namespace ipblocks
