// SPDX-License-Identifier: MIT
#include "HostPlan.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <numeric>
#include <string>

#include "AddressList.h"

namespace ipblocks {

namespace {

// An offset into a block: up to 2^128 addresses, in two halves.
struct Offset {
    std::uint64_t high = 0, low = 0;
};

// offset / 2^n, for n from 0 to 128.
Offset Shifted(Offset a, int n) {
    if (n >= 128) return {};
    if (n >= 64) return {0, a.high >> (n - 64)};
    if (n == 0) return a;
    return {a.high >> n, (a.low >> n) | (a.high << (64 - n))};
}

// Whether offset < 2^n, for n from 0 up.
bool Below(Offset a, int n) {
    if (n >= 128) return true;
    if (n >= 64) return a.high < std::uint64_t{1} << (n - 64);
    return a.high == 0 && a.low < std::uint64_t{1} << n;
}

// a + 2^n, for n below 128. The sum never passes 2^128 - 1: an IPv6
// subnet here is a /64 at the largest, and no list holds 2^64 counts.
void AddPowerOfTwo(Offset& a, int n) {
    if (n >= 64) {
        a.high += std::uint64_t{1} << (n - 64);
        return;
    }
    const std::uint64_t low = a.low + (std::uint64_t{1} << n);
    if (low < a.low) ++a.high;
    a.low = low;
}

IpAddress At(const IpAddress& network, Offset offset) {
    IpAddress address = network;
    address.low += offset.low;
    address.high += offset.high + (address.low < offset.low ? 1 : 0);
    return address;
}

// The parts one after the other: built with operator+, a text that starts
// with a literal trips MinGW GCC 12's -Wrestrict when inlined (a false alarm).
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) text += part;
    return text;
}

std::string Hosts(std::uint64_t hosts) {
    return std::to_string(hosts) + (hosts == 1 ? " host" : " hosts");
}

std::string Addresses(const CidrBlock& block) {
    return DescribeBlock(block).addresses +
           (block.prefixLength == block.address.Bits() ? " address" : " addresses");
}

// The offset as a decimal count of addresses.
std::string Decimal(bool v6, Offset count) {
    if (count.high == 0 && count.low == 0) return "0";
    Offset lessOne = count;
    if (lessOne.low-- == 0) --lessOne.high;
    return DecimalAddressCount({v6, 0, 0}, {v6, lessOne.high, lessOne.low});
}

}  // namespace

std::optional<int> PrefixForHosts(std::uint64_t hosts, bool v6) {
    if (hosts == 0) return std::nullopt;
    if (v6) return 128 - static_cast<int>(std::bit_width(hosts - 1));
    if (hosts > 0xFFFFFFFE) return std::nullopt;
    if (hosts <= 2) return 33 - static_cast<int>(hosts);  // RFC 3021: /32 for one, /31 for two
    // The network and broadcast addresses besides the hosts.
    return 32 - static_cast<int>(std::bit_width(hosts + 1));
}

std::variant<std::vector<std::uint64_t>, CidrError> ParseHostCounts(std::string_view text) {
    std::vector<std::uint64_t> counts;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view item = Trimmed(text.substr(0, comma));
        std::uint64_t count = 0;
        bool read = !item.empty();
        for (const char c : item) {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            if (c < '0' || c > '9' || count > (~std::uint64_t{0} - digit) / 10) {
                read = false;
                break;
            }
            count = count * 10 + digit;
        }
        if (!read || count == 0) {
            return CidrError{Joined({"'", item,
                                     "' is no count of hosts: give whole numbers from 1, such "
                                     "as 100,50,20"})};
        }
        counts.push_back(count);
        if (comma == std::string_view::npos) return counts;
        text.remove_prefix(comma + 1);
    }
}

std::variant<HostPlan, CidrError> PlanSubnets(const CidrBlock& block,
                                              std::span<const std::uint64_t> hosts) {
    const bool v6 = block.address.v6;
    const int bits = block.address.Bits();
    const int blockBits = bits - block.prefixLength;
    const IpAddress network = NetworkAddress(block);
    const IpAddress last = LastAddress(block);

    std::vector<int> prefixes;
    for (const std::uint64_t count : hosts) {
        const auto prefix = PrefixForHosts(count, v6);
        if (!prefix) {
            if (count == 0) return CidrError{"a subnet for 0 hosts is none: give 1 or more"};
            return CidrError{Hosts(count) +
                             " are more than any IPv4 block holds (4294967294 at most)"};
        }
        if (*prefix < block.prefixLength) {
            return CidrError{Hosts(count) + " need a /" + std::to_string(*prefix) + " (" +
                             Addresses({network, *prefix}) + "), more than " + FormatCidr(block) +
                             " holds"};
        }
        prefixes.push_back(*prefix);
    }
    std::vector<std::size_t> order(hosts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return hosts[a] > hosts[b]; });

    HostPlan plan;
    Offset used;  // from the network: where the next subnet starts
    for (const std::size_t i : order) {
        const int subnetBits = bits - prefixes[i];
        // `used` is a multiple of this subnet's size, the sizes before it
        // being multiples of it: it fits if it starts inside the block. So
        // what is left is never less than a subnet and more than none.
        if (!Below(Shifted(used, subnetBits), blockBits - subnetBits)) {
            Offset needed;
            for (const int prefix : prefixes) AddPowerOfTwo(needed, bits - prefix);
            return CidrError{
                Joined({"no room for ", Hosts(hosts[i]), " (a /", std::to_string(prefixes[i]),
                        "): the subnets take ", Decimal(v6, needed), " addresses, and ",
                        FormatCidr(block), " holds ", DescribeBlock(block).addresses})};
        }
        plan.subnets.push_back({{At(network, used), prefixes[i]}, hosts[i]});
        AddPowerOfTwo(used, subnetBits);
    }
    if (Below(used, blockBits)) plan.leftover = CoverAddresses(At(network, used), last);
    return plan;
}

}  // namespace ipblocks
