// SPDX-License-Identifier: MIT
#pragma once

// An unsigned 128-bit number, such as an IPv6 address, in two 64-bit halves:
// no compiler's 128-bit type is there on every target (32-bit Windows has
// none). Arithmetic wraps modulo 2^128, as unsigned numbers do.

#include <algorithm>
#include <bit>
#include <compare>
#include <cstdint>

namespace ipblocks {

struct Uint128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    // Ordered as a number: the high halves first.
    friend constexpr auto operator<=>(const Uint128&, const Uint128&) = default;

    friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
        const std::uint64_t low = a.low + b.low;
        return {a.high + b.high + (low < a.low ? 1 : 0), low};
    }
    friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
        return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
    }
    friend constexpr Uint128 operator&(Uint128 a, Uint128 b) {
        return {a.high & b.high, a.low & b.low};
    }
    friend constexpr Uint128 operator|(Uint128 a, Uint128 b) {
        return {a.high | b.high, a.low | b.low};
    }

    // 2^n, for n below 128.
    static constexpr Uint128 PowerOfTwo(int n) {
        return n >= 64 ? Uint128{std::uint64_t{1} << (n - 64), 0}
                       : Uint128{0, std::uint64_t{1} << n};
    }
    // The `ones` low bits set, for `ones` from 0 to 128.
    static constexpr Uint128 LowOnes(int ones) {
        if (ones >= 128) return Max();
        return PowerOfTwo(ones) - Uint128{0, 1};
    }
    // 2^128 - 1: the top IPv6 address, after which +1 wraps to 0.
    static constexpr Uint128 Max() { return {~std::uint64_t{0}, ~std::uint64_t{0}}; }

    // The trailing zero bits, at most `bits` (and `bits` for zero).
    [[nodiscard]] constexpr int TrailingZeros(int bits) const {
        if (low != 0) return std::min(std::countr_zero(low), bits);
        if (high != 0) return std::min(64 + std::countr_zero(high), bits);
        return bits;
    }
    // The bits the number needs: 0 for zero.
    [[nodiscard]] constexpr int BitWidth() const {
        return high != 0 ? 64 + static_cast<int>(std::bit_width(high))
                         : static_cast<int>(std::bit_width(low));
    }
};

}  // namespace ipblocks
