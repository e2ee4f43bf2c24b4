// SPDX-License-Identifier: MIT
#include "modes/Table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "Options.h"
#include "Output.h"
#include "modes/Common.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

// The nine rows.

namespace {

constexpr Column kRowColumns[] = {
    {"blockSize", kColumnHeadings[0], kEverywhere, true},
    {"startIp", kColumnHeadings[1]},
    {"endIp", kColumnHeadings[2]},
    {"subnetMask", kColumnHeadings[3]},
    {"broadcastIp", kColumnHeadings[4]},
    {"prefixLength", "Prefix", kInJson, true},
    {"cidr", "CIDR", kInJson},
};
constexpr Column kRowCidrColumns[] = {
    kRowColumns[0],
    kRowColumns[1],
    kRowColumns[2],
    kRowColumns[3],
    kRowColumns[4],
    {"prefixLength", "Prefix", kEverywhere, true},
    {"cidr", "CIDR", kEverywhere},
};
constexpr Layout kRowsLayout{"rows", "nothing", {}, "rows", kRowColumns, TableStyle::Columns};
constexpr Layout kRowsCidrLayout{"rows", "nothing",       {},
                                 "rows", kRowCidrColumns, TableStyle::Columns};

}  // namespace

const Layout& RowsProducer::layout() const {
    return cidrColumns_ ? kRowsCidrLayout : kRowsLayout;
}

Record RowsProducer::Make(std::string_view input,
                          const std::variant<Nothing, ConversionError, Blocks>& outcome) {
    Record record;
    record.input = input;
    if (std::holds_alternative<Nothing>(outcome)) {
        record.outcome = Record::Outcome::Nothing;
        return record;
    }
    if (const auto* error = std::get_if<ConversionError>(&outcome))
        return ErrorRecord(input, MessageOf(*error), message_);
    blocks_ = &std::get<Blocks>(outcome);
    // The rows' numbers are known; only their prefix must be read, once: a
    // row is a real block where the prefix and its start make an address.
    realPrefix_ = false;
    if (blocks_->Prefix.size() <= 12) {  // "255.255.255." at most
        const auto address = ParseIpAddress(blocks_->Prefix + "0");
        if (address && !address->v6) {
            std::array<char, kLongestAddress> text{};
            prefixSize_ = WriteIpAddress(*address, text.data()) - 1;  // less the "0"
            std::memcpy(prefix_.data(), text.data(), prefixSize_);
            realPrefix_ = true;
        }
    }
    record.items = {kBlockCount, this, &GetRow};
    return record;
}

void RowsProducer::GetRow(void* context, std::size_t i, Cell* cells) {
    auto& self = *static_cast<RowsProducer*>(context);
    const Blocks& blocks = *self.blocks_;
    const Block& block = blocks.Of[i];
    cells[0] = Cell::Text(BlockSizeText(i));
    cells[1] = Cell::Typed(blocks.Prefix, block.Start);
    cells[2] = Cell::Typed(blocks.Prefix, block.End);
    cells[3] = Cell::Text(SubnetMaskText(i));
    cells[4] = Cell::Typed(blocks.Prefix, block.End);
    // Each on its own: a chained assignment copies the first through memory,
    // and reading back what was just stored in pieces stalls.
    cells[5] = Cell{};
    cells[6] = Cell{};
    if (!self.realPrefix_ || block.Start < 0 || block.Start > 255) return;
    const auto length = static_cast<int>(32 - i);
    char* end = self.cidr_.data();
    std::memcpy(end, self.prefix_.data(), self.prefixSize_);
    end += self.prefixSize_;
    end = PutSmallDecimal(end, static_cast<unsigned>(block.Start));
    *end++ = '/';
    end = PutSmallDecimal(end, static_cast<unsigned>(length));
    cells[5] = Cell::Number(length);
    cells[6] = Cell::Text({self.cidr_.data(), static_cast<std::size_t>(end - self.cidr_.data())});
}

namespace {

// The rows are IPv4's alone: a text another mode answers is named with it.
class RowsMode final : public Mode {
public:
    explicit RowsMode(const Options& options) : rows_(options.cidr) {}

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        const auto outcome = ComputeBlocks(text);
        sink.Write(rows_.layout(), rows_.Make(text, outcome), origin);
        // (A loop: find_first_of calls memchr on the set for every byte.)
        const auto marks = [](char c) {
            return c == '/' || c == '-' || c == ':' || c == ' ' || c == '\t';
        };
        if (!std::any_of(text.begin(), text.end(), marks)) return;
        if (std::holds_alternative<CidrBlock>(ParseCidrBlock(text))) {
            sink.Remark(origin, Quote(text) + " is a block: --block answers it.");
        } else if (std::holds_alternative<AddressRange>(ParseRange(text))) {
            sink.Remark(origin, Quote(text) + " is a range: --range answers it.");
        } else if (const auto address = ParseIpAddress(text); address && address->v6) {
            sink.Remark(origin, Join({Quote(text), " is an IPv6 address: --block answers it as '",
                                      text, "/128'."}));
        }
    }

private:
    static std::string Quote(std::string_view text) { return Join({"'", text, "'"}); }

    RowsProducer rows_;
};

}  // namespace

std::unique_ptr<Mode> MakeRowsMode(const Options& options) {
    return std::make_unique<RowsMode>(options);
}

}  // namespace ipblocks::cli
