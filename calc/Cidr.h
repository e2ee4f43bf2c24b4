// SPDX-License-Identifier: MIT
#pragma once

// Blocks written in CIDR notation, IPv4 and IPv6: what a block holds, and the
// fewest blocks that cover a range. Addresses are read and written by the C
// library (inet_pton, inet_ntop), never by hand.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ipblocks {

// An IPv4 or IPv6 address as a number: IPv4 in the low 32 bits of `low`.
struct IpAddress {
    bool v6 = false;
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    [[nodiscard]] int Bits() const { return v6 ? 128 : 32; }
    friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

// An address in dotted (IPv4) or colon (IPv6) notation, as inet_pton reads
// it: no spaces, no leading zeros in IPv4's fields.
[[nodiscard]] std::optional<IpAddress> ParseIpAddress(std::string_view text);
// As inet_ntop writes it: IPv6 compressed and in lower case.
[[nodiscard]] std::string FormatIpAddress(const IpAddress& address);

struct CidrBlock {
    IpAddress address;  // as given: need not be the network's own
    int prefixLength;

    friend bool operator==(const CidrBlock&, const CidrBlock&) = default;
};

// Why a text is not what its mode reads; one line, naming the part at fault.
struct CidrError {
    std::string message;
};

// "a.b.c.d/N", "a.b.c.d MASK", "a.b.c.d/MASK" or an IPv6 "ADDR/N"; blanks
// around the text are ignored. A mask must be contiguous.
[[nodiscard]] std::variant<CidrBlock, CidrError> ParseCidrBlock(std::string_view text);

// What a block holds. `addresses` is decimal: 2^128 fits no machine number.
// The first and last usable addresses follow RFC 3021 for IPv4: a /31 uses
// both of its addresses and a /32 its one; every IPv6 address is usable.
// An IPv6 block has no wildcard or broadcast.
struct BlockFacts {
    IpAddress network;
    int prefixLength;
    IpAddress mask;
    std::optional<IpAddress> wildcard;
    std::optional<IpAddress> broadcast;
    std::string addresses;
    IpAddress firstUsable;
    IpAddress lastUsable;
    bool isNetwork;  // the address given was the network's own
};
[[nodiscard]] BlockFacts DescribeBlock(const CidrBlock& block);

// "A-B" (blanks around either allowed), both of one family, A <= B: the
// fewest blocks that together hold exactly A to B, in order, each written
// as its network.
[[nodiscard]] std::variant<std::vector<CidrBlock>, CidrError> CoverRange(std::string_view text);

// "NETWORK/N" for a block.
[[nodiscard]] std::string FormatCidr(const CidrBlock& block);

// The CIDR text of the nine-row table's row of 2^i addresses that starts at
// `startIp`, when that is a real IPv4 address; otherwise nothing.
[[nodiscard]] std::optional<std::string> RowCidr(std::string_view startIp, std::size_t i);

}  // namespace ipblocks
