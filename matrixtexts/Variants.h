#pragma once

#include "CellTexts.h"

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Variants of one chain for a group: each keeps the chain's shape (its states, its zero
// entries, its ending states and their rows as they are) and gives every other row new
// entries k/d, d the denominator asked, each positive entry at least 1/d and the row summing to
// exactly 1, written as a student copies them: reduced fractions («3/10», «1/2», «1» for a
// whole). The same source, count, teacher's number and denominator give the same variants on
// every machine: they are drawn by VariantRandom, whose every step is written out here.

// The denominators the dialog offers; any from 2 to MostDenominator is taken.
inline const std::vector<int> VariantDenominators = {10, 12, 20, 100};
constexpr int DefaultVariantDenominator = 10;
constexpr int MostDenominator = 1000;
// The most variants a batch makes at once (the window offers 99): numbered with three digits.
constexpr int MostVariants = 999;

// SplitMix64 (Steele, Lea and Flood, 2014): a 64-bit state advanced by 0x9E3779B97F4A7C15 and
// mixed by two multiply-xorshift rounds. Only integer arithmetic that every compiler does alike;
// no std:: distribution, whose results differ between standard libraries.
class VariantRandom {
public:
    explicit VariantRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    // Uniform in [0, bound), bound ≥ 1: the draws at or past the largest multiple of bound that
    // fits are drawn again, so that no value is favoured.
    uint64_t Below(uint64_t bound);

private:
    uint64_t state_;
};

// How many different variants the shape admits with `denominator`: the product, over the rows
// that are rewritten, of C(d − 1, k − 1), k the row's positive entries. The source must be a
// chain the run accepts (its refusals, worded as for a typed chain); a row with more positive
// entries than the denominator can write is refused, naming it.
mpz_class AdmittedVariants(const MatrixTexts& source, int denominator);

// `count` variants, all different from one another, drawn from the teacher's `number`. Refused
// as AdmittedVariants refuses, and where the shape admits fewer than `count`, saying how many
// it admits. Every variant is checked as a typed chain would be.
std::vector<MatrixTexts> MakeVariants(const MatrixTexts& source, int count, uint32_t number,
                                      int denominator);

// «07»: the variant's number (from 1) with two digits, three where there are more than 99.
std::string VariantNumberText(int number, int count);
// «вариант-07.csv».
std::string VariantFileName(int number, int count);
// The variant's number written in a file's name of that pattern («вариант-07.csv» gives
// «07»), none for any other name. Only the name, without its folder, is read.
std::optional<std::string> VariantInFileName(const std::string& fileName);

// What the answer key gives of a variant, its numbers in `separator`.
struct VariantAnswers {
    std::string mean;                       // «50/13 ≈ 3,8462»; a whole number alone
    std::vector<std::string> endingStates;  // «4», numbered from 1
    std::vector<std::string> endingChances; // the same form as the mean
    std::string variance;                   // «1234/169 ≈ 7,3018»
    std::string deviation;                  // «2,7022»
    std::string median;                     // «3»
    std::string firstPress;                 // the mean of 100 experiments from the fresh start
};
// From the variant's texts: the exact values in rational arithmetic, the median from the
// chain's law, and the first press of 100 experiments as the window shows it after a fresh
// start. The generator's state is left as it was.
VariantAnswers VariantAnswerTexts(const MatrixTexts& variant, char32_t separator);
constexpr int32_t FirstPressExperiments = 100;
