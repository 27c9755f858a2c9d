// The engine's speed: the plain loop, the reference every result is checked against, and the
// fast run, side by side in one process on the chain the window starts with (39 transitions
// per experiment on average). Each iteration starts from a fresh generator.
#include "DefaultChain.h"
#include "Experiments.h"
#include "Random.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

template <long double (*Run)(const TMatrix&, int32_t, int32_t)>
void Measure(benchmark::State& state) {
    const TMatrix chain = DefaultChain();
    const auto count = static_cast<int32_t>(state.range(0));
    double transitions = 0;
    for (auto _ : state) {
        GeneratorSeed = 0;
        const long double mean = Run(chain, 4, count);
        benchmark::DoNotOptimize(mean);
        transitions += static_cast<double>(mean * count);
    }
    state.counters["transitions/s"] = benchmark::Counter(transitions, benchmark::Counter::kIsRate);
    state.counters["transitions"] = benchmark::Counter(transitions / state.iterations());
}

long double Plain(const TMatrix& matrix, int32_t size, int32_t count) {
    return RunExperimentsPlain(matrix, size, count);
}

long double Fast(const TMatrix& matrix, int32_t size, int32_t count) {
    return RunExperiments(matrix, size, count);
}

// As the window runs it: noting every experiment's length for the interval and the chart.
long double FastWithLengths(const TMatrix& matrix, int32_t size, int32_t count) {
    RunStatistics statistics;
    return RunExperiments(matrix, size, count, {}, &statistics);
}

} // namespace

BENCHMARK(Measure<Plain>)
    ->Name("Plain")
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Measure<Fast>)
    ->Name("Fast")
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Measure<FastWithLengths>)
    ->Name("FastWithLengths")
    ->Arg(100000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The largest count a user can type: about 8.4·10^10 transitions.
BENCHMARK(Measure<Fast>)
    ->Name("Fast")
    ->Arg(2147483647)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(Measure<FastWithLengths>)
    ->Name("FastWithLengths")
    ->Arg(2147483647)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
