/*
 * Makes variants of a chain by giving new fractions over one denominator to the positive entries
 * of its non-ending rows, and works out the answers to a variant. ShapeOf checks the source and
 * records which entries are to be redrawn, and Admitted counts the possible results, which must be
 * known to suffice before MakeVariants starts drawing. The draws come from a generator seeded by
 * the number given, so equal arguments give equal variants. VariantAnswerTexts solves a variant on
 * its own and borrows the global GeneratorSeed for one run, putting it back afterwards.
 */
#include "Variants.h"

#include "ChainRefusals.h"
#include "Endings.h"
#include "ExactLaw.h"
#include "ExactSolution.h"
#include "ExactValues.h"
#include "Exceptions.h"
#include "Experiments.h"
#include "FloatToStr.h"
#include "Random.h"
#include "RunResultRows.h"
#include "RussianWords.h"
#include "SolutionTexts.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

// The state moves on by a fixed odd step, so it passes through all 2^64 values before repeating,
// and the shifts and multiplications scramble a copy of it. The arithmetic wraps on purpose.
// Changing a constant would change the variants that a given number yields.
uint64_t VariantRandom::Next() {
    state_ += 0x9E3779B97F4A7C15u;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// The bound must not be 0, as it is a divisor.
uint64_t VariantRandom::Below(uint64_t bound) {
    // 2^64 mod bound values at the top would come up once more often than the rest.
    const uint64_t skipped = (0 - bound) % bound;
    // For a bound of 10, 2^64 leaves the remainder 6, so the six largest draws are refused and the
    // number of accepted ones is a multiple of 10. A power of two refuses none.
    const uint64_t limit = UINT64_MAX - skipped;
    for (;;) {
        const uint64_t draw = Next();
        if (draw <= limit)
            return draw % bound;
    }
}

namespace {

// What the variants have in common with their source. `positive` has an entry for each row, left
// empty where an ending row is kept as it stands.
struct Shape {
    size_t size = 0;
    std::vector<bool> rewritten;               // rows given new entries
    std::vector<std::vector<size_t>> positive; // each rewritten row's positive columns
};

// The source read and checked as the run reads a typed chain.
Shape ShapeOf(const MatrixTexts& source, int denominator) {
    if (denominator < 2 || denominator > MostDenominator)
        throw Exception("Знаменатель " + std::to_string(denominator) +
                        " не подходит: можно от 2 до " + std::to_string(MostDenominator) + ".");
    const auto size = static_cast<int32_t>(source.size());
    TMatrix matrix(source.size(), std::vector<double>(source.size()));
    ConvertCells(source, matrix, CellRefusal::NamingTheCell);
    // The chain is checked after the cells are converted and before the ending states are looked
    // for, so a source that the run would refuse is refused here too.
    WordingChainRefusals([&] { return CheckChain(matrix, size); });
    const std::vector<bool> ending = EndingStates(matrix, size);
    Shape shape;
    shape.size = source.size();
    shape.rewritten.assign(source.size(), false);
    shape.positive.resize(source.size());
    for (size_t row = 0; row < source.size(); ++row) {
        // An ending row keeps its typed text in the variants.
        if (ending[row])
            continue;
        for (size_t column = 0; column < source.size(); ++column)
            if (matrix[row][column] > 0)
                shape.positive[row].push_back(column);
        // A row with no positive entry is one the run never reads: nothing to draw.
        if (shape.positive[row].empty())
            continue;
        const size_t k = shape.positive[row].size();
        // Each positive entry takes at least one part of the denominator. Five entries cannot
        // share 4 parts, while four can in just one way, 1/4 each. The counting and the drawing
        // rely on this limit.
        if (k > static_cast<size_t>(denominator))
            throw Exception("Строку " + std::to_string(row + 1) + " со знаменателем " +
                            std::to_string(denominator) + " не записать: в ней " +
                            Counted(k, "ненулевая вероятность", "ненулевые вероятности",
                                    "ненулевых вероятностей") +
                            ", а дробей не меньше 1/" + std::to_string(denominator) +
                            " в сумме 1 может быть не больше " + std::to_string(denominator) +
                            ". Выберите знаменатель больше.");
        shape.rewritten[row] = true;
    }
    return shape;
}

// A row of k positive entries over d can be filled in C(d − 1, k − 1) ways, and the rows are
// independent, so the counts multiply. With d = 10 and k = 3 that is 36, and two such rows give
// 1296. The product soon outgrows a machine word, hence the big integer.
mpz_class Admitted(const Shape& shape, int denominator) {
    mpz_class count = 1;
    for (size_t row = 0; row < shape.size; ++row) {
        if (!shape.rewritten[row])
            continue;
        mpz_class ways;
        mpz_bin_uiui(ways.get_mpz_t(), static_cast<unsigned long>(denominator - 1),
                     static_cast<unsigned long>(shape.positive[row].size() - 1));
        count *= ways;
    }
    return count;
}

// k/d reduced, «1» for a whole.
std::string FractionText(int k, int d) {
    // Reducing gives equal values equal texts, 4 of 10 being «2/5», and MakeVariants relies on
    // that to notice duplicates.
    const int common = std::gcd(k, d);
    k /= common;
    d /= common;
    return d == 1 ? std::to_string(k) : std::to_string(k) + "/" + std::to_string(d);
}

// k − 1 distinct cuts among 1 … d − 1, drawn by a partial Fisher–Yates shuffle, split d into k
// positive parts: every composition equally likely.
std::vector<int> DrawParts(VariantRandom& random, size_t k, int d) {
    std::vector<int> points(static_cast<size_t>(d - 1));
    std::iota(points.begin(), points.end(), 1);
    // Runs k − 1 times, so a row with a single positive entry draws nothing and gets the whole d.
    // Each pick comes from position i onwards, which keeps a cut from being chosen twice.
    for (size_t i = 0; i + 1 < k; ++i) {
        const size_t j = i + static_cast<size_t>(random.Below(points.size() - i));
        std::swap(points[i], points[j]);
    }
    std::vector<int> cuts(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(k - 1));
    // The parts are differences between neighbouring cuts, so the cuts must ascend for the parts
    // to be positive: 3 and 7 split 10 into 3, 4 and 3.
    std::sort(cuts.begin(), cuts.end());
    std::vector<int> parts;
    int last = 0;
    for (const int cut : cuts) {
        parts.push_back(cut - last);
        last = cut;
    }
    parts.push_back(d - last);
    return parts;
}

// Writes the fraction whatever its length, unlike the page of the solution: 50/13 gives «50/13 ≈
// 3,84615384615».
std::string ValueText(const mpq_class& value, char32_t separator) {
    if (value.get_den() == 1)
        return value.get_num().get_str();
    bool exact = false;
    const std::string decimal = DecimalText(KnownValue{value, value}, separator, &exact);
    return value.get_str() + (exact ? " = " : " ≈ ") + decimal;
}

std::string KnownText(const KnownValue& value, char32_t separator) {
    return value.Exact() ? ValueText(value.low, separator) : DecimalText(value, separator);
}

} // namespace

mpz_class AdmittedVariants(const MatrixTexts& source, int denominator) {
    return Admitted(ShapeOf(source, denominator), denominator);
}

std::vector<MatrixTexts> MakeVariants(const MatrixTexts& source, int count, uint32_t number,
                                      int denominator) {
    const Shape shape = ShapeOf(source, denominator);
    const mpz_class admitted = Admitted(shape, denominator);
    // Without this check the loop below would never end, since it draws until it has `count`
    // different variants. It also means that the number in the message is small enough for get_ui.
    if (admitted < count) {
        const unsigned long n = admitted.get_ui();
        throw Exception(
            "Цепь такой формы со знаменателем " + std::to_string(denominator) +
            " допускает только " +
            (n == 1 ? std::string("1 вариант")
                    : Counted(n, "разный вариант", "разных варианта", "разных вариантов")) +
            ", а нужно " + std::to_string(count) +
            ". Уменьшите число вариантов или выберите знаменатель больше.");
    }
    // The draws are consumed row by row and variant by variant, so a smaller count yields the
    // first variants of a larger one. Changing that order changes what a number stands for.
    VariantRandom random(number);
    std::vector<MatrixTexts> variants;
    std::set<MatrixTexts> made;
    while (static_cast<int>(variants.size()) < count) {
        MatrixTexts variant = source;
        for (size_t row = 0; row < shape.size; ++row) {
            if (!shape.rewritten[row])
                continue;
            // The whole row is cleared first, so zeros typed in another way also become plain «0».
            std::fill(variant[row].begin(), variant[row].end(), "0");
            const std::vector<int> parts =
                DrawParts(random, shape.positive[row].size(), denominator);
            for (size_t i = 0; i < parts.size(); ++i)
                variant[row][shape.positive[row][i]] = FractionText(parts[i], denominator);
        }
        // Whole tables of text are compared. A repeat still uses up its draws, so the next attempt
        // differs.
        if (!made.insert(variant).second)
            continue; // one drawn before: drawn again
        const auto size = static_cast<int32_t>(variant.size());
        TMatrix matrix(variant.size(), std::vector<double>(variant.size()));
        ConvertCells(variant, matrix, CellRefusal::NamingTheCell);
        // The fractions become doubles here, and a variant is kept only if the chain check accepts
        // them in that form.
        WordingChainRefusals([&] { return CheckChain(matrix, size); });
        variants.push_back(std::move(variant));
    }
    return variants;
}

std::string VariantNumberText(int number, int count) {
    std::string digits = std::to_string(number);
    // Padding makes names sort in numerical order: variant 7 is «07» among 30 and «007» among 120.
    const size_t width = count > 99 ? 3 : 2;
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::string VariantFileName(int number, int count) {
    return "вариант-" + VariantNumberText(number, count) + ".csv";
}

std::optional<std::string> VariantInFileName(const std::string& fileName) {
    // With no slash, find_last_of returns npos, and adding 1 wraps to 0, so the whole name is
    // taken.
    const std::string name = fileName.substr(fileName.find_last_of('/') + 1);
    const std::string head = "вариант-", tail = ".csv";
    // The length must leave room for at least one digit; it also keeps the head and the tail from
    // matching overlapping bytes.
    if (name.size() < head.size() + tail.size() + 1 || !name.starts_with(head) ||
        !name.ends_with(tail))
        return std::nullopt;
    // Returned as written, leading zeros included, so «вариант-07.csv» gives «07».
    const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return digits;
}

VariantAnswers VariantAnswerTexts(const MatrixTexts& variant, char32_t separator) {
    const auto size = static_cast<int32_t>(variant.size());
    TMatrix matrix(variant.size(), std::vector<double>(variant.size()));
    ConvertCells(variant, matrix, CellRefusal::NamingTheCell);
    const PreparedChain chain = WordingChainRefusals([&] { return PreparedChain(matrix, size); });
    const ExactSolution solution = SolveExactly(variant, matrix, size);
    VariantAnswers answers;
    answers.mean = KnownText(solution.firstSteps, separator);
    for (size_t i = 0; i < solution.endings.size(); ++i) {
        answers.endingStates.push_back(std::to_string(solution.endings[i] + 1));
        answers.endingChances.push_back(KnownText(solution.firstEndings[i], separator));
    }
    const std::optional<ExactSteps> law = ExactStepLaw(matrix, size);
    // Every experiment is a single step here, so the length does not vary.
    if (solution.extent == ExactSolution::Extent::StartEnds) {
        answers.variance = "0";
        answers.deviation = "0";
    } else if (solution.extent == ExactSolution::Extent::Full) {
        // Var T = ((2N − I)·t)[0] − t[0]², in the order of `transient`, state 0 first.
        mpq_class sum = 0;
        // Multiplies the first row of N by t. With one transient state that is left with chance
        // 1/2, N and t are both 2, the sum is 4, and the variance is 8 − 2 − 4 = 2.
        for (size_t j = 0; j < solution.t.size(); ++j)
            sum += solution.n[0][j] * solution.t[j];
        const mpq_class variance = 2 * sum - solution.t[0] - solution.t[0] * solution.t[0];
        answers.variance = ValueText(variance, separator);
        answers.deviation =
            ExactValueText(std::sqrt(static_cast<long double>(variance.get_d())), separator);
    } else if (law) {
        // Without the whole matrix N there is no exact variance, so only the deviation is given,
        // taken from the step law where there is one.
        answers.deviation = ExactValueText(law->standardDeviation, separator);
    }
    const LengthLaw lengths = ExactLengthLaw(matrix, size, 0.999L, WindowLengthLawOperations);
    const std::optional<uint64_t> median = ExactLengthQuantile(lengths, 0.5L);
    // The law may stop before half of the probability is covered, and a dash then stands for the
    // median.
    answers.median = median ? std::to_string(*median) : "—";
    // The seed is global, so it is saved and put back both after a normal run and when the run
    // throws; otherwise the caller's later runs would start from 0.
    const uint32_t before = GeneratorSeed;
    GeneratorSeed = 0;
    try {
        answers.firstPress = FloatToStr(RunExperiments(chain, FirstPressExperiments), separator);
    } catch (...) {
        GeneratorSeed = before;
        throw;
    }
    GeneratorSeed = before;
    return answers;
}
