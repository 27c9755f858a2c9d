#include "ExactSolution.h"

#include "Endings.h"
#include "ExactNumber.h"
#include "LuDecomposition.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The chain's entries as the solve takes them: the typed rationals, or where the typed chain
// is not the one run, the run's doubles, exactly.
struct Entries {
    ExactMatrix value; // [row][column] for the rows the solve reads, others left empty
    bool asTyped = true;
    int row = -1, column = -1;
};

// Whether the typed value describes the entry the run read: 0 where the run's is, and for an
// own entry 1 where the run's is, which makes a state ending.
bool SameShape(const mpq_class& typed, double run, bool own) {
    if ((typed == 0) != (run == 0))
        return false;
    return !own || (typed == 1) == (run == 1.0);
}

Entries ReadEntries(const std::vector<std::vector<std::string>>& texts, const TMatrix& matrix,
                    int size, const std::vector<int>& rows, const std::vector<bool>& reached) {
    Entries entries;
    entries.value.assign(static_cast<size_t>(size), {});
    const auto differ = [&entries](int row, int column) {
        if (entries.asTyped) {
            entries.asTyped = false;
            entries.row = row;
            entries.column = column;
        }
    };
    for (int row : rows) {
        std::vector<mpq_class>& values = entries.value[static_cast<size_t>(row)];
        values.resize(static_cast<size_t>(size));
        for (int column = 0; column < size; ++column) {
            const std::string& text =
                static_cast<size_t>(row) < texts.size() &&
                        static_cast<size_t>(column) < texts[static_cast<size_t>(row)].size()
                    ? texts[static_cast<size_t>(row)][static_cast<size_t>(column)]
                    : std::string();
            const std::optional<mpq_class> typed = ExactNumber(text);
            const double run = matrix[row][column];
            if (typed && SameShape(*typed, run, row == column))
                values[static_cast<size_t>(column)] = *typed;
            else
                differ(row, column);
        }
    }
    // A state the walk reaches that the run ends in and the texts would not, or the other way.
    for (int state = 0; state < size; ++state) {
        if (!reached[static_cast<size_t>(state)] || state == size - 1)
            continue;
        const std::string& text =
            static_cast<size_t>(state) < texts.size() &&
                    static_cast<size_t>(state) < texts[static_cast<size_t>(state)].size()
                ? texts[static_cast<size_t>(state)][static_cast<size_t>(state)]
                : std::string();
        const std::optional<mpq_class> typed = ExactNumber(text);
        if (!typed || !SameShape(*typed, matrix[state][state], true))
            differ(state, state);
    }
    if (!entries.asTyped)
        for (int row : rows)
            for (int column = 0; column < size; ++column)
                entries.value[static_cast<size_t>(row)][static_cast<size_t>(column)] =
                    mpq_class(matrix[row][column]); // a double is a rational, exactly
    return entries;
}

// a⁻¹ by Gauss–Jordan elimination, exactly; none where a is singular.
std::optional<ExactMatrix> Inverse(ExactMatrix a) {
    const size_t n = a.size();
    ExactMatrix inverse(n, std::vector<mpq_class>(n));
    for (size_t i = 0; i < n; ++i)
        inverse[i][i] = 1;
    for (size_t column = 0; column < n; ++column) {
        size_t pivot = column;
        while (pivot < n && a[pivot][column] == 0)
            ++pivot;
        if (pivot == n)
            return std::nullopt;
        std::swap(a[pivot], a[column]);
        std::swap(inverse[pivot], inverse[column]);
        const mpq_class scale = 1 / a[column][column];
        for (size_t k = 0; k < n; ++k) {
            a[column][k] *= scale;
            inverse[column][k] *= scale;
        }
        for (size_t row = 0; row < n; ++row) {
            if (row == column || a[row][column] == 0)
                continue;
            const mpq_class factor = a[row][column];
            for (size_t k = 0; k < n; ++k) {
                a[row][k] -= factor * a[column][k];
                inverse[row][k] -= factor * inverse[column][k];
            }
        }
    }
    return inverse;
}

