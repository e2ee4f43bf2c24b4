// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstring>

namespace ipblocks {

// The decimal digits of 0 to 999, for writing them without a branch on how
// many there are (octets and prefix lengths, most of the numbers written,
// vary too much for those branches to be guessed): each entry holds its
// digits from the first byte and their count in the fourth.
inline constexpr auto kSmallDecimals = [] {
    std::array<std::array<char, 4>, 1000> table{};
    for (unsigned value = 0; value < 1000; ++value) {
        auto& entry = table[value];
        unsigned count = 0;
        if (value >= 100) entry[count++] = static_cast<char>('0' + value / 100);
        if (value >= 10) entry[count++] = static_cast<char>('0' + value / 10 % 10);
        entry[count++] = static_cast<char>('0' + value % 10);
        entry[3] = static_cast<char>(count);
    }
    return table;
}();

// Writes `value` (below 1000) in decimal at `to`, with no leading zeros;
// returns the end of its digits. `to` must have room for four bytes: up to
// four are stored, and what follows the digits is to be overwritten.
[[gnu::always_inline]] inline char* PutSmallDecimal(char* to, unsigned value) {
    const auto& entry = kSmallDecimals[value];
    std::memcpy(to, entry.data(), 4);
    return to + entry[3];
}

}  // namespace ipblocks
