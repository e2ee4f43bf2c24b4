// SPDX-License-Identifier: MIT
#pragma once

// Every address from a first to a last, in order, as text: a listing of a /8
// is 16.7 million lines, so each is written from the one before it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Cidr.h"

namespace ipblocks {

// How many addresses `first` to `last` (one family, first <= last) hold,
// when the count fits 64 bits; nothing when it does not (more than 2^64 - 1
// IPv6 addresses).
[[nodiscard]] std::optional<std::uint64_t> CountAddresses(const IpAddress& first,
                                                          const IpAddress& last);

// The same count in decimal, whatever its size: "340282366920938463463374607431768211456"
// for all of IPv6.
[[nodiscard]] std::string DecimalAddressCount(const IpAddress& first, const IpAddress& last);

// The addresses `first` to `last` (one family, first <= last) one after
// another, each as WriteIpAddress writes it. The walk ends at `last`: one to
// 255.255.255.255 or ffff:…:ffff stops there and never wraps to the bottom.
class AddressWalk {
public:
    AddressWalk(const IpAddress& first, const IpAddress& last);

    // Whether every address has been given.
    [[nodiscard]] bool Done() const { return done_; }
    // The next address's text, valid until the next call; only while !Done().
    [[nodiscard]] std::string_view Next();
    // Makes the address `index` places after the first the next one given;
    // past the last, the walk is done.
    void Seek(std::uint64_t index);

private:
    IpAddress first_, last_, next_;
    bool done_ = false;
    // IPv4: the bytes of text_ that hold "a.b.c." of next_; 0 when they are
    // to be written. They change once in 256 addresses.
    std::size_t prefixSize_ = 0;
    std::array<char, kLongestAddress> text_{};
};

}  // namespace ipblocks