size_t Bits(const mpq_class& value) {
    return mpz_sizeinbase(value.get_num_mpz_t(), 2) + mpz_sizeinbase(value.get_den_mpz_t(), 2);
}

// a·x = b for the columns of b, exactly, by Gaussian elimination over the nonzero entries, as
// long as the bits multiplied stay within `budget`; none where they would not, or a is
// singular (then `singular` is set).
std::optional<ExactMatrix> SolveWithin(ExactMatrix a, ExactMatrix b, uint64_t budget,
                                       bool& singular) {
    const size_t n = a.size();
    const size_t columns = n == 0 ? 0 : b[0].size();
    uint64_t spent = 0;
    const auto spend = [&spent, budget](const mpq_class& x, const mpq_class& y) {
        spent += Bits(x) + Bits(y);
        return spent <= budget;
    };
    for (size_t column = 0; column < n; ++column) {
        size_t pivot = column;
        while (pivot < n && a[pivot][column] == 0)
            ++pivot;
        if (pivot == n) {
            singular = true;
            return std::nullopt;
        }
        std::swap(a[pivot], a[column]);
        std::swap(b[pivot], b[column]);
        for (size_t row = column + 1; row < n; ++row) {
            if (a[row][column] == 0)
                continue;
            const mpq_class factor = a[row][column] / a[column][column];
            a[row][column] = 0;
            for (size_t k = column + 1; k < n; ++k) {
                if (a[column][k] == 0)
                    continue;
                if (!spend(factor, a[column][k]))
                    return std::nullopt;
                a[row][k] -= factor * a[column][k];
            }
            for (size_t k = 0; k < columns; ++k) {
                if (b[column][k] == 0)
                    continue;
                if (!spend(factor, b[column][k]))
                    return std::nullopt;
                b[row][k] -= factor * b[column][k];
            }
        }
    }
    for (size_t row = n; row-- > 0;) {
        for (size_t k = row + 1; k < n; ++k) {
            if (a[row][k] == 0)
                continue;
            for (size_t c = 0; c < columns; ++c) {
                if (b[k][c] == 0)
                    continue;
                if (!spend(a[row][k], b[k][c]))
                    return std::nullopt;
                b[row][c] -= a[row][k] * b[k][c];
            }
        }
        for (size_t c = 0; c < columns; ++c)
            b[row][c] /= a[row][row];
    }
    return b;
}

// A long double as the rational it is: its 64-bit significand times a power of 2.
mpq_class Exactly(long double value) {
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent); // in [0,5; 1)
    const auto significand = static_cast<unsigned long long>(std::ldexp(fraction, 64));
    mpz_class m;
    mpz_import(m.get_mpz_t(), 1, 1, sizeof significand, 0, 0, &significand);
    mpq_class result(value < 0 ? mpz_class(-m) : m);
    const int shift = exponent - 64;
    if (shift >= 0)
        mpq_mul_2exp(result.get_mpq_t(), result.get_mpq_t(), static_cast<mp_bitcnt_t>(shift));
    else
        mpq_div_2exp(result.get_mpq_t(), result.get_mpq_t(), static_cast<mp_bitcnt_t>(-shift));
    return result;
}

mpq_class Magnitude(const mpq_class& value) {
    return value < 0 ? mpq_class(-value) : value;
}

// x with a·x = b (or aᵀ·x = b), from the factoring refined against a's exact entries; and the
// exact residual of the x returned, b − a·x.
struct Refined {
    std::vector<long double> x;
    std::vector<mpq_class> residual;
};
Refined SolveRefined(const ExactMatrix& a, const LuDecomposition& lu,
                     const std::vector<mpq_class>& b, bool transposed) {
    const size_t n = a.size();
    const auto solve = [&lu, transposed](const std::vector<long double>& rhs) {
        return transposed ? lu.SolveTransposed(rhs) : lu.Solve(rhs);
    };
    std::vector<long double> rhs(n);
    for (size_t i = 0; i < n; ++i)
        rhs[i] = b[i].get_d();
    Refined refined{solve(rhs), {}};
    // One refinement against the exact residual takes the error of the factoring to that of
    // the long doubles themselves, even where I − Q is near singular.
    for (int round = 0; round < 2; ++round) {
        std::vector<mpq_class> x(n);
        for (size_t j = 0; j < n; ++j)
            x[j] = Exactly(refined.x[j]);
        refined.residual = b;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) {
                const mpq_class& entry = transposed ? a[j][i] : a[i][j];
                if (entry != 0)
                    refined.residual[i] -= entry * x[j];
            }
        if (round == 1)
            break;
        for (size_t i = 0; i < n; ++i)
            rhs[i] = static_cast<long double>(refined.residual[i].get_d());
        const std::vector<long double> correction = solve(rhs);
        for (size_t i = 0; i < n; ++i)
            refined.x[i] += correction[i];
    }
    return refined;
}

