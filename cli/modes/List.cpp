// SPDX-License-Identifier: MIT
#include "modes/List.h"

#include <cstring>
#include <memory>
#include <utility>

#include "Options.h"
#include "modes/Aggregate.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

// --list.

namespace {

constexpr Column kListColumns[] = {{"address", "Address"}};
// One address a line and no blank line between inputs: what a listing is
// piped into reads addresses, not tables.
constexpr Layout kListLayout{"list",       "nothing",         {},    "addresses",
                             kListColumns, TableStyle::Lines, false, true};

constexpr Column kRangesFields[] = {
    {"", "Range", kInTable},
    {"first", "", kInJson | kInTsv},
    {"last", "", kInJson | kInTsv},
};
constexpr Layout kRangesLayout{"", "nothing",         kRangesFields, {},
                               {}, TableStyle::Lines, false,         false};

}  // namespace

const Layout& ListProducer::layout() {
    return kListLayout;
}

Record ListProducer::Make(std::string_view input) {
    Record record;
    record.input = input;
    IpAddress first, last;
    std::string_view zone;
    std::string message;
    const std::string_view text = Trimmed(input);
    if (!ReadSpan(text, first, last, zone, message))
        return ErrorRecord(input, std::move(message), message_);
    const auto count = CountAddresses(first, last);
    if (!count || *count > kMostListed) {
        return ErrorRecord(
            input,
            Join({"listing ", text, " makes ", DecimalAddressCount(first, last),
                  " addresses, more than the ", std::to_string(kMostListed), " this tool writes"}),
            message_);
    }
    walk_ = AddressWalk(first, last);
    next_ = 0;
    zone_ = zone;
    record.items = {static_cast<std::size_t>(*count), this,
                    zone.empty() ? &GetAddress : &GetZonedAddress};
    return record;
}

std::string_view ListProducer::Next(std::size_t i) {
    // The writers ask for the items in order; any other is sought.
    if (i != next_) walk_.Seek(i);
    next_ = i + 1;
    return walk_.Next();
}

void ListProducer::GetAddress(void* context, std::size_t i, Cell* cells) {
    cells[0] = Cell::Text(static_cast<ListProducer*>(context)->Next(i));
}

void ListProducer::GetZonedAddress(void* context, std::size_t i, Cell* cells) {
    auto& self = *static_cast<ListProducer*>(context);
    const std::string_view address = self.Next(i);
    char* text = self.zoned_.data();
    std::memcpy(text, address.data(), address.size());
    text[address.size()] = '%';
    std::memcpy(text + address.size() + 1, self.zone_.data(), self.zone_.size());
    cells[0] = Cell::Text({text, address.size() + 1 + self.zone_.size()}, true);
}

const Layout& RangesProducer::layout() {
    return kRangesLayout;
}

Record RangesProducer::Make(const IpAddress& first, const IpAddress& last, std::string_view zone) {
    first_.Set(first, zone);
    last_.Set(last, zone);
    range_ = Join({first_.cell().text, " - ", last_.cell().text});
    cells_ = {Cell::Text(range_, !zone.empty()), first_.cell(), last_.cell()};
    Record record;
    record.fields = cells_;
    return record;
}

namespace {

// Typed unquoted, "10.0.0.1 - 10.0.0.9" is one range, as --range reads it:
// the lone "-" between two addresses is no standard input there.
std::size_t JoinRange(const std::string_view* rest, std::size_t count, std::string& text) {
    text = rest[0];
    if (text == "-" || count < 3 || rest[1] != "-") return 1;
    text = Join({text, " - ", rest[2]});
    return 3;
}

class ListMode final : public Mode {
public:
    std::size_t JoinArguments(const std::string_view* rest, std::size_t count,
                              std::string& text) const override {
        return JoinRange(rest, count, text);
    }

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        sink.Write(ListProducer::layout(), list_.Make(text), origin);
    }

private:
    ListProducer list_;
};

// The ranges come at the end: the union is known when all is read.
class RangesMode final : public Mode {
public:
    std::size_t JoinArguments(const std::string_view* rest, std::size_t count,
                              std::string& text) const override {
        return JoinRange(rest, count, text);
    }

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        if (aggregator_.Add(text, message_)) return;
        sink.Write(RangesProducer::layout(), ErrorRecord(text, std::move(message_), held_), origin);
    }

    void End(Sink& sink) override {
        aggregator_.ForEachRange(
            [&](const IpAddress& first, const IpAddress& last, std::string_view zone) {
                sink.Write(RangesProducer::layout(), ranges_.Make(first, last, zone), {"range", 0});
            });
    }

private:
    Aggregator aggregator_;
    RangesProducer ranges_;
    std::string message_, held_;
};

}  // namespace

std::unique_ptr<Mode> MakeListMode(const Options& options) {
    if (options.ranges) return std::make_unique<RangesMode>();
    return std::make_unique<ListMode>();
}

}  // namespace ipblocks::cli
