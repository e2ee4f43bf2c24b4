// SPDX-License-Identifier: MIT
#include "MessageText.h"

namespace ipblocks {

std::string Quoted(std::string_view text, std::size_t shown) {
    std::string quoted = "'";
    quoted += text.substr(0, shown);
    if (text.size() > shown) quoted += "...";
    quoted += '\'';
    return quoted;
}

std::string Sentence(std::string_view message) {
    std::string sentence(message);
    if (sentence.empty() || sentence.back() != '.') sentence += '.';
    return sentence;
}

std::string WithFullStop(std::string_view message) {
    // The tool's stop, left off after any character that sorts up to ".".
    const bool stops = !message.empty() && static_cast<unsigned char>(message.back()) > '.';
    return stops ? Sentence(message) : std::string(message);
}

}  // namespace ipblocks
