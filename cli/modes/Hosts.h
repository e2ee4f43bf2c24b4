// SPDX-License-Identifier: MIT
#pragma once

// --hosts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "HostPlan.h"
#include "Record.h"
#include "modes/Block.h"
#include "modes/Common.h"

namespace ipblocks::cli {

// --hosts COUNTS: a block cut into the smallest subnet for each count
// (HostPlan.h), each written as --block describes it after its count of
// hosts, then what is left of the block, the same way without a count.
class HostsProducer {
public:
    explicit HostsProducer(std::vector<std::uint64_t> counts) : counts_(std::move(counts)) {}
    [[nodiscard]] static const Layout& subnetLayout();
    [[nodiscard]] static const Layout& leftoverLayout();
    // Calls write(layout, record) for each subnet of the block `input`, then
    // for each block left over; or once with the error record.
    template <class Write>
    void Plan(std::string_view input, Write&& write);

private:
    [[nodiscard]] bool Make(std::string_view input, std::string& message);
    [[nodiscard]] Record Describe(std::string_view input, const CidrBlock& block,
                                  const std::uint64_t* hosts);

    std::vector<std::uint64_t> counts_;
    HostPlan plan_;
    std::string_view zone_;  // in the input
    BlockProducer block_;
    std::array<char, kLongestZonedCidr> text_{};
    std::array<Cell, 14> cells_{};
    std::string hosts_, message_;
};

template <class Write>
void HostsProducer::Plan(std::string_view input, Write&& write) {
    std::string message;
    if (!Make(input, message)) {
        write(subnetLayout(), ErrorRecord(input, std::move(message), message_));
        return;
    }
    for (const PlannedSubnet& subnet : plan_.subnets)
        write(subnetLayout(), Describe(input, subnet.block, &subnet.hosts));
    for (const CidrBlock& block : plan_.leftover)
        write(leftoverLayout(), Describe(input, block, nullptr));
}

}  // namespace ipblocks::cli
