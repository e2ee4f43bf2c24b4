// SPDX-License-Identifier: MIT
#include "AddressList.h"

#include <algorithm>
#include <cstring>

namespace ipblocks {

namespace {

// last - first, both halves: the count less one, which always fits.
void Span(const IpAddress& first, const IpAddress& last, std::uint64_t& high, std::uint64_t& low) {
    low = last.low - first.low;
    high = last.high - first.high - (last.low < first.low ? 1 : 0);
}

// Each octet's digits from the first byte, their count in the fourth.
constexpr auto kOctets = [] {
    std::array<std::array<char, 4>, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        auto& entry = table[value];
        unsigned count = 0;
        if (value >= 100) entry[count++] = static_cast<char>('0' + value / 100);
        if (value >= 10) entry[count++] = static_cast<char>('0' + value / 10 % 10);
        entry[count++] = static_cast<char>('0' + value % 10);
        entry[3] = static_cast<char>(count);
    }
    return table;
}();

}  // namespace

std::optional<std::uint64_t> CountAddresses(const IpAddress& first, const IpAddress& last) {
    std::uint64_t high = 0, low = 0;
    Span(first, last, high, low);
    if (high != 0 || low == ~std::uint64_t{0}) return std::nullopt;
    return low + 1;
}

std::string DecimalAddressCount(const IpAddress& first, const IpAddress& last) {
    std::uint64_t high = 0, low = 0;
    Span(first, last, high, low);
    // The count as four 32-bit digits, most significant first; one more
    // than the span, which is 2^128 when the span is all ones.
    if (++low == 0 && ++high == 0) return "340282366920938463463374607431768211456";
    std::array<std::uint64_t, 4> limbs{high >> 32, high & 0xFFFFFFFF, low >> 32, low & 0xFFFFFFFF};
    std::string digits;
    do {
        std::uint64_t remainder = 0;
        for (std::uint64_t& limb : limbs) {
            const std::uint64_t value = (remainder << 32) | limb;
            limb = value / 10;
            remainder = value % 10;
        }
        digits += static_cast<char>('0' + remainder);
    } while (std::any_of(limbs.begin(), limbs.end(), [](std::uint64_t limb) { return limb != 0; }));
    std::reverse(digits.begin(), digits.end());
    return digits;
}

AddressWalk::AddressWalk(const IpAddress& first, const IpAddress& last)
    : first_(first), last_(last), next_(first) {}

std::string_view AddressWalk::Next() {
    std::size_t size = 0;
    if (next_.v6) {
        size = WriteIpAddress(next_, text_.data());
    } else {
        const auto octet = static_cast<unsigned>(next_.low & 0xFF);
        if (prefixSize_ == 0 || octet == 0) {
            // The whole address once in 256; after it, only the last octet.
            size = WriteIpAddress(next_, text_.data());
            prefixSize_ =
                static_cast<std::size_t>(std::strrchr(text_.data(), '.') - text_.data() + 1);
        } else {
            std::memcpy(text_.data() + prefixSize_, kOctets[octet].data(), 4);
            size = prefixSize_ + static_cast<std::size_t>(kOctets[octet][3]);
        }
    }
    if (next_ == last_) {
        done_ = true;
    } else if (++next_.low == 0) {
        ++next_.high;  // IPv4 never carries: its last address is at most 2^32 - 1
    }
    return {text_.data(), size};
}

void AddressWalk::Seek(std::uint64_t index) {
    std::uint64_t high = 0, low = 0;
    Span(first_, last_, high, low);
    done_ = high == 0 && index > low;
    if (done_) return;
    next_ = first_;
    next_.low += index;
    if (next_.low < index) ++next_.high;
    prefixSize_ = 0;
}

}  // namespace ipblocks
