// SPDX-License-Identifier: MIT
#include "Utf8.h"

#include <cstdint>

namespace ipblocks::cli {

namespace {

bool InRange(unsigned char c, unsigned char low, unsigned char high) noexcept {
    return c >= low && c <= high;
}

// The code point of a well-formed sequence of `length` bytes.
char32_t Decode(std::string_view bytes, std::size_t length) noexcept {
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
    };
    switch (length) {
        case 1:
            return byte(0);
        case 2:
            return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3:
            return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        default:
            return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                   (byte(3) & 0x3F);
    }
}

bool IsWide(char32_t c) noexcept {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t* skip) noexcept {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return 1;

    // Second-byte range and length per lead byte, which rules out overlong
    // forms, surrogates and code points above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        *skip = 1;
        return 0;
    }

    std::size_t i = 1;
    for (; i < length && i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (i == 1 ? !InRange(c, low, high) : !InRange(c, 0x80, 0xBF)) break;
    }
    if (i == length) return length;
    *skip = i;
    return 0;
}

std::size_t PieceEnd(std::string_view bytes, std::size_t limit) noexcept {
    if (bytes.size() <= limit) return bytes.size();
    // A sequence is at most four bytes: step back over continuation bytes
    // to the start of the one the limit falls in. A longer run of them is
    // ill-formed, each byte on its own, and may be cut anywhere.
    for (std::size_t end = limit; end + 4 > limit && end > 0; --end) {
        if ((static_cast<unsigned char>(bytes[end]) & 0xC0) != 0x80) return end;
    }
    return limit;
}

std::size_t DisplayWidth(std::string_view bytes) noexcept {
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return bytes.size();

    std::size_t width = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t skip = 0;
        const std::size_t length = Utf8SequenceLength(bytes.substr(i), &skip);
        if (length == 0) {
            width += 1;
            i += skip;
            continue;
        }
        width += IsWide(Decode(bytes.substr(i), length)) ? 2u : 1u;
        i += length;
    }
    return width;
}

}  // namespace ipblocks::cli
