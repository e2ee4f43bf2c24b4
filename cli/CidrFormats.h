// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "Cidr.h"
#include "Output.h"

namespace ipblocks::cli {

using BlockOutcome = std::variant<BlockFacts, CidrError>;
using RangeOutcome = std::variant<std::vector<CidrBlock>, CidrError>;

// --block: one JSON line, {"input":…,"outcome":"block","network":…,…} or
// {"input":…,"outcome":"error","message":…}.
void WriteBlockJson(Output& out, std::string_view input, const BlockOutcome& outcome);
// One line: network, prefix length, mask, wildcard, broadcast, addresses,
// first and last usable, whether the given address is the network (yes or
// no), tab-separated; IPv6 leaves wildcard and broadcast empty.
void WriteBlockTsv(Output& out, const BlockFacts& facts);
// The same for people, one named line each.
void WriteBlockTable(Output& out, const BlockFacts& facts);

// --range: one JSON line, {"input":…,"outcome":"range","blocks":[…]}.
void WriteRangeJson(Output& out, std::string_view input, const RangeOutcome& outcome);
// One block a line, as CIDR text.
void WriteRangeLines(Output& out, const std::vector<CidrBlock>& blocks);

}  // namespace ipblocks::cli
