// SPDX-License-Identifier: MIT
#include "Cidr.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "Uint128.h"

namespace ipblocks {

namespace {

Uint128 ValueOf(const IpAddress& address) {
    return {address.high, address.low};
}
IpAddress AddressOf(bool v6, Uint128 value) {
    return {v6, value.high, value.low};
}
Uint128 HostBits(int bits, int prefixLength) {
    return Uint128::LowOnes(bits - prefixLength);
}
Uint128 MaskOf(int bits, int prefixLength) {
    const Uint128 host = HostBits(bits, prefixLength);
    const Uint128 all = Uint128::LowOnes(bits);
    return {all.high & ~host.high, all.low & ~host.low};
}

// 2^n in decimal for n from 0 to 128, each least significant digit first,
// made once by the compiler: --block describes millions of blocks.
struct DecimalDigits {
    std::array<char, 40> digits{};  // 2^128 has 39
    std::size_t size = 0;
};
constexpr std::array<DecimalDigits, 129> MakePowersOfTwo() {
    std::array<DecimalDigits, 129> powers{};
    powers[0].digits[0] = '1';
    powers[0].size = 1;
    for (std::size_t n = 1; n < powers.size(); ++n) {
        DecimalDigits next = powers[n - 1];
        int carry = 0;
        for (std::size_t i = 0; i < next.size; ++i) {
            const int doubled = (next.digits[i] - '0') * 2 + carry;
            next.digits[i] = static_cast<char>('0' + doubled % 10);
            carry = doubled / 10;
        }
        if (carry) next.digits[next.size++] = static_cast<char>('0' + carry);
        powers[n] = next;
    }
    return powers;
}
constexpr std::array<DecimalDigits, 129> kPowersOfTwo = MakePowersOfTwo();

std::string DecimalPowerOfTwo(int n) {
    const DecimalDigits& power = kPowersOfTwo[static_cast<std::size_t>(n)];
    return {power.digits.rbegin() + static_cast<std::ptrdiff_t>(power.digits.size() - power.size),
            power.digits.rend()};
}

// Each octet's decimal text, for writing IPv4 addresses without dividing.
struct OctetText {
    std::array<char, 3> digits{};
    std::size_t size = 0;
};
constexpr std::array<OctetText, 256> MakeOctets() {
    std::array<OctetText, 256> octets{};
    for (unsigned value = 0; value < 256; ++value) {
        OctetText& text = octets[value];
        if (value >= 100) text.digits[text.size++] = static_cast<char>('0' + value / 100);
        if (value >= 10) text.digits[text.size++] = static_cast<char>('0' + value / 10 % 10);
        text.digits[text.size++] = static_cast<char>('0' + value % 10);
    }
    return octets;
}
constexpr std::array<OctetText, 256> kOctets = MakeOctets();

// What a message shows of a text: its start, if it is long.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 64;
    std::string shown = "'";
    shown += text.substr(0, kShown);
    if (text.size() > kShown) shown += "...";
    return shown + "'";
}

CidrError NotAnAddress(std::string_view text) {
    return {Quoted(text) + " is not an IPv4 or IPv6 address"};
}

// The prefix length of a contiguous IPv4 mask, if it is one.
std::optional<int> PrefixOfMask(const IpAddress& mask) {
    if (mask.v6) return std::nullopt;
    for (int length = 0; length <= 32; ++length) {
        if (ValueOf(mask) == MaskOf(32, length)) return length;
    }
    return std::nullopt;
}

std::optional<int> DecimalPrefix(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<IpAddress> ParseIpAddress(std::string_view text) {
    // inet_pton reads a C string: a text with a NUL inside is no address.
    if (text.empty() || text.size() > 64 || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string copy(text);
    std::array<unsigned char, 16> bytes{};
    IpAddress address;
    if (inet_pton(AF_INET, copy.c_str(), bytes.data()) == 1) {
        for (int i = 0; i < 4; ++i)
            address.low = (address.low << 8) | bytes[static_cast<std::size_t>(i)];
        return address;
    }
    if (inet_pton(AF_INET6, copy.c_str(), bytes.data()) == 1) {
        address.v6 = true;
        for (std::size_t i = 0; i < 8; ++i) address.high = (address.high << 8) | bytes[i];
        for (std::size_t i = 8; i < 16; ++i) address.low = (address.low << 8) | bytes[i];
        return address;
    }
    return std::nullopt;
}

std::size_t WriteIpAddress(const IpAddress& address, char* text) {
    // IPv4 inside IPv6 with its last 32 bits dotted, as glibc's inet_ntop
    // writes it; Windows' writes ::ffff:0.0.0.0 as ::ffff:0:0, and both
    // builds must give the same text.
    if (address.v6 && address.high == 0 &&
        (address.low >> 32 == 0xffff || (address.low >> 32 == 0 && address.low >> 16 != 0))) {
        const std::string_view prefix = address.low >> 32 == 0xffff ? "::ffff:" : "::";
        std::memcpy(text, prefix.data(), prefix.size());
        return prefix.size() +
               WriteIpAddress(IpAddress{.low = address.low & 0xffffffff}, text + prefix.size());
    }
    if (!address.v6) {
        // Writing is most of the tool's time in bulk, and inet_ntop formats
        // through vfprintf: four octets are quicker done by hand.
        char* end = text;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const OctetText& octet = kOctets[(address.low >> shift) & 0xFF];
            std::memcpy(end, octet.digits.data(), 3);  // the text has room to spare
            end += octet.size;
            if (shift > 0) *end++ = '.';
        }
        *end = '\0';
        return static_cast<std::size_t>(end - text);
    }
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(address.high >> (56 - 8 * i));
        bytes[i + 8] = static_cast<unsigned char>(address.low >> (56 - 8 * i));
    }
    if (!inet_ntop(AF_INET6, bytes.data(), text, kLongestAddress)) text[0] = '\0';
    return std::strlen(text);
}

std::string FormatIpAddress(const IpAddress& address) {
    std::array<char, kLongestAddress> text{};
    return {text.data(), WriteIpAddress(address, text.data())};
}

std::variant<CidrBlock, CidrError> ParseCidrBlock(std::string_view text) {
    text = Trimmed(text);
    std::string_view addressText, lengthText;
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        addressText = text.substr(0, slash);
        lengthText = text.substr(slash + 1);
    } else if (const std::size_t blank = text.find_first_of(" \t");
               blank != std::string_view::npos) {
        addressText = text.substr(0, blank);
        lengthText = Trimmed(text.substr(blank));
    } else {
        if (!ParseIpAddress(text)) return NotAnAddress(text);
        return CidrError{"no prefix length in " + Quoted(text) +
                         ": give ADDRESS/LENGTH, or an IPv4 ADDRESS/MASK or ADDRESS MASK"};
    }
    const auto address = ParseIpAddress(addressText);
    if (!address) return NotAnAddress(addressText);
    const int bits = address->Bits();
    if (const auto length = DecimalPrefix(lengthText)) {
        if (*length > bits) {
            return CidrError{Quoted(lengthText) + " is no prefix length for " +
                             (address->v6 ? "IPv6 (0 to 128)" : "IPv4 (0 to 32)")};
        }
        return CidrBlock{*address, *length};
    }
    const auto mask = ParseIpAddress(lengthText);
    if (address->v6 || !mask || mask->v6) {
        return CidrError{Quoted(lengthText) + " is no prefix length" +
                         (address->v6 ? " for IPv6 (0 to 128)" : " or IPv4 netmask")};
    }
    const auto length = PrefixOfMask(*mask);
    if (!length) {
        // A wildcard mask (Cisco's inverted one) given for a netmask: say which
        // netmask it stands for, but do not guess it into the answer.
        const IpAddress inverted{false, 0, ~mask->low & 0xFFFFFFFF};
        if (PrefixOfMask(inverted)) {
            return CidrError{Quoted(lengthText) + " is a wildcard mask, not a netmask: " +
                             FormatIpAddress(inverted) + " is the netmask it stands for"};
        }
        return CidrError{Quoted(lengthText) + " is no netmask: its ones must come first"};
    }
    return CidrBlock{*address, *length};
}

