// SPDX-License-Identifier: MIT
#pragma once

// Blocks written in CIDR notation, IPv4 and IPv6: what a block holds, and the
// fewest blocks that cover a range. Addresses are read by the C library
// (inet_pton); IPv6 is written by it too (inet_ntop), IPv4 by our own code,
// which the fuzz target holds to inet_ntop's text.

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

// Address order: every IPv4 address before every IPv6 one, each family by
// number. (Inline: sorting and searching lists of blocks call it most.)
[[nodiscard]] inline bool Less(const IpAddress& a, const IpAddress& b) {
    if (a.v6 != b.v6) return b.v6;
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// An address in dotted (IPv4) or colon (IPv6) notation, as inet_pton reads
// it: no spaces, no leading zeros in IPv4's fields.
[[nodiscard]] std::optional<IpAddress> ParseIpAddress(std::string_view text);
// As inet_ntop writes it: IPv6 compressed and in lower case.
[[nodiscard]] std::string FormatIpAddress(const IpAddress& address);
// The same into `text`, which has room for kLongestAddress bytes; its length.
inline constexpr std::size_t kLongestAddress = 46;  // INET6_ADDRSTRLEN, the NUL included
std::size_t WriteIpAddress(const IpAddress& address, char* text);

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

// An IPv6 address's zone id (RFC 4007): "fe80::1%eth0" is fe80::1 on the
// link eth0. Addresses in different zones are in different networks. A zone
// is the text after the '%', 1 to kLongestZone bytes, none of them '/' or a
// blank; zones are told apart by their bytes. An IPv4 address has none.
inline constexpr std::size_t kLongestZone = 64;

struct ZonedAddress {
    IpAddress address;
    std::string_view zone;  // into the text read; empty when there is none
};
// An address as ParseIpAddress reads it, or an IPv6 "ADDRESS%ZONE".
[[nodiscard]] std::variant<ZonedAddress, CidrError> ParseZonedAddress(std::string_view text);

struct ZonedBlock {
    CidrBlock block;
    std::string_view zone;  // into the text read; empty when there is none
};
// A block as ParseCidrBlock reads it, whose IPv6 address may carry a zone
// id before its prefix length: "fe80::1%eth0/64".
[[nodiscard]] std::variant<ZonedBlock, CidrError> ParseZonedBlock(std::string_view text);

// What a block holds. `addresses` is decimal: 2^128 fits no machine number.
// The first and last usable addresses follow RFC 3021 for IPv4: a /31 uses
// both of its addresses and a /32 its one; every IPv6 address is usable.
// An IPv6 block has no wildcard or broadcast, and a /31 or /32 no broadcast
// (RFC 3021: its addresses are all hosts').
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
// as its network. A zone id the range names is left out (see ParseRange).
[[nodiscard]] std::variant<std::vector<CidrBlock>, CidrError> CoverRange(std::string_view text);

// The fewest blocks that together hold exactly `first` to `last` (one
// family, first <= last), in order, each written as its network.
[[nodiscard]] std::vector<CidrBlock> CoverAddresses(const IpAddress& first, const IpAddress& last);

// The first and last address of a block.
[[nodiscard]] IpAddress NetworkAddress(const CidrBlock& block);
[[nodiscard]] IpAddress LastAddress(const CidrBlock& block);

// "A-B" as CoverRange reads it: its first and last address. An IPv6 end may
// carry a zone id ("fe80::1%eth0 - fe80::ff"): the ends name the same zone,
// or one names it and the other none; two zones are an error.
struct AddressRange {
    IpAddress first;
    IpAddress last;
    std::string_view zone;  // into the text read; empty when there is none
};
[[nodiscard]] std::variant<AddressRange, CidrError> ParseRange(std::string_view text);

// Where the dash between a range's ends is in `text`; npos when there is
// none. A zone id may hold dashes ("fe80::1%br-lan"): after a '%', the dash
// is the first one an address follows.
[[nodiscard]] std::size_t RangeDash(std::string_view text);

// The block's subnet number `index` of prefix length `prefixLength` (at
// least the block's own and at most the family's bits; index below
// 2^(prefixLength - the block's)), as its network.
[[nodiscard]] CidrBlock Subnet(const CidrBlock& block, int prefixLength, std::uint64_t index);

// The reverse DNS zone that holds the block's PTR records: nibbles under
// ip6.arpa for IPv6, octets under in-addr.arpa for IPv4. A block that does not
// end on an octet (IPv4) or a nibble (IPv6) lives in the zone of the smallest
// such block that holds it: 10.1.2.0/26 in 2.1.10.in-addr.arpa.
[[nodiscard]] std::string ReverseZone(const CidrBlock& block);

// `text` without the spaces and tabs at either end, as every reader here
// takes its texts.
[[nodiscard]] std::string_view Trimmed(std::string_view text);

// "NETWORK/N" for a block.
[[nodiscard]] std::string FormatCidr(const CidrBlock& block);
// The same into `text`, which has room for kLongestAddress + 4 bytes; its length.
std::size_t WriteCidr(const CidrBlock& block, char* text);

// The CIDR text of the nine-row table's row of 2^i addresses that starts at
// `startIp`, when that is a real IPv4 address; otherwise nothing.
[[nodiscard]] std::optional<std::string> RowCidr(std::string_view startIp, std::size_t i);

}  // namespace ipblocks
