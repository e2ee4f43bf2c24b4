// SPDX-License-Identifier: MIT
#include "AddressRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace ipblocks {
namespace {

// Parses a literal of the tests. ADD_FAILURE records a failure without returning, which a helper
// with a return value needs, since the ASSERT macros only compile in functions returning void. A
// mistyped literal therefore gives a default block, and the calling test goes on, perhaps with
// further failures that follow from the first.
CidrBlock Block(const char* text) {
    const auto parsed = ParseCidrBlock(text);
    if (const auto* error = std::get_if<CidrError>(&parsed)) {
        ADD_FAILURE() << text << ": " << error->message;
        return {};
    }
    return std::get<CidrBlock>(parsed);
}

// The block's address as it is held, network or not.
std::string AsWritten(const CidrBlock& block) {
    return FormatIpAddress(block.address) + "/" + std::to_string(block.prefixLength);
}

// Works as Block does, for a bare address: a text that does not parse is reported by name, and the
// caller goes on with a default address.
IpAddress Address(const char* text) {
    const auto parsed = ParseIpAddress(text);
    if (!parsed) ADD_FAILURE() << text << " is no address";
    return parsed.value_or(IpAddress{});
}

// Rows of the registries as IANA writes them ("Address Block", "Name",
// "Globally Reachable"; N/A as the entry holding it has it), typed apart from
// the table's numbers so that a slip in either shows.
struct RegistryRow {
    // Kept as text so that the table can be constexpr; the test parses it with Block when it runs.
    const char* block;
    const char* name;
    bool globallyReachable;
};
constexpr RegistryRow kRegistry[] = {
    {"0.0.0.0/8", "This network", false},
    {"0.0.0.0/32", "This host on this network", false},
    {"10.0.0.0/8", "Private-Use", false},
    {"100.64.0.0/10", "Shared Address Space", false},
    {"127.0.0.0/8", "Loopback", false},
    {"169.254.0.0/16", "Link Local", false},
    {"172.16.0.0/12", "Private-Use", false},
    {"192.0.0.0/24", "IETF Protocol Assignments", false},
    {"192.0.0.0/29", "IPv4 Service Continuity Prefix", false},
    {"192.0.0.8/32", "IPv4 dummy address", false},
    {"192.0.0.9/32", "Port Control Protocol Anycast", true},
    {"192.0.0.10/32", "Traversal Using Relays around NAT Anycast", true},
    {"192.0.0.170/32", "NAT64/DNS64 Discovery", false},
    {"192.0.0.171/32", "NAT64/DNS64 Discovery", false},
    {"192.0.2.0/24", "Documentation (TEST-NET-1)", false},
    {"192.31.196.0/24", "AS112-v4", true},
    {"192.52.193.0/24", "AMT", true},
    {"192.88.99.0/24", "Deprecated (6to4 Relay Anycast)", true},
    {"192.88.99.2/32", "6a44-relay anycast address", true},
    {"192.168.0.0/16", "Private-Use", false},
    {"192.175.48.0/24", "Direct Delegation AS112 Service", true},
    {"198.18.0.0/15", "Benchmarking", false},
    {"198.51.100.0/24", "Documentation (TEST-NET-2)", false},
    {"203.0.113.0/24", "Documentation (TEST-NET-3)", false},
    {"224.0.0.0/4", "Multicast", false},
    {"240.0.0.0/4", "Reserved", false},
    {"255.255.255.255/32", "Limited Broadcast", false},
    {"::/128", "Unspecified Address", false},
    {"::1/128", "Loopback Address", false},
    {"::ffff:0:0/96", "IPv4-mapped Address", false},
    {"64:ff9b::/96", "IPv4-IPv6 Translation", true},
    {"64:ff9b:1::/48", "IPv4-IPv6 Translation", false},
    {"100::/64", "Discard-Only Address Block", false},
    {"100:0:0:1::/64", "Dummy IPv6 Prefix", false},
    {"2001::/23", "IETF Protocol Assignments", false},
    {"2001::/32", "TEREDO", false},
    {"2001:1::1/128", "Port Control Protocol Anycast", true},
    {"2001:1::2/128", "Traversal Using Relays around NAT Anycast", true},
    {"2001:1::3/128", "DNS-SD Service Registration Protocol Anycast", true},
    {"2001:2::/48", "Benchmarking", false},
    {"2001:3::/32", "AMT", true},
    {"2001:4:112::/48", "AS112-v6", true},
    {"2001:10::/28", "Deprecated (previously ORCHID)", false},
    {"2001:20::/28", "ORCHIDv2", true},
    {"2001:30::/28", "Drone Remote ID Protocol Entity Tags (DETs) Prefix", true},
    {"2001:db8::/32", "Documentation", false},
    {"2002::/16", "6to4", true},
    {"2620:4f:8000::/48", "Direct Delegation AS112 Service", true},
    {"3fff::/20", "Documentation", false},
    {"5f00::/16", "Segment Routing (SRv6) SIDs", false},
    {"fc00::/7", "Unique-Local", false},
    {"fe80::/10", "Link-Local Unicast", false},
    {"ff00::/8", "Multicast", false},
};

// Equal counts and a match for each row together make the two tables the same, as long as no row
// is written here twice: an extra entry breaks the count, and a missing one leaves its row without
// an exact match.
TEST(SpecialPurpose, HoldsTheRegistriesEntriesAndNoOthers) {
    ASSERT_EQ(SpecialPurposeEntries().size(), std::size(kRegistry));
    for (const RegistryRow& row : kRegistry) {
        const SpecialPurposeEntry* entry = FindSpecialPurpose(Block(row.block));
        // Has to be an ASSERT: the lines below read through the pointer.
        ASSERT_NE(entry, nullptr) << row.block;
        EXPECT_EQ(AsWritten(entry->block), AsWritten(Block(row.block)));
        EXPECT_EQ(entry->name, row.name) << row.block;
        EXPECT_EQ(entry->globallyReachable, row.globallyReachable) << row.block;
    }
}

TEST(FindSpecialPurpose, GivesTheMostSpecificEntryHoldingTheWholeBlock) {
    const std::pair<const char*, const char*> cases[] = {
        {"10.1.2.0/24", "Private-Use"},
        {"10.0.0.0/7", ""},  // spills out of 10/8
        {"0.0.0.0/0", ""},
        {"192.0.0.8/29", "IETF Protocol Assignments"},  // next to 192.0.0.0/29
        {"192.0.0.0/30", "IPv4 Service Continuity Prefix"},
        {"192.0.0.9/32", "Port Control Protocol Anycast"},
        {"192.0.0.0/23", ""},
        {"172.31.255.255/32", "Private-Use"},
        {"172.32.0.0/32", ""},
        {"100.127.255.0/24", "Shared Address Space"},
        {"100.128.0.0/24", ""},
        {"239.255.255.255/32", "Multicast"},
        {"255.255.255.255/32", "Limited Broadcast"},
        {"255.255.255.254/32", "Reserved"},
        {"8.8.8.8/32", ""},
        {"::/0", ""},
        {"::/127", ""},
        {"::1/128", "Loopback Address"},
        {"::ffff:10.0.0.1/128", "IPv4-mapped Address"},
        {"64:ff9b::808:808/128", "IPv4-IPv6 Translation"},
        {"2001:0:4136:e378::/64", "TEREDO"},
        {"2001:1::1/127", "IETF Protocol Assignments"},
        {"2001:200::/23", ""},
        {"2001:db8:1::/48", "Documentation"},
        {"2001:db9::/32", ""},
        {"fd12:3456::/32", "Unique-Local"},
        {"fe80::1/64", "Link-Local Unicast"},
        {"febf:ffff::/32", "Link-Local Unicast"},
        {"fec0::/10", ""},
        {"ff02::1/128", "Multicast"},
    };
    for (const auto& [text, name] : cases) {
        const SpecialPurposeEntry* entry = FindSpecialPurpose(Block(text));
        // A null entry is turned into the empty name, so finding nothing is compared like any
        // other result. The string_view makes the comparison one of characters, not of pointers.
        EXPECT_EQ(entry ? entry->name : "", std::string_view(name)) << text;
    }
}

TEST(IsGloballyReachable, FollowsTheMostSpecificEntry) {
    const std::pair<const char*, bool> cases[] = {
        {"8.8.8.8", true},
        {"10.1.2.3", false},
        {"100.64.0.1", false},
        {"127.0.0.1", false},
        {"169.254.1.1", false},
        {"192.0.0.1", false},
        {"192.0.0.9", true},
        {"192.0.2.1", false},
        {"192.88.99.1", true},
        {"198.19.255.255", false},
        {"198.20.0.0", true},
        {"224.0.0.1", false},
        {"0.0.0.0", false},
        {"2606:4700::1", true},
        {"::", false},
        {"::1", false},
        {"::ffff:8.8.8.8", false},
        {"64:ff9b::808:808", true},
        {"2001::1", false},
        {"2001:1::1", true},
        {"2001:3::1", true},
        {"2001:db8::1", false},
        {"2002::1", true},
        {"fd00::1", false},
        {"fe80::1", false},
        {"ff0e::1", false},
    };
    for (const auto& [text, reachable] : cases)
        EXPECT_EQ(IsGloballyReachable(Address(text)), reachable) << text;
}

}  // namespace
}  // namespace ipblocks
