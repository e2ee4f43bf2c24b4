// SPDX-License-Identifier: MIT
#pragma once

// --split N: the producer of its records (Split.cpp holds the mode).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Cidr.h"
#include "Record.h"

namespace ipblocks::cli {

// --split N: a block's subnets of prefix length N, made one at a time.
inline constexpr std::uint64_t kMostSubnets = std::uint64_t{1} << 20;
class SplitProducer {
public:
    explicit SplitProducer(int prefixLength) : prefixLength_(prefixLength) {}
    [[nodiscard]] static const Layout& layout();
    [[nodiscard]] Record Make(std::string_view input);

private:
    static void GetSubnet(void* context, std::size_t i, Cell* cells);

    int prefixLength_;
    CidrBlock block_{};
    std::array<char, kLongestAddress + 4> text_{};
    std::string message_;
};

}  // namespace ipblocks::cli
