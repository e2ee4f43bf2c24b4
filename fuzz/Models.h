// SPDX-License-Identifier: MIT
// Plain, slow models of the calculation for the fuzz targets to check against:
// a character walk for the fields, digit by digit in wide integers for the
// conversion, 64-bit arithmetic for the blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipblocks::model {

inline std::string ExtractField(std::string_view text, std::string_view separator,
                                std::string_view terminator, std::int64_t index) {
    std::int64_t count = 0;
    std::int64_t match = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (separator.size() == 1 && text[i] == separator[0]) count = count + 1;
        if (count == index) {
            match = static_cast<std::int64_t>(i);
            break;
        }
    }
    if (match < 0) return "";
    std::size_t i = index == 0 ? 0 : static_cast<std::size_t>(match) + 1;
    std::string field;
    for (; i < text.size(); ++i) {
        if (terminator.size() == 1 && text[i] == terminator[0]) break;
        field.push_back(text[i]);
    }
    return field;
}

inline int HexValue(char c) {
    const std::string_view digits = "0123456789abcdef";
    const std::string_view upper = "0123456789ABCDEF";
    for (int v = 0; v < 16; ++v) {
        if (digits[static_cast<std::size_t>(v)] == c || upper[static_cast<std::size_t>(v)] == c)
            return v;
    }
    return -1;
}

inline std::optional<std::int64_t> StrToInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    bool hex = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    } else if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == s.size()) return std::nullopt;
    __int128 value = 0;
    for (; i < s.size(); ++i) {
        const int digit = hex ? HexValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        if (value > (__int128(1) << 40)) value = __int128(1) << 40;  // far out of range either way
    }
    if (hex) {
        if (value > 0xFFFFFFFFLL) return std::nullopt;
        return value >= 0x80000000LL ? static_cast<std::int64_t>(value) - 0x100000000LL
                                     : static_cast<std::int64_t>(value);
    }
    if (negative) value = -value;
    if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

struct Row {
    std::string size, start, end, mask, broadcast;
};

struct Table {
    enum class Kind { Nothing, Error, Rows } kind = Kind::Nothing;
    std::string errorField;
    std::vector<Row> rows;
};

inline Table BuildBlockTable(std::string_view text) {
    Table table;
    const std::string prefix = ExtractField(text, ".", ".", 0) + "." +
                               ExtractField(text, ".", ".", 1) + "." +
                               ExtractField(text, ".", ".", 2) + ".";
    const std::string last = ExtractField(text, ".", "", 3);
    if (last.empty()) return table;
    const std::optional<std::int64_t> a = StrToInt(last);
    if (!a) {
        table.kind = Table::Kind::Error;
        table.errorField = last;
        return table;
    }
    table.kind = Table::Kind::Rows;
    for (std::int64_t n = 1; n <= 256; n *= 2) {
        const std::int64_t magnitude = (*a < 0 ? -*a : *a) % n;
        const std::int64_t remainder = *a < 0 ? -magnitude : magnitude;
        const std::int64_t start = *a - remainder;
        const std::int64_t end = start + n - 1;
        table.rows.push_back(
            {std::to_string(n), prefix + std::to_string(start), prefix + std::to_string(end),
             "255.255.255." + std::to_string(256 - n), prefix + std::to_string(end)});
    }
    return table;
}

// Code points of `bytes`, each ill-formed maximal subpart as U+FFFD,
// following the Unicode standard's table of well-formed byte sequences.
inline std::u32string DecodeUtf8(std::string_view bytes) {
    std::u32string out;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
        const unsigned char b0 = at(i);
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b0 <= 0x7F) {
            out.push_back(b0);
            ++i;
            continue;
        }
        if (b0 >= 0xC2 && b0 <= 0xDF)
            length = 2;
        else if (b0 == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if (b0 >= 0xE1 && b0 <= 0xEC)
            length = 3;
        else if (b0 == 0xED) {
            length = 3;
            high = 0x9F;
        } else if (b0 >= 0xEE && b0 <= 0xEF)
            length = 3;
        else if (b0 == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (b0 >= 0xF1 && b0 <= 0xF3)
            length = 4;
        else if (b0 == 0xF4) {
            length = 4;
            high = 0x8F;
        }
        if (length == 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = b0 & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        int k = 1;
        for (; k < length; ++k) {
            if (i + static_cast<std::size_t>(k) >= bytes.size()) break;
            const unsigned char b = at(i + static_cast<std::size_t>(k));
            const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (b < lo || b > hi) break;
            cp = (cp << 6) | (b & 0x3F);
        }
        out.push_back(k == length ? cp : 0xFFFD);
        i += static_cast<std::size_t>(k);
    }
    return out;
}

}  // namespace ipblocks::model
