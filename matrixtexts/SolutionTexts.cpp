/*
 * Turns the exact solution of a chain into the headings, paragraphs and tables that a reader sees.
 * SolutionBlocks picks the builders by how much was solved, and they append to one vector, so the
 * order of the calls is the order on the page. Solved values pass through ValueOf, which sets a
 * short fraction beside the decimal of DecimalText; that decimal is rounded on exact rationals,
 * not on doubles. The tables collect in one flag whether some value went without its fraction, and
 * the closing paragraph depends on it, so it has to be built last.
 */
#include "SolutionTexts.h"

#include "FloatToStr.h"
#include "RussianWords.h"
#include "StrToFraction.h"
#include "Utf8.h"
#include "VisibleText.h"

#include <cmath>
#include <optional>

namespace {

// Applies to the numerator and the denominator separately, the sign not counted. The paragraph of
// AddWhyDecimals spells out the same 12, so the two must change together.
constexpr size_t LongestFractionDigits = 12;
// Compared with the reduced denominator, not with the number of decimals typed: 0,0625 is 1/16 and
// reads as a fraction, while 0,0001 is 1/10000 and stays as typed.
constexpr unsigned HandDenominator = 1000;

// The exponent must not be negative, since the cast would turn it into a huge power;
// TimesPowerOfTen negates it before calling for a division.
mpz_class PowerOfTen(long exponent) {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
    return power;
}

// The result stays an exact rational for either sign of the exponent, so the comparisons and the
// rounding built on it have no floating-point error.
mpq_class TimesPowerOfTen(const mpq_class& value, long exponent) {
    return exponent >= 0 ? mpq_class(value * PowerOfTen(exponent))
                         : mpq_class(value / PowerOfTen(-exponent));
}

// The decimal exponent e with 10^e ≤ value < 10^(e + 1), for value > 0.
long DecimalExponent(const mpq_class& value) {
    // The bit lengths of the numerator and the denominator, times log10 2, give the exponent to
    // within a step or so without a long division. They are made doubles before the subtraction
    // because unsigned sizes would wrap for a value below 1.
    const long estimate = static_cast<long>(
        std::floor(static_cast<double>(mpz_sizeinbase(value.get_num_mpz_t(), 2)) * 0.30103 -
                   static_cast<double>(mpz_sizeinbase(value.get_den_mpz_t(), 2)) * 0.30103));
    long e = estimate;
    // Exact comparisons correct the estimate. For 9/10 both parts have 4 bits, the estimate is 0,
    // and the second loop lowers it to -1. A value of 0 would keep that loop running forever,
    // hence the condition value > 0.
    while (TimesPowerOfTen(value, -e) >= 10)
        ++e;
    while (TimesPowerOfTen(value, -e) < 1)
        --e;
    return e;
}

// The digits of value > 0 rounded half away from 0 to `digits` significant ones, and the
// exponent of the first.
struct Rounded {
    // Holds as many digits as were asked for, trailing zeros included; Written drops those.
    std::string digits;
    long exponent;
    // True when the rounding changed nothing, which decides between «=» and «≈» later on.
    bool exact;
};
// Scales the value so that the wanted digits stand before the point, adds one half and takes the
// floor. For 50/13 to 3 digits the exponent is 0, the scaled value 384,6…, and the floor of 385,1…
// gives the digits 385.
Rounded RoundedDigits(const mpq_class& value, int digits) {
    long e = DecimalExponent(value);
    const mpq_class scaled = TimesPowerOfTen(value, digits - 1 - e);
    mpz_class whole;
    mpz_fdiv_q(whole.get_mpz_t(), mpq_class(scaled + mpq_class(1, 2)).get_num_mpz_t(),
               mpq_class(scaled + mpq_class(1, 2)).get_den_mpz_t());
    const bool exact = mpq_class(whole) == scaled;
    // Rounding up can carry into one more digit: 9,996 to 3 digits scales to 999,6 and rounds to
    // 1000. It becomes 100 with the exponent raised to 1, so the count of digits holds and the
    // text reads 10.
    if (whole == PowerOfTen(digits)) {
        whole = PowerOfTen(digits - 1);
        ++e;
    }
    return {whole.get_str(10), e, exact};
}

// Places the separator by the exponent alone. The trailing zeros go first, at least one digit
// staying, and the branch for whole numbers puts back those it needs.
std::string Written(const Rounded& rounded, bool negative, char32_t separator) {
    std::string digits = rounded.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const std::string sep = EncodeUtf8(separator);
    std::string text;
    const long e = rounded.exponent;
    if (e >= -4 && e < 12) {
        if (e < 0) {
            // Digits 385 with exponent -2 get one zero after the separator: 0,0385.
            text = "0" + sep + std::string(static_cast<size_t>(-e - 1), '0') + digits;
        } else if (static_cast<long>(digits.size()) <= e + 1) {
            // No digit falls after the point, so zeros fill the places up to the units: digits 12
            // with exponent 3 become 1200.
            text = digits + std::string(static_cast<size_t>(e + 1) - digits.size(), '0');
        } else {
            text = digits.substr(0, static_cast<size_t>(e + 1)) + sep +
                   digits.substr(static_cast<size_t>(e + 1));
        }
    } else {
        // A single digit takes no separator, so the text is 2E-9 and not 2,E-9.
        text = digits.substr(0, 1) + (digits.size() > 1 ? sep + digits.substr(1) : "") + "E" +
               std::to_string(e);
    }
    return negative ? "-" + text : text;
}

std::string ExactDecimal(const mpq_class& value, char32_t separator, int digits, bool& exact) {
    // Zero has no leading digit, and the search for its exponent would not end, so it is answered
    // before any rounding.
    if (value == 0) {
        exact = true;
        return "0";
    }
    // The sign is taken off before rounding and put back after, which makes a half round away from
    // zero on both sides.
    const bool negative = value < 0;
    const Rounded rounded = RoundedDigits(negative ? mpq_class(-value) : value, digits);
    exact = rounded.exact;
    return Written(rounded, negative, separator);
}

// The fraction where both its parts are short: «50/13», «39».
std::optional<std::string> ShortFraction(const mpq_class& value) {
    // The absolute value keeps a minus sign from counting as one of the permitted digits.
    const std::string numerator = mpz_class(abs(value.get_num())).get_str(10);
    const std::string denominator = value.get_den().get_str(10);
    if (numerator.size() > LongestFractionDigits || denominator.size() > LongestFractionDigits)
        return std::nullopt;
    const std::string sign = value < 0 ? "−" : "";
    return denominator == "1" ? sign + numerator : sign + numerator + "/" + denominator;
}

// What one value of the solution reads, and whether it lacks the fraction it should have.
struct ValueText {
    std::string text;
    // Set only for a chain solved as typed; when the run's own doubles were solved, AddWhyDecimals
    // has another explanation, which needs no flag.
    bool decimalOnly = false;
};
ValueText ValueOf(const KnownValue& value, bool asTyped, char32_t separator) {
    bool exactDecimal = false;
    const std::string decimal = DecimalText(value, separator, &exactDecimal);
    // A value known only between two bounds has no fraction to show, so the shared digits stand
    // alone.
    if (!value.Exact())
        return {decimal, asTyped};
    const std::optional<std::string> fraction = asTyped ? ShortFraction(value.low) : std::nullopt;
    // A fraction too long to show is not missed where the decimal is already the whole value:
    // 1/10^13 has a denominator of 14 digits, but 1E-13 says it exactly.
    if (!fraction)
        return {decimal, asTyped && !exactDecimal};
    // A whole number stands alone, since its decimal would only repeat it.
    if (value.low.get_den() == 1)
        return {*fraction, false};
    return {*fraction + (exactDecimal ? " = " : " ≈ ") + decimal, false};
}

// The number must not be negative, because a minus sign has no entry in the table. The digits are
// strings rather than characters, as a subscript takes several bytes in UTF-8.
std::string Subscript(int number) {
    static const char* const digits[] = {"₀", "₁", "₂", "₃", "₄", "₅", "₆", "₇", "₈", "₉"};
    std::string text;
    for (char c : std::to_string(number))
        text += digits[c - '0'];
    return text;
}

// «1, 2, 3», four or more consecutive states as a range: «2–199».
std::string StateList(const std::vector<int>& states) {
    std::string text;
    for (size_t i = 0; i < states.size();) {
        size_t last = i;
        // Finds the end of the run of consecutive states that starts at i; this relies on the list
        // being in ascending order.
        while (last + 1 < states.size() && states[last + 1] == states[last] + 1)
            ++last;
        text += (text.empty() ? "" : ", ") + std::to_string(states[i] + 1);
        // States 1, 2, 3, counted from 0, print as «2, 3, 4», and with 4 added as «2–5». In a
        // shorter run only the first state is written here, and the next pass starts from the one
        // after it.
        if (last >= i + 3) {
            text += "–" + std::to_string(states[last] + 1);
            i = last + 1;
        } else {
            ++i;
        }
    }
    return text;
}

SolutionBlock Paragraph(std::string text) {
    SolutionBlock block;
    block.text = std::move(text);
    return block;
}

SolutionBlock Heading(std::string text) {
    SolutionBlock block;
    block.kind = SolutionBlock::Kind::Heading;
    block.text = std::move(text);
    return block;
}

void AddStates(const ExactSolution& solution, std::vector<SolutionBlock>& blocks) {
    // Where state 1 itself ends the experiment there are no transient states, and their paragraph
    // is left out rather than written with an empty list.
    const size_t transient = solution.transient.size();
    if (transient > 0)
        blocks.push_back(Paragraph(
            std::string(transient == 1 ? "Переходное состояние (опыт в нём продолжается): "
                                       : "Переходные состояния (опыт в них продолжается): ") +
            StateList(solution.transient) + "."));
    blocks.push_back(
        Paragraph(std::string(solution.endings.size() == 1
                                  ? "Конечное состояние (опыт в нём заканчивается): "
                                  : "Конечные состояния (опыт в них заканчивается): ") +
                  StateList(solution.endings) + "."));
    if (!solution.unreachable.empty())
        blocks.push_back(Paragraph(
            std::string(solution.unreachable.size() == 1
                            ? "Из состояния 1 не достижимо и в решение не входит состояние "
                            : "Из состояния 1 не достижимы и в решение не входят состояния ") +
            StateList(solution.unreachable) + "."));
}

// A coefficient as the chain writes it: the fraction typed, else the exact fraction where it
// is short (a typed 0,3 is 3/10), else the text typed; the run's double where the chain solved
// is the run's.
std::string Coefficient(const ExactSolution& solution, const MatrixTexts& texts, size_t i, size_t j,
                        char32_t separator) {
    // The matrix q is indexed by position among the transient states, the typed cells by state
    // number, so the indices are translated through `transient`.
    const mpq_class& value = solution.q[i][j];
    const std::string& typed = CellTextAt(texts, static_cast<size_t>(solution.transient[i]),
                                          static_cast<size_t>(solution.transient[j]));
    // The typed text may differ from what was solved here, so the coefficient is written from the
    // solved value.
    if (!solution.asTyped)
        return FloatToStr(value.get_d(), separator);
    if (const std::optional<TypedFraction> fraction = ReadFraction(typed))
        return FractionLabel(*fraction);
    // A decimal written in tenths, hundredths or thousandths reads as the fraction a student
    // writes; a longer one as it was typed, which is shorter than its fraction.
    if (value.get_den() <= HandDenominator)
        if (const std::optional<std::string> fraction = ShortFraction(value))
            return *fraction;
    return VisibleText(typed);
}

void AddSystem(const ExactSolution& solution, const MatrixTexts& texts, char32_t separator,
               std::vector<SolutionBlock>& blocks) {
    // Writes one equation for each transient state. With q of 0 and 1/2 in the first row and
    // states 1 and 2 transient, the line reads «t₁ = 1 + 1/2·t₂».
    const size_t n = solution.transient.size();
    blocks.push_back(Heading("Система для среднего числа шагов"));
    blocks.push_back(Paragraph(
        "tᵢ — среднее число шагов до конца опыта из состояния i: один шаг и среднее из того "
        "состояния, куда он ведёт (из конечного — 0)."));
    std::string system;
    for (size_t i = 0; i < n; ++i) {
        std::string line = StepsName(solution.transient[i]) + " = 1";
        for (size_t j = 0; j < n; ++j) {
            // A zero term would only lengthen the line; a state with no way to another transient
            // state is left with «= 1».
            if (solution.q[i][j] == 0)
                continue;
            const std::string coefficient = Coefficient(solution, texts, i, j, separator);
            // A coefficient of exactly 1 is dropped along with its dot, leaving the bare unknown.
            line += " + " + (solution.q[i][j] == 1 ? "" : coefficient + "·") +
                    StepsName(solution.transient[j]);
        }
        system += (system.empty() ? "" : "\n") + line;
    }
    blocks.push_back(Paragraph(system));
    blocks.push_back(Heading("Решение системы"));
    std::string lines;
    // The values of t stand in the order of `transient`. Only the text is used here;
    // SolutionBlocks looks separately at whether a fraction is missing among them.
    for (size_t i = 0; i < n; ++i)
        lines += (lines.empty() ? "" : "\n") + StepsName(solution.transient[i]) + " = " +
                 ValueOf({solution.t[i], solution.t[i]}, solution.asTyped, separator).text;
    blocks.push_back(Paragraph(lines));
}

std::vector<std::string> StateColumns(const char* first, const std::vector<int>& states) {
    std::vector<std::string> columns{first};
    for (int state : states)
        columns.push_back(std::to_string(state + 1));
    return columns;
}

// Rows and columns of `values` go by position in the two state lists, not by state number. The
// flag is only ever raised, so one variable can be handed to several tables in turn. With no
// column states the rows hold just their labels, as the vector t needs.
SolutionBlock Table(std::string caption, std::string name, const std::vector<int>& rowStates,
                    const std::vector<int>& columnStates, const ExactMatrix& values, bool asTyped,
                    char32_t separator, bool& decimalOnly) {
    SolutionBlock block;
    block.kind = SolutionBlock::Kind::Table;
    block.text = std::move(caption);
    block.name = std::move(name);
    block.columns = StateColumns("Состояние", columnStates);
    for (size_t i = 0; i < rowStates.size(); ++i) {
        block.rows.push_back({std::to_string(rowStates[i] + 1)});
        for (size_t j = 0; j < columnStates.size(); ++j) {
            const ValueText value = ValueOf({values[i][j], values[i][j]}, asTyped, separator);
            decimalOnly = decimalOnly || value.decimalOnly;
            block.rows.back().push_back(value.text);
        }
    }
    return block;
}

// Why some values are decimals alone.
void AddWhyDecimals(const ExactSolution& solution, const MatrixTexts& texts, bool decimalOnly,
                    char32_t separator, std::vector<SolutionBlock>& blocks) {
    // When the run's doubles were solved, the reason is the cell that it read differently, so this
    // case is settled first, whatever the flag says. The differing row and column are used in this
    // branch alone.
    if (!solution.asTyped) {
        const std::string& typed = CellTextAt(texts, static_cast<size_t>(solution.differingRow),
                                              static_cast<size_t>(solution.differingColumn));
        blocks.push_back(Paragraph(
            "Значения даны только десятичными дробями: в строке " +
            std::to_string(solution.differingRow + 1) + ", столбце " +
            std::to_string(solution.differingColumn + 1) + " стоит «" + VisibleText(typed, 40) +
            "», а моделирование прочитало это число иначе (как 0 или 1), так что решена цепь, "
            "которую оно прочитало, в его двоичных числах."));
        return;
    }
    if (!decimalOnly)
        return;
    std::string why = "Где у дроби в числителе или знаменателе больше 12 цифр, дана только "
                      "десятичная запись, 12 значащих цифр.";
    // Looks for a row whose typed numbers do not add up to 1, as a source of long fractions. The
    // sums go by position among the transient states, so the row number comes from `transient`.
    for (size_t i = 0; i < solution.rowSums.size(); ++i) {
        if (solution.rowSums[i] == 1)
            continue;
        // The sum is shown to 15 digits, not 12: thirteen nines after the point would round to 1
        // at 12 digits and contradict the words «а не 1».
        why += " Такие длинные дроби дают сами набранные числа: сумма строки " +
               std::to_string(solution.transient[i] + 1) + " — " +
               DecimalText({solution.rowSums[i], solution.rowSums[i]}, separator, nullptr, 15) +
               ", а не 1, и решена цепь, как она набрана.";
        // One such row is enough to explain the matter, so later ones are not named.
        break;
    }
    blocks.push_back(Paragraph(why));
}

void AddFirstState(const ExactSolution& solution, bool asTyped, char32_t separator,
                   std::vector<SolutionBlock>& blocks, bool& decimalOnly) {
    // The values for state 1 may be bounds rather than exact numbers; ValueOf then gives the
    // digits they share or the range between them.
    const ValueText steps = ValueOf(solution.firstSteps, asTyped, separator);
    decimalOnly = decimalOnly || steps.decimalOnly;
    blocks.push_back(Paragraph("Среднее число шагов из состояния 1: t₁ = " + steps.text + "."));
    SolutionBlock table;
    table.kind = SolutionBlock::Kind::Table;
    table.text = "Вероятности закончить опыт в каждом конечном состоянии, начав в состоянии 1 "
                 "(первая строка матрицы B = N·R):";
    table.name = "Первая строка матрицы B = N·R";
    table.columns = {"Конечное состояние", "Вероятность"};
    // The chances stand in the order of `endings`, which gives the rows their state numbers.
    for (size_t e = 0; e < solution.endings.size(); ++e) {
        const ValueText chance = ValueOf(solution.firstEndings[e], asTyped, separator);
        decimalOnly = decimalOnly || chance.decimalOnly;
        table.rows.push_back({std::to_string(solution.endings[e] + 1), chance.text});
    }
    blocks.push_back(table);
}

} // namespace

