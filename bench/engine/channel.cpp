// Throughput of the unbounded channel: one consumer draining messages sent
// by one or more producer threads, and the single-thread cost of a send and
// a receive.
#include "engine/task/channel.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int messages_per_round = 100000;

void BM_ChannelAcrossThreads(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    const int per_producer = messages_per_round / producers;
    for (auto _ : state) {
        auto [tx, rx] = engine::channel<std::uint64_t>();
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([tx, per_producer] {
                for (int i = 0; i < per_producer; ++i) tx.send(static_cast<std::uint64_t>(i));
            });
        }
        { auto gone = std::move(tx); }
        std::uint64_t sum = 0;
        while (auto message = rx.recv()) sum += *message;
        for (auto& t : threads) t.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * per_producer * producers);
}
BENCHMARK(BM_ChannelAcrossThreads)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the frame pays per message: a send and a try_recv on one thread.
void BM_ChannelSendTryRecv(benchmark::State& state) {
    auto [tx, rx] = engine::channel<std::uint64_t>();
    std::uint64_t i = 0;
    for (auto _ : state) {
        tx.send(i++);
        benchmark::DoNotOptimize(rx.try_recv());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChannelSendTryRecv);

}  // namespace
