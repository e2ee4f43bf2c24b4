// SPDX-License-Identifier: MIT
// --except LIST and --common LIST: the input's union, as --aggregate makes
// it, less LIST's or within it: one mode, told its operation by its maker.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "BlockList.h"
#include "Options.h"
#include "modes/Aggregate.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

namespace {

class SetAlgebraMode final : public Mode {
public:
    using Operation = void (ZonedSet::*)(const ZonedSet&);
    SetAlgebraMode(const Options& options, std::string_view option, Operation operation)
        : options_(options), option_(option), operation_(operation) {}

    // LIST is read whole before the input, as --in reads it.
    bool Start(std::string& message) override {
        return ReadSpanList(
            options_.inList, option_,
            [this](const IpAddress& first, const IpAddress& last, std::string_view zone) {
                list_.Add(first, last, zone);
            },
            message);
    }

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        if (aggregator_.Add(text, message_)) return;
        sink.Write(Aggregator::layout(), ErrorRecord(text, std::move(message_), held_), origin);
    }

    void End(Sink& sink) override {
        (aggregator_.set().*operation_)(list_);
        WriteSet(aggregator_, options_.count, sink);
    }

private:
    const Options& options_;
    std::string_view option_;
    Operation operation_;
    ZonedSet list_;
    Aggregator aggregator_;
    std::string message_, held_;
};

}  // namespace

std::unique_ptr<Mode> MakeExceptMode(const Options& options) {
    return std::make_unique<SetAlgebraMode>(options, "--except", &ZonedSet::Subtract);
}

std::unique_ptr<Mode> MakeCommonMode(const Options& options) {
    return std::make_unique<SetAlgebraMode>(options, "--common", &ZonedSet::Intersect);
}

}  // namespace ipblocks::cli
