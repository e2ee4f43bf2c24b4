// SPDX-License-Identifier: MIT
#pragma once

// --in LIST: which lines hold an address inside LIST (In.cpp holds the mode).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "AddressScan.h"
#include "Cidr.h"
#include "PrefixIndex.h"
#include "Record.h"
#include "modes/Common.h"

namespace ipblocks::cli {

// --in LIST: which lines hold an address inside one of the blocks, the
// addresses found as AddressScan.h says. An IPv6 address in a line is read
// with the zone id that follows it ("%eth0"); an IPv4-mapped one
// (::ffff:10.0.0.1, RFC 4291) is also the IPv4 address it maps.
class Membership {
public:
    // The blocks of LIST, as ReadBlockList reads it; false with the reason
    // in `message` when an item is none or a FILE cannot be read.
    bool Load(std::string_view list, std::string& message);
    // Whether only the first address of a line counts (a log whose first
    // field is the client), not each one.
    void SetFirstOnly(bool firstOnly) { firstOnly_ = firstOnly; }
    [[nodiscard]] static const Layout& layout();
    // Whether the line holds an address inside a block: all a filter needs.
    [[nodiscard]] bool Holds(std::string_view line) const;
    // The line's record: "matched" with the address and the longest block
    // that holds it, or "unmatched" (Record::Outcome::Nothing). It matches
    // where Holds() is true.
    [[nodiscard]] Record Make(std::string_view line);

private:
    // An IPv6 address as a number.
    struct U128 {
        std::uint64_t high, low;
    };
    // Disjoint spans of addresses in order; their starts apart, to be
    // searched on their own.
    template <class Number>
    struct Spans {
        std::vector<Number> starts, ends;
    };
    // The networks read (until Sort), indexed for the longest block that
    // holds an address, and the addresses they hold as spans, for whether
    // any does.
    struct Blocks {
        std::vector<CidrBlock> networks;
        PrefixIndex longest;
        Spans<std::uint32_t> spans4;
        Spans<U128> spans6;
    };
    template <class Number>
    static void AddSpan(Spans<Number>& spans, const Number& start, const Number& end);
    template <class Number>
    [[nodiscard]] static bool InSpans(const Spans<Number>& spans, const Number& number);
    [[nodiscard]] static const CidrBlock* Longest(const Blocks& blocks, const IpAddress& address);
    [[nodiscard]] static bool Inside(const Blocks& blocks, const IpAddress& address);
    void Insert(CidrBlock block, std::string_view zone);
    static void Sort(Blocks& blocks);
    // Whether `found` in `line` is inside a block, with its zone.
    [[nodiscard]] bool Inside(std::string_view line, const FoundAddress& found) const;
    // The record of `found`, which is inside a block.
    bool Describe(std::string_view line, const FoundAddress& found, Record& record);

    // A block without a zone id names no link: it holds an address in any
    // zone. One with a zone holds only the addresses in that zone (RFC 4007).
    Blocks blocks_;
    std::map<std::string, Blocks, std::less<>> zones_;
    bool firstOnly_ = false;
    std::array<Cell, 2> cells_{};
    AddressText address_;
    std::array<char, kLongestZonedCidr> block_{};
};

}  // namespace ipblocks::cli
