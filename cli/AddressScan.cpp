// SPDX-License-Identifier: MIT
#include "AddressScan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace ipblocks::cli {

using namespace scan;

namespace {

bool IsHex(char c) {
    return (ClassOf(c) & (kDigit | kHexLetter)) != 0;
}

unsigned HexValue(char c) {
    if (c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// Where an address may end: not glued to a word, and not a piece of a
// longer chain of fields, which a '.' and a digit go on with (an OID,
// "1.3.6.1.4.1"), or after a group of hex digits a ':' and a hex digit (a
// MAC address). A dotted address may have a port after it: "10.0.0.1:80".
bool MayEnd(std::string_view line, std::size_t end, bool dotted) {
    if (end >= line.size()) return true;
    if (IsWordByte(line[end])) return false;
    if (end + 1 == line.size()) return true;
    const char next = line[end + 1];
    if (line[end] == '.') return !(ClassOf(next) & kDigit);
    return line[end] != ':' || dotted || !IsHex(next);
}

// A dotted IPv4 address at `i`, as inet_pton reads one (four decimal fields
// of at most 255, no leading zeros): its end, or 0.
std::size_t Read4(std::string_view line, std::size_t i, std::uint32_t& value) {
    const std::size_t size = line.size();
    std::uint32_t read = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            if (i >= size || line[i] != '.') return 0;
            ++i;
        }
        if (i >= size || !(ClassOf(line[i]) & kDigit)) return 0;
        unsigned number = static_cast<unsigned>(line[i++] - '0');
        for (int more = 0; number != 0 && more < 2 && i < size && (ClassOf(line[i]) & kDigit);
             ++more)
            number = number * 10 + static_cast<unsigned>(line[i++] - '0');
        if (number > 255) return 0;
        read = read << 8 | number;
    }
    if (!MayEnd(line, i, true)) return 0;
    value = read;
    return i;
}

// The longest IPv6 address at `i`, as inet_pton reads one (at most eight
// groups of one to four hex digits, one "::" for one group or more, the
// last two groups perhaps as an IPv4 address) that may end where it does:
// its end, or 0. The text is read once; every end it passes where the
// groups so far make an address is one, and the last is the longest.
std::size_t Read6(std::string_view line, std::size_t i, IpAddress& address) {
    const std::size_t size = line.size();
    std::array<std::uint16_t, 8> groups{};
    int count = 0;
    int gap = -1;  // the groups before "::", if there is one
    std::size_t best = 0;
    int bestCount = 0, bestGap = -1;
    const auto keep = [&](std::size_t end, bool dotted = false) {
        if (!MayEnd(line, end, dotted)) return;
        best = end;
        bestCount = count;
        bestGap = gap;
    };
    if (line[i] == ':') {
        if (i + 1 >= size || line[i + 1] != ':') return 0;
        gap = 0;
        i += 2;
        keep(i);
    }
    for (;;) {
        const std::size_t groupStart = i;
        unsigned value = 0;
        while (i < size && i - groupStart < 4 && IsHex(line[i]))
            value = value * 16 + HexValue(line[i++]);
        if (i == groupStart) break;
        if (i < size && line[i] == '.' && (gap < 0 ? count == 6 : count <= 5)) {
            std::uint32_t v4 = 0;
            if (const std::size_t end = Read4(line, groupStart, v4); end != 0) {
                groups[static_cast<std::size_t>(count++)] = static_cast<std::uint16_t>(v4 >> 16);
                groups[static_cast<std::size_t>(count++)] = static_cast<std::uint16_t>(v4);
                keep(end, true);
                break;
            }
        }
        if ((i < size && IsHex(line[i])) || count == 8) break;  // a fifth digit, a ninth group
        groups[static_cast<std::size_t>(count++)] = static_cast<std::uint16_t>(value);
        if (gap < 0 ? count == 8 : count <= 7) keep(i);
        if (i >= size || line[i] != ':') break;
        if (i + 1 < size && line[i + 1] == ':') {
            if (gap >= 0 || count == 8) break;
            gap = count;
            i += 2;
            keep(i);
            continue;
        }
        ++i;
    }
    if (best == 0) return 0;
    // The groups after "::" go to the end; the ones it stands for are zeros.
    std::array<std::uint16_t, 8> full{};
    const auto before = static_cast<std::size_t>(bestGap < 0 ? bestCount : bestGap);
    const auto after = static_cast<std::size_t>(bestCount) - before;
    std::copy_n(groups.begin(), before, full.begin());
    std::copy_n(groups.begin() + static_cast<std::ptrdiff_t>(before), after,
                full.end() - static_cast<std::ptrdiff_t>(after));
    address = {true, 0, 0};
    for (std::size_t k = 0; k < 4; ++k) {
        address.high = address.high << 16 | full[k];
        address.low = address.low << 16 | full[k + 4];
    }
    return best;
}

// The first ':' or '.' at or after `from`, or the line's size.
std::size_t FindSeparator(std::string_view line, std::size_t from) {
    if constexpr (std::endian::native == std::endian::little) {
        // Each byte of a word that is '.' or ':' gets its high bit; the
        // lowest such byte is exact (a borrow only misleads the bytes above
        // it), and it is the first in the line.
        constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
        for (; from + 8 <= line.size(); from += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, line.data() + from, 8);
            const std::uint64_t dots = word ^ (kOnes * '.'), colons = word ^ (kOnes * ':');
            const std::uint64_t marked =
                (((dots - kOnes) & ~dots) | ((colons - kOnes) & ~colons)) & kHighs;
            if (marked != 0) return from + static_cast<std::size_t>(std::countr_zero(marked)) / 8;
        }
    }
    while (from < line.size() && !(ClassOf(line[from]) & kSeparator)) ++from;
    return from;
}

}  // namespace

