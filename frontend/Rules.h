// SPDX-License-Identifier: MIT
#pragma once

// The rules both windows follow, the Qt one and the native Windows one, so
// that they cannot drift apart. Plain C++; texts are UTF-8.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ipblocks::frontend {

// The link's error when it has no address to open.
inline constexpr std::string_view kUrlNotSpecified = "Error: Property URL not Specified";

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

}  // namespace ipblocks::frontend
