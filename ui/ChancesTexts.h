#pragma once

#include "ChancesAfterSteps.h"
#include "TypedChances.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What «После k шагов» reads for one k, states counted from 0: every chance rounded to
// hundredths, and for the table the chances themselves to order the states by.
struct StepReading {
    uint64_t k = 0;
    RoundedChance running;            // still running, anywhere
    std::vector<RoundedChance> in;    // [state]: running in it, or ended there
    std::vector<RoundedChance> ended; // [state]: ended there; 0 but for ending states
    std::vector<long double> chances; // [state]: what `in` rounds
};

// The chance's exact binary value rounded half up: 0,58499999999999999556 is 0,58, however
// a product by 100 would round.
RoundedChance RoundedFromBinary(long double chance);
// Whether a chance lies within `within` of a half hundredth, where its rounding turns.
bool NearHalfHundredth(long double chance, long double within);

// Two decimals at most, trailing zeros dropped («0,96», «0,4», «1»); a positive chance that
// rounds to 0 reads «<0,01» and one below 1 that rounds to 1 reads «>0,99».
std::string ChanceText(const RoundedChance& chance, const std::string& separator);

// «после 5 шагов: ещё идут 0,62; закончились в 4: 0,38», every ending state named.
std::string ChancesLine(const StepReading& reading, const std::vector<bool>& ending,
                        const std::string& separator);

// The table beside the graph: a row per state, «состояние» and its chance, in the states'
// order; past MostRows states only the MostRows with the largest chances, largest first
// (ties in the states' order), and a note of how many are left out and what they hold.
struct ChancesTableRows {
    std::vector<std::vector<std::string>> rows;
    size_t leftOut = 0;
    std::string note; // empty where none is left out
};
constexpr size_t MostChanceRows = 12;
ChancesTableRows ChancesRows(const StepReading& reading, const std::vector<bool>& ending,
                             const std::string& separator);
// The headings of the table's two columns.
std::vector<std::string> ChancesHeadings();

// Steps a chain and reads it for any k: in its binary doubles, and, where one of its chances
// lies too near a half hundredth for their error, as typed in decimals (TypedChances) where
// that costs at most TypedBudget.
class ChancesReader {
public:
    ChancesReader(const TMatrix& matrix, int32_t matrixSize);
    StepReading Read(uint64_t k);
    // Whether the last reading was decided in the typed decimals.
    bool ReadTyped() const { return readTyped_; }

    // About a tenth of a second: a walk of 30 states to its 1000th step, the default chain
    // past its 5000th.
    static constexpr uint64_t TypedBudget = 30000000;

private:
    std::vector<bool> ending_;
    ChancesAfterSteps binary_;
    std::unique_ptr<TypedChances> typed_;
    TMatrix matrix_;
    bool readTyped_ = false;
};
