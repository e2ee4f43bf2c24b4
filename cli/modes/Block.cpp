// SPDX-License-Identifier: MIT
#include "modes/Block.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "AddressRegistry.h"
#include "Options.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

// --block.

namespace {

constexpr Column kBlockFields[] = {
    {"", "Network", kInTable},
    {"network", "", kInJson | kInTsv},
    {"prefixLength", "", kInJson | kInTsv},
    {"mask", "Netmask"},
    {"wildcard", "Wildcard"},
    {"broadcast", "Broadcast"},
    {"addresses", "Addresses"},
    {"firstUsable", "First usable"},
    {"lastUsable", "Last usable"},
    {"isNetwork", "Is the network"},
    {"type", "Type"},
    {"reverseZone", "Reverse zone"},
};
constexpr Layout kBlockLayout{"block", "nothing", kBlockFields, {}, {}, TableStyle::Labelled,
                              true,    true};

}  // namespace

const Layout& BlockProducer::layout() {
    return kBlockLayout;
}

Record BlockProducer::Make(std::string_view input) {
    Record record;
    record.input = input;
    const auto fail = [&](std::string message) {
        return ErrorRecord(input, std::move(message), message_);
    };
    const auto parsed = ParseZonedBlock(input);
    if (const auto* error = std::get_if<CidrError>(&parsed)) return fail(error->message);
    const CidrBlock& block = std::get<ZonedBlock>(parsed).block;
    const std::string_view zone = std::get<ZonedBlock>(parsed).zone;

    const BlockFacts facts = DescribeBlock(block);
    network_.Set(facts.network, zone);
    std::array<char, kLongestAddress + 4> cidr{};
    WriteCidr(block, cidr.data());
    cidrText_.assign(cidr.data());
    if (!zone.empty()) {
        cidrText_.insert(cidrText_.find('/'), Join({"%", zone}));
    }
    mask_.Set(facts.mask);
    if (facts.wildcard) wildcard_.Set(*facts.wildcard);
    if (facts.broadcast) broadcast_.Set(*facts.broadcast);
    first_.Set(facts.firstUsable, zone);
    last_.Set(facts.lastUsable, zone);
    addresses_ = facts.addresses;
    const SpecialPurposeEntry* entry = FindSpecialPurpose(block);
    zone_ = ReverseZone(block);

    cells_ = {Cell::Text(cidrText_, !zone.empty()),
              network_.cell(),
              Cell::Number(facts.prefixLength),
              mask_.cell(),
              facts.wildcard ? wildcard_.cell() : Cell{},
              facts.broadcast ? broadcast_.cell() : Cell{},
              Cell::Text(addresses_),
              first_.cell(),
              last_.cell(),
              Cell::Flag(facts.isNetwork),
              Cell::Text(entry ? entry->name : "Global"),
              Cell::Text(zone_)};
    record.fields = cells_;
    return record;
}

namespace {

class BlockMode final : public Mode {
public:
    // "10.0.0.1 255.255.255.0", typed unquoted, is one block.
    std::size_t JoinArguments(const std::string_view* rest, std::size_t count,
                              std::string& text) const override {
        text = rest[0];
        if (text == "-" || count < 2 || text.find('/') != std::string::npos ||
            !ParseIpAddress(text))
            return 1;
        const auto mask = ParseIpAddress(rest[1]);
        if (!mask || mask->v6) return 1;
        text = Join({text, " ", rest[1]});
        return 2;
    }

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        sink.Write(BlockProducer::layout(), block_.Make(text), origin);
    }

private:
    BlockProducer block_;
};

}  // namespace

std::unique_ptr<Mode> MakeBlockMode(const Options&) {
    return std::make_unique<BlockMode>();
}

}  // namespace ipblocks::cli
