#pragma once

#include "StepWalk.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The words the page «Граф» shows beside a walk of one experiment; states counted from 1.

// Before the first step: «Шаг 0: опыт начинается в состоянии 1».
std::string WalkStartWords();
// A step written out as the run takes it, the row's entries subtracted from the draw until
// it falls within one: «Шаг 3: из состояния 1 число 0,6831: −0,5 → 0,1831; −0,2 → ниже нуля:
// в состояние 2». Entries as the graph labels them, the draw and what remains of it with
// DrawDecimals decimals and `separator`; entries of 0, which take nothing, are left out.
std::string WalkStepWords(uint64_t number, const WalkStep& step, const std::vector<double>& row,
                          char32_t separator);
// A walk taken to its end at once, no draw kept: «Шаг 22: в состояние 4».
std::string WalkReachedWords(uint64_t number, int state);
// While «До конца» walks a long walk: «Опыт идёт к концу. Переходов: 300000000».
std::string WalkOnWords(uint64_t steps);
// The states visited, at most the last 50, «… и ещё N —» before them where there were more.
std::string WalkPathWords(const std::deque<int>& recent, uint64_t steps);
// «Опыт закончился в состоянии 4 за 22 перехода: 22 рубля».
std::string WalkEndWords(int state, uint64_t steps);
