// SPDX-License-Identifier: MIT
#include "modes/Aggregate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "Options.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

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
    if (!first.v6) {
        v4_.push_back(
            {static_cast<std::uint32_t>(first.low), static_cast<std::uint32_t>(last.low)});
        if (v4_.size() >= 2 * std::max<std::size_t>(v4Merged_, 1 << 16)) Compact4();
    } else if (zone.empty()) {
        Add6(v6_, first, last);
    } else {
        auto list = zones_.find(zone);
        if (list == zones_.end()) list = zones_.emplace(zone, Ranges6{}).first;
        Add6(list->second, first, last);
    }
    return true;
}

void Aggregator::Add6(Ranges6& list, const IpAddress& first, const IpAddress& last) {
    list.ranges.push_back({first, last});
    if (list.ranges.size() >= 2 * std::max<std::size_t>(list.merged, 1 << 14)) Compact6(list);
}

void Aggregator::Compact4() {
    std::sort(v4_.begin(), v4_.end(),
              [](const Range4& a, const Range4& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (const Range4& range : v4_) {
        if (kept > 0 && std::uint64_t{range.first} <= std::uint64_t{v4_[kept - 1].last} + 1) {
            v4_[kept - 1].last = std::max(v4_[kept - 1].last, range.last);
        } else {
            v4_[kept++] = range;
        }
    }
    v4_.resize(kept);
    v4Merged_ = kept;
}

void Aggregator::Compact6(Ranges6& list) {
    auto& ranges = list.ranges;
    std::sort(ranges.begin(), ranges.end(),
              [](const Range6& a, const Range6& b) { return Less(a.first, b.first); });
    std::size_t kept = 0;
    for (const Range6& range : ranges) {
        if (kept > 0 && Touches(ranges[kept - 1].last, range.first)) {
            if (Less(ranges[kept - 1].last, range.last)) ranges[kept - 1].last = range.last;
        } else {
            ranges[kept++] = range;
        }
    }
    ranges.resize(kept);
    list.merged = kept;
}

Record Aggregator::Make(const CidrBlock& block) {
    network_.Set(block.address);
    cells_ = {Cell::Text({cidr_.data(), WriteCidr(block, cidr_.data())}), network_.cell(),
              Cell::Number(block.prefixLength)};
    Record record;
    record.fields = cells_;
    return record;
}

Record Aggregator::Make(const CidrBlock& block, std::string_view zone) {
    network_.Set(block.address, zone);
    cells_ = {Cell::Text({cidr_.data(), WriteCidr(block, zone, cidr_.data())}, true),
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
