// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ipblocks {

// Strict text-to-integer conversion, as the address field's last octet is read.
//
// Accepted, in order:
//   - any number of leading spaces (the space character only);
//   - either an optional "+" or "-" followed by decimal digits (leading zeros
//     allowed; the value must lie in -2147483648 .. 2147483647),
//   - or, with no sign, a hexadecimal number introduced by "$", "x", "X", "0x"
//     or "0X": at least one digit 0-9, a-f or A-F, whose value must fit in
//     32 bits; the 32-bit pattern is read as signed, so "$FFFFFFFF" is -1.
// Nothing may follow the digits, not even a space. Only the bytes inside the
// view are read.
//
// Returns nullopt for anything else: no digit at all, a sign alone, a sign
// before a hexadecimal prefix, trailing characters, or a value out of range.
[[nodiscard]] std::optional<std::int32_t> StrictStrToInt(std::string_view text) noexcept;

// A prefix length as typed after a "/" or given to an option: one to three
// decimal digits and nothing else (no sign, no space, nothing after them).
// Returns their value, 0 to 999, which the caller bounds by its family, and
// nullopt for any other text.
[[nodiscard]] std::optional<int> DecimalPrefix(std::string_view text) noexcept;

}  // namespace ipblocks