namespace {

CidrError NoZone() {
    return {"'%' is followed by no zone id"};
}

CidrError ZoneOnIpv4(std::string_view zone) {
    std::string message = "a zone id ('%";
    message += zone;
    return {message + "') goes with an IPv6 address only"};
}

}  // namespace

// A text with a zone id is never an address or block to inet_pton: the
// zone is looked for only when that reading fails, so zone-free texts,
// millions of them in bulk, cost no more than before.

std::variant<ZonedAddress, CidrError> ParseZonedAddress(std::string_view text) {
    if (const auto address = ParseIpAddress(text)) return ZonedAddress{*address, {}};
    const std::size_t percent = text.find('%');
    if (percent == std::string_view::npos) return NotAnAddress(text);
    const auto address = ParseIpAddress(text.substr(0, percent));
    const std::string_view zone = text.substr(percent + 1);
    if (!address || zone.find_first_of("/ \t") != std::string_view::npos) return NotAnAddress(text);
    if (zone.empty() || zone.size() > kLongestZone) return NoZone();
    if (!address->v6) return ZoneOnIpv4(zone);
    return ZonedAddress{*address, zone};
}

std::variant<ZonedBlock, CidrError> ParseZonedBlock(std::string_view text) {
    auto parsed = ParseCidrBlock(text);
    if (const auto* block = std::get_if<CidrBlock>(&parsed)) return ZonedBlock{*block, {}};
    const std::size_t percent = text.find('%');
    if (percent == std::string_view::npos) return std::move(std::get<CidrError>(parsed));
    // The zone runs to the prefix length or mask.
    const std::size_t end = text.find_first_of("/ \t", percent);
    const std::string_view zone =
        text.substr(percent + 1, end == std::string_view::npos ? end : end - percent - 1);
    if (zone.empty() || zone.size() > kLongestZone) return NoZone();
    std::string unzoned(text.substr(0, percent));
    if (end != std::string_view::npos) unzoned += text.substr(end);
    parsed = ParseCidrBlock(unzoned);
    if (auto* error = std::get_if<CidrError>(&parsed)) return std::move(*error);
    const CidrBlock& block = std::get<CidrBlock>(parsed);
    if (!block.address.v6) return ZoneOnIpv4(zone);
    return ZonedBlock{block, zone};
}

