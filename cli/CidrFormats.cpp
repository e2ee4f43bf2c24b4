// SPDX-License-Identifier: MIT
#include "CidrFormats.h"

#include <array>
#include <string>

#include "Formats.h"

namespace ipblocks::cli {

namespace {

std::string Text(const std::optional<IpAddress>& address) {
    return address ? FormatIpAddress(*address) : std::string();
}

void WriteJsonError(Output& out, const CidrError& error) {
    out.Append(",\"outcome\":\"error\",\"message\":");
    WriteJsonString(out, error.message);
    out.Append("}\n");
}

}  // namespace

void WriteBlockJson(Output& out, std::string_view input, const BlockOutcome& outcome) {
    out.Append("{\"input\":");
    WriteJsonString(out, input);
    if (const auto* error = std::get_if<CidrError>(&outcome)) {
        WriteJsonError(out, *error);
        return;
    }
    const BlockFacts& facts = std::get<BlockFacts>(outcome);
    const auto field = [&out](std::string_view name, const std::string& value) {
        out.Append(",\"");
        out.Append(name);
        out.Append("\":\"");
        out.Append(value);  // digits, dots, colons and hexadecimal letters
        out.Append('"');
    };
    out.Append(",\"outcome\":\"block\"");
    field("network", FormatIpAddress(facts.network));
    out.Append(",\"prefixLength\":");
    out.AppendDecimal(static_cast<std::uint64_t>(facts.prefixLength));
    field("mask", FormatIpAddress(facts.mask));
    if (facts.wildcard) field("wildcard", Text(facts.wildcard));
    if (facts.broadcast) field("broadcast", Text(facts.broadcast));
    field("addresses", facts.addresses);
    field("firstUsable", FormatIpAddress(facts.firstUsable));
    field("lastUsable", FormatIpAddress(facts.lastUsable));
    out.Append(facts.isNetwork ? ",\"isNetwork\":true}\n" : ",\"isNetwork\":false}\n");
}

void WriteBlockTsv(Output& out, const BlockFacts& facts) {
    const std::array<std::string, 9> cells = {FormatIpAddress(facts.network),
                                              std::to_string(facts.prefixLength),
                                              FormatIpAddress(facts.mask),
                                              Text(facts.wildcard),
                                              Text(facts.broadcast),
                                              facts.addresses,
                                              FormatIpAddress(facts.firstUsable),
                                              FormatIpAddress(facts.lastUsable),
                                              facts.isNetwork ? "yes" : "no"};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out.Append('\t');
        out.Append(cells[i]);
    }
    out.Append('\n');
}

void WriteBlockTable(Output& out, const BlockFacts& facts) {
    const auto line = [&out](std::string_view name, const std::string& value) {
        out.Append(name);
        out.AppendSpaces(16 - name.size());
        out.Append(value);
        out.Append('\n');
    };
    line("Network", FormatIpAddress(facts.network) + "/" + std::to_string(facts.prefixLength));
    line("Netmask", FormatIpAddress(facts.mask));
    if (facts.wildcard) line("Wildcard", Text(facts.wildcard));
    if (facts.broadcast) line("Broadcast", Text(facts.broadcast));
    line("Addresses", facts.addresses);
    line("First usable", FormatIpAddress(facts.firstUsable));
    line("Last usable", FormatIpAddress(facts.lastUsable));
    line("Is the network", facts.isNetwork ? "yes" : "no");
}

void WriteRangeJson(Output& out, std::string_view input, const RangeOutcome& outcome) {
    out.Append("{\"input\":");
    WriteJsonString(out, input);
    if (const auto* error = std::get_if<CidrError>(&outcome)) {
        WriteJsonError(out, *error);
        return;
    }
    out.Append(",\"outcome\":\"range\",\"blocks\":[");
    const auto& blocks = std::get<std::vector<CidrBlock>>(outcome);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        out.Append(i == 0 ? "\"" : ",\"");
        out.Append(FormatCidr(blocks[i]));
        out.Append('"');
    }
    out.Append("]}\n");
}

void WriteRangeLines(Output& out, const std::vector<CidrBlock>& blocks) {
    for (const CidrBlock& block : blocks) {
        out.Append(FormatCidr(block));
        out.Append('\n');
    }
}

}  // namespace ipblocks::cli
