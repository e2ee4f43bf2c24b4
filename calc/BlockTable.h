// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace ipblocks {

inline constexpr std::array<std::string_view, 5> kColumnHeadings = {"IP", "Start IP", "End IP",
                                                                    "Subnet Mask", "Brocase IP"};

// One row of the table, in the order of the window's columns. The texts belong
// to the BlockRows the row came from.
struct BlockRow {
    std::string_view BlockSize;    // "IP"
    std::string_view StartIp;      // "Start IP"
    std::string_view EndIp;        // "End IP"
    std::string_view SubnetMask;   // "Subnet Mask"
    std::string_view BroadcastIp;  // "Brocase IP"

    friend bool operator==(const BlockRow&, const BlockRow&) = default;
};

// The nine rows, for block sizes 1, 2, 4 ... 256 in that order. All their
// texts live in one buffer, so that a table costs one allocation rather than
// forty-five.
class BlockRows {
public:
    static constexpr std::size_t kCount = 9;

    class Iterator {
    public:
        BlockRow operator*() const { return (*rows_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        friend class BlockRows;
        Iterator(const BlockRows* rows, std::size_t index) : rows_(rows), index_(index) {}
        const BlockRows* rows_;
        std::size_t index_;
    };

    // Row i holds block size 2^i; i must be below kCount.
    [[nodiscard]] BlockRow operator[](std::size_t i) const;
    [[nodiscard]] static constexpr std::size_t size() { return kCount; }
    [[nodiscard]] Iterator begin() const { return {this, 0}; }
    [[nodiscard]] Iterator end() const { return {this, kCount}; }

    friend bool operator==(const BlockRows& a, const BlockRows& b);

private:
    friend BlockRows BuildRows(std::string_view prefix, std::int32_t value);

    // Row i's start address is text_[bounds_[2i], bounds_[2i+1]) and its end
    // (and broadcast) address is text_[bounds_[2i+1], bounds_[2i+2]).
    std::string text_;
    std::array<std::size_t, 2 * kCount + 1> bounds_{};
};

// The typed text has no fourth field: nothing to show, nothing to report.
struct Nothing {
    friend bool operator==(Nothing, Nothing) = default;
};

// The fourth field is not a valid integer.
struct ConversionError {
    std::string Field;  // the fourth field, as typed

    [[nodiscard]] std::string Message() const;
    friend bool operator==(const ConversionError&, const ConversionError&) = default;
};

using BlockTable = std::variant<Nothing, ConversionError, BlockRows>;

// Builds the block table for a typed IPv4 address in dotted form.
//
// The first three dot-separated fields are carried over as text, untrimmed and
// unchecked; the fourth field (everything after the third dot) is read with
// StrictStrToInt. For each block size n the row holds the block of that value
// that contains it: start = a - (a rem n) with the remainder truncated towards
// zero, end = start + n - 1, mask 255.255.255.(256 - n). No range is enforced,
// and no 32-bit value overflows.
//
// Returns Nothing when the fourth field is empty, ConversionError when it is
// not a valid integer, and the nine rows otherwise. Keeps no state.
[[nodiscard]] BlockTable BuildBlockTable(std::string_view Text);

// The error box's rule: a full stop is added when the last character sorts
// after "." (bytes compared unsigned).
[[nodiscard]] std::string WithFullStop(std::string_view message);

}  // namespace ipblocks
