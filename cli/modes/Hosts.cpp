// SPDX-License-Identifier: MIT
#include "modes/Hosts.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Options.h"
#include "modes/Mode.h"

namespace ipblocks::cli {

// --hosts.

namespace {

// The count first, then --block's fields. The count is decimal text, as
// --block's count of addresses is (an IPv6 count may pass 2^63); a block
// left over has none in JSON and TSV, and says so in the table.
std::vector<Column> HostsFields() {
    std::vector<Column> fields = {{"hosts", "", kInJson | kInTsv}, {"", "Hosts", kInTable}};
    const auto& block = BlockProducer::layout().fields;
    fields.insert(fields.end(), block.begin(), block.end());
    return fields;
}

Layout HostsLayout(std::string_view outcome) {
    static const std::vector<Column> fields = HostsFields();
    Layout layout = BlockProducer::layout();
    layout.outcome = outcome;
    layout.fields = fields;
    layout.tsvInput = true;  // the block planned, as --split's rows begin
    return layout;
}

}  // namespace

const Layout& HostsProducer::subnetLayout() {
    static const Layout layout = HostsLayout("subnet");
    return layout;
}

const Layout& HostsProducer::leftoverLayout() {
    static const Layout layout = HostsLayout("leftover");
    return layout;
}

bool HostsProducer::Make(std::string_view input, std::string& message) {
    const auto parsed = ParseZonedBlock(input);
    if (const auto* error = std::get_if<CidrError>(&parsed)) {
        message = error->message;
        return false;
    }
    zone_ = std::get<ZonedBlock>(parsed).zone;
    auto plan = PlanSubnets(std::get<ZonedBlock>(parsed).block, counts_);
    if (auto* error = std::get_if<CidrError>(&plan)) {
        message = std::move(error->message);
        return false;
    }
    plan_ = std::move(std::get<HostPlan>(plan));
    return true;
}

Record HostsProducer::Describe(std::string_view input, const CidrBlock& block,
                               const std::uint64_t* hosts) {
    // --block's record of the subnet, read back from its text: one
    // description of a block for both modes.
    const std::size_t size = WriteCidr(block, zone_, text_.data());
    Record described = block_.Make({text_.data(), size});
    hosts_ = hosts ? std::to_string(*hosts) : "none, left over";
    cells_[0] = hosts ? Cell::Text(hosts_) : Cell{};
    cells_[1] = Cell::Text(hosts_);
    std::copy(described.fields.begin(), described.fields.end(), cells_.begin() + 2);
    Record record;
    record.input = input;
    record.fields = cells_;
    return record;
}

namespace {

class HostsMode final : public Mode {
public:
    explicit HostsMode(std::string_view counts) : counts_(counts) {}

    bool Start(std::string& message) override {
        auto counts = ParseHostCounts(counts_);
        if (auto* error = std::get_if<CidrError>(&counts)) {
            message = Join({"--hosts: ", error->message});
            return false;
        }
        hosts_ = HostsProducer(std::move(std::get<std::vector<std::uint64_t>>(counts)));
        return true;
    }

    void Take(std::string_view text, Origin origin, Sink& sink) override {
        hosts_.Plan(text, [&](const Layout& layout, const Record& record) {
            sink.Write(layout, record, origin);
        });
    }

private:
    std::string_view counts_;  // in the options
    HostsProducer hosts_{{}};
};

}  // namespace

std::unique_ptr<Mode> MakeHostsMode(const Options& options) {
    return std::make_unique<HostsMode>(options.hostCounts);
}

}  // namespace ipblocks::cli
