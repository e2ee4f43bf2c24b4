// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ipblocks {

// Returns field `Index` (counted from 0) of `Text`, whose fields are divided by
// `Separator`. Field k >= 1 starts right after the k-th separator; field 0 starts
// at the first character and is empty when `Text` begins with the separator.
// The field ends before the first `Terminator` character or at the end of the
// text; an empty `Terminator` lets it run to the end, later separators included.
//
// Texts are byte strings: one byte is one character, compared exactly. A
// separator or terminator that is not exactly one byte long never matches.
// Returns the empty string when there is no such field (empty text, negative
// index, too few separators). Never fails.
[[nodiscard]] std::string ExtractField(std::string_view Text, std::string_view Separator,
                                       std::string_view Terminator, std::int32_t Index);

}  // namespace ipblocks
