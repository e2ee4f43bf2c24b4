// SPDX-License-Identifier: MIT
#include "modes/Range.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "Options.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

// --range.

namespace {

constexpr Column kRangeColumns[] = {{"block", "Block"}};
constexpr Layout kRangeLayout{"range",       "nothing",         {},   "blocks",
                              kRangeColumns, TableStyle::Lines, true, true};

}  // namespace

const Layout& RangeProducer::layout() {
    return kRangeLayout;
}

Record RangeProducer::Make(std::string_view input) {
    Record record;
    record.input = input;
    auto range = ParseRange(input);
    if (auto* error = std::get_if<CidrError>(&range)) {
        if (!HasAddressBesideADash(input))
            error->message =
                Join({"no range in ", QuotedText(Trimmed(input)), ": give FIRST-LAST"});
        return ErrorRecord(input, std::move(error->message), message_);
    }
    const AddressRange& covered = std::get<AddressRange>(range);
    zone_ = covered.zone;
    blocks_ = CoverAddresses(covered.first, covered.last);
    record.items = {blocks_.size(), this, zone_.empty() ? &GetBlock : &GetZonedBlock};
    return record;
}

void RangeProducer::GetBlock(void* context, std::size_t i, Cell* cells) {
    auto& self = *static_cast<RangeProducer*>(context);
    cells[0] = Cell::Text({self.text_.data(), WriteCidr(self.blocks_[i], self.text_.data())});
}

void RangeProducer::GetZonedBlock(void* context, std::size_t i, Cell* cells) {
    auto& self = *static_cast<RangeProducer*>(context);
    cells[0] = Cell::Text(
        {self.text_.data(), WriteCidr(self.blocks_[i], self.zone_, self.text_.data())}, true);
}

namespace {

class RangeMode final : public Mode {
public:
    // "10.0.0.0 - 10.0.0.255", typed unquoted, is one range: the lone "-"
    // between two addresses is no standard input there.
    std::size_t JoinArguments(const std::string_view* rest, std::size_t count,
                              std::string& text) const override {
        text = rest[0];
        if (text == "-" || count < 3 || rest[1] != "-") return 1;
        text = Join({text, " - ", rest[2]});
        return 3;
    }

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        sink.Write(RangeProducer::layout(), range_.Make(text), origin);
    }

private:
    RangeProducer range_;
};

}  // namespace

std::unique_ptr<Mode> MakeRangeMode(const Options&) {
    return std::make_unique<RangeMode>();
}

}  // namespace ipblocks::cli
