// SPDX-License-Identifier: MIT
#include "AddressRegistry.h"

#include <array>
#include <cstdint>

namespace ipblocks {

namespace {

constexpr CidrBlock V4(std::uint32_t network, int prefixLength) {
    return {{false, 0, network}, prefixLength};
}
constexpr CidrBlock V6(std::uint64_t high, std::uint64_t low, int prefixLength) {
    return {{true, high, low}, prefixLength};
}

// From iana-ipv4-special-registry and iana-ipv6-special-registry (2025).
constexpr std::array kEntries{
    SpecialPurposeEntry{V4(0x00000000, 8), "This network", false},
    SpecialPurposeEntry{V4(0x00000000, 32), "This host on this network", false},
    SpecialPurposeEntry{V4(0x0A000000, 8), "Private-Use", false},
    SpecialPurposeEntry{V4(0x64400000, 10), "Shared Address Space", false},
    SpecialPurposeEntry{V4(0x7F000000, 8), "Loopback", false},
    SpecialPurposeEntry{V4(0xA9FE0000, 16), "Link Local", false},
    SpecialPurposeEntry{V4(0xAC100000, 12), "Private-Use", false},
    SpecialPurposeEntry{V4(0xC0000000, 24), "IETF Protocol Assignments", false},
    SpecialPurposeEntry{V4(0xC0000000, 29), "IPv4 Service Continuity Prefix", false},
    SpecialPurposeEntry{V4(0xC0000008, 32), "IPv4 dummy address", false},
    SpecialPurposeEntry{V4(0xC0000009, 32), "Port Control Protocol Anycast", true},
    SpecialPurposeEntry{V4(0xC000000A, 32), "Traversal Using Relays around NAT Anycast", true},
    SpecialPurposeEntry{V4(0xC00000AA, 32), "NAT64/DNS64 Discovery", false},
    SpecialPurposeEntry{V4(0xC00000AB, 32), "NAT64/DNS64 Discovery", false},
    SpecialPurposeEntry{V4(0xC0000200, 24), "Documentation (TEST-NET-1)", false},
    SpecialPurposeEntry{V4(0xC01FC400, 24), "AS112-v4", true},
    SpecialPurposeEntry{V4(0xC034C100, 24), "AMT", true},
    SpecialPurposeEntry{V4(0xC0586300, 24), "Deprecated (6to4 Relay Anycast)", true},
    SpecialPurposeEntry{V4(0xC0586302, 32), "6a44-relay anycast address", true},
    SpecialPurposeEntry{V4(0xC0A80000, 16), "Private-Use", false},
    SpecialPurposeEntry{V4(0xC0AF3000, 24), "Direct Delegation AS112 Service", true},
    SpecialPurposeEntry{V4(0xC6120000, 15), "Benchmarking", false},
    SpecialPurposeEntry{V4(0xC6336400, 24), "Documentation (TEST-NET-2)", false},
    SpecialPurposeEntry{V4(0xCB007100, 24), "Documentation (TEST-NET-3)", false},
    SpecialPurposeEntry{V4(0xE0000000, 4), "Multicast", false},
    SpecialPurposeEntry{V4(0xF0000000, 4), "Reserved", false},
    SpecialPurposeEntry{V4(0xFFFFFFFF, 32), "Limited Broadcast", false},

    SpecialPurposeEntry{V6(0, 0, 128), "Unspecified Address", false},
    SpecialPurposeEntry{V6(0, 1, 128), "Loopback Address", false},
    SpecialPurposeEntry{V6(0, 0x0000FFFF00000000, 96), "IPv4-mapped Address", false},
    SpecialPurposeEntry{V6(0x0064FF9B00000000, 0, 96), "IPv4-IPv6 Translation", true},
    SpecialPurposeEntry{V6(0x0064FF9B00010000, 0, 48), "IPv4-IPv6 Translation", false},
    SpecialPurposeEntry{V6(0x0100000000000000, 0, 64), "Discard-Only Address Block", false},
    SpecialPurposeEntry{V6(0x0100000000000001, 0, 64), "Dummy IPv6 Prefix", false},
    SpecialPurposeEntry{V6(0x2001000000000000, 0, 23), "IETF Protocol Assignments", false},
    SpecialPurposeEntry{V6(0x2001000000000000, 0, 32), "TEREDO", false},
    SpecialPurposeEntry{V6(0x2001000100000000, 1, 128), "Port Control Protocol Anycast", true},
    SpecialPurposeEntry{V6(0x2001000100000000, 2, 128), "Traversal Using Relays around NAT Anycast",
                        true},
    SpecialPurposeEntry{V6(0x2001000100000000, 3, 128),
                        "DNS-SD Service Registration Protocol Anycast", true},
    SpecialPurposeEntry{V6(0x2001000200000000, 0, 48), "Benchmarking", false},
    SpecialPurposeEntry{V6(0x2001000300000000, 0, 32), "AMT", true},
    SpecialPurposeEntry{V6(0x2001000401120000, 0, 48), "AS112-v6", true},
    SpecialPurposeEntry{V6(0x2001001000000000, 0, 28), "Deprecated (previously ORCHID)", false},
    SpecialPurposeEntry{V6(0x2001002000000000, 0, 28), "ORCHIDv2", true},
    SpecialPurposeEntry{V6(0x2001003000000000, 0, 28),
                        "Drone Remote ID Protocol Entity Tags (DETs) Prefix", true},
    SpecialPurposeEntry{V6(0x20010DB800000000, 0, 32), "Documentation", false},
    SpecialPurposeEntry{V6(0x2002000000000000, 0, 16), "6to4", true},
    SpecialPurposeEntry{V6(0x2620004F80000000, 0, 48), "Direct Delegation AS112 Service", true},
    SpecialPurposeEntry{V6(0x3FFF000000000000, 0, 20), "Documentation", false},
    SpecialPurposeEntry{V6(0x5F00000000000000, 0, 16), "Segment Routing (SRv6) SIDs", false},
    SpecialPurposeEntry{V6(0xFC00000000000000, 0, 7), "Unique-Local", false},
    SpecialPurposeEntry{V6(0xFE80000000000000, 0, 10), "Link-Local Unicast", false},
    SpecialPurposeEntry{V6(0xFF00000000000000, 0, 8), "Multicast", false},
};

// Whether `outer` holds every address of a block of `prefixLength` at `address`.
bool Holds(const CidrBlock& outer, const IpAddress& address, int prefixLength) {
    if (outer.address.v6 != address.v6 || outer.prefixLength > prefixLength) return false;
    const int bits = address.Bits();
    const int hostBits = bits - outer.prefixLength;
    // Compare the top prefixLength bits of the two: shift the host bits away.
    std::uint64_t high = address.high ^ outer.address.high;
    std::uint64_t low = address.low ^ outer.address.low;
    if (!address.v6) low &= 0xFFFFFFFF;
    if (hostBits >= 128) return true;
    if (hostBits >= 64) return (high >> (hostBits - 64)) == 0;
    return high == 0 && (low >> hostBits) == 0;
}

const SpecialPurposeEntry* MostSpecific(const IpAddress& address, int prefixLength) {
    const SpecialPurposeEntry* found = nullptr;
    for (const SpecialPurposeEntry& entry : kEntries) {
        if (Holds(entry.block, address, prefixLength) &&
            (!found || entry.block.prefixLength > found->block.prefixLength))
            found = &entry;
    }
    return found;
}

}  // namespace

std::span<const SpecialPurposeEntry> SpecialPurposeEntries() {
    return kEntries;
}

const SpecialPurposeEntry* FindSpecialPurpose(const CidrBlock& block) {
    return MostSpecific(block.address, block.prefixLength);
}

bool IsGloballyReachable(const IpAddress& address) {
    const SpecialPurposeEntry* entry = MostSpecific(address, address.Bits());
    return !entry || entry->globallyReachable;
}

}  // namespace ipblocks
