// SPDX-License-Identifier: MIT
#include "PrefixIndex.h"

#include <algorithm>
#include <type_traits>

namespace ipblocks {

namespace {

// Family first (IPv4 before IPv6), then network, then the shorter block:
// a block comes before every block it holds.
bool BlockLess(const CidrBlock& a, const CidrBlock& b) {
    if (a.address.v6 != b.address.v6) return b.address.v6;
    if (a.address.high != b.address.high) return a.address.high < b.address.high;
    if (a.address.low != b.address.low) return a.address.low < b.address.low;
    return a.prefixLength < b.prefixLength;
}

template <class Number>
Number NumberOf(const IpAddress& address) {
    if constexpr (std::is_same_v<Number, std::uint32_t>) {
        return static_cast<std::uint32_t>(address.low);
    } else {
        return {address.high, address.low};
    }
}

template <class Number>
Number Next(Number n) {
    if constexpr (std::is_same_v<Number, std::uint32_t>) {
        return n + 1;
    } else {
        return n + Uint128{0, 1};
    }
}

template <class Number>
Number Previous(Number n) {
    if constexpr (std::is_same_v<Number, std::uint32_t>) {
        return n - 1;
    } else {
        return n - Uint128{0, 1};
    }
}

template <class Number>
bool IsTop(Number n) {
    if constexpr (std::is_same_v<Number, std::uint32_t>) {
        return n == ~std::uint32_t{0};
    } else {
        return n == Uint128::Max();
    }
}

}  // namespace

void PrefixIndex::Add(const CidrBlock& block) {
    blocks_.push_back({NetworkAddress(block), block.prefixLength});
}

void PrefixIndex::Build() {
    std::sort(blocks_.begin(), blocks_.end(), BlockLess);
    blocks_.erase(std::unique(blocks_.begin(), blocks_.end()), blocks_.end());
    const auto firstIpv6 = static_cast<std::size_t>(
        std::find_if(blocks_.begin(), blocks_.end(),
                     [](const CidrBlock& block) { return block.address.v6; }) -
        blocks_.begin());
    spans4_ = {};
    spans6_ = {};
    Cut(spans4_, 0, firstIpv6);
    Cut(spans6_, firstIpv6, blocks_.size());
}

// Blocks are nested or apart, and in order each comes before those it holds:
// the blocks that hold the address reached so far are a stack, and the span
// up to where the next block starts, or the top one ends, is the top one's.
template <class Number>
void PrefixIndex::Cut(Spans<Number>& spans, std::size_t begin, std::size_t end) {
    const auto emit = [&](Number from, Number to, std::size_t owner) {
        if (to < from) return;
        spans.starts.push_back(from);
        spans.ends.push_back(to);
        spans.owners.push_back(static_cast<std::uint32_t>(owner));
    };
    const auto lastOf = [&](std::size_t i) { return NumberOf<Number>(LastAddress(blocks_[i])); };
    std::vector<std::size_t> open;
    Number cursor{};  // the first address no span holds yet, while a block is open
    for (std::size_t i = begin; i < end; ++i) {
        const Number first = NumberOf<Number>(blocks_[i].address);
        // The open blocks that end before this one starts end here; none of
        // them ends at the top address, which nothing comes after.
        while (!open.empty() && lastOf(open.back()) < first) {
            emit(cursor, lastOf(open.back()), open.back());
            cursor = Next(lastOf(open.back()));
            open.pop_back();
        }
        if (!open.empty() && cursor < first) emit(cursor, Previous(first), open.back());
        open.push_back(i);
        cursor = first;
    }
    while (!open.empty()) {
        const Number last = lastOf(open.back());
        emit(cursor, last, open.back());
        open.pop_back();
        if (IsTop(last)) break;  // the blocks still open end there too
        cursor = Next(last);
    }
}

const CidrBlock* PrefixIndex::Longest(const IpAddress& address) const {
    const auto find = [&](const auto& spans, const auto& number) -> const CidrBlock* {
        const auto after = std::upper_bound(spans.starts.begin(), spans.starts.end(), number);
        if (after == spans.starts.begin()) return nullptr;
        const auto at = static_cast<std::size_t>(after - spans.starts.begin()) - 1;
        if (spans.ends[at] < number) return nullptr;
        return &blocks_[spans.owners[at]];
    };
    if (!address.v6) return find(spans4_, NumberOf<std::uint32_t>(address));
    return find(spans6_, NumberOf<Uint128>(address));
}

}  // namespace ipblocks
