/*
 * Turns a chain's chances after k steps into rounded hundredths and the Russian texts that show
 * them. ChancesReader::Read takes the binary chances, settles from which states hold any whether
 * each is 0 or 1, and replaces the hundredths with decimal ones where the binary error could turn
 * a rounding. The StepReading it returns feeds ChancesLine and ChancesRows, which both write
 * numbers through ChanceText. Both index the reading by the `ending` vector passed beside it, so
 * the two must describe the same chain.
 */
#include "ChancesTexts.h"

#include "Endings.h"
#include "RussianWords.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

// Works in integers, so no product by 100 is rounded first. With a 64-bit mantissa 0.625 gives
// whole = 5·2^61 and shift = 64; twice is 126·2^64, and shifting by 65 leaves 63, the half taken
// up.
RoundedChance RoundedFromBinary(long double chance) {
    RoundedChance rounded;
    rounded.positive = chance > 0;
    rounded.belowOne = chance < 1;
    if (!rounded.positive) {
        rounded.hundredths = 0;
        return rounded;
    }
    if (!rounded.belowOne) {
        rounded.hundredths = 100;
        return rounded;
    }
    // chance = whole / 2^shift exactly, whole below 2^digits; its hundredths rounded half up
    // are floor((200·whole + 2^shift) / 2^(shift + 1)).
    constexpr int Digits = std::numeric_limits<long double>::digits;
    static_assert(Digits <= 64, "the mantissa is held in 64 bits");
    int exponent = 0;
    const long double fraction = std::frexp(chance, &exponent); // in [0,5; 1), exponent ≤ 0
    const auto whole = static_cast<uint64_t>(std::ldexp(fraction, Digits));
    const int shift = Digits - exponent;
    // The cut also keeps shift at 119 or less, so the 1 << shift below and its sum with whole ·
    // 200 fit in 128 bits.
    if (shift + 1 > 120) { // below 2^-56, far below half a hundredth
        rounded.hundredths = 0;
        return rounded;
    }
    const unsigned __int128 twice =
        static_cast<unsigned __int128>(whole) * 200 + (static_cast<unsigned __int128>(1) << shift);
    rounded.hundredths = static_cast<int>(twice >> (shift + 1));
    return rounded;
}

// The half hundredths on both sides are tried too, since chance * 100 may round across a whole
// hundredth and put the floor one off. For 0.3 the three are 0.295, 0.305 and 0.315.
bool NearHalfHundredth(long double chance, long double within) {
    const long double half = (std::floor(chance * 100) + 0.5L) / 100;
    return std::abs(chance - half) <= within || std::abs(chance - (half - 0.01L)) <= within ||
           std::abs(chance - (half + 0.01L)) <= within;
}

// The two flags outrank the hundredths: exact 0 and 1 are settled first, so a rounded 0 or 100
// below them can only be a chance strictly between. 5 hundredths read 0,05 and 40 read 0,4.
std::string ChanceText(const RoundedChance& chance, const std::string& separator) {
    if (!chance.positive)
        return "0";
    if (!chance.belowOne)
        return "1";
    const int hundredths = std::clamp(chance.hundredths, 0, 100);
    if (hundredths == 0)
        return "<0" + separator + "01";
    if (hundredths == 100)
        return ">0" + separator + "99";
    std::string text = "0";
    if (const int fraction = hundredths % 100; fraction != 0) {
        text += separator + std::to_string(fraction / 10);
        if (fraction % 10 != 0)
            text += std::to_string(fraction % 10);
    }
    return text;
}

std::string ChancesLine(const StepReading& reading, const std::vector<bool>& ending,
                        const std::string& separator) {
    std::string line = "после " + Counted(reading.k, "шага", "шагов", "шагов") + ": ещё идут " +
                       ChanceText(reading.running, separator);
    for (size_t state = 0; state < ending.size(); ++state)
        if (ending[state])
            line += "; закончились в " + std::to_string(state + 1) + ": " +
                    ChanceText(reading.ended[state], separator);
    return line;
}

std::vector<std::string> ChancesHeadings() {
    return {"Состояние", "Вероятность"};
}

