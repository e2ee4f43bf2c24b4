// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "BlockTable.h"
#include "Output.h"

namespace ipblocks::cli {

using Outcome = std::variant<Nothing, ConversionError, Blocks>;

// Whether rows get their prefix length and CIDR text as two more columns
// (JSON rows always get them, where there is one).
enum class CidrColumns { No, Yes };

// Each writes one text's outcome. A cell is written as the prefix followed by
// a value, straight into `out`: a long prefix is never copied into a row.

// One line: {"input":…,"outcome":"rows"|"nothing"|"error", then "rows" or "message"}.
void WriteJson(Output& out, std::string_view input, const Outcome& outcome);

// One line a row, the five cells tab-separated. Tabs, line breaks and
// backslashes inside a cell are written \t, \n, \r and \\ so that every line
// keeps its five columns.
void WriteTsv(Output& out, std::string_view input, const Blocks& blocks,
              CidrColumns cidr = CidrColumns::No);

// The headings and the nine rows in aligned columns, for people. Control
// characters are shown escaped (see AppendVisible).
void WriteTable(Output& out, const Blocks& blocks, CidrColumns cidr = CidrColumns::No);

// The conversion error's message. A field longer than anyone reads (a
// whole file on one line, say) is shown by its first kLongestShownField
// bytes, never cut inside a character, and its length:
// "'1234…' is not a valid integer value; the field has 104857600 bytes".
inline constexpr std::size_t kLongestShownField = 1024;
[[nodiscard]] std::string MessageOf(const ConversionError& error);

// `text` as a terminal may show it (see AppendVisible).
void WriteVisible(Output& out, std::string_view text);

// `text` as a JSON string, quotes included.
void WriteJsonString(Output& out, std::string_view text);

// The CIDR text of row i, where its start is a real IPv4 address.
[[nodiscard]] std::optional<std::string> CidrOfRow(const Blocks& blocks, std::size_t i);

}  // namespace ipblocks::cli
