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
#include "MessageText.h"
#include "Record.h"
#include "Span.h"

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

// The error record of `input`, its message kept in `held` (the producer's,
// which the record points into).
Record ErrorRecord(std::string_view input, std::string message, std::string& held);

}  // namespace ipblocks::cli
