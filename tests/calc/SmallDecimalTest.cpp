// SPDX-License-Identifier: MIT
#include "SmallDecimal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace ipblocks {
namespace {

TEST(PutSmallDecimal, WritesEachValueWithinFourBytes) {
    for (unsigned value = 0; value < 1000; ++value) {
        std::array<char, 8> text;
        text.fill('x');
        const char* end = PutSmallDecimal(text.data(), value);
        EXPECT_EQ(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())),
                  std::to_string(value));
        EXPECT_EQ(std::string_view(text.data() + 4, 4), "xxxx") << value;
    }
}

}  // namespace
}  // namespace ipblocks
