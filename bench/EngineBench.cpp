// The engine's speed: the plain loop, the reference every result is checked against, and the
// fast run, side by side in one process on the chain the window starts with (39 transitions
// per experiment on average), and what several ending states cost the run the window makes.
// Each iteration starts from a fresh generator. And a walk shown step by step, taken to its
// end at once, and where the experiments are after k steps, computed at once for a large k.
// And every seed drawn by the selecting table from rows full of thresholds, a check too.
#include "ChancesAfterSteps.h"
#include "DefaultChain.h"
#include "DrawPath.h"
#include "Experiments.h"
#include "Random.h"
#include "RegisterTable.h"
#include "StepWalk.h"
#include "TextbookChains.h"
#include "TransitionTable.h"
#include "VectorDraws.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

namespace {

// The default chain with its third state made an ending one: two ending states, 3
// transitions on average.
TMatrix DefaultWithTwoEndings() {
    TMatrix chain = DefaultChain();
    chain[2] = {0, 0, 1, 0};
    return chain;
}

// The drunkard's walk on 0…4 from the middle, its states numbered otherwise than the textbook
// chains' one: ends at either side, 4 transitions on average.
TMatrix DrunkardsWalkNumberedApart() {
    return {{0, 0.5, 0, 0.5, 0},
            {0.5, 0, 0.5, 0, 0},
            {0, 0.5, 0, 0, 0.5},
            {0, 0, 0, 1, 0},
            {0, 0, 0, 0, 1}};
}

// One ending state and as short experiments: a state kept with 0,75, 4 transitions on average.
TMatrix KeptWithThreeQuarters() {
    return {{0.75, 0.25}, {0, 1}};
}

// The coin with its ending split five ways, 0,1 each: as short experiments, 2 transitions on
// average, and more ending states than the lanes count by comparisons.
TMatrix CoinWithFiveEndings() {
    TMatrix chain(6, std::vector<double>(6, 0));
    chain[0] = {0.5, 0.1, 0.1, 0.1, 0.1, 0.1};
    for (int ending = 1; ending < 6; ++ending)
        chain[ending][ending] = 1;
    return chain;
}

template <long double (*Run)(const TMatrix&, int32_t, int32_t), TMatrix (*Chain)() = DefaultChain>
void Measure(benchmark::State& state) {
    const TMatrix chain = Chain();
    const auto count = static_cast<int32_t>(state.range(0));
    double transitions = 0;
    for (auto _ : state) {
        GeneratorSeed = 0;
        const long double mean = Run(chain, static_cast<int32_t>(chain.size()), count);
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

// «До конца» of a walk shown step by step: one experiment of a state kept with 1 − 10^-6,
// 10^6 transitions on average, walked from the seed that gives one of about that length.
// The window's run drawn the way DrawPath names (range 0), noting every length, on the
// default chain (range 2: 0) or on 200 states each joined to every state (1), to set the ways
// against each other; a way the processor lacks or the chain cannot take is reported as the
// benchmark's error, not run another way.
void EachWay(benchmark::State& state) {
    const auto path = static_cast<DrawPath>(state.range(0));
    const auto count = static_cast<int32_t>(state.range(1));
    const TMatrix chain = state.range(2) == 0 ? DefaultChain() : EveryStateToEvery(200, 0.03);
    const auto size = static_cast<int32_t>(chain.size());
    const PreparedChain prepared(chain, size);
    state.SetLabel(DrawPathName(path));
    try {
        RunExperiments(prepared, 1, {}, nullptr, path);
    } catch (const EDrawPathRefused& refused) {
        state.SkipWithError(refused.what());
        return;
    }
    double transitions = 0;
    for (auto _ : state) {
        GeneratorSeed = 0;
        RunStatistics statistics;
        const long double mean = RunExperiments(prepared, count, {}, &statistics, path);
        benchmark::DoNotOptimize(mean);
        transitions += static_cast<double>(mean * count);
    }
    state.counters["transitions/s"] = benchmark::Counter(transitions, benchmark::Counter::kIsRate);
}

void WalkToTheEnd(benchmark::State& state) {
    const TMatrix kept = {{1 - 1e-6, 1e-6}, {0, 1}};
    const ChainPlan plan = CheckChain(kept, 2);
    const auto seed = static_cast<uint32_t>(state.range(0));
    uint64_t steps = 0;
    for (auto _ : state) {
        StepWalk walk(kept, plan, seed);
        walk.ToEnd();
        steps = walk.Steps();
        benchmark::DoNotOptimize(steps);
    }
    state.counters["transitions"] = static_cast<double>(steps);
}

// The slider «Шаг k» moved to its end at once on a dense 200-state chain: every state to
// every other alike and to the end with 0,03 (33 steps on average), k steps from the start.
void ChancesToTheEnd(benchmark::State& state) {
    const TMatrix dense = EveryStateToEvery(200, 0.03);
    const auto k = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        ChancesAfterSteps chances(dense, 200);
        benchmark::DoNotOptimize(chances.At(k).Running());
    }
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
// Several ending states: the window's run also notes where every experiment ended.
BENCHMARK(Measure<FastWithLengths, DefaultWithTwoEndings>)
    ->Name("FastWithLengths/TwoEndings")
    ->Arg(10000000)
    ->Arg(100000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Measure<Fast, DefaultWithTwoEndings>)
    ->Name("Fast/TwoEndings")
    ->Arg(100000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Measure<FastWithLengths, KeptWithThreeQuarters>)
    ->Name("FastWithLengths/OneEndingAsShort")
    ->Arg(10000000)
    ->Arg(100000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Measure<FastWithLengths, DrunkardsWalkNumberedApart>)
    ->Name("FastWithLengths/DrunkardsWalk")
    ->Arg(10000000)
    ->Arg(100000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// What noting the lengths costs where experiments are short: with one ending state (the
// coin), two (the gambler's ruin) and five, each noted and only counted.
BENCHMARK(Measure<Fast, Coin>)
    ->Name("Fast/Coin")
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Measure<FastWithLengths, Coin>)
    ->Name("FastWithLengths/Coin")
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Measure<Fast, GamblersRuin>)
    ->Name("Fast/GamblersRuin")
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Measure<FastWithLengths, GamblersRuin>)
    ->Name("FastWithLengths/GamblersRuin")
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Measure<Fast, CoinWithFiveEndings>)
    ->Name("Fast/FiveEndings")
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Measure<FastWithLengths, CoinWithFiveEndings>)
    ->Name("FastWithLengths/FiveEndings")
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// How many of the 2^32 seeds `next` settles otherwise than the row's thresholds choose, from
// `row` (one ending state): the tally after the draw, as the runs keep it.
template <typename Next> uint64_t SeedsDiffering(const ChainPlan& plan, int row, const Next& next) {
    const std::vector<uint64_t>& thresholds = plan.thresholds[row];
    uint64_t differing = 0;
    int column = 0;
    for (uint64_t seed = 0; seed < GeneratorPeriod; ++seed) {
        while (thresholds[column + 1] <= seed)
            ++column;
        const uint64_t expected =
            plan.ending[column] ? TransitionTable::Tally(0, 1) : TransitionTable::Tally(column, 0);
        differing += next(static_cast<uint32_t>(seed)) != expected;
    }
    return differing;
}

