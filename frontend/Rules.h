// SPDX-License-Identifier: MIT
#pragma once

// The rules both windows follow, the Qt one and the native Windows one, so
// that they cannot drift apart. Plain C++; texts are UTF-8.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BlockTable.h"

namespace ipblocks::frontend {

// The link's error when it has no address to open.
inline constexpr std::string_view kUrlNotSpecified = "Error: Property URL not Specified";

// Whether the user turned the banner off, which keeps the browser unloaded
// and the program off the network: IPBLOCKS_NO_BANNER set to any non-empty
// value (read as NO_COLOR is: "0" turns it off too), or else the per-user
// setting Show given as false. `variable` is the variable's value, empty
// where it is unset; `show` is the setting, nothing where it is absent or
// cannot be read.
inline constexpr std::string_view kNoBannerVariable = "IPBLOCKS_NO_BANNER";
[[nodiscard]] bool BannerTurnedOff(std::string_view variable, std::optional<bool> show);

// The strip's line in place of the banner the user turned off.
inline constexpr std::string_view kBannerTurnedOffText = "The banner is turned off.";

// Blank: nothing but characters at or below the space, control characters
// included.
[[nodiscard]] bool IsBlank(std::string_view text);

// The platform's own lower-casing, which knows every script.
using LowerCase = std::string (*)(std::string_view text);

// The application's title from its executable's file name: the name up to
// its first dot, every letter after the first lower-cased.
[[nodiscard]] std::string TitleFromFileName(std::string_view fileName, LowerCase lower);

// The tool tip of the table's row of 2^i addresses: its CIDR text, where
// the row is a real block, and its size: "192.168.1.8/29, 8 addresses".
[[nodiscard]] std::string RowTip(const std::optional<std::string>& cidr, std::size_t i);

// One row as spreadsheets paste it: the cells separated by tabs, ended by a
// line feed.
[[nodiscard]] std::string TabSeparated(std::span<const std::string> cells);

// The table as both windows hold it: row i, of 2^i addresses, has the cells
// of the columns in their order (size, start, end, mask, broadcast), as
// they stand now, since the user may have edited them.
using TableRow = std::vector<std::string>;

// A row of the calculation as the table's cells, in the columns' order.
[[nodiscard]] std::array<std::string_view, kColumnHeadings.size()> CellsOf(const BlockRow& row);

// The CIDR text of row i, "192.168.1.8/29", where its start cell is a real
// IPv4 address; nothing where it is not (192.168.1.-5, 192.168.1.300).
[[nodiscard]] std::optional<std::string> RowCidrText(std::span<const std::string> cells,
                                                     std::size_t i);

// Copy All: the headings, then each row, each line tab-separated.
[[nodiscard]] std::string AllRowsTabSeparated(std::span<const std::string> headings,
                                              std::span<const TableRow> rows);

// Copy as CIDR: the row's CIDR text and a line feed; nothing (the command is
// greyed) where the row is no block.
[[nodiscard]] std::optional<std::string> RowAsCidr(std::span<const std::string> cells,
                                                   std::size_t i);

// Copy All as CIDR: one line for each row that is a block, in the table's
// order. A row that is none is left out rather than ending the list, since
// the larger blocks of 192.168.1.-5 are real ones; nothing (the command is
// greyed) when no row is a block.
[[nodiscard]] std::optional<std::string> AllRowsAsCidr(std::span<const TableRow> rows);

}  // namespace ipblocks::frontend