BlockFacts DescribeBlock(const CidrBlock& block) {
    const bool v6 = block.address.v6;
    const int bits = block.address.Bits();
    const Uint128 mask = MaskOf(bits, block.prefixLength);
    const Uint128 host = HostBits(bits, block.prefixLength);
    const Uint128 network = ValueOf(block.address) & mask;
    const Uint128 last = network | host;

    BlockFacts facts;
    facts.network = AddressOf(v6, network);
    facts.prefixLength = block.prefixLength;
    facts.mask = AddressOf(v6, mask);
    facts.addresses = DecimalPowerOfTwo(bits - block.prefixLength);
    facts.isNetwork = ValueOf(block.address) == network;
    facts.firstUsable = facts.network;
    facts.lastUsable = AddressOf(v6, last);
    if (!v6) {
        facts.wildcard = AddressOf(false, host);
        // Two or more host bits: the network and broadcast addresses are
        // not hosts'. RFC 3021: a /31 has two hosts, a /32 one, and neither
        // a broadcast address.
        if (block.prefixLength <= 30) {
            facts.broadcast = AddressOf(false, last);
            facts.firstUsable = AddressOf(false, network + Uint128{0, 1});
            facts.lastUsable = AddressOf(false, last - Uint128{0, 1});
        }
    }
    return facts;
}

std::size_t RangeDash(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return dash;
    // A zone follows an address: a '%' after anything else starts none.
    const std::size_t percent = text.find('%');
    if (percent > dash || !ParseIpAddress(Trimmed(text.substr(0, percent)))) return dash;
    for (std::size_t at = dash; at != std::string_view::npos; at = text.find('-', at + 1)) {
        const std::string_view rest = Trimmed(text.substr(at + 1));
        if (ParseIpAddress(rest.substr(0, rest.find('%')))) return at;
    }
    // No address follows: the first dash past the zone, if any.
    const std::size_t zoneEnd = text.find_first_of("/ \t", percent);
    return zoneEnd == std::string_view::npos ? zoneEnd : text.find('-', zoneEnd);
}

std::variant<AddressRange, CidrError> ParseRange(std::string_view text) {
    std::size_t dash = text.find('-');
    // A first end that reads as it stands has no zone, so no dash of one.
    const std::optional<IpAddress> plain = dash == std::string_view::npos
                                               ? std::nullopt
                                               : ParseIpAddress(Trimmed(text.substr(0, dash)));
    if (!plain) dash = RangeDash(text);
    if (dash == std::string_view::npos)
        return CidrError{"no range in " + Quoted(Trimmed(text)) + ": give FIRST-LAST"};
    auto first =
        plain ? ZonedAddress{*plain, {}} : ParseZonedAddress(Trimmed(text.substr(0, dash)));
    if (auto* error = std::get_if<CidrError>(&first)) return std::move(*error);
    const std::string_view lastText = Trimmed(text.substr(dash + 1));
    const auto plainLast = ParseIpAddress(lastText);
    auto last = plainLast ? ZonedAddress{*plainLast, {}} : ParseZonedAddress(lastText);
    if (auto* error = std::get_if<CidrError>(&last)) return std::move(*error);
    const ZonedAddress& from = std::get<ZonedAddress>(first);
    const ZonedAddress& to = std::get<ZonedAddress>(last);
    if (from.address.v6 != to.address.v6)
        return CidrError{"the range mixes IPv4 and IPv6: " + Quoted(Trimmed(text))};
    if (!from.zone.empty() && !to.zone.empty() && from.zone != to.zone)
        return CidrError{"the range's ends are in different zones: " + Quoted(Trimmed(text))};
    if (ValueOf(to.address) < ValueOf(from.address))
        return CidrError{"the range ends before it begins: " + Quoted(Trimmed(text))};

    return AddressRange{from.address, to.address, from.zone.empty() ? to.zone : from.zone};
}