bool FastReader::NextRun(std::string_view line, std::size_t from, AddressRun& run) {
    const std::size_t size = line.size();
    for (;;) {
        const std::size_t separator = FindSeparator(line, from);
        if (separator >= size) return false;
        // The bytes before the first separator are hex digits.
        std::size_t begin = separator, end = separator;
        while (begin > from && IsAddressByte(line[begin - 1])) --begin;
        // An IPv4 address has three '.', an IPv6 one "::" or seven ':'.
        int dots = 0, colons = 0;
        bool gap = false;
        for (char previous = 0; end < size && IsAddressByte(line[end]); previous = line[end++]) {
            if (line[end] == '.') {
                ++dots;
            } else if (line[end] == ':') {
                gap = gap || previous == ':';
                ++colons;
            }
        }
        if (dots >= 3 || colons >= 7 || gap) {
            run = {begin, end};
            return true;
        }
        from = end;
    }
}

bool PlainReader::NextRun(std::string_view line, std::size_t from, AddressRun& run) {
    for (std::size_t i = from; i < line.size();) {
        if (!IsAddressByte(line[i])) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        bool separator = false;
        for (; i < line.size() && IsAddressByte(line[i]); ++i)
            separator = separator || (ClassOf(line[i]) & kSeparator);
        if (separator) {
            run = {begin, i};
            return true;
        }
    }
    return false;
}

std::size_t FastReader::Read(std::string_view line, std::size_t start, IpAddress& address) {
    const unsigned char first = ClassOf(line[start]);
    if (first & kDigit) {
        std::uint32_t value = 0;
        if (const std::size_t end = Read4(line, start, value); end != 0) {
            address = {false, 0, value};
            return end;
        }
    }
    if (!(first & (kDigit | kHexLetter)) && line[start] != ':') return 0;
    return Read6(line, start, address);
}

std::size_t PlainReader::Read(std::string_view line, std::size_t start, IpAddress& address) {
    std::size_t runEnd = start;
    while (runEnd < line.size() && IsAddressByte(line[runEnd])) ++runEnd;
    // No address is longer than 45 bytes ("ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255").
    for (std::size_t end = std::min(runEnd, start + 45); end > start; --end) {
        const std::string_view text = line.substr(start, end - start);
        if (!MayEnd(line, end, text.find('.') != std::string_view::npos)) continue;
        if (const auto parsed = ParseIpAddress(text)) {
            address = *parsed;
            return end;
        }
    }
    return 0;
}

}  // namespace ipblocks::cli