std::string StepsName(int state) {
    return "t" + Subscript(state + 1);
}

std::string DecimalText(const KnownValue& value, char32_t separator, bool* exact, int digits) {
    bool exactLow = false, exactHigh = false;
    // Drops one digit at a time until both bounds round to the same text. For 3,8461 and 3,8463
    // five digits differ and four agree, so the result is 3,846. A value known exactly agrees with
    // itself on the first pass.
    for (int shown = digits; shown >= 1; --shown) {
        const std::string low = ExactDecimal(value.low, separator, shown, exactLow);
        const std::string high = ExactDecimal(value.high, separator, shown, exactHigh);
        if (low == high) {
            // Both conditions are needed: equal texts may come from different bounds, and a single
            // value may still have been rounded.
            if (exact != nullptr)
                *exact = value.Exact() && exactLow;
            return low;
        }
    }
    if (exact != nullptr)
        *exact = false;
    // Reached when the bounds differ even in their first digit once rounded, as 0,4 and 0,6 do;
    // the text is then a range.
    return "от " + ExactDecimal(value.low, separator, 3, exactLow) + " до " +
           ExactDecimal(value.high, separator, 3, exactHigh);
}

std::vector<SolutionBlock> SolutionAwaitingRun() {
    return {Paragraph("После моделирования здесь будет точное решение цепи: какие состояния "
                      "переходные и какие конечные, система уравнений для среднего числа шагов "
                      "и её решение, матрицы Q, R, N = (I − Q)⁻¹, t = N·1 и B = N·R — в обычных "
                      "дробях и десятичных, для цепей не больше чем с " +
                      std::to_string(MostSolvedStates) + " переходными состояниями.")};
}

