// SPDX-License-Identifier: MIT
#include "modes/Aggregate.h"

#include <memory>
#include <utility>

#include "Options.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

void ZonedSet::Add(const IpAddress& first, const IpAddress& last, std::string_view zone) {
    if (zone.empty()) {
        plain_.Add(first, last);
        return;
    }
    auto set = zones_.find(zone);
    if (set == zones_.end()) set = zones_.emplace(zone, RangeSet{}).first;
    set->second.Add(first, last);
}

// --aggregate.

namespace {

constexpr Column kAggregateFields[] = {
    {"cidr", "Block"},
    {"network", "", kInJson},
    {"prefixLength", "", kInJson},
};
constexpr Layout kAggregateLayout{"",    "nothing", kAggregateFields, {}, {}, TableStyle::Lines,
                                  false, false};

}  // namespace

const Layout& Aggregator::layout() {
    return kAggregateLayout;
}

bool Aggregator::Add(std::string_view text, std::string& message) {
    text = Trimmed(text);
    if (text.empty()) return true;
    IpAddress first, last;
    std::string_view zone;
    if (!ReadSpan(text, first, last, zone, message)) return false;
    set_.Add(first, last, zone);
    return true;
}

Record Aggregator::Make(const CidrBlock& block, std::string_view zone) {
    network_.Set(block.address, zone);
    cells_ = {zone.empty() ? Cell::Text({cidr_.data(), WriteCidr(block, cidr_.data())})
                           : Cell::Text({cidr_.data(), WriteCidr(block, zone, cidr_.data())}, true),
              network_.cell(), Cell::Number(block.prefixLength)};
    Record record;
    record.fields = cells_;
    return record;
}

namespace {

// Each text is merged as it comes; the union is written at the end.
class AggregateMode final : public Mode {
public:
    void Take(std::string_view text, Origin origin, Sink& sink) override {
        if (aggregator_.Add(text, message_)) return;
        sink.Write(Aggregator::layout(), ErrorRecord(text, std::move(message_), held_), origin);
    }

    void End(Sink& sink) override {
        aggregator_.Finish([&](const Record& record) {
            sink.Write(Aggregator::layout(), record, {"block", 0});
        });
    }

private:
    Aggregator aggregator_;
    std::string message_, held_;
};

}  // namespace

std::unique_ptr<Mode> MakeAggregateMode(const Options&) {
    return std::make_unique<AggregateMode>();
}

}  // namespace ipblocks::cli
