// The window's run on chains of every kind users bring, against the plain loop, in one
// process: at 10^5 and 10^7 experiments, the largest count, and the exact law the window
// computes after a run. Each chain is named; a plain loop that would take more than about a
// minute, by the pace of 100 experiments, is not run.
#include "DefaultChain.h"
#include "ExactLaw.h"
#include "Experiments.h"
#include "LengthBins.h"
#include "Random.h"
#include "RunStatistics.h"
#include "TextbookChains.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

struct NamedChain {
    std::string name;
    TMatrix matrix;
};

// 200 states, every entry of a row random, the end taken with 0,03.
TMatrix Dense200() {
    std::mt19937_64 random(200);
    std::uniform_real_distribution<double> uniform(0.01, 1);
    TMatrix chain(200, std::vector<double>(200, 0.0));
    for (int state = 0; state < 199; ++state) {
        double sum = 0;
        for (int column = 0; column < 199; ++column)
            sum += chain[state][column] = uniform(random);
        for (int column = 0; column < 199; ++column)
            chain[state][column] *= 0.97 / sum;
        chain[state][199] = 0.03;
    }
    chain[199][199] = 1;
    return chain;
}

// 200 states whose rows halve from entry to entry: most thresholds crowd into the first
// few of a row's buckets.
TMatrix Crowded200() {
    TMatrix chain(200, std::vector<double>(200, 0.0));
    for (int state = 0; state < 199; ++state) {
        double left = 0.97;
        for (int k = 0; k < 198; ++k) {
            const int column = (state + 1 + k) % 199;
            chain[state][column] = left / 2;
            left /= 2;
        }
        chain[state][(state + 199) % 199] += left;
        chain[state][199] = 0.03;
    }
    chain[199][199] = 1;
    return chain;
}

// A walk on 0 … 29 that drifts away from the end: 0,6 down, 0,4 up, kept in place at 0.
TMatrix Drift29() {
    TMatrix chain(30, std::vector<double>(30, 0.0));
    chain[0][0] = 0.6;
    chain[0][1] = 0.4;
    for (int state = 1; state < 29; ++state) {
        chain[state][state - 1] = 0.6;
        chain[state][state + 1] = 0.4;
    }
    chain[29][29] = 1;
    return chain;
}

std::vector<NamedChain> Chains() {
    std::vector<NamedChain> chains = {
        {"default", DefaultChain()},
        {"coin", Coin()},
        {"ruin", GamblersRuin()},
        {"drunkard", DrunkardsWalk()},
    };
    for (int classes = 2; classes <= 7; ++classes)
        chains.push_back({"cycle-" + std::to_string(classes), CyclicChain(classes, 1)});
    chains.push_back({"cycle-3x2", CyclicChain(3, 2)});
    chains.push_back({"cycle-3x66", CyclicChain(3, 66)});
    chains.push_back({"dense-200", Dense200()});
    chains.push_back({"crowded-200", Crowded200()});
    chains.push_back({"drift-29", Drift29()});
    // A fair walk on 200 states, kept in place at its first with 0,5: about 4·10^4 transitions an
    // experiment, with a long tail (its 99.9th percentile near 2.5·10^5).
    chains.push_back({"walk-200", FairWalk(200)});
    // Chains that once cost far more than their size and mean explain, each beside the chain
    // like it.
    for (const int states : {30, 50, 100, 200})
        chains.push_back({"reflect-" + std::to_string(states), ReflectingWalk(states, 0)});
    chains.push_back({"stay-200", ReflectingWalk(200, 0.01)});
    // Rings of 16 and 17 states with the end: the first the last that the registers hold.
    chains.push_back({"cycle-15", CyclicChain(15, 1)});
    chains.push_back({"cycle-16", CyclicChain(16, 1)});
    chains.push_back({"default+13-unreachable", WithUnreachableStates(DefaultChain(), 13)});
    for (const int endings : {1, 2, 3, 4})
        chains.push_back(
            {"ring-6-endings-" + std::to_string(endings), RingWithEndings(6, endings)});
    return chains;
}

constexpr double LongestPlainRun = 60; // seconds

