// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "BlockTable.h"
#include "Output.h"

namespace ipblocks::cli {

using Outcome = std::variant<Nothing, ConversionError, Blocks>;

// Each writes one text's outcome. A cell is written as the prefix followed by
// a value, straight into `out`: a long prefix is never copied into a row.

// One line: {"input":…,"outcome":"rows"|"nothing"|"error", then "rows" or "message"}.
void WriteJson(Output& out, std::string_view input, const Outcome& outcome);

// One line a row, the five cells tab-separated. Tabs, line breaks and
// backslashes inside a cell are written \t, \n, \r and \\ so that every line
// keeps its five columns.
void WriteTsv(Output& out, std::string_view input, const Blocks& blocks);

// The headings and the nine rows in aligned columns, for people. Control
// characters are shown escaped (see AppendVisible).
void WriteTable(Output& out, const Blocks& blocks);

// The conversion error's message. A field longer than anyone reads (a
// whole file on one line, say) is shown by its first kLongestShownField
// bytes, never cut inside a character, and its length:
// "'1234…' is not a valid integer value; the field has 104857600 bytes".
inline constexpr std::size_t kLongestShownField = 1024;
[[nodiscard]] std::string MessageOf(const ConversionError& error);

// `text` as a terminal may show it (see AppendVisible).
void WriteVisible(Output& out, std::string_view text);

}  // namespace ipblocks::cli
