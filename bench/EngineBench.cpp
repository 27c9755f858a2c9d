#include "DefaultChain.h"
#include "Experiments.h"
#include "Random.h"

#include <benchmark/benchmark.h>

// Transitions per second of a whole run on the chain the window starts with, 39 transitions
// per experiment on average. Each iteration starts from a fresh generator.
static void RunExperimentsOnDefaultChain(benchmark::State& state) {
    const TMatrix chain = DefaultChain();
    const auto count = static_cast<int32_t>(state.range(0));
    double transitions = 0;
    for (auto _ : state) {
        GeneratorSeed = 0;
        const long double mean = RunExperiments(chain, 4, count);
        benchmark::DoNotOptimize(mean);
        transitions += static_cast<double>(mean * count);
    }
    state.counters["transitions/s"] = benchmark::Counter(transitions, benchmark::Counter::kIsRate);
}
BENCHMARK(RunExperimentsOnDefaultChain)->Arg(1000000)->Unit(benchmark::kMillisecond);