std::vector<SolutionBlock> SolutionBlocks(const ExactSolution& solution, const MatrixTexts& texts,
                                          char32_t separator) {
    std::vector<SolutionBlock> blocks;
    // Shared by the builders below, and read once they have finished.
    bool decimalOnly = false;
    switch (solution.extent) {
    case ExactSolution::Extent::StartEnds:
        AddStates(solution, blocks);
        blocks.push_back(Paragraph("Состояние 1 само заканчивает опыт: каждый опыт — один "
                                   "переход, обратно в него, так что t₁ = 1, и переходных "
                                   "состояний нет."));
        return blocks;
    // The states are still listed, but there are no values to show and so no note about decimals.
    case ExactSolution::Extent::NoSolution:
        AddStates(solution, blocks);
        blocks.push_back(Paragraph("Система, как набраны числа, не имеет решения, которое было бы "
                                   "средним числом шагов: матрица I − Q не обращается в "
                                   "неотрицательную."));
        return blocks;
    // With too many transient states for whole matrices, only the mean and the ending chances from
    // state 1 are given, with the same closing note.
    case ExactSolution::Extent::FirstState:
        AddStates(solution, blocks);
        blocks.push_back(Paragraph(
            "Переходных состояний " + std::to_string(solution.transient.size()) + " — больше " +
            std::to_string(MostSolvedStates) +
            ": матрицы Q, R, N = (I − Q)⁻¹, t = N·1 и B = N·R целиком показываются для цепей не "
            "больше чем с " +
            std::to_string(MostSolvedStates) + " переходными состояниями. Для состояния 1:"));
        AddFirstState(solution, solution.asTyped, separator, blocks, decimalOnly);
        AddWhyDecimals(solution, texts, decimalOnly, separator, blocks);
        return blocks;
    case ExactSolution::Extent::Full:
        break;
    }
    AddStates(solution, blocks);
    AddSystem(solution, texts, separator, blocks);
    // AddSystem wrote these values without keeping their flags, so they are checked here; one
    // value without its fraction settles it.
    for (size_t i = 0; i < solution.t.size() && !decimalOnly; ++i)
        decimalOnly =
            ValueOf({solution.t[i], solution.t[i]}, solution.asTyped, separator).decimalOnly;
    blocks.push_back(Heading("Матрицы"));
    const bool typed = solution.asTyped;
    blocks.push_back(Table("Q — вероятности переходов между переходными состояниями:", "Матрица Q",
                           solution.transient, solution.transient, solution.q, typed, separator,
                           decimalOnly));
    blocks.push_back(
        Table("R — вероятности переходов из переходных состояний в конечные:", "Матрица R",
              solution.transient, solution.endings, solution.r, typed, separator, decimalOnly));
    blocks.push_back(Table("N = (I − Q)⁻¹ — среднее число посещений каждого переходного "
                           "состояния до конца опыта, по строкам — из какого начали:",
                           "Матрица N = (I − Q)⁻¹", solution.transient, solution.transient,
                           solution.n, typed, separator, decimalOnly));
    ExactMatrix column;
    for (const mpq_class& value : solution.t)
        column.push_back({value});
    // The empty list of column states makes Table write the labels alone; the headings and the
    // values of the single column are filled in below.
    SolutionBlock steps =
        Table("t = N·1 — среднее число шагов до конца опыта из каждого "
              "переходного состояния:",
              "Вектор t = N·1", solution.transient, {}, column, typed, separator, decimalOnly);
    // Replaces the headings that Table made, because this column is named by a letter and not by a
    // state number.
    steps.columns = {"Состояние", "t"};
    for (size_t i = 0; i < steps.rows.size(); ++i)
        steps.rows[i].push_back(ValueOf({solution.t[i], solution.t[i]}, typed, separator).text);
    blocks.push_back(steps);
    blocks.push_back(Table("B = N·R — вероятность закончить опыт в каждом конечном состоянии, "
                           "по строкам — из какого начали:",
                           "Матрица B = N·R", solution.transient, solution.endings, solution.b,
                           typed, separator, decimalOnly));
    // Placed after the last table, since a missing fraction in B alone is also a reason for the
    // note.
    AddWhyDecimals(solution, texts, decimalOnly, separator, blocks);
    return blocks;
}
