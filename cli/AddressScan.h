// SPDX-License-Identifier: MIT
#pragma once

// Where the addresses in a log line are, for --in.
//
// The rule: an address is written with the bytes of a run of hex digits,
// ':' and '.', as one field of it. A field starts at the run's start,
// unless a letter or '_' comes right before it ("IPv6:2001:db8::5" holds
// no "6:2001:db8::5"); just after the run's first separator if a word ends
// there, one glued to the run or one with no digit ("client_ip:2001:db8::2",
// "[IPv6:2001:db8::5]", "add:10.0.0.1"); and just after an address. At each start the longest text
// that reads as an address is taken, provided what follows neither glues it to a word (a letter,
// digit or '_') nor goes on with another field of its chain: a '.' and a digit, or after a group of
// hex digits a ':' and a hex digit. So "2001:db8::5: reset", "10.0.0.1:80", "::ffff:10.0.0.1:80"
// and "from 10.0.0.1." hold an address, and "1.2.3.456", "10.0.0.1abc", an OID
// ("1.3.6.1.4.1.9") and a MAC address ("00:16:3e:12:34:56:00:16:3e:65:43:
// 21:08:00") none. An IPv6 address may be followed by its zone id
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

// A run of address bytes in a line: [begin, end).
struct AddressRun {
    std::size_t begin, end;
};

// How a scan reads a line: the next run of address bytes that may hold an
// address (at or after `from`, which is the line's start or a run's end;
// false when there is none), and the longest address that starts at `start`
// and ends where the rule lets it (its end, with the address in `address`,
// or 0 for none). The two readers give the same answers. FastReader is the
// one the tool runs: it looks for a ':' or '.' (every address has one)
// eight bytes at a time, passes over runs too short of them ("10:21:07",
// "HTTP/1.1") and reads addresses by hand. PlainReader, each run with a
// separator a byte at a time and inet_pton on each text the rule allows,
// is the reference a test holds the first to.
struct FastReader {
    static bool NextRun(std::string_view line, std::size_t from, AddressRun& run);
    static std::size_t Read(std::string_view line, std::size_t start, IpAddress& address);
};
struct PlainReader {
    static bool NextRun(std::string_view line, std::size_t from, AddressRun& run);
    static std::size_t Read(std::string_view line, std::size_t start, IpAddress& address);
};

// Calls found(const FoundAddress&) for each address in `line`, left to right,
// until it returns true; whether one did.
template <class Reader, class Found>
bool ScanAddresses(std::string_view line, Found&& found) {
    using namespace scan;
    AddressRun run{};
    for (std::size_t from = 0; Reader::NextRun(line, from, run); from = run.end) {
        // The starts the rule allows: the run's, unless it is glued to a
        // word; after its first separator, if a word ends there; after an
        // address.
        const bool glued = run.begin > 0 && (ClassOf(line[run.begin - 1]) & kWordOnly);
        std::size_t firstSeparator = run.begin;
        bool digits = false;
        for (; !(ClassOf(line[firstSeparator]) & kSeparator); ++firstSeparator)
            digits = digits || (ClassOf(line[firstSeparator]) & kDigit);
        const bool wordEnds = glued || !digits;
        std::size_t start = run.begin;
        bool allowed = !glued;
        while (start < run.end) {
            bool ended = false;
            if (allowed) {
                IpAddress address;
                if (const std::size_t end = Reader::Read(line, start, address); end != 0) {
                    if (found(FoundAddress{address, start, end})) return true;
                    start = end;
                    ended = true;
                }
            }
            std::size_t separator = start;
            while (separator < run.end && !(ClassOf(line[separator]) & kSeparator)) ++separator;
            allowed = ended || (separator == firstSeparator && wordEnds);
            start = separator + 1;
        }
    }
    return false;
}

}  // namespace ipblocks::cli
