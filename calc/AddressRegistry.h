// SPDX-License-Identifier: MIT
#pragma once

// What kind of address a block is: the IANA IPv4 and IPv6 Special-Purpose
// Address Registries, plus the two multicast blocks, as one table.

#include "Cidr.h"

#include <span>
#include <string_view>

namespace ipblocks {

struct SpecialPurposeEntry {
    CidrBlock block;  // written as its network
    std::string_view name;
    // The registry's "Globally Reachable". Where it says N/A (6to4, Teredo,
    // the deprecated blocks) the value of the entry holding this one, or
    // true when none does.
    bool globallyReachable;
};

// Every entry, IPv4 first, each family in ascending order of network and
// then of prefix length.
[[nodiscard]] std::span<const SpecialPurposeEntry> SpecialPurposeEntries();

// The most specific entry of the IANA IPv4/IPv6 Special-Purpose Address Registries (plus
// Multicast 224.0.0.0/4 and ff00::/8) that holds the whole block; nullptr when none does.
[[nodiscard]] const SpecialPurposeEntry* FindSpecialPurpose(const CidrBlock& block);

// False when the most specific registry entry holding the address marks it not globally
// reachable (loopback, private use, shared address space, link local, documentation,
// unique-local, IPv4-mapped, unspecified, ...), and for multicast; true otherwise. The most
// specific entry decides because the registries carve exceptions out of larger blocks:
// 192.0.0.9 (Port Control Protocol Anycast) is reachable inside 192.0.0.0/24, which is not.
[[nodiscard]] bool IsGloballyReachable(const IpAddress& address);

}  // namespace ipblocks
