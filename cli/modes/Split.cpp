// SPDX-License-Identifier: MIT
#include "modes/Split.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "Options.h"
#include "modes/Common.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

// --split.

namespace {

constexpr Column kSplitColumns[] = {{"subnet", "Subnet"}};
constexpr Layout kSplitLayout{"split",       "nothing",         {},   "subnets",
                              kSplitColumns, TableStyle::Lines, true, true};

}  // namespace

const Layout& SplitProducer::layout() {
    return kSplitLayout;
}

Record SplitProducer::Make(std::string_view input) {
    Record record;
    record.input = input;
    const auto fail = [&](std::string message) {
        return ErrorRecord(input, std::move(message), message_);
    };
    const auto parsed = ParseCidrBlock(input);
    if (const auto* error = std::get_if<CidrError>(&parsed)) return fail(error->message);
    const CidrBlock& block = std::get<CidrBlock>(parsed);
    const std::string length = Join({"/", std::to_string(prefixLength_)});
    if (prefixLength_ > block.address.Bits()) {
        return fail(length + " is longer than " + (block.address.v6 ? "IPv6" : "IPv4") +
                    " allows (" + std::to_string(block.address.Bits()) + ")");
    }
    if (prefixLength_ < block.prefixLength) {
        return fail(length + " is shorter than the block's own /" +
                    std::to_string(block.prefixLength));
    }
    const int bits = prefixLength_ - block.prefixLength;
    if (bits > 20) {
        // The count, in decimal: 2^bits addresses of a block of that many host bits.
        const std::string count = DescribeBlock({IpAddress{true, 0, 0}, 128 - bits}).addresses;
        return fail("splitting " + FormatCidr(block) + " into " + length + " makes " + count +
                    " subnets, more than the " + std::to_string(kMostSubnets) +
                    " this tool writes");
    }
    block_ = {NetworkAddress(block), block.prefixLength};
    record.items = {std::size_t{1} << bits, this, &GetSubnet};
    return record;
}

void SplitProducer::GetSubnet(void* context, std::size_t i, Cell* cells) {
    auto& self = *static_cast<SplitProducer*>(context);
    const CidrBlock subnet = Subnet(self.block_, self.prefixLength_, i);
    cells[0] = Cell::Text({self.text_.data(), WriteCidr(subnet, self.text_.data())});
}

namespace {

class SplitMode final : public Mode {
public:
    explicit SplitMode(const Options& options) : split_(options.splitLength) {}

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        sink.Write(SplitProducer::layout(), split_.Make(text), origin);
    }

private:
    SplitProducer split_;
};

}  // namespace

std::unique_ptr<Mode> MakeSplitMode(const Options& options) {
    return std::make_unique<SplitMode>(options);
}

}  // namespace ipblocks::cli