ChancesTableRows ChancesRows(const StepReading& reading, const std::vector<bool>& ending,
                             const std::string& separator) {
    std::vector<size_t> order(ending.size());
    std::iota(order.begin(), order.end(), size_t{0});
    ChancesTableRows table;
    if (order.size() > MostChanceRows) {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return reading.chances[a] > reading.chances[b];
        });
        table.leftOut = order.size() - MostChanceRows;
        // The raw chances are summed and rounded once: three states of 0.004 hold 0,01 together,
        // though each alone rounds to 0. Whether the rest is positive comes from the states'
        // flags, not from the sum.
        long double rest = 0;
        RoundedChance restRounded;
        for (size_t place = MostChanceRows; place < order.size(); ++place) {
            rest += reading.chances[order[place]];
            restRounded.positive = restRounded.positive || reading.in[order[place]].positive;
        }
        order.resize(MostChanceRows);
        restRounded.hundredths = RoundedFromBinary(rest).hundredths;
        restRounded.belowOne = true; // the listed states hold some: the first at least
        table.note = "Ещё " + Counted(table.leftOut, "состояние", "состояния", "состояний") +
                     " не показаны, в них вместе " + ChanceText(restRounded, separator);
    }
    for (const size_t state : order) {
        std::string name = std::to_string(state + 1);
        if (ending[state])
            name += " (конец)";
        table.rows.push_back({name, ChanceText(reading.in[state], separator)});
    }
    return table;
}

namespace {

// How far the binary chances may lie from the typed ones after k steps of a chain of n
// states: each step's doubles differ from the typed decimals by half a double's unit at most,
// relatively, and each step's sums in long double add their own.
long double BinaryError(uint64_t k, size_t states) {
    // Grows with k and the number of states; the added 1 leaves a margin even at k = 0. For 30
    // states and k = 1000 it is about 2.3e-13.
    const long double steps = static_cast<long double>(k) + 1;
    return 1e-18L + steps * (2.3e-16L + static_cast<long double>(states + 1) * 1.1e-19L);
}

} // namespace

// Keeps its own copy of the matrix rows, because Read builds the decimal walk from them later, and
// only if some chance needs it.
ChancesReader::ChancesReader(const TMatrix& matrix, int32_t matrixSize)
    : ending_(EndingStates(matrix, matrixSize)), binary_(matrix, matrixSize),
      matrix_(matrix.begin(), matrix.begin() + matrixSize) {}

StepReading ChancesReader::Read(uint64_t k) {
    const StepChances& chances = binary_.At(k);
    const size_t size = ending_.size();
    StepReading reading;
    reading.k = k;
    reading.in.resize(size);
    reading.ended.resize(size);
    reading.chances.resize(size);
    // Whether a chance is 0 or 1 is known from which states hold any, not from sums that
    // a rounding error could take off 0 or 1: where no experiment can have ended yet, they
    // still run with 1.
    size_t holding = 0;
    bool anyEnded = false, anyRunning = false;
    for (size_t state = 0; state < size; ++state) {
        // Only the first state at k = 0 runs in an ending state: the experiment is there, not
        // yet ended.
        reading.chances[state] = chances.running[state] + chances.ended[state];
        holding += reading.chances[state] > 0;
        anyEnded = anyEnded || chances.ended[state] > 0;
        anyRunning = anyRunning || chances.running[state] > 0;
    }
    const long double running = chances.Running();
    reading.running = RoundedFromBinary(running);
    reading.running.positive = anyRunning;
    reading.running.belowOne = anyEnded;
    for (size_t state = 0; state < size; ++state) {
        // When a single state holds everything its chance is exactly 1, even if the sum came out
        // slightly off.
        const bool alone = holding == 1 && reading.chances[state] > 0;
        reading.in[state] = RoundedFromBinary(reading.chances[state]);
        reading.in[state].belowOne = !alone;
        reading.ended[state] = RoundedFromBinary(chances.ended[state]);
        // Ended there is 1 only if nothing still runs in that lone state; at k = 0 the first state
        // holds all, yet none has ended.
        reading.ended[state].belowOne = !alone || chances.running[state] > 0;
    }

    const long double within = BinaryError(k, size);
    bool near = NearHalfHundredth(running, within);
    for (size_t state = 0; state < size && !near; ++state)
        near = NearHalfHundredth(reading.chances[state], within) ||
               NearHalfHundredth(chances.ended[state], within);
    // Cleared before the early returns, so a reading left with its binary rounding never reports
    // the decimals of an earlier call.
    readTyped_ = false;
    if (!near)
        return reading;
    if (!typed_)
        typed_ = std::make_unique<TypedChances>(matrix_, static_cast<int32_t>(size));
    // The walk is kept between calls: standing at step 10, a read of 15 is charged for 5 more
    // steps, while a read of 5 is charged from 0.
    const uint64_t from = typed_->Step() <= k ? typed_->Step() : 0;
    if (typed_->CostTo(k) - typed_->CostTo(from) > TypedBudget)
        return reading;
    typed_->StepTo(k);
    readTyped_ = true;
    // Only the hundredths are replaced. The flags stay as settled above, and reading.chances stays
    // binary, so the table's order does not depend on which way the rounding was decided.
    reading.running.hundredths = typed_->AllRunning().hundredths;
    for (size_t state = 0; state < size; ++state) {
        reading.in[state].hundredths = typed_->In(static_cast<int>(state)).hundredths;
        reading.ended[state].hundredths = typed_->Ended(static_cast<int>(state)).hundredths;
    }
    return reading;
}
