/*
 * Checks the texts of the laboratory report against known chains: heading, title, comparison
 * table, task and conclusion. ReportedRun carries a chain through the whole path: seeded
 * experiments, the exact solution, then the figures that the table, task and conclusion are
 * written from. The number helpers take those texts apart again, so that decimals, interval ends
 * and half-widths are checked as numbers as well as words. The generator's seed is global state:
 * it has to be set before the experiments, or the expected estimates would depend on what ran
 * earlier. Tests that compare formatted figures run in the locale fixture and pass its decimal
 * separator along.
 */
#include "LabReportTexts.h"

#include "Experiments.h"
#include "Random.h"
#include "StrToFloat.h"
#include "UserLocale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

// States are numbered from 1 in the texts, so row 0 here is state 1. A run ends on entering state
// 4, although that row leads back to state 1 and is not absorbing. State 4 is entered from state 2
// alone, with 0,2, which is why runs are long: the mean from state 1 solves h = 1,56 + 0,96h,
// giving 39.
const TMatrix DefaultChain = {{0.5, 0.2, 0.3, 0}, {0.5, 0, 0.3, 0.2}, {1, 0, 0, 0}, {1, 0, 0, 0}};
// Tennis from deuce, the first player winning a point with 0,6: deuce, advantage to either,
// either's win. 50/13 points on average, the first player's win with 9/13.
const TMatrix TennisFromDeuce = {{0, 0.6, 0.4, 0, 0},
                                 {0.4, 0, 0, 0.6, 0},
                                 {0.6, 0, 0, 0, 0.4},
                                 {0, 0, 0, 1, 0},
                                 {0, 0, 0, 0, 1}};

// A run of `experiments` from the generator's start and what the report makes of it.
struct ReportedRun {
    // The order matters: the seed is set before the experiments draw from it, and the figures come
    // last because they need the run's lengths, the chain's plan and both exact results.
    ReportedRun(const TMatrix& matrix, int32_t experiments, char32_t separator) {
        const auto size = static_cast<int32_t>(matrix.size());
        // Makes runs of the same chain and count repeat exactly; the expected 33,71 for 100
        // experiments rests on it.
        GeneratorSeed = 0;
        chain.emplace(matrix, size);
        RunExperiments(*chain, experiments, {}, &lengths);
        // The exact results are computed from the matrix alone, so they do not change with the
        // seed or the number of experiments.
        exact = ExactStepLaw(matrix, size);
        law = ExactLengthLaw(matrix, size, 0.999L, WindowLengthLawOperations);
        figures = LabReportFigures(RunResults{lengths, chain->Plan(), exact, law}, separator);
    }
    // Optional so that the chain can be built in the constructor's body, after the seed is set.
    std::optional<PreparedChain> chain;
    RunStatistics lengths;
    std::optional<ExactSteps> exact;
    LengthLaw law;
    LabFigures figures;
};

// An empty text is refused explicitly, since all_of is true for it; this is what makes Decimals
// reject «,5» and «5,». The unsigned char matters because isdigit is undefined for negative
// values, which the bytes of Cyrillic letters are where char is signed.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The digits after the separator of a number's text; -1 for a text that is not one number.
int Decimals(const std::string& number, char32_t separator) {
    // The separator may take more than one byte in UTF-8, so the fraction starts at its size, not
    // one byte on. «33,71» splits at 2 into «33» and «71» and gives 2.
    const std::string point = EncodeUtf8(separator);
    const size_t at = number.find(point);
    if (at == std::string::npos)
        return AllDigits(number) ? 0 : -1;
    // A second separator lands in the fraction and fails the digit test: «1,2,3» leaves «2,3» and
    // gives -1.
    const std::string whole = number.substr(0, at), fraction = number.substr(at + point.size());
    if (!AllDigits(whole) || !AllDigits(fraction))
        return -1;
    return static_cast<int>(fraction.size());
}

// A number's text with its separator made a period, as std::stold reads it.
long double Value(std::string number, char32_t separator) {
    // The first separator alone is replaced, and a text without one is read as it is. stold throws
    // where no number begins the text.
    const std::string point = EncodeUtf8(separator);
    if (const size_t at = number.find(point); at != std::string::npos)
        number.replace(at, point.size(), ".");
    return std::stold(number);
}

