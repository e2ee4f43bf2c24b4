// SPDX-License-Identifier: MIT
#include "EmbeddedIpv4.h"

#include <cstdint>

namespace ipblocks {

namespace {

constexpr std::uint64_t kLow32 = 0xFFFFFFFF;

IpAddress V4(std::uint64_t value) {
    return {false, 0, value & kLow32};
}

}  // namespace

EmbeddedIpv4 EmbeddedIpv4Addresses(const IpAddress& address) {
    EmbeddedIpv4 found;
    if (!address.v6) return found;
    const std::uint64_t high = address.high;
    const std::uint64_t low = address.low;
    const auto add = [&found](std::uint64_t value) { found.addresses[found.count++] = V4(value); };
    if (high == 0) {
        const std::uint64_t middle = low >> 32;  // bits 64-95
        // ::ffff:a.b.c.d, ::ffff:0:a.b.c.d, and ::a.b.c.d but for :: and ::1.
        if (middle == 0xFFFF || middle == 0xFFFF0000 || (middle == 0 && low > 1)) add(low);
    } else if (high == 0x0064FF9B00000000 && low >> 32 == 0) {
        add(low);
    } else if (high >> 16 == 0x0064FF9B0001) {
        add((high & 0xFFFF) << 16 | (low >> 40 & 0xFFFF));
    } else if (high >> 48 == 0x2002) {
        add(high >> 16);
    } else if (high >> 32 == 0x20010000) {
        add(high);
        add(~low);
    }
    return found;
}

}  // namespace ipblocks
