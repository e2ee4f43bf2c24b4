// SPDX-License-Identifier: MIT
#pragma once

// Subnets by host count (VLSM): a block cut into the smallest subnet for each
// count of hosts, the largest count first, as such plans are made.
//
// A count of N hosts takes the smallest block whose usable addresses, as
// DescribeBlock counts them, are N or more. For IPv4 that is 2^h - 2 for h
// host bits from 2 up (the network and broadcast addresses are no host's),
// and RFC 3021's 2 for a /31 and 1 for a /32: 2 hosts take a /31, 1 a /32,
// 3 to 6 a /29, 7 to 14 a /28. Every IPv6 address is a host's, so N hosts
// take 2^ceil(log2 N) addresses: 2 a /127 (RFC 6164's link), 1 a /128.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "Cidr.h"

namespace ipblocks {

// The prefix length of the smallest block of its family that holds `hosts`
// hosts by the rule above; nothing when none does (0 hosts, or more than
// the 2^32 - 2 of an IPv4 /0).
[[nodiscard]] std::optional<int> PrefixForHosts(std::uint64_t hosts, bool v6);

// "100,50,20": counts of hosts, comma-separated, blanks around each
// allowed, each a decimal from 1 to 2^64 - 1; in the order given. An error
// quotes the item that is none.
[[nodiscard]] std::variant<std::vector<std::uint64_t>, CidrError> ParseHostCounts(
    std::string_view text);

struct PlannedSubnet {
    CidrBlock block;  // as its network
    std::uint64_t hosts;
};
struct HostPlan {
    std::vector<PlannedSubnet> subnets;  // in the order they are placed, from the block's start
    std::vector<CidrBlock> leftover;     // the rest of the block: the fewest blocks, in order
};

// A subnet of `block` for each count of `hosts`, the largest count first
// (equal counts in the order given), each the smallest block for its count,
// placed one after another from the block's network. Largest first, each
// subnet starts on a multiple of its own size with no gap before it, so the
// counts fit whenever their blocks' sizes add up to no more than the block.
// An error names the count that gets no subnet: the first given of 0 hosts,
// of more than the family holds or of more than the whole block; else the
// largest for which too little of the block is left.
[[nodiscard]] std::variant<HostPlan, CidrError> PlanSubnets(const CidrBlock& block,
                                                            std::span<const std::uint64_t> hosts);

}  // namespace ipblocks