// The two ends of «от A до B».
std::pair<long double, long double> Ends(const std::string& interval, char32_t separator) {
    const std::string from = "от ", to = " до ";
    const size_t at = interval.find(to);
    // The last condition refuses anything after a space behind the second number, such as a unit.
    // EXPECT is used because ASSERT returns without a value, which a function returning a pair
    // cannot do.
    EXPECT_TRUE(interval.rfind(from, 0) == 0 && at != std::string::npos &&
                interval.find(' ', at + to.size()) == std::string::npos)
        << interval;
    // The failure is already recorded; returning here keeps substr from being given positions
    // taken from a text of another shape.
    if (interval.rfind(from, 0) != 0 || at == std::string::npos)
        return {0, 0};
    return {Value(interval.substr(from.size(), at - from.size()), separator),
            Value(interval.substr(at + to.size()), separator)};
}

// Adds nothing to the locale fixture but a name to group these tests under.
class LabReportTextsTest : public UserLocale {};

} // namespace

TEST(LabHeadingLines, LeaveOutWhatIsNotGivenAndNeverWriteAPlaceholder) {
    // The date line stays even for a student with nothing filled in. The variant is text, not a
    // number: «07» keeps its zero.
    const struct {
        StudentData student;
        std::vector<std::string> lines;
    } cases[] = {
        {{"Иванов Иван", "ПМ-21", "7"},
         {"Студент: Иванов Иван", "Группа: ПМ-21", "Вариант: 7", "Дата: 05.01.2027"}},
        {{"Иванов Иван", "", ""}, {"Студент: Иванов Иван", "Дата: 05.01.2027"}},
        {{"", "ПМ-21", ""}, {"Группа: ПМ-21", "Дата: 05.01.2027"}},
        {{"", "", "07"}, {"Вариант: 07", "Дата: 05.01.2027"}},
        {{}, {"Дата: 05.01.2027"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabHeadingLines(c.student, "05.01.2027"), c.lines) << c.student.name;
}

// Line breaks and tabs count as spaces, and a run of them inside becomes one space. A value of
// spaces alone becomes empty, so the heading then leaves its line out.
TEST(StudentData, TakesEachValueOnOneLineWithoutTheSpacesAround) {
    const struct {
        std::string typed;
        std::string kept;
    } cases[] = {
        {"Иванов Иван", "Иванов Иван"},
        {"  Иванов   Иван ", "Иванов Иван"},
        {"Иванов\nИван", "Иванов Иван"},
        {"\tПМ-21\r\n", "ПМ-21"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        StudentData student;
        // The same text goes into all three fields, so name, group and variant are held to one
        // rule.
        student.Set(c.typed, c.typed, c.typed);
        EXPECT_EQ(student, (StudentData{c.kept, c.kept, c.kept})) << c.typed;
    }
}

// The group and the variant do not reach the title, even when the name is missing.
TEST(LabDocumentTitle, NamesTheStudentWhereGiven) {
    EXPECT_EQ(LabDocumentTitle({"Иванов Иван", "", ""}), "Лабораторная работа — Иванов Иван");
    EXPECT_EQ(LabDocumentTitle({"", "ПМ-21", "7"}), "Лабораторная работа");
}

// The default chain's first 100 experiments: 33,71 on average, 36,49 their deviation, beside
// the exact 39 and 37,88; then tennis from deuce. Every figure of a row to the same decimals,
// and «да» exactly where the interval holds the exact value.
TEST_F(LabReportTextsTest, EachRowComparesTheEstimateWithTheExactValueToTheSameDecimals) {
    const char32_t separator = DecimalSeparator();
    const ReportedRun first(DefaultChain, 100, separator);
    const std::vector<ComparedFigure>& rows = first.figures.figures;
    // Mean, deviation and median, then a row for each end state: one here makes 4 rows, the two of
    // tennis make 5.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].quantity, "Среднее число шагов");
    EXPECT_EQ(rows[0].estimate, Local("33,71"));
    EXPECT_EQ(rows[0].exact, Local("39,00"));
    EXPECT_EQ(rows[1].quantity, "Стандартное отклонение");
    EXPECT_EQ(rows[1].exact, Local("37,88"));
    EXPECT_EQ(rows[2].quantity, "Медиана числа шагов");
    EXPECT_EQ(rows[3].quantity, "Вероятность закончить в состоянии 4");
    // A share of 1 to as many decimals as show its interval's width: not «от 1,00 до 1,00».
    EXPECT_EQ(rows[3].estimate, Local("1,000"));
    EXPECT_EQ(rows[3].exact, Local("1,000"));
    // The lower end must differ from 1 once rounded; otherwise the decimals would be too few to
    // show that the interval has a width.
    EXPECT_EQ(rows[3].interval.find(Local("от 1,000")), std::string::npos) << rows[3].interval;

    const ReportedRun tennis(TennisFromDeuce, 10000, separator);
    const std::vector<ComparedFigure>& games = tennis.figures.figures;
    ASSERT_EQ(games.size(), 5u);
    EXPECT_EQ(games[3].quantity, "Вероятность закончить в состоянии 4");
    EXPECT_EQ(games[4].quantity, "Вероятность закончить в состоянии 5");
    // 9/13 and 4/13 to the row's decimals.
    for (const auto& [row, chance] : {std::pair(3, 9.0L / 13), std::pair(4, 4.0L / 13)}) {
        const int decimals = Decimals(games[row].exact, separator);
        EXPECT_GE(decimals, 3);
        // Rounding may move the value by half a unit of its last decimal: at 3 decimals 9/13 =
        // 0,6923… is written 0,692, off by 0,0003 where 0,0005 is allowed. The 1e-12 covers
        // floating-point error.
        EXPECT_NEAR(static_cast<double>(Value(games[row].exact, separator)),
                    static_cast<double>(chance), 0.5 * std::pow(10.0, -decimals) + 1e-12);
    }

    for (const ReportedRun* run : {&first, &tennis}) {
        for (const ComparedFigure& row : run->figures.figures) {
            SCOPED_TRACE(row.quantity);
            const int decimals = Decimals(row.estimate, separator);
            // Stops at a text that is no number: its -1 would equal the -1 of another bad text and
            // would spoil the slack below.
            ASSERT_GE(decimals, 0) << row.estimate;
            EXPECT_EQ(Decimals(row.exact, separator), decimals) << row.exact;
            const auto [low, high] = Ends(row.interval, separator);
            // The lower end is cut out again as text because Ends gives values, and a value no
            // longer shows its trailing zeros: «30,00» and «30» are the same number.
            const std::string lowText = row.interval.substr(
                std::string("от ").size(), row.interval.find(" до ") - std::string("от ").size());
            EXPECT_EQ(Decimals(lowText, separator), decimals) << row.interval;
            // «да» where the rounded ends hold the rounded exact value, near enough: the ends
            // were rounded after the comparison.
            const long double exact = Value(row.exact, separator);
            // One unit of the last decimal, since the end and the exact value may each be off by
            // half a unit: 0,01 at two decimals.
            const long double slack = std::pow(10.0L, -decimals);
            ASSERT_TRUE(row.holds.has_value());
            if (*row.holds) {
                EXPECT_LE(low - slack, exact);
                EXPECT_GE(high + slack, exact);
            } else {
                // With «нет» the exact value lies outside the interval, or so near an end that
                // rounding may have carried it in.
                EXPECT_TRUE(exact < low + slack || exact > high - slack);
            }
        }
    }
}

TEST_F(LabReportTextsTest, WithoutTheExactSolutionTheTableHasNoExactColumns) {
    // One run serves both cases: the exact values are in its figures either way, and the flag
    // alone decides whether the table shows them.
    const ReportedRun run(TennisFromDeuce, 100, DecimalSeparator());
    const struct {
        bool exact;
        std::vector<std::string> header;
    } cases[] = {
        {true, {"Величина", "Оценка", "Точно", "95% интервал", "Точное значение в интервале"}},
        {false, {"Величина", "Оценка", "95% интервал"}},
    };
    for (const auto& c : cases) {
        const LabTable table = LabComparisonTable(run.figures, c.exact);
        EXPECT_EQ(table.header, c.header);
        // One flag per column, false for the first, which holds the names of the quantities.
        EXPECT_EQ(table.numbers.size(), c.header.size());
        EXPECT_FALSE(table.numbers[0]);
        ASSERT_EQ(table.rows.size(), run.figures.figures.size());
        for (size_t i = 0; i < table.rows.size(); ++i) {
            const ComparedFigure& figure = run.figures.figures[i];
            EXPECT_EQ(table.rows[i].size(), c.header.size());
            EXPECT_EQ(table.rows[i][0], figure.quantity);
            EXPECT_EQ(table.rows[i][1], figure.estimate);
            // The last column changes its meaning with the flag: the verdict on the exact value,
            // or the interval itself.
            EXPECT_EQ(table.rows[i].back(),
                      c.exact ? (*figure.holds ? "да" : "нет") : figure.interval);
        }
    }
}

TEST_F(LabReportTextsTest, TheTaskSaysWhatIsEstimatedFromWhereAndByHowManyExperiments) {
    const struct {
        const TMatrix* chain;
        int32_t experiments;
        bool exact;
        // Pieces rather than the whole text, so that the wording between them may change. They
        // cover the choices the text makes: one end state or several, and the noun after the
        // count, «100 опытам» but «21 опыту».
        std::vector<std::string> pieces;
        // «точн» is a stem, so it catches the forms of the word for "exact" in a task that should
        // not mention it.
        std::vector<std::string> absent;
    } cases[] = {
        {&DefaultChain,
         100,
         true,
         {"Цепь Маркова из 4 состояний начинается в состоянии 1 и заканчивается при входе в "
          "состояние 4",
          "по 100 опытам", "95% доверительные интервалы", "сравнить оценки с точными значениями"},
         {"конечных состояний"}},
        {&TennisFromDeuce,
         21,
         false,
         {"из 5 состояний", "при входе в одно из состояний 4 или 5", "по 21 опыту",
          "вероятность закончить в каждом из конечных состояний"},
         {"точн"}},
    };
    for (const auto& c : cases) {
        const ReportedRun run(*c.chain, c.experiments, DecimalSeparator());
        const std::string task = LabTaskText(run.figures, c.exact);
        for (const std::string& piece : c.pieces)
            EXPECT_NE(task.find(piece), std::string::npos) << piece << " not in " << task;
        for (const std::string& piece : c.absent)
            EXPECT_EQ(task.find(piece), std::string::npos) << piece << " in " << task;
    }
}

// The conclusion's figures come from the run: the distance from the exact mean in steps and
// percent, the interval, and the half-width at 4 and 100 times the experiments.
TEST_F(LabReportTextsTest, TheConclusionWeighsTheEstimateAgainstTheExactMean) {
    const char32_t separator = DecimalSeparator();
    const ReportedRun run(DefaultChain, 100, separator);
    const std::string withExact = LabConclusion(run.figures, true);
    // 39 − 33,71 = 5,29 steps, 13,6% of 39.
    for (const std::string& piece :
         {Local("Оценка среднего числа шагов 33,71 отличается от точного значения 39,00 на "
                "5,29 шага (13,6%)."),
          std::string("содержит точное значение."), std::string("убывает как 1/√n"),
          std::string("в 4 раза больше опытов (400) сузили бы интервал вдвое, до ±"),
          std::string("в 100 раз больше (10\u00A0000) — в 10 раз, до ±")})
        EXPECT_NE(withExact.find(piece), std::string::npos) << piece << " not in " << withExact;
    // The half-widths: the interval's own, its half and its tenth.
    const long double half = (run.figures.meanInterval->high - run.figures.meanInterval->low) / 2;
    // The half-width falls as 1/√n, so 4 times the experiments divide it by √4 = 2 and 100 times
    // by √100 = 10: a half-width of 7 would become 3,5 and 0,7.
    std::vector<long double> found;
    const std::string plusMinus = "±";
    for (size_t at = withExact.find(plusMinus); at != std::string::npos;
         at = withExact.find(plusMinus, at + 1)) {
        // Collects the number after the sign. A comma or period is taken only when a digit follows
        // it, so the punctuation that ends a clause stays out, and a comma is turned into a period
        // for stold.
        std::string number;
        for (size_t c = at + plusMinus.size();
             c < withExact.size() &&
             (std::isdigit(static_cast<unsigned char>(withExact[c])) ||
              ((withExact[c] == ',' || withExact[c] == '.') && c + 1 < withExact.size() &&
               std::isdigit(static_cast<unsigned char>(withExact[c + 1]))));
             ++c)
            number += withExact[c] == ',' ? '.' : withExact[c];
        found.push_back(std::stold(number));
    }
    // Has to stop the test on another count, because the three are indexed next.
    ASSERT_EQ(found.size(), 3u) << withExact;
    EXPECT_NEAR(static_cast<double>(found[0]), static_cast<double>(half), 0.05);
    EXPECT_NEAR(static_cast<double>(found[1]), static_cast<double>(half / 2), 0.05);
    // Held ten times closer than the other two, being ten times smaller than the first: 0,005
    // allows for rounding at the second decimal, 0,05 at the first.
    EXPECT_NEAR(static_cast<double>(found[2]), static_cast<double>(half / 10), 0.005);

    const std::string without = LabConclusion(run.figures, false);
    EXPECT_NE(without.find(Local("Оценка среднего числа шагов — 33,71.")), std::string::npos)
        << without;
    EXPECT_NE(without.find("С доверительной вероятностью 95% среднее лежит в интервале от "),
              std::string::npos)
        << without;
    // The run did have an exact solution, so this shows that the flag keeps the exact mean and the
    // distance from it out of the text.
    for (const std::string& exact : {std::string("точн"), Local("39,00"), Local("13,6")})
        EXPECT_EQ(without.find(exact), std::string::npos) << exact << " in " << without;
}

TEST_F(LabReportTextsTest, AnIntervalThatMissesTheExactMeanIsSaidToMissIt) {
    // Runs of 30 from one generator state after another until one misses: about one in twenty.
    const char32_t separator = DecimalSeparator();
    // Set once, before the loop. ReportedRun would set it to 0 again on each attempt and repeat
    // the same run, so its steps are written out here instead.
    GeneratorSeed = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const PreparedChain chain(DefaultChain, 4);
        // New for each attempt, so that the interval rests on that attempt's 30 experiments alone.
        RunStatistics lengths;
        RunExperiments(chain, 30, {}, &lengths);
        const std::optional<ExactSteps> exact = ExactStepLaw(DefaultChain, 4);
        const LengthLaw law = ExactLengthLaw(DefaultChain, 4, 0.999L, WindowLengthLawOperations);
        const LabFigures figures =
            LabReportFigures(RunResults{lengths, chain.Plan(), exact, law}, separator);
        // value() throws if there is no interval at all, so a missing verdict cannot pass for a
        // miss.
        if (figures.figures[0].holds.value())
            continue;
        EXPECT_EQ(figures.figures[0].interval.find("от "), 0u);
        const std::string conclusion = LabConclusion(figures, true);
        EXPECT_NE(conclusion.find(" не содержит точного значения"), std::string::npos)
            << conclusion;
        // The first miss settles the test; leaving the loop without one is the failure below.
        return;
    }
    ADD_FAILURE() << "every interval held the mean";
}

TEST_F(LabReportTextsTest, FewExperimentsGiveNoIntervalAndSaySo) {
    const ReportedRun one(DefaultChain, 1, DecimalSeparator());
    // Each quantity names its own least count, with the noun to suit it: «2 опыта», «5 опытов».
    // For the median, the range from the smallest to the largest of n values holds it with a
    // chance of at least 1 − 2·0,5ⁿ, which is 93,75% for 5 and first passes 95% at 6.
    EXPECT_EQ(one.figures.figures[0].interval, "нужно 2 опыта");
    EXPECT_EQ(one.figures.figures[1].interval, "нужно 5 опытов");
    EXPECT_EQ(one.figures.figures[2].interval, "нужно 6 опытов");
    for (const ComparedFigure& figure :
         {one.figures.figures[0], one.figures.figures[1], one.figures.figures[2]})
        EXPECT_FALSE(figure.holds.has_value()) << figure.quantity;
    EXPECT_EQ(LabComparisonTable(one.figures, true).rows[0].back(), "—");
    const std::string conclusion = LabConclusion(one.figures, true);
    EXPECT_NE(conclusion.find("Доверительного интервала нет"), std::string::npos) << conclusion;
    // There is no half-width to halve or divide by ten, so the sentence about more experiments
    // must not give one.
    EXPECT_EQ(conclusion.find("±"), std::string::npos) << conclusion;
}
