// SPDX-License-Identifier: MIT
#pragma once

// Reading what the tool's modes and lists are given, "an address, a block or
// a range", each with an IPv6 zone id where it has one, and writing a block
// with its zone.

#include <cstddef>
#include <string>
#include <string_view>

#include "Cidr.h"

namespace ipblocks {

// "NETWORK%ZONE/N" for a block in an IPv6 zone (RFC 4007), "NETWORK/N" for
// none, into `text`, which has room for kLongestZonedCidr bytes; its length.
inline constexpr std::size_t kLongestZonedCidr = kLongestAddress + 4 + 1 + kLongestZone;
std::size_t WriteCidr(const CidrBlock& block, std::string_view zone, char* text);

// The first and last address of an address, block or range (every form
// --block and --range read), and its IPv6 zone id; false with the reason in
// `message` when the text is none of these. A text that holds a dash with
// no address beside it is named whole.
[[nodiscard]] bool ReadSpan(std::string_view text, IpAddress& first, IpAddress& last,
                            std::string_view& zone, std::string& message);

// An address, or an IPv6 one with a zone id; false when it is neither, with
// `message` naming a zone's fault, or left empty for a text that is no
// address at all (each mode words that its own way).
[[nodiscard]] bool ReadAddress(std::string_view text, IpAddress& address, std::string_view& zone,
                               std::string& message);
// Whether an address stands on either side of one of the text's dashes
// (less a zone id): a text that is a range, even a faulty one, rather than
// one that merely holds a dash ("not-an-address").
[[nodiscard]] bool HasAddressBesideADash(std::string_view text);

}  // namespace ipblocks
