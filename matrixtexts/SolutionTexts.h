#pragma once

#include "CellTexts.h"
#include "ExactSolution.h"

#include <string>
#include <vector>

// Everything the page «Решение», its screen reader and the report say of the exact solution,
// built once, in the order they say it: headings, paragraphs and tables.
struct SolutionBlock {
    enum class Kind { Heading, Paragraph, Table };
    Kind kind = Kind::Paragraph;
    std::string text; // a heading's or a paragraph's; a table's caption, which says what it holds
    // A table: what a screen reader calls it («Матрица N = (I − Q)⁻¹»), its column headings
    // (the first «Состояние», the others state numbers) and its rows, each led by its state.
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// The page before any run: what it will show.
std::vector<SolutionBlock> SolutionAwaitingRun();

// The solution of the run's chain, its cells' texts beside it for the coefficients. Every value
// as a fraction where it is exact, taken as typed, and its numerator and denominator have at
// most 12 digits, always beside its decimal to 12 significant digits in `separator`
// («50/13 ≈ 3,84615384615», «1/2 = 0,5»; a whole number alone, «39»); else the decimal alone,
// and a paragraph says why.
std::vector<SolutionBlock> SolutionBlocks(const ExactSolution& solution, const MatrixTexts& texts,
                                          char32_t separator);

// A value to `digits` significant digits, rounded half away from 0, in fixed notation from
// 10^-4 to below 10^12 and otherwise with an exponent («2E-9»), trailing zeros dropped; for
// bounds, as many digits as both bounds share once rounded, so that no digit shown is wrong.
// Whether the text is the value exactly, where `exact` is given.
std::string DecimalText(const KnownValue& value, char32_t separator, bool* exact = nullptr,
                        int digits = 12);

// «t₁», the state counted from 0 named from 1 in subscript digits.
std::string StepsName(int state);
