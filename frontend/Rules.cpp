// SPDX-License-Identifier: MIT
#include "Rules.h"

#include <algorithm>

#include "Cidr.h"

namespace ipblocks::frontend {

namespace {

// The column of a row's first address.
constexpr std::size_t kStartColumn = 1;

// The bytes of the UTF-8 character that `lead` begins (1 for a stray byte).
std::size_t CharacterLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

bool BannerTurnedOff(std::string_view variable, std::optional<bool> show) {
    return !variable.empty() || show == false;
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::string TitleFromFileName(std::string_view fileName, LowerCase lower) {
    const std::string_view name = fileName.substr(0, fileName.find('.'));
    if (name.empty()) return {};
    const std::size_t first =
        std::min(CharacterLength(static_cast<unsigned char>(name.front())), name.size());
    return std::string(name.substr(0, first)) + lower(name.substr(first));
}

std::array<std::string_view, kColumnHeadings.size()> CellsOf(const BlockRow& row) {
    return {row.BlockSize, row.StartIp, row.EndIp, row.SubnetMask, row.BroadcastIp};
}

std::string RowTip(const std::optional<std::string>& cidr, std::size_t i) {
    const std::string size =
        std::to_string(std::size_t{1} << i) + (i == 0 ? " address" : " addresses");
    return cidr ? *cidr + ", " + size : size;
}

std::string TabSeparated(std::span<const std::string> cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += '\t';
        line += cells[i];
    }
    return line + '\n';
}

std::optional<std::string> RowCidrText(std::span<const std::string> cells, std::size_t i) {
    if (cells.size() <= kStartColumn) return std::nullopt;
    return RowCidr(cells[kStartColumn], i);
}

std::string AllRowsTabSeparated(std::span<const std::string> headings,
                                std::span<const TableRow> rows) {
    std::string text = TabSeparated(headings);
    for (const TableRow& row : rows) text += TabSeparated(row);
    return text;
}

std::optional<std::string> RowAsCidr(std::span<const std::string> cells, std::size_t i) {
    auto cidr = RowCidrText(cells, i);
    if (cidr) *cidr += '\n';
    return cidr;
}

std::optional<std::string> AllRowsAsCidr(std::span<const TableRow> rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const auto line = RowAsCidr(rows[i], i)) text += *line;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace ipblocks::frontend
