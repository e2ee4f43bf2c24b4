// SPDX-License-Identifier: MIT
#include "AddressList.h"

#include <cstring>

#include "RangeSet.h"
#include "SmallDecimal.h"

namespace ipblocks {

namespace {

// last - first, both halves: the count less one, which always fits.
void Span(const IpAddress& first, const IpAddress& last, std::uint64_t& high, std::uint64_t& low) {
    low = last.low - first.low;
    high = last.high - first.high - (last.low < first.low ? 1 : 0);
}

}  // namespace

std::optional<std::uint64_t> CountAddresses(const IpAddress& first, const IpAddress& last) {
    std::uint64_t high = 0, low = 0;
    Span(first, last, high, low);
    if (high != 0 || low == ~std::uint64_t{0}) return std::nullopt;
    return low + 1;
}

std::string DecimalAddressCount(const IpAddress& first, const IpAddress& last) {
    std::uint64_t high = 0, low = 0;
    Span(first, last, high, low);
    // One more than the span: 2^128 when the span is all ones.
    AddressCount count{high, low, 0};
    if (++count.low == 0 && ++count.high == 0) count.carries = 1;
    return FormatDecimal(count);
}

AddressWalk::AddressWalk(const IpAddress& first, const IpAddress& last)
    : first_(first), last_(last), next_(first) {}

std::string_view AddressWalk::Next() {
    std::size_t size = 0;
    if (next_.v6) {
        size = WriteIpAddress(next_, text_.data());
    } else {
        const auto octet = static_cast<unsigned>(next_.low & 0xFF);
        if (prefixSize_ == 0 || octet == 0) {
            // The whole address once in 256; after it, only the last octet.
            size = WriteIpAddress(next_, text_.data());
            prefixSize_ =
                static_cast<std::size_t>(std::strrchr(text_.data(), '.') - text_.data() + 1);
        } else {
            size = static_cast<std::size_t>(PutSmallDecimal(text_.data() + prefixSize_, octet) -
                                            text_.data());
        }
    }
    if (next_ == last_) {
        done_ = true;
    } else if (++next_.low == 0) {
        ++next_.high;  // IPv4 never carries: its last address is at most 2^32 - 1
    }
    return {text_.data(), size};
}

void AddressWalk::Seek(std::uint64_t index) {
    std::uint64_t high = 0, low = 0;
    Span(first_, last_, high, low);
    done_ = high == 0 && index > low;
    if (done_) return;
    next_ = first_;
    next_.low += index;
    if (next_.low < index) ++next_.high;
    prefixSize_ = 0;
}

}  // namespace ipblocks
