// SPDX-License-Identifier: MIT
#include "RangeSet.h"

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>
#include <utility>

namespace ipblocks {

namespace {

// The numbers of either family, as the sweeps below need them: an IPv4
// address is a std::uint32_t, an IPv6 one a Uint128.
std::uint32_t Next(std::uint32_t n) {
    return n + 1;
}
std::uint32_t Previous(std::uint32_t n) {
    return n - 1;
}
bool IsLast(std::uint32_t n) {
    return n == ~std::uint32_t{0};
}
Uint128 Next(Uint128 n) {
    return n + Uint128{0, 1};
}
Uint128 Previous(Uint128 n) {
    return n - Uint128{0, 1};
}
bool IsLast(Uint128 n) {
    return n == Uint128::Max();
}

// Sorts ranges by their first address. IPv4's, the bulk of most inputs,
// by their bits, 11 at a time: three passes over the ranges, where a
// comparison sort takes twenty.
template <class Range>
void SortByFirst(Range* begin, Range* end) {
    const auto byFirst = [](const Range& a, const Range& b) { return a.first < b.first; };
    const auto size = static_cast<std::size_t>(end - begin);
    if constexpr (std::is_same_v<decltype(Range::first), std::uint32_t>) {
        if (size >= 1024) {
            std::vector<Range> scratch(size);
            Range* from = begin;
            Range* to = scratch.data();
            for (int shift = 0; shift < 32; shift += 11) {
                std::array<std::size_t, 2048> counts{};
                for (std::size_t i = 0; i < size; ++i) ++counts[(from[i].first >> shift) & 2047];
                std::size_t at = 0;
                for (std::size_t& count : counts) at += std::exchange(count, at);
                for (std::size_t i = 0; i < size; ++i)
                    to[counts[(from[i].first >> shift) & 2047]++] = from[i];
                std::swap(from, to);
            }
            if (from != begin) std::copy(from, from + size, begin);  // three passes end in scratch
            return;
        }
    }
    std::sort(begin, end, byFirst);
}

// Merges the ranges after the first `merged` (which are sorted and
// disjoint) into them: sorted, and those that overlap or touch made one.
template <class Range>
void MergeRanges(std::vector<Range>& ranges, std::size_t merged) {
    Range* const begin = ranges.data();
    SortByFirst(begin + merged, begin + ranges.size());
    std::inplace_merge(begin, begin + merged, begin + ranges.size(),
                       [](const Range& a, const Range& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (const Range& range : ranges) {
        // Touching: the last one ends right before this one starts; nothing
        // comes after the top address, so a range that ends there takes in
        // every range after it.
        if (kept > 0 &&
            (IsLast(ranges[kept - 1].last) || range.first <= Next(ranges[kept - 1].last))) {
            if (ranges[kept - 1].last < range.last) ranges[kept - 1].last = range.last;
        } else {
            ranges[kept++] = range;
        }
    }
    ranges.resize(kept);
}

// a minus b, both sorted and disjoint: one sweep over both.
template <class Range>
std::vector<Range> Difference(const std::vector<Range>& a, const std::vector<Range>& b) {
    std::vector<Range> out;
    out.reserve(a.size() + std::min(a.size(), b.size()));
    std::size_t j = 0;
    for (const Range& range : a) {
        while (j < b.size() && b[j].last < range.first) ++j;
        auto start = range.first;
        bool left = true;  // addresses from `start` to range.last remain
        for (std::size_t k = j; k < b.size() && b[k].first <= range.last; ++k) {
            if (start < b[k].first) out.push_back({start, Previous(b[k].first)});
            if (!(b[k].last < range.last)) {
                left = false;
                break;
            }
            start = Next(b[k].last);  // below range.last: no wrap
            j = k + 1;
        }
        if (left) out.push_back({start, range.last});
    }
    return out;
}

// a and b, both sorted and disjoint: one sweep over both.
template <class Range>
std::vector<Range> Intersection(const std::vector<Range>& a, const std::vector<Range>& b) {
    std::vector<Range> out;
    out.reserve(std::min(a.size(), b.size()));
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const auto first = std::max(a[i].first, b[j].first);
        const auto last = std::min(a[i].last, b[j].last);
        if (!(last < first)) out.push_back({first, last});
        if (a[i].last < b[j].last) {
            ++i;
        } else {
            ++j;
        }
    }
    return out;
}

// Appends a range, merging the list once it has doubled since the last
// merge: memory stays within a few times the distinct ranges.
template <class List, class Range>
void Append(List& list, const Range& range, std::size_t least) {
    list.ranges.push_back(range);
    if (list.ranges.size() >= 2 * std::max(list.merged, least)) {
        MergeRanges(list.ranges, list.merged);
        list.merged = list.ranges.size();
    }
}

// The fewest IPv4 blocks that hold exactly first to last, as CoverAddresses
// makes them, in 64-bit numbers: 2^32 addresses fit.
template <class Visit>
void CoverIpv4(std::uint32_t first, std::uint32_t last, Visit&& visit) {
    std::uint64_t start = first;
    const std::uint64_t end = last;
    for (;;) {
        const std::uint64_t left = end - start + 1;
        const int fits = static_cast<int>(std::bit_width(left)) - 1;
        const int aligned = start == 0 ? 32 : std::countr_zero(start);
        const int size = std::min(aligned, fits);
        visit(CidrBlock{{false, 0, start}, 32 - size});
        const std::uint64_t blockLast = start + (std::uint64_t{1} << size) - 1;
        if (blockLast == end) return;
        start = blockLast + 1;
    }
}

// The same for IPv6: the count of addresses left is one less than it is,
// so that 2^128 of them fit.
template <class Visit>
void CoverIpv6(Uint128 start, Uint128 end, Visit&& visit) {
    for (;;) {
        const Uint128 less = end - start;  // the addresses left, less one
        // The largest power of two at most less + 1, as a number of bits.
        const int fits = IsLast(less) ? 128 : Next(less).BitWidth() - 1;
        const int size = std::min(start.TrailingZeros(128), fits);
        visit(CidrBlock{{true, start.high, start.low}, 128 - size});
        const Uint128 blockLast = start | Uint128::LowOnes(size);
        if (blockLast == end) return;
        start = Next(blockLast);
    }
}

}  // namespace

AddressCount& AddressCount::operator+=(const AddressCount& other) {
    const std::uint64_t sumLow = low + other.low;
    const std::uint64_t lowCarry = sumLow < low ? 1 : 0;
    const std::uint64_t sumHigh = high + other.high + lowCarry;
    const bool highCarry = sumHigh < high || (lowCarry == 1 && sumHigh == high);
    low = sumLow;
    high = sumHigh;
    carries += other.carries + (highCarry ? 1u : 0u);
    return *this;
}

std::string FormatDecimal(const AddressCount& count) {
    // Long division by 10^9 over 32-bit pieces, most significant first: each
    // step's remainder (below 10^9) and the next piece fit 64 bits.
    std::array<std::uint32_t, 5> pieces{count.carries, static_cast<std::uint32_t>(count.high >> 32),
                                        static_cast<std::uint32_t>(count.high),
                                        static_cast<std::uint32_t>(count.low >> 32),
                                        static_cast<std::uint32_t>(count.low)};
    constexpr std::uint32_t kBillion = 1'000'000'000;
    std::string reversed;  // least significant digit first
    for (;;) {
        std::uint64_t remainder = 0;
        bool zero = true;
        for (std::uint32_t& piece : pieces) {
            const std::uint64_t value = (remainder << 32) | piece;
            piece = static_cast<std::uint32_t>(value / kBillion);
            remainder = value % kBillion;
            zero = zero && piece == 0;
        }
        for (int digit = 0; digit < 9 && (!zero || remainder != 0); ++digit) {
            reversed += static_cast<char>('0' + remainder % 10);
            remainder /= 10;
        }
        if (zero) break;
    }
    if (reversed.empty()) return "0";
    return {reversed.rbegin(), reversed.rend()};
}

void RangeSet::Add(const IpAddress& first, const IpAddress& last) {
    if (!first.v6) {
        Append(v4_,
               Range4{static_cast<std::uint32_t>(first.low), static_cast<std::uint32_t>(last.low)},
               std::size_t{1} << 16);
    } else {
        Append(v6_, Range6{{first.high, first.low}, {last.high, last.low}}, std::size_t{1} << 14);
    }
}

void RangeSet::Add(const CidrBlock& block) {
    Add(NetworkAddress(block), LastAddress(block));
}

void RangeSet::Add(const RangeSet& other) {
    if (&other == this) return;
    other.Merge();
    v4_.ranges.insert(v4_.ranges.end(), other.v4_.ranges.begin(), other.v4_.ranges.end());
    v6_.ranges.insert(v6_.ranges.end(), other.v6_.ranges.begin(), other.v6_.ranges.end());
    Merge();
}

void RangeSet::Merge() const {
    if (v4_.merged != v4_.ranges.size()) {
        MergeRanges(v4_.ranges, v4_.merged);
        v4_.merged = v4_.ranges.size();
    }
    if (v6_.merged != v6_.ranges.size()) {
        MergeRanges(v6_.ranges, v6_.merged);
        v6_.merged = v6_.ranges.size();
    }
}

void RangeSet::Subtract(const RangeSet& other) {
    Merge();
    other.Merge();
    v4_.ranges = Difference(v4_.ranges, other.v4_.ranges);
    v4_.merged = v4_.ranges.size();
    v6_.ranges = Difference(v6_.ranges, other.v6_.ranges);
    v6_.merged = v6_.ranges.size();
}

void RangeSet::Intersect(const RangeSet& other) {
    Merge();
    other.Merge();
    v4_.ranges = Intersection(v4_.ranges, other.v4_.ranges);
    v4_.merged = v4_.ranges.size();
    v6_.ranges = Intersection(v6_.ranges, other.v6_.ranges);
    v6_.merged = v6_.ranges.size();
}

bool RangeSet::Empty() const {
    return v4_.ranges.empty() && v6_.ranges.empty();
}

AddressCount RangeSet::Count(bool v6) const {
    Merge();
    AddressCount count;
    if (!v6) {
        // At most 2^32: no carry out of 64 bits.
        for (const Range4& range : v4_.ranges)
            count.low += std::uint64_t{range.last} - range.first + 1;
        return count;
    }
    for (const Range6& range : v6_.ranges) {
        const Uint128 less = range.last - range.first;
        count += AddressCount{less.high, less.low, 0};
        count += AddressCount{0, 1, 0};
    }
    return count;
}

AddressCount RangeSet::Count() const {
    AddressCount count = Count(false);
    count += Count(true);
    return count;
}

std::vector<AddressRange> RangeSet::Ranges() const {
    Merge();
    std::vector<AddressRange> ranges;
    ranges.reserve(v4_.ranges.size() + v6_.ranges.size());
    for (const Range4& range : v4_.ranges)
        ranges.push_back({{false, 0, range.first}, {false, 0, range.last}, {}});
    for (const Range6& range : v6_.ranges) {
        ranges.push_back({{true, range.first.high, range.first.low},
                          {true, range.last.high, range.last.low},
                          {}});
    }
    return ranges;
}

std::vector<CidrBlock> RangeSet::Blocks() const {
    std::vector<CidrBlock> blocks;
    ForEachBlock([&](const CidrBlock& block) { blocks.push_back(block); });
    return blocks;
}

void RangeSet::VisitBlocks(void* context, void (*visit)(void*, const CidrBlock&)) const {
    Merge();
    const auto call = [&](const CidrBlock& block) { visit(context, block); };
    for (const Range4& range : v4_.ranges) CoverIpv4(range.first, range.last, call);
    for (const Range6& range : v6_.ranges) CoverIpv6(range.first, range.last, call);
}

}  // namespace ipblocks
