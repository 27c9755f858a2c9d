#pragma once

#include "TransitionTable.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The ways a run can draw its transitions. A run takes the fastest the processor and the
// chain allow (Automatic), and every way gives the plain loop's answer to the last bit; the
// others are named so that a test, a benchmark or the batch mode (MARKOV_DRAW_PATH, for
// testing only) can force one, to compare it with the plain loop or to measure it.
enum class DrawPath {
    Automatic,
    PlainLoop,       // RunExperimentsPlain: one NextUniform and one walk along a row a draw
    ScalarTable,     // four walks a core from the TransitionTable, for any x86-64 processor
    ScalarTableBmi2, // the same walks compiled with BMI2's shifts
    Gathers,         // 32 walks a core from the selecting table by AVX-512 gathers
    Registers,       // 64 walks a core from a RegisterTable held in AVX-512 registers
};

// Every way but Automatic, from the slowest.
inline constexpr DrawPath ForcedDrawPaths[] = {DrawPath::PlainLoop, DrawPath::ScalarTable,
                                               DrawPath::ScalarTableBmi2, DrawPath::Gathers,
                                               DrawPath::Registers};

// "automatic", "plain", "scalar", "bmi2", "gathers", "registers"; and back, nullopt for any
// other name.
std::string DrawPathName(DrawPath path);
std::optional<DrawPath> DrawPathNamed(std::string_view name);

// Whether this processor has what the way needs (BMI2, AVX-512F); true for the others.
bool ProcessorHas(DrawPath path);

// Whether a run of the chain can be drawn that way: the gathers need the selecting table and
// one ending state, the registers a RegisterTable, the plain loop the matrix itself (the
// fast run refuses it); the others take every chain.
bool ChainTakes(DrawPath path, const TransitionTable& table);

// A forced way the processor lacks or the chain cannot take: the run refuses it before its
// first draw, rather than drawing another way.
class EDrawPathRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
