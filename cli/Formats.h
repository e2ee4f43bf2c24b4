// SPDX-License-Identifier: MIT
#pragma once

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

// `text` as a terminal may show it (see AppendVisible).
void WriteVisible(Output& out, std::string_view text);

}  // namespace ipblocks::cli
