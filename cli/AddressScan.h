// SPDX-License-Identifier: MIT
#pragma once

// Where the addresses in a log line are, for --in.
//
// The rule: an address is written with the bytes of a run of hex digits,
// ':' and '.'. In each such run an address may start at the run's start,
// unless a letter or '_' comes right before it ("IPv6:2001:db8::5" holds
// no "6:2001:db8::5"), and just after each ':' or '.' in it
// ("client_ip:2001:db8::2", "host.10.0.0.1"). At each such start the
// longest text that reads as an address is taken, provided no letter,
// digit or '_' follows it ("2001:db8::5: reset", "10.0.0.1:80",
// "from 10.0.0.1.", but no address in "1.2.3.456" or "10.0.0.1abc"); the
// scan goes on after it. An IPv6 address may be followed by its zone id
// ("%eth0"), which the caller reads.

#include <array>
#include <cstddef>
#include <string_view>

#include "Cidr.h"

namespace ipblocks::cli {

struct FoundAddress {
    IpAddress address;
    std::size_t begin;  // in the line
    std::size_t end;    // just past the address: where a zone's '%' would be
};

namespace scan {

// The bytes an address is written with, and those that glue a text to one.
enum : unsigned char { kDigit = 1, kHexLetter = 2, kSeparator = 4, kWordOnly = 8 };
constexpr std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        unsigned char& of = classes[static_cast<std::size_t>(c)];
        if (c >= '0' && c <= '9') of = kDigit;
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) of = kHexLetter;
        if ((c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z') || c == '_') of = kWordOnly;
        if (c == ':' || c == '.') of = kSeparator;
    }
    return classes;
}
inline constexpr std::array<unsigned char, 256> kClass = MakeClasses();
inline unsigned char ClassOf(char c) {
    return kClass[static_cast<unsigned char>(c)];
}
inline bool IsAddressByte(char c) {
    return (ClassOf(c) & (kDigit | kHexLetter | kSeparator)) != 0;
}
inline bool IsWordByte(char c) {
    return (ClassOf(c) & (kDigit | kHexLetter | kWordOnly)) != 0;
}

}  // namespace scan

// How a scan reads a line: where its next ':' or '.' is (every address has
// one), whether a run of address bytes may hold an address at all, and the
// longest address that starts at `start` and ends where the rule lets it
// (its end, with the address in `address`, or 0 for none). The two readers
// give the same answers. FastReader is the one the tool runs: it looks for
// separators eight bytes at a time, passes over runs too short of them
// ("10:21:07", "HTTP/1.1") and reads addresses by hand. PlainReader, a byte
// at a time and inet_pton on each text the rule allows, is the reference a
// test holds the first to.
struct FastReader {
    static std::size_t FindSeparator(std::string_view line, std::size_t from);
    // An IPv4 address has three '.', an IPv6 one "::" or seven ':'.
    static bool MayHold(std::string_view run);
    static std::size_t Read(std::string_view line, std::size_t start, IpAddress& address);
};
struct PlainReader {
    static std::size_t FindSeparator(std::string_view line, std::size_t from) {
        while (from < line.size() && !(scan::ClassOf(line[from]) & scan::kSeparator)) ++from;
        return from;
    }
    static bool MayHold(std::string_view) { return true; }
    static std::size_t Read(std::string_view line, std::size_t start, IpAddress& address);
};

// Calls found(const FoundAddress&) for each address in `line`, left to right,
// until it returns true; whether one did.
template <class Reader, class Found>
bool ScanAddresses(std::string_view line, Found&& found) {
    using namespace scan;
    const std::size_t size = line.size();
    for (std::size_t from = 0;;) {
        // The run of address bytes around the next separator: it starts
        // after the runs already read.
        const std::size_t separator = Reader::FindSeparator(line, from);
        if (separator >= size) return false;
        std::size_t runStart = separator, runEnd = separator + 1;
        while (runStart > from && IsAddressByte(line[runStart - 1])) --runStart;
        while (runEnd < size && IsAddressByte(line[runEnd])) ++runEnd;
        from = runEnd;
        if (!Reader::MayHold(line.substr(runStart, runEnd - runStart))) continue;
        // The starts the rule allows: the run's, unless it is glued to a
        // word, then each byte after a separator.
        std::size_t start = runStart;
        bool allowed = runStart == 0 || !(ClassOf(line[runStart - 1]) & kWordOnly);
        while (start < runEnd) {
            if (allowed) {
                IpAddress address;
                if (const std::size_t end = Reader::Read(line, start, address); end != 0) {
                    if (found(FoundAddress{address, start, end})) return true;
                    start = end;
                }
            }
            while (start < runEnd && !(ClassOf(line[start]) & kSeparator)) ++start;
            ++start;
            allowed = true;
        }
    }
}

}  // namespace ipblocks::cli
