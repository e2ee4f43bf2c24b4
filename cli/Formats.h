// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "BlockTable.h"

namespace ipblocks::cli {

// One line: {"input":…,"outcome":"rows"|"nothing"|"error", then "rows" or "message"}.
void AppendJson(std::string& out, std::string_view input, const BlockTable& table);

// One line a row, the five cells tab-separated. Tabs, line breaks and
// backslashes inside a cell are written \t, \n, \r and \\ so that every line
// keeps its five columns.
void AppendTsv(std::string& out, std::string_view input, const BlockRows& rows);

// The headings and the nine rows in aligned columns, for people.
void AppendTable(std::string& out, const BlockRows& rows);

}  // namespace ipblocks::cli
