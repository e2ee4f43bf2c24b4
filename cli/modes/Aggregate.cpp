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

void ZonedSet::Subtract(const ZonedSet& other) {
    plain_.Subtract(other.plain_);
    for (auto& [zone, set] : zones_) {
        set.Subtract(other.plain_);
        if (const auto same = other.zones_.find(zone); same != other.zones_.end())
            set.Subtract(same->second);
    }
}

void ZonedSet::Intersect(const ZonedSet& other) {
    plain_.Intersect(other.plain_);
    for (auto& [zone, set] : zones_) {
        RangeSet kept = set;
        kept.Intersect(other.plain_);
        if (const auto same = other.zones_.find(zone); same != other.zones_.end()) {
            set.Intersect(same->second);
            kept.Add(set);
        }
        set = std::move(kept);
    }
}

AddressCount ZonedSet::Count(bool v6) const {
    AddressCount count = plain_.Count(v6);
    if (v6) {
        for (const auto& [zone, set] : zones_) count += set.Count(true);
    }
    return count;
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

// --count.

namespace {

constexpr Column kCountFields[] = {
    {"ipv4", "IPv4"},
    {"ipv6", "IPv6"},
    {"total", "Total"},
};
constexpr Layout kCountLayout{"",    "nothing", kCountFields, {}, {}, TableStyle::Labelled,
                              false, false};

}  // namespace

const Layout& CountProducer::layout() {
    return kCountLayout;
}

Record CountProducer::Make(const ZonedSet& set) {
    const AddressCount ipv4 = set.Count(false);
    AddressCount total = set.Count(true);
    ipv6_ = FormatDecimal(total);
    total += ipv4;
    ipv4_ = FormatDecimal(ipv4);
    total_ = FormatDecimal(total);
    cells_ = {Cell::Text(ipv4_), Cell::Text(ipv6_), Cell::Text(total_)};
    Record record;
    record.fields = cells_;
    return record;
}

void WriteSet(Aggregator& aggregator, bool count, Sink& sink) {
    if (count) {
        CountProducer counter;
        sink.Write(CountProducer::layout(), counter.Make(aggregator.set()), {"count", 0});
        return;
    }
    aggregator.Finish([&](const Record& record) {
        sink.Write(Aggregator::layout(), record, {"block", 0});
    });
}

namespace {

// Each text is merged as it comes; the union, or its count, is written at
// the end.
class AggregateMode final : public Mode {
public:
    explicit AggregateMode(bool count) : count_(count) {}

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        if (aggregator_.Add(text, message_)) return;
        sink.Write(Aggregator::layout(), ErrorRecord(text, std::move(message_), held_), origin);
    }

    void End(Sink& sink) override { WriteSet(aggregator_, count_, sink); }

private:
    bool count_;
    Aggregator aggregator_;
    std::string message_, held_;
};

}  // namespace

std::unique_ptr<Mode> MakeAggregateMode(const Options& options) {
    return std::make_unique<AggregateMode>(options.count);
}

}  // namespace ipblocks::cli
