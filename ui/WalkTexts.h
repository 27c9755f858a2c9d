#pragma once

#include "StepWalk.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The words the page «Граф» shows beside a walk of one experiment; states counted from 1.

// Before the first step: «Шаг 0: опыт начинается в состоянии 1».
std::string WalkStartWords();
// The rule every step follows, shown once beside the steps: what the number is, and how the
// row's entries are taken from it until a state is chosen.
std::string WalkRuleWords();
// The rule with how many decimals the numbers of a step have, for the step's tooltip.
std::string WalkRuleTip();
// A step written out as the run takes it, the row's entries subtracted from the draw until
// it falls within one, each named by the state it leads to: «Шаг 3: из состояния 1 число
// 0,6831: −0,5 (в 1) → 0,1831; −0,2 (в 2) → ниже нуля: в состояние 2». Entries as the graph
// labels them, the draw and what remains of it with DrawDecimals decimals and `separator`;
// entries of 0, which take nothing, are left out. Where the draw passes more than
// 2·ShownAtEachEnd + 2 entries, the first and the last ShownAtEachEnd of them are written out
// and those between counted: «… ещё 94 вычитания (в 4–97) → 0,0150».
constexpr size_t ShownAtEachEnd = 3;
// `typed` holds the row's cell texts, which give an entry typed as a fraction its label
// («−1/6»); an entry without one is written as a number.
std::string WalkStepWords(uint64_t number, const WalkStep& step, const std::vector<double>& row,
                          const std::vector<std::string>& typed, char32_t separator);
// A walk taken to its end at once, no draw kept: «Шаг 22: в состояние 4».
std::string WalkReachedWords(uint64_t number, int state);
// While «До конца» walks a long walk: «Опыт идёт к концу. Переходов: 300000000».
std::string WalkOnWords(uint64_t steps);
// The states visited, at most the last 50, «… и ещё N —» before them where there were more.
std::string WalkPathWords(const std::deque<int>& recent, uint64_t steps);
// «Опыт закончился в состоянии 4 за 22 перехода: 22 рубля».
std::string WalkEndWords(int state, uint64_t steps);