// t and B's first row in extended precision, their errors bounded exactly. With x > 0 and
// residual r = 1 − (I − Q)·x below 1, Q·x < x, so Q's spectral radius is below 1 and
// N = Σ Qᵏ ≥ 0, whose largest row sum is the largest t: ‖N‖ ≤ max x / (1 − ‖r‖), and
// t − x = N·r. For the visits v, s = e₀ − vᵀ(I − Q): the first row of B is vᵀR + sᵀB, B ≥ 0 and
// B·1 = 1 + N·(row sums − 1).
bool BoundFirstState(const ExactMatrix& a, const ExactMatrix& r,
                     const std::vector<mpq_class>& excess, ExactSolution& solution) {
    const size_t n = a.size();
    Square approximate(n, std::vector<long double>(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            approximate[i][j] = static_cast<long double>(a[i][j].get_d());
    const std::optional<LuDecomposition> lu = LuDecomposition::Of(std::move(approximate));
    if (!lu)
        return false;
    const Refined steps = SolveRefined(a, *lu, std::vector<mpq_class>(n, mpq_class(1)), false);
    mpq_class residual = 0, largest = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!(steps.x[i] > 0) || !std::isfinite(steps.x[i]))
            return false;
        residual = std::max(residual, Magnitude(steps.residual[i]));
        largest = std::max(largest, Exactly(steps.x[i]));
    }
    if (residual >= 1 || std::any_of(steps.residual.begin(), steps.residual.end(),
                                     [](const mpq_class& value) { return value >= 1; }))
        return false;
    const mpq_class normN = largest / (1 - residual);
    const mpq_class stepsError = normN * residual;
    const mpq_class first = Exactly(steps.x[0]);
    solution.firstSteps = {first - stepsError, first + stepsError};

    std::vector<mpq_class> start(n, mpq_class(0));
    start[0] = 1;
    const Refined visits = SolveRefined(a, *lu, start, true);
    mpq_class spread = 0;
    for (const mpq_class& value : visits.residual)
        spread += Magnitude(value);
    mpq_class mostExcess = 0;
    for (const mpq_class& value : excess)
        mostExcess = std::max(mostExcess, value);
    const mpq_class endingsError = spread * (1 + normN * mostExcess);
    solution.firstEndings.clear();
    for (size_t ending = 0; ending < solution.endings.size(); ++ending) {
        mpq_class chance = 0;
        for (size_t i = 0; i < n; ++i)
            if (r[i][ending] != 0)
                chance += Exactly(visits.x[i]) * r[i][ending];
        const mpq_class low = chance - endingsError;
        solution.firstEndings.push_back({low < 0 ? mpq_class(0) : low, chance + endingsError});
    }
    return true;
}

bool NonNegative(const ExactMatrix& m) {
    for (const std::vector<mpq_class>& row : m)
        for (const mpq_class& value : row)
            if (value < 0)
                return false;
    return true;
}

} // namespace

