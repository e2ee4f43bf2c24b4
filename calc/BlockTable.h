// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>

namespace ipblocks {

inline constexpr std::array<std::string_view, 5> kColumnHeadings = {"IP", "Start IP", "End IP",
                                                                    "Subnet Mask", "Brocase IP"};

// Block sizes 1, 2, 4 ... 256: one row each.
inline constexpr std::size_t kBlockCount = 9;

// The calculation before anything is written as text: every address of the
// table is Prefix followed by a value. A caller that writes the rows itself
// (a long prefix then need not be copied eighteen times) starts here.
struct Block {
    std::int32_t Start;
    std::int32_t End;  // also the broadcast address

    friend bool operator==(const Block&, const Block&) = default;
};
struct Blocks {
    std::string Prefix;  // fields 0, 1 and 2, each followed by "."
    std::array<Block, kBlockCount> Of;

    friend bool operator==(const Blocks&, const Blocks&) = default;
};

// One row of the table, in the order of the window's columns. The texts belong
// to the BlockRows the row came from, which hands out rows only while it is
// itself an lvalue: a row cannot be taken from a table about to vanish.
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
    static constexpr std::size_t kCount = kBlockCount;

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = BlockRow;
        using difference_type = std::ptrdiff_t;
        using reference = BlockRow;

        Iterator() = default;
        BlockRow operator*() const { return (*rows_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        friend class BlockRows;
        Iterator(const BlockRows* rows, std::size_t index) : rows_(rows), index_(index) {}
        const BlockRows* rows_ = nullptr;
        std::size_t index_ = 0;
    };

    BlockRows() = default;
    // The rows of `blocks`, written out.
    explicit BlockRows(const Blocks& blocks);

    // Row i holds block size 2^i; i must be below kCount.
    [[nodiscard]] BlockRow operator[](std::size_t i) const&;
    [[nodiscard]] static constexpr std::size_t size() { return kCount; }
    [[nodiscard]] Iterator begin() const& { return {this, 0}; }
    [[nodiscard]] Iterator end() const& { return {this, kCount}; }
    // Rows of a temporary table would point into a buffer about to be freed.
    BlockRow operator[](std::size_t i) const&& = delete;
    Iterator begin() const&& = delete;
    Iterator end() const&& = delete;

    friend bool operator==(const BlockRows& a, const BlockRows& b);

private:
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

// The same, before the rows are written as text.
[[nodiscard]] std::variant<Nothing, ConversionError, Blocks> ComputeBlocks(std::string_view Text);

// The constant cells of row i (block size 2^i): "1" … "256" and
// "255.255.255.255" … "255.255.255.0".
[[nodiscard]] std::string_view BlockSizeText(std::size_t i);
[[nodiscard]] std::string_view SubnetMaskText(std::size_t i);

}  // namespace ipblocks
