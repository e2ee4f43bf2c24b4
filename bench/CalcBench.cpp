// SPDX-License-Identifier: MIT
// Tables per second for the calculation alone, on one core.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "AddressList.h"
#include "BlockTable.h"

namespace {

std::vector<std::string> RandomAddresses(std::size_t count) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> octet(0, 255);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        texts.push_back(std::to_string(octet(random)) + "." + std::to_string(octet(random)) + "." +
                        std::to_string(octet(random)) + "." + std::to_string(octet(random)));
    }
    return texts;
}

void BM_BuildBlockTable(benchmark::State& state) {
    const std::vector<std::string> texts = RandomAddresses(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ipblocks::BuildBlockTable(texts[i++ & 4095]));
    }
    state.counters["tables/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildBlockTable);

void BM_BuildBlockTable_ConversionError(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ipblocks::BuildBlockTable("192.168.1.x"));
    state.counters["tables/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildBlockTable_ConversionError);

// --list's texts: a walk over all of 10.0.0.0/8, or as far into an IPv6 /64
// as the time allows.
void BM_AddressWalk(benchmark::State& state, const char* first, const char* last) {
    const auto from = ipblocks::ParseIpAddress(first);
    const auto to = ipblocks::ParseIpAddress(last);
    ipblocks::AddressWalk walk(*from, *to);
    for (auto _ : state) {
        if (walk.Done()) walk.Seek(0);
        benchmark::DoNotOptimize(walk.Next());
    }
    state.counters["addresses/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_AddressWalk, ipv4, "10.0.0.0", "10.255.255.255");
BENCHMARK_CAPTURE(BM_AddressWalk, ipv6, "2001:db8::", "2001:db8::ffff:ffff:ffff:ffff");

}  // namespace

BENCHMARK_MAIN();
