// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Cidr.h"

namespace ipblocks::cli {

using AddBlock = std::function<void(const CidrBlock& block, std::string_view zone)>;
using AddSpan =
    std::function<void(const IpAddress& first, const IpAddress& last, std::string_view zone)>;

// --in's LIST: items separated by commas (blanks around each ignored), each
// an address, a block or a range in any form --aggregate reads, or "@FILE":
// one item a line, where '#' or ';' starts a comment ("1.10.16.0/20 ; SBL1",
// as blocklists write them) and blank lines are skipped. Calls add() for
// each block of each item, a range as the fewest blocks that cover it, and
// `zone` as its IPv6 zone id (empty for none). False, with a message that
// names --in and the item's place ("item 2", or "FILE:LINE"), when an item
// is none of these or a FILE cannot be read.
bool ReadBlockList(std::string_view list, const AddBlock& add, std::string& message);

// The same LIST for the option `option` (--except, --common), each item
// whole: add() for its first and last address, and the message names
// `option`.
bool ReadSpanList(std::string_view list, std::string_view option, const AddSpan& add,
                  std::string& message);

}  // namespace ipblocks::cli
