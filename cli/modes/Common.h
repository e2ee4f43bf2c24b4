// SPDX-License-Identifier: MIT
#pragma once

// What the modes' producers share: messages, address texts and the reading
// of "an address, a block or a range". Each producer owns the texts its
// record (Record.h) points into, until its next call.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "BlockTable.h"
#include "Cidr.h"
#include "Record.h"

namespace ipblocks::cli {

// The parts one after the other. Built with operator+, a text that starts with
// a literal trips MinGW GCC 12's -Wrestrict when inlined (a false alarm).
[[nodiscard]] std::string Join(std::initializer_list<std::string_view> parts);

// The conversion error's message. A field longer than anyone reads (a
// whole file on one line, say) is shown by its first kLongestShownField
// bytes, never cut inside a character, and its length:
// "'1234…' is not a valid integer value; the field has 104857600 bytes".
inline constexpr std::size_t kLongestShownField = 1024;
[[nodiscard]] std::string MessageOf(const ConversionError& error);

// "NETWORK%ZONE/N" for a block in an IPv6 zone (RFC 4007), "NETWORK/N" for
// none, into `text`, which has room for kLongestZonedCidr bytes; its length.
inline constexpr std::size_t kLongestZonedCidr = kLongestAddress + 4 + 1 + kLongestZone;
std::size_t WriteCidr(const CidrBlock& block, std::string_view zone, char* text);

// An address text as written into a record: the address and, for IPv6, a
// zone id ("%eth0") that came with it.
class AddressText {
public:
    void Set(const IpAddress& address, std::string_view zone = {});
    [[nodiscard]] Cell cell() const { return Cell::Text({text_.data(), size_}, typed_); }

private:
    std::array<char, kLongestAddress + 4 + 64> text_{};
    std::size_t size_ = 0;
    bool typed_ = false;
};

// The first and last address of an address, block or range (every form
// --block and --range read), and its IPv6 zone id; false with the reason in
// `message` when the text is none of these. A text that holds a dash with
// no address beside it is named whole.
bool ReadSpan(std::string_view text, IpAddress& first, IpAddress& last, std::string_view& zone,
              std::string& message);

// Address order: IPv4 before IPv6, each by number.
bool Less(const IpAddress& a, const IpAddress& b);
// The error record of `input`, its message kept in `held` (the producer's,
// which the record points into).
Record ErrorRecord(std::string_view input, std::string message, std::string& held);
// An address, or an IPv6 one with a zone id; false when it is neither, with
// `message` naming a zone's fault, or left empty for a text that is no
// address at all (each mode words that its own way).
bool ReadAddress(std::string_view text, IpAddress& address, std::string_view& zone,
                 std::string& message);
// Whether an address stands on either side of one of the text's dashes
// (less a zone id): a text that is a range, even a faulty one, rather than
// one that merely holds a dash ("not-an-address").
bool HasAddressBesideADash(std::string_view text);
// The text as a message quotes it: whole, or its first 64 bytes and "...".
std::string QuotedText(std::string_view text);

}  // namespace ipblocks::cli
