// SPDX-License-Identifier: MIT
#include "DovoLib.h"

#include <optional>

namespace ipblocks {

namespace {

// Position of the character at which the running separator count first equals
// `index`. The count is tested at every character and only ever grows, so
// index 0 matches the first character unless it is itself a separator, and
// index k >= 1 matches the k-th separator.
std::optional<std::size_t> MatchPosition(std::string_view text, std::string_view separator,
                                         std::int32_t index) {
    if (text.empty() || index < 0) return std::nullopt;
    const bool countable = separator.size() == 1;
    if (index == 0) {
        if (countable && text[0] == separator[0]) return std::nullopt;
        return 0;
    }
    if (!countable) return std::nullopt;

    std::size_t position = std::string_view::npos;
    for (std::int32_t count = 0; count < index; ++count) {
        position = text.find(separator[0], position + 1);
        if (position == std::string_view::npos) return std::nullopt;
    }
    return position;
}

}  // namespace

std::string ExtractField(std::string_view Text, std::string_view Separator,
                         std::string_view Terminator, std::int32_t Index) {
    const std::optional<std::size_t> match = MatchPosition(Text, Separator, Index);
    if (!match) return {};

    const std::size_t start = Index == 0 ? 0 : *match + 1;
    std::string_view field = Text.substr(start);
    if (Terminator.size() == 1) {
        field = field.substr(0, field.find(Terminator[0]));
    }
    return std::string(field);
}

}  // namespace ipblocks