std::variant<std::vector<CidrBlock>, CidrError> CoverRange(std::string_view text) {
    const auto range = ParseRange(text);
    if (const auto* error = std::get_if<CidrError>(&range)) return *error;
    return CoverAddresses(std::get<AddressRange>(range).first, std::get<AddressRange>(range).last);
}

std::vector<CidrBlock> CoverAddresses(const IpAddress& first, const IpAddress& last) {
    const bool v6 = first.v6;
    const int bits = first.Bits();
    std::vector<CidrBlock> blocks;
    Uint128 start = ValueOf(first);
    const Uint128 end = ValueOf(last);
    for (;;) {
        // The largest block aligned at `start` that does not pass `end`:
        // no larger than the addresses left, 2^128 of them when the count
        // wraps to 0.
        const Uint128 left = end - start + Uint128{0, 1};
        const int fits = left == Uint128{} ? 128 : left.BitWidth() - 1;
        const int size = std::min(start.TrailingZeros(bits), fits);
        blocks.push_back({AddressOf(v6, start), bits - size});
        const Uint128 blockLast = start | Uint128::LowOnes(size);
        if (blockLast == end) break;
        start = blockLast + Uint128{0, 1};
    }
    return blocks;
}

IpAddress NetworkAddress(const CidrBlock& block) {
    return AddressOf(block.address.v6,
                     ValueOf(block.address) & MaskOf(block.address.Bits(), block.prefixLength));
}

IpAddress LastAddress(const CidrBlock& block) {
    return AddressOf(block.address.v6,
                     ValueOf(block.address) | HostBits(block.address.Bits(), block.prefixLength));
}

CidrBlock Subnet(const CidrBlock& block, int prefixLength, std::uint64_t index) {
    const int bits = block.address.Bits();
    const Uint128 network = ValueOf(block.address) & MaskOf(bits, block.prefixLength);
    const int shift = bits - prefixLength;
    // A shift of 128 (a /0 split into /0) is past a 64-bit number's: its
    // one subnet is the block.
    const Uint128 offset = shift == 128  ? Uint128{0, 0}
                           : shift >= 64 ? Uint128{index << (shift - 64), 0}
                           : shift == 0  ? Uint128{0, index}
                                         : Uint128{index >> (64 - shift), index << shift};
    return {AddressOf(block.address.v6, network | offset), prefixLength};
}

std::string ReverseZone(const CidrBlock& block) {
    const Uint128 value = ValueOf(block.address);
    const int step = block.address.v6 ? 4 : 8;
    const int labels = block.prefixLength / step;  // whole octets or nibbles
    std::string zone;
    for (int i = labels - 1; i >= 0; --i) {
        const int shift = block.address.Bits() - step * (i + 1);
        const std::uint64_t part =
            shift >= 64 ? value.high >> (shift - 64)
                        : (value.low >> shift) | (shift == 0 ? 0 : value.high << (64 - shift));
        const unsigned label = static_cast<unsigned>(part & (block.address.v6 ? 0xF : 0xFF));
        zone +=
            block.address.v6 ? std::string(1, "0123456789abcdef"[label]) : std::to_string(label);
        zone += '.';
    }
    return zone + (block.address.v6 ? "ip6.arpa" : "in-addr.arpa");
}

std::size_t WriteCidr(const CidrBlock& block, char* text) {
    const Uint128 mask = MaskOf(block.address.Bits(), block.prefixLength);
    std::size_t length =
        WriteIpAddress(AddressOf(block.address.v6, ValueOf(block.address) & mask), text);
    text[length++] = '/';
    if (block.prefixLength >= 100) text[length++] = '1';
    if (block.prefixLength >= 10)
        text[length++] = static_cast<char>('0' + block.prefixLength / 10 % 10);
    text[length++] = static_cast<char>('0' + block.prefixLength % 10);
    text[length] = '\0';
    return length;
}

std::string FormatCidr(const CidrBlock& block) {
    std::array<char, kLongestAddress + 4> text{};
    return {text.data(), WriteCidr(block, text.data())};
}

std::optional<std::string> RowCidr(std::string_view startIp, std::size_t i) {
    const auto start = ParseIpAddress(startIp);
    if (!start || start->v6) return std::nullopt;
    return FormatCidr({*start, 32 - static_cast<int>(i)});
}

}  // namespace ipblocks