ExactSolution SolveExactly(const std::vector<std::vector<std::string>>& texts,
                           const TMatrix& matrix, int32_t matrixSize) {
    ExactSolution solution;
    const int size = std::max<int32_t>(matrixSize, 0);
    const std::vector<bool> ending = EndingStates(matrix, size);
    const std::vector<bool> reached = ReachableThroughPositiveEntries(matrix, size);
    for (int state = 0; state < size; ++state) {
        if (!reached[static_cast<size_t>(state)])
            solution.unreachable.push_back(state);
        else if (ending[static_cast<size_t>(state)])
            solution.endings.push_back(state);
        else
            solution.transient.push_back(state);
    }
    if (size == 0)
        return solution;
    if (ending[0]) { // one transition, back into state 0
        solution.extent = ExactSolution::Extent::StartEnds;
        solution.transient.clear();
        solution.firstSteps = {1, 1};
        for (int state : solution.endings)
            solution.firstEndings.push_back({state == 0 ? 1 : 0, state == 0 ? 1 : 0});
        return solution;
    }
    std::vector<int> read = solution.transient;
    const Entries entries = ReadEntries(texts, matrix, size, read, reached);
    solution.asTyped = entries.asTyped;
    solution.differingRow = entries.row;
    solution.differingColumn = entries.column;

    const size_t n = solution.transient.size();
    const size_t k = solution.endings.size();
    ExactMatrix q(n, std::vector<mpq_class>(n)), r(n, std::vector<mpq_class>(k));
    ExactMatrix identityLessQ(n, std::vector<mpq_class>(n));
    std::vector<mpq_class> excess(n);
    for (size_t i = 0; i < n; ++i) {
        const std::vector<mpq_class>& row =
            entries.value[static_cast<size_t>(solution.transient[i])];
        for (size_t j = 0; j < n; ++j) {
            q[i][j] = row[static_cast<size_t>(solution.transient[j])];
            identityLessQ[i][j] = (i == j ? mpq_class(1) : mpq_class(0)) - q[i][j];
        }
        for (size_t e = 0; e < k; ++e)
            r[i][e] = row[static_cast<size_t>(solution.endings[e])];
        mpq_class sum = 0;
        for (const mpq_class& value : row)
            sum += value;
        excess[i] = sum - 1;
        solution.rowSums.push_back(sum);
    }

    if (n <= MostSolvedStates) {
        std::optional<ExactMatrix> inverse = Inverse(identityLessQ);
        if (!inverse || !NonNegative(*inverse))
            return solution; // NoSolution
        solution.n = std::move(*inverse);
        solution.t.assign(n, mpq_class(0));
        solution.b.assign(n, std::vector<mpq_class>(k));
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) {
                solution.t[i] += solution.n[i][j];
                for (size_t e = 0; e < k; ++e)
                    solution.b[i][e] += solution.n[i][j] * r[j][e];
            }
        solution.q = std::move(q);
        solution.r = std::move(r);
        solution.extent = ExactSolution::Extent::Full;
        solution.firstSteps = {solution.t[0], solution.t[0]};
        for (size_t e = 0; e < k; ++e)
            solution.firstEndings.push_back({solution.b[0][e], solution.b[0][e]});
        return solution;
    }

    // Past the full tables: t and the first row of B, exactly while that stays cheap.
    ExactMatrix right(n, std::vector<mpq_class>(k + 1));
    for (size_t i = 0; i < n; ++i) {
        right[i][0] = 1;
        for (size_t e = 0; e < k; ++e)
            right[i][e + 1] = r[i][e];
    }
    bool singular = false;
    const std::optional<ExactMatrix> solved =
        SolveWithin(identityLessQ, right, ExactWorkBudget, singular);
    if (singular)
        return solution;
    if (solved) {
        // t > 0 with (I − Q)·t = 1 means Q·t < t: Q's spectral radius is below 1.
        for (size_t i = 0; i < n; ++i)
            if ((*solved)[i][0] <= 0)
                return solution;
        solution.extent = ExactSolution::Extent::FirstState;
        solution.firstSteps = {(*solved)[0][0], (*solved)[0][0]};
        for (size_t e = 0; e < k; ++e)
            solution.firstEndings.push_back({(*solved)[0][e + 1], (*solved)[0][e + 1]});
        return solution;
    }
    if (BoundFirstState(identityLessQ, r, excess, solution))
        solution.extent = ExactSolution::Extent::FirstState;
    return solution;
}
