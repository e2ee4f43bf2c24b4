// SPDX-License-Identifier: MIT
#include "Rules.h"

#include <algorithm>

namespace ipblocks::frontend {

namespace {

// The bytes of the UTF-8 character that `lead` begins (1 for a stray byte).
std::size_t CharacterLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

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

}  // namespace ipblocks::frontend
