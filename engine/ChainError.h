#pragma once

#include "Exceptions.h"

#include <cstdint>
#include <string>

// Why the experiments cannot run on a chain. Raised before the first draw where the matrix
// alone tells, and otherwise during the run; either way the random source stays as it was.
enum class ChainFault {
    NoStates,           // a size of 0 or less: no state to start in
    NonFiniteEntry,     // at (row, column)
    NegativeEntry,      // at (row, column)
    RowSum,             // the row's entries sum to `sum`, not 1
    Trap,               // no ending state can be reached from the state of `row`
    BelowResolution,    // a trap but for the entry at (row, column), `sum`, which no draw gives
    NeverEnds,          // along this draw sequence no experiment ever ends
    TooManyTransitions, // the run would take 2^64 draws or more
};

// A chain the experiments cannot run on, with the facts of why: rows and columns are counted
// from 0. The engine leaves the wording to whoever shows it.
class EChainError : public Exception {
public:
    explicit EChainError(ChainFault fault, int row = -1, int column = -1, long double sum = 0)
        : Exception(Describe(fault, row, column)), Fault(fault), Row(row), Column(column),
          Sum(sum) {}

    ChainFault Fault;
    int Row;
    int Column;
    long double Sum;

private:
    static std::string Describe(ChainFault fault, int row, int column) {
        return "chain refused: fault " + std::to_string(static_cast<int>(fault)) + ", row " +
               std::to_string(row) + ", column " + std::to_string(column);
    }
};
