// SPDX-License-Identifier: MIT
#pragma once

// What each mode makes of a text: a record (Record.h) in the mode's layout,
// for any writer. Each producer owns the texts its record points into, until
// its next call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "AddressScan.h"
#include "BlockTable.h"
#include "Cidr.h"
#include "Record.h"

namespace ipblocks::cli {

// The parts one after the other. Built with operator+, a text that starts with
// a literal trips MinGW GCC 12's -Wrestrict when inlined (a false alarm).
[[nodiscard]] std::string Join(std::initializer_list<std::string_view> parts);

// The conversion error's message. A field longer than anyone reads (a
// whole file on one line, say) is shown by its first kLongestShownField
// bytes, never cut inside a character, and its length:
// "'1234…' is not a valid integer value; the field has 104857600 bytes".
inline constexpr std::size_t kLongestShownField = 1024;
[[nodiscard]] std::string MessageOf(const ConversionError& error);

// "NETWORK%ZONE/N" for a block in an IPv6 zone (RFC 4007), "NETWORK/N" for
// none, into `text`, which has room for kLongestZonedCidr bytes; its length.
inline constexpr std::size_t kLongestZonedCidr = kLongestAddress + 4 + 1 + kLongestZone;
std::size_t WriteCidr(const CidrBlock& block, std::string_view zone, char* text);

// An address text as written into a record: the address and, for IPv6, a
// zone id ("%eth0") that came with it.
class AddressText {
public:
    void Set(const IpAddress& address, std::string_view zone = {});
    [[nodiscard]] Cell cell() const { return Cell::Text({text_.data(), size_}, typed_); }

private:
    std::array<char, kLongestAddress + 4 + 64> text_{};
    std::size_t size_ = 0;
    bool typed_ = false;
};

// The nine rows of a typed address. The rows' prefix length and CIDR text
// are there where the row's start is a real IPv4 address: in JSON always,
// in the table and TSV with `cidrColumns`.
class RowsProducer {
public:
    explicit RowsProducer(bool cidrColumns) : cidrColumns_(cidrColumns) {}
    [[nodiscard]] const Layout& layout() const;
    // `outcome` must outlive the record.
    [[nodiscard]] Record Make(std::string_view input,
                              const std::variant<Nothing, ConversionError, Blocks>& outcome);

private:
    static void GetRow(void* context, std::size_t i, Cell* cells);

    bool cidrColumns_;
    const Blocks* blocks_ = nullptr;
    std::string message_;
    std::array<char, 16> prefix_{};  // the prefix as inet_ntop writes it, when it is one
    std::size_t prefixSize_ = 0;
    bool realPrefix_ = false;
    std::array<char, 24> cidr_{};
};

// --block: what a block holds, its type and reverse zone.
class BlockProducer {
public:
    [[nodiscard]] static const Layout& layout();
    [[nodiscard]] Record Make(std::string_view input);

private:
    std::array<Cell, 12> cells_{};
    AddressText network_, mask_, wildcard_, broadcast_, first_, last_;
    std::string cidrText_, addresses_, zone_, message_;
};

// --range: the fewest blocks that cover a range.
class RangeProducer {
public:
    [[nodiscard]] static const Layout& layout();
    [[nodiscard]] Record Make(std::string_view input);

private:
    static void GetBlock(void* context, std::size_t i, Cell* cells);
    static void GetZonedBlock(void* context, std::size_t i, Cell* cells);

    std::vector<CidrBlock> blocks_;
    std::string_view zone_;  // in the input
    std::array<char, kLongestZonedCidr> text_{};
    std::string message_;
};

// --split N: a block's subnets of prefix length N, made one at a time.
inline constexpr std::uint64_t kMostSubnets = std::uint64_t{1} << 20;
class SplitProducer {
public:
    explicit SplitProducer(int prefixLength) : prefixLength_(prefixLength) {}
    [[nodiscard]] static const Layout& layout();
    [[nodiscard]] Record Make(std::string_view input);

private:
    static void GetSubnet(void* context, std::size_t i, Cell* cells);

    int prefixLength_;
    CidrBlock block_{};
    std::array<char, kLongestAddress + 4> text_{};
    std::string message_;
};

// The first and last address of an address, block or range (every form
// --block and --range read), and its IPv6 zone id; false with the reason in
// `message` when the text is none of these. A text that holds a dash with
// no address beside it is named whole.
bool ReadSpan(std::string_view text, IpAddress& first, IpAddress& last, std::string_view& zone,
              std::string& message);

// --aggregate: the fewest blocks that cover exactly the union of every
// address, block and range added, IPv4 first, then IPv6 without a zone id,
// then IPv6 of each zone in byte order, each in order. Addresses in
// different zones are different networks (RFC 4007): each zone is merged
// apart, its name held once. Ranges are kept merged as they come, so memory
// follows the distinct ranges, not the lines.
class Aggregator {
public:
    // False, with the reason in `message`, when the text is none of these.
    bool Add(std::string_view text, std::string& message);
    // Calls write(record) for each block of the union, in order.
    template <class Write>
    void Finish(Write&& write);
    [[nodiscard]] static const Layout& layout();

private:
    struct Range4 {
        std::uint32_t first, last;
    };
    struct Range6 {
        IpAddress first, last;
    };
    struct Ranges6 {
        std::vector<Range6> ranges;
        std::size_t merged = 0;
    };
    void Compact4();
    static void Compact6(Ranges6& list);
    static void Add6(Ranges6& list, const IpAddress& first, const IpAddress& last);
    [[nodiscard]] Record Make(const CidrBlock& block);
    [[nodiscard]] Record Make(const CidrBlock& block, std::string_view zone);

    std::vector<Range4> v4_;
    std::size_t v4Merged_ = 0;
    Ranges6 v6_;
    std::map<std::string, Ranges6, std::less<>> zones_;
    std::array<Cell, 3> cells_{};
    std::array<char, kLongestZonedCidr> cidr_{};
    AddressText network_;
};

template <class Write>
void Aggregator::Finish(Write&& write) {
    Compact4();
    for (const Range4& range : v4_) {
        for (const CidrBlock& block :
             CoverAddresses({false, 0, range.first}, {false, 0, range.last}))
            write(Make(block));
    }
    Compact6(v6_);
    for (const Range6& range : v6_.ranges) {
        for (const CidrBlock& block : CoverAddresses(range.first, range.last)) write(Make(block));
    }
    for (auto& [zone, list] : zones_) {
        Compact6(list);
        for (const Range6& range : list.ranges) {
            for (const CidrBlock& block : CoverAddresses(range.first, range.last))
                write(Make(block, zone));
        }
    }
}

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
    // Networks, sorted, and the prefix lengths among them, for the longest
    // block; and the addresses they hold as spans, for whether any holds an
    // address.
    struct Blocks {
        std::vector<CidrBlock> networks;
        std::array<bool, 129> lengths4{}, lengths6{};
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
