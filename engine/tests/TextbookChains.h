#pragma once

#include "Chain.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <string>
#include <vector>

// The chains a first course on absorbing chains shows, as every test and benchmark types
// them. Their exact laws are checked in ExactLawTest.

// A state kept with 0,5: two transitions on average.
inline TMatrix Coin() {
    return {{0.5, 0.5}, {0, 1}};
}

// The gambler's ruin from 1 of 3 at even odds, every round ±1: over in 2 rounds on average,
// in row 3 (ruin) with 2/3 and in row 4 (the 3 won) with 1/3, each of whose own entry is 1.
inline TMatrix GamblersRuin() {
    return {{0, 0.5, 0.5, 0}, {0.5, 0, 0, 0.5}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}

// The drunkard's walk on 0…4 from the middle, here row 1; rows 2 and 3 are one step either
// side, rows 4 and 5 the ends: 2·2 = 4 steps to either end, each with 1/2.
inline TMatrix DrunkardsWalk() {
    return {{0, 0.5, 0.5, 0, 0},
            {0.5, 0, 0, 0.5, 0},
            {0.5, 0, 0, 0, 0.5},
            {0, 0, 0, 1, 0},
            {0, 0, 0, 0, 1}};
}

// A fair walk on `states` states from the first, kept in place there with 0,5, to the last:
// states·(states − 1) transitions on average (132 for 12 states, 870 for 30).
inline TMatrix FairWalk(int states) {
    TMatrix chain(states, std::vector<double>(states, 0.0));
    chain[0][0] = 0.5;
    chain[0][1] = 0.5;
    for (int state = 1; state + 1 < states; ++state) {
        chain[state][state - 1] = 0.5;
        chain[state][state + 1] = 0.5;
    }
    chain[states - 1][states - 1] = 1;
    return chain;
}

// A fair walk on 0 … states − 1 from 0 that reflects at 0 (its first row 0;1;0;…), a chain of
// period 2 until it ends; with `stay`, kept at 0 with that chance instead, and aperiodic.
// Walks one state apart step together and pass each other at the reflection, so a guess and
// the true walk can trail each other for hundreds of experiments.
inline TMatrix ReflectingWalk(int states, double stay) {
    TMatrix chain = FairWalk(states);
    chain[0][0] = stay;
    chain[0][1] = 1 - stay;
    return chain;
}

// A ring of `states` from 0 whose last state goes back to 0 or, with 0,5, ends in one of
// `endings` ending states alike.
inline TMatrix RingWithEndings(int states, int endings) {
    const int size = states + endings;
    TMatrix chain(static_cast<size_t>(size), std::vector<double>(static_cast<size_t>(size)));
    for (int state = 0; state < states - 1; ++state)
        chain[state][state + 1] = 1;
    chain[states - 1][0] = 0.5;
    for (int ending = 0; ending < endings; ++ending) {
        chain[states - 1][states + ending] = 0.5 / endings;
        chain[states + ending][states + ending] = 1;
    }
    return chain;
}

// States 0 … classes·width − 1 in `classes` classes visited in turn, each state moving to
// every state of the next class alike; from the last class back to the first or, with 0,5,
// to the end: 2·classes transitions on average. CyclicChain(d, 1) is a ring of d states.
inline TMatrix CyclicChain(int classes, int width) {
    const int size = classes * width + 1;
    TMatrix chain(size, std::vector<double>(size, 0.0));
    for (int state = 0; state < size - 1; ++state) {
        const int nextClass = (state / width + 1) % classes;
        const double share = nextClass == 0 ? 0.5 / width : 1.0 / width;
        for (int k = 0; k < width; ++k)
            chain[state][nextClass * width + k] = share;
        if (nextClass == 0)
            chain[state][size - 1] = 0.5;
    }
    chain[size - 1][size - 1] = 1;
    return chain;
}

// `states` states, each moving to every other transient one alike and to the last, which
// ends, with `toEnd`: 1/toEnd transitions on average, states² entries a step.
inline TMatrix EveryStateToEvery(int states, double toEnd) {
    const auto size = static_cast<size_t>(states);
    TMatrix chain(size, std::vector<double>(size, (1 - toEnd) / (states - 2)));
    for (size_t state = 0; state < size; ++state) {
        chain[state][state] = 0;
        chain[state][size - 1] = toEnd;
    }
    chain[size - 1].assign(size, 0);
    chain[size - 1][size - 1] = 1;
    return chain;
}

// A board of six squares and the finish, a die thrown each turn: from square i it moves the
// piece on 1 to 6 squares, and a throw past the finish keeps it where it stands. 27 positive
// entries, sixths and their multiples, the finish's own 1 among them.
inline TMatrix DiceTrack() {
    TMatrix chain(7, std::vector<double>(7, 0.0));
    for (int square = 0; square < 6; ++square)
        for (int roll = 1; roll <= 6; ++roll)
            chain[square][square + roll <= 6 ? square + roll : square] += 1.0 / 6;
    chain[6][6] = 1;
    return chain;
}

// The dice track's cells as a student types sixths, to twelve decimals.
inline std::vector<std::vector<std::string>> DiceTrackCells() {
    const char* sixths[] = {
        "0", "0,166666666667", "0,333333333333", "0,5", "0,666666666667", "0,833333333333", "1"};
    std::vector<std::vector<std::string>> rows(7, std::vector<std::string>(7, "0"));
    for (int square = 0; square < 7; ++square) {
        for (int to = square + 1; to < 7; ++to)
            rows[square][to] = sixths[1];
        rows[square][square] = sixths[square];
    }
    return rows;
}

// The cells of a matrix as a Russian user types them: the shortest digits that read back as
// the entry, with a decimal comma ("0,5").
inline std::vector<std::vector<std::string>> TypedCells(const TMatrix& matrix) {
    std::vector<std::vector<std::string>> rows;
    for (const std::vector<double>& row : matrix) {
        rows.emplace_back();
        for (const double entry : row) {
            char digits[32];
            std::string text(digits, std::to_chars(digits, digits + sizeof digits, entry).ptr);
            for (char& c : text)
                if (c == '.')
                    c = ',';
            rows.back().push_back(text);
        }
    }
    return rows;
}

// Rows whose thresholds fill many of a table's buckets, each kind built into the rows of a
// 200-state chain whose last state ends: every entry random; every entry random in even rows
// and halving in odd ones, so that their thresholds crowd into a row's last buckets; and runs
// of tiny entries, several thresholds a few seeds apart inside one bucket.
inline TMatrix ThresholdsEverywhere(const std::string& kind) {
    constexpr int Size = 200;
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> uniform(0.01, 1);
    TMatrix chain(Size, std::vector<double>(Size, 0.0));
    for (int state = 0; state < Size - 1; ++state) {
        std::vector<double>& row = chain[state];
        if (kind == "random" || (kind == "mixed" && state % 2 == 0)) {
            double sum = 0;
            for (int column = 0; column < Size - 1; ++column)
                sum += row[column] = uniform(random);
            for (int column = 0; column < Size - 1; ++column)
                row[column] *= 0.97 / sum;
        } else if (kind == "mixed") {
            double left = 0.97;
            for (int k = 0; k < Size - 2; ++k) {
                row[(state + 1 + k) % (Size - 1)] = left / 2;
                left /= 2;
            }
            row[state] += left;
        } else { // tiny
            double left = 0.97;
            for (int column = 0; column < Size - 1; ++column) {
                const double entry = column % 3 == 0 ? 0.0145 : 3e-9 * (1 + column % 5);
                row[column] = std::min(entry, left);
                left -= row[column];
            }
            row[state] += left;
        }
        row[Size - 1] = 0.03;
    }
    chain[Size - 1][Size - 1] = 1;
    return chain;
}

// `chain` with `unreachable` states no walk reaches put before its last state, which stays
// the last: the same walks, a larger matrix. Each would end an experiment, were it reached.
inline TMatrix WithUnreachableStates(const TMatrix& chain, int unreachable) {
    const auto old = static_cast<int>(chain.size());
    const int size = old + unreachable;
    TMatrix larger(static_cast<size_t>(size), std::vector<double>(static_cast<size_t>(size)));
    const auto at = [&](int state) { return state == old - 1 ? size - 1 : state; };
    for (int from = 0; from < old; ++from)
        for (int to = 0; to < old; ++to)
            larger[static_cast<size_t>(at(from))][static_cast<size_t>(at(to))] =
                chain[static_cast<size_t>(from)][static_cast<size_t>(to)];
    for (int state = old - 1; state < size - 1; ++state)
        larger[static_cast<size_t>(state)][static_cast<size_t>(size - 1)] = 1;
    return larger;
}