// Every one of the 2^32 seeds drawn by the selecting table from a row full of thresholds,
// against the choice the row's thresholds give, which the row walk's own tests hold at every
// edge: a check as much as a measure, an error where any seed differs. Rows: a random one, a
// halving one (its thresholds crowded into its last buckets), one of tiny entries.
void SelectingTableEverySeed(benchmark::State& state) {
    static const char* const kinds[] = {"random", "mixed", "tiny"};
    const TMatrix chain = ThresholdsEverywhere(kinds[state.range(0)]);
    const auto size = static_cast<int32_t>(chain.size());
    const ChainPlan plan = CheckChain(chain, size);
    const TransitionTable table(size, plan);
    if (!table.Selecting()) {
        state.SkipWithError("these rows are meant for the selecting table");
        return;
    }
    const TransitionTable::Pointers tables = table.Tables();
    const auto row = static_cast<int>(state.range(1));
    const uint64_t from = TransitionTable::Tally(row, 0);
    uint64_t differing = 0;
    for (auto _ : state)
        differing += SeedsDiffering(plan, row, [&](uint32_t seed) {
            return TransitionTable::NextSelecting(tables, from, seed);
        });
    state.counters["seeds differing"] = static_cast<double>(differing);
    if (differing != 0)
        state.SkipWithError("the selecting table differs from the row walk");
}

// The same check of the table small chains keep in vector registers, on the default chain's
// two rows of three choices and on a row of an entry near the generator's resolution.
void RegisterTableEverySeed(benchmark::State& state) {
    const TMatrix chain =
        state.range(0) == 0 ? DefaultChain() : TMatrix{{0.999999999, 1e-9}, {0, 1}};
    const auto size = static_cast<int32_t>(chain.size());
    const ChainPlan plan = CheckChain(chain, size);
    const std::optional<RegisterTable> table = RegisterTable::For(size, plan);
    if (!table) {
        state.SkipWithError("this chain is meant for the register table");
        return;
    }
    const auto row = static_cast<int>(state.range(1));
    uint64_t differing = 0;
    for (auto _ : state)
        differing += SeedsDiffering(plan, row, [&](uint32_t seed) {
            const uint32_t outcome = table->Next(static_cast<uint32_t>(row), seed);
            return outcome & RegisterTable::Absorbed
                       ? TransitionTable::Tally(
                             static_cast<int>(outcome & ~RegisterTable::Absorbed), 1)
                       : TransitionTable::Tally(static_cast<int>(outcome), 0);
        });
    state.counters["seeds differing"] = static_cast<double>(differing);
    if (differing != 0)
        state.SkipWithError("the register table differs from the row walk");
}