// The machine runs other work beside the benchmark: of three repetitions, the best is the
// one it disturbed least (run with --benchmark_enable_random_interleaving=true, the
// repetitions of the plain loop and of the window's run take turns).
void BestOfThree(benchmark::internal::Benchmark* benchmark) {
    benchmark->Repetitions(3)
        ->ComputeStatistics("best",
                            [](const std::vector<double>& times) {
                                return *std::min_element(times.begin(), times.end());
                            })
        ->DisplayAggregatesOnly(true);
}

// How long the plain loop would take for `count` experiments, from a run of 100.
double PlainSeconds(const TMatrix& chain, int32_t count) {
    GeneratorSeed = 0;
    const auto start = std::chrono::steady_clock::now();
    RunExperimentsPlain(chain, static_cast<int32_t>(chain.size()), 100);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    return taken.count() * count / 100;
}

// The window's run, with the longest wait between two reports of progress (the dialog's
// moves) from the first report on.
void WindowRun(benchmark::State& state, const TMatrix& chain, int32_t count) {
    using Clock = std::chrono::steady_clock;
    double transitions = 0;
    double longestWait = 0;
    for (auto _ : state) {
        GeneratorSeed = 0;
        RunStatistics statistics;
        std::optional<Clock::time_point> last;
        const RunProgress progress = [&](double) {
            const Clock::time_point now = Clock::now();
            if (last)
                longestWait =
                    std::max(longestWait, std::chrono::duration<double>(now - *last).count());
            last = now;
            return true;
        };
        const long double mean =
            RunExperiments(chain, static_cast<int32_t>(chain.size()), count, progress, &statistics);
        transitions += static_cast<double>(mean * count);
    }
    state.counters["transitions/s"] = benchmark::Counter(transitions, benchmark::Counter::kIsRate);
    state.counters["longest wait (s)"] = longestWait;
}

void PlainRun(benchmark::State& state, const TMatrix& chain, int32_t count) {
    for (auto _ : state) {
        GeneratorSeed = 0;
        benchmark::DoNotOptimize(
            RunExperimentsPlain(chain, static_cast<int32_t>(chain.size()), count));
    }
}

// What the window computes after a run: the law's moments and the distribution up to its
// 99.9th percentile, within the window's budget, in the histogram's bins.
void ExactLawRun(benchmark::State& state, const TMatrix& chain) {
    const auto size = static_cast<int32_t>(chain.size());
    LengthLaw law;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExactStepLaw(chain, size));
        law = ExactLengthLaw(chain, size, 0.999L, WindowLengthLawOperations);
        benchmark::DoNotOptimize(LengthBins(RunStatistics{}, law));
    }
    state.counters["steps"] = static_cast<double>(law.survival.size() - 1);
    state.counters["settled"] = law.lag != 0;
    state.counters["99.9%"] = static_cast<double>(law.coveredBy);
}

} // namespace

int main(int argc, char** argv) {
    static const std::vector<NamedChain> chains = Chains();
    for (const NamedChain& chain : chains) {
        for (const int32_t count : {100000, 10000000}) {
            if (PlainSeconds(chain.matrix, count) <= LongestPlainRun)
                benchmark::RegisterBenchmark(
                    (chain.name + "/plain/" + std::to_string(count)).c_str(),
                    [&chain, count](benchmark::State& state) {
                        PlainRun(state, chain.matrix, count);
                    })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->Apply(BestOfThree);
            benchmark::RegisterBenchmark(
                (chain.name + "/window/" + std::to_string(count)).c_str(),
                [&chain, count](benchmark::State& state) { WindowRun(state, chain.matrix, count); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(count > 100000 ? 1 : 10)
                ->Apply(BestOfThree);
        }
        benchmark::RegisterBenchmark(
            (chain.name + "/window/2147483647").c_str(),
            [&chain](benchmark::State& state) { WindowRun(state, chain.matrix, INT32_MAX); })
            ->Unit(benchmark::kSecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark(
            (chain.name + "/exact").c_str(),
            [&chain](benchmark::State& state) { ExactLawRun(state, chain.matrix); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
