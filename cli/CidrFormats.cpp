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

// Starts a JSON line with its input; an error ends it there. The answer,
// when there is one, is left to the caller.
template <class Answer>
const Answer* StartJson(Output& out, std::string_view input,
                        const std::variant<Answer, CidrError>& outcome) {
    out.Append("{\"input\":");
    WriteJsonString(out, input);
    if (const auto* error = std::get_if<CidrError>(&outcome)) {
        out.Append(",\"outcome\":\"error\",\"message\":");
        WriteJsonString(out, error->message);
        out.Append("}\n");
        return nullptr;
    }
    return &std::get<Answer>(outcome);
}

}  // namespace

void WriteBlockJson(Output& out, std::string_view input, const BlockOutcome& outcome) {
    const BlockFacts* answer = StartJson(out, input, outcome);
    if (!answer) return;
    const BlockFacts& facts = *answer;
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
    const std::vector<CidrBlock>* answer = StartJson(out, input, outcome);
    if (!answer) return;
    const std::vector<CidrBlock>& blocks = *answer;
    out.Append(",\"outcome\":\"range\",\"blocks\":[");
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