// How many of the 2^32 seeds a vector draw settles otherwise than the row's thresholds choose,
// the draw itself taking 16 seeds a call, one a lane: `draw(first, lanes)` draws first …
// first + 15, `expected(column)` is what a lane that chose the column should hold.
template <typename Draw, typename Expected>
uint64_t LanesDiffering(const ChainPlan& plan, int row, const Draw& draw,
                        const Expected& expected) {
    const std::vector<uint64_t>& thresholds = plan.thresholds[static_cast<size_t>(row)];
    // The first seed after `seed` where the row's choice may change.
    const auto nextChange = [&](uint64_t seed) {
        uint64_t next = GeneratorPeriod;
        for (const uint64_t threshold : thresholds)
            if (threshold > seed && threshold < next)
                next = threshold;
        return next;
    };
    uint64_t differing = 0;
    uint64_t wanted = expected(ChosenColumn(plan, row, 0));
    uint64_t next = nextChange(0);
    for (uint64_t first = 0; first < GeneratorPeriod; first += WideGroup) {
        uint64_t lanes[WideGroup];
        draw(static_cast<uint32_t>(first), lanes);
        for (int lane = 0; lane < WideGroup; ++lane) {
            const uint64_t seed = first + static_cast<uint64_t>(lane);
            if (seed >= next) {
                wanted = expected(ChosenColumn(plan, row, seed));
                next = nextChange(seed);
            }
            differing += lanes[lane] != wanted;
        }
    }
    return differing;
}

// Every one of the 2^32 seeds through the gathered draw itself, 16 walks at a time in every
// lane, on the selecting table's rows above: an error where any lane differs.
void GatheredDrawEverySeed(benchmark::State& state) {
    if (!ProcessorHas(DrawPath::Gathers)) {
        state.SkipWithError("this processor has no AVX-512: the gathered draw is never taken");
        return;
    }
    static const char* const kinds[] = {"random", "mixed", "tiny"};
    const TMatrix chain = ThresholdsEverywhere(kinds[state.range(0)]);
    const auto size = static_cast<int32_t>(chain.size());
    const ChainPlan plan = CheckChain(chain, size);
    const TransitionTable table(size, plan);
    const GatheredWalks walks(table);
    const auto row = static_cast<int>(state.range(1));
    uint64_t differing = 0;
    for (auto _ : state)
        differing += LanesDiffering(
            plan, row,
            [&](uint32_t first, uint64_t(&lanes)[WideGroup]) {
                GatheredDraw(walks, row, first, lanes);
            },
            [&](int column) { return GatheredExpected(plan, column); });
    state.counters["seeds differing"] = static_cast<double>(differing);
    if (differing != 0)
        state.SkipWithError("the gathered draw differs from the row walk");
}

// The same through the register draw itself, where ending states are counted: the default
// chain's two rows, the row of an entry near the generator's resolution, the gambler's ruin's
// middle row with its two ending states, and the last row of a ring of 16, whose end has no
// row in the registers.
void RegisterDrawEverySeed(benchmark::State& state) {
    if (!ProcessorHas(DrawPath::Registers)) {
        state.SkipWithError("this processor has no AVX-512: the register draw is never taken");
        return;
    }
    const TMatrix chains[] = {DefaultChain(), TMatrix{{0.999999999, 1e-9}, {0, 1}}, GamblersRuin(),
                              CyclicChain(16, 1)};
    const TMatrix& chain = chains[state.range(0)];
    const auto size = static_cast<int32_t>(chain.size());
    const ChainPlan plan = CheckChain(chain, size);
    const TransitionTable table(size, plan);
    if (table.Registers() == nullptr) {
        state.SkipWithError("this chain is meant for the register table");
        return;
    }
    const auto row = static_cast<int>(state.range(1));
    uint64_t differing = 0;
    for (auto _ : state)
        WithRegisterWalks(table, true, [&](const auto& walks) {
            differing += LanesDiffering(
                plan, row,
                [&](uint32_t first, uint64_t(&lanes)[WideGroup]) {
                    RegisterDraw(walks, row, first, lanes);
                },
                [&](int column) { return RegisterExpected(plan, *table.Registers(), column); });
        });
    state.counters["seeds differing"] = static_cast<double>(differing);
    if (differing != 0)
        state.SkipWithError("the register draw differs from the row walk");
}

BENCHMARK(WalkToTheEnd)->Arg(0)->Arg(12345)->Unit(benchmark::kMillisecond);
BENCHMARK(ChancesToTheEnd)->Arg(230)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(EachWay)
    ->ArgNames({"way", "count", "chain"})
    ->ArgsProduct({{static_cast<int64_t>(DrawPath::ScalarTable),
                    static_cast<int64_t>(DrawPath::ScalarTableBmi2),
                    static_cast<int64_t>(DrawPath::Gathers),
                    static_cast<int64_t>(DrawPath::Registers)},
                   {10000000},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SelectingTableEverySeed)
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({2, 57})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(GatheredDrawEverySeed)
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({2, 57})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(RegisterDrawEverySeed)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({3, 15})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(RegisterTableEverySeed)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
