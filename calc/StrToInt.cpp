// SPDX-License-Identifier: MIT
#include "StrToInt.h"

#include <algorithm>

namespace ipblocks {

namespace {

constexpr std::int64_t kInt32Min = -2147483648LL;
constexpr std::int64_t kInt32Max = 2147483647LL;
constexpr std::uint64_t kUint32Max = 0xFFFFFFFFULL;

int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) noexcept {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked per digit so that a long run of digits cannot wrap around.
        if (value > kUint32Max) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) noexcept {
    if (digits.empty()) return std::nullopt;
    const std::int64_t limit = negative ? -kInt32Min : kInt32Max;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Length of a hexadecimal prefix ("$", "x", "X", "0x", "0X") at the start, or 0.
std::size_t HexPrefixLength(std::string_view text) noexcept {
    if (text.empty()) return 0;
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return 1;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 2;
    return 0;
}

}  // namespace

std::optional<int> DecimalPrefix(std::string_view text) noexcept {
    if (text.size() > 3) return std::nullopt;
    return ParseDecimal(text, false);
}

std::optional<std::int32_t> StrictStrToInt(std::string_view text) noexcept {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));

    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        return ParseDecimal(text.substr(1), text[0] == '-');
    }
    if (const std::size_t prefix = HexPrefixLength(text)) return ParseHex(text.substr(prefix));
    return ParseDecimal(text, false);
}

}  // namespace ipblocks
