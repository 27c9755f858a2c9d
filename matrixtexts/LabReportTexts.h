#pragma once

#include "ConfidenceInterval.h"
#include "RunResultRows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The texts of a lab report on a run, as a teacher reads it: the heading block, the task, the
// table that compares each estimate with the exact value and its 95% interval, and the
// conclusion drawn from those figures. Without the exact solution shown, every text leaves
// the exact values out and draws only on the run.

// Whose report it is. Any of the three may be empty, and is then left out of the report.
struct StudentData {
    std::string name;    // «Фамилия и имя»
    std::string group;   // «Группа»
    std::string variant; // «Вариант»

    // Each as typed, less the spaces around it and with every run of white space inside it
    // (a pasted line break, a tab) made one space.
    void Set(const std::string& name, const std::string& group, const std::string& variant);
    bool operator==(const StudentData&) const = default;
};

// The heading block under the title «Лабораторная работа», a line each: the student's name,
// group and variant where given, then the date: «Студент: Иванов Иван», «Дата: 05.01.2027».
std::vector<std::string> LabHeadingLines(const StudentData& student, const std::string& date);
inline constexpr const char* LabTitle = "Лабораторная работа";
inline constexpr const char* LabSubject =
    "Оценка среднего числа шагов поглощающей цепи Маркова методом Монте-Карло";
// The PDF's title: the report's, with the student's name where given.
std::string LabDocumentTitle(const StudentData& student);

// One quantity of the comparison: what the run estimates, the exact value, its 95% interval
// and whether the interval holds the exact value; in the numbers' texts, every figure of a
// row to the same decimals.
struct ComparedFigure {
    std::string quantity;      // «Стандартное отклонение»
    std::string estimate;      // «36,49»
    std::string exact;         // «37,88»; «—» where the chain's law does not give it
    std::string interval;      // «от 30,91 до 43,59», or why there is none
    std::optional<bool> holds; // none where either the interval or the exact value is missing
};

// What a lab report tells of a run, figured once after the run: the box may show or hide the
// exact values afterwards.
struct LabFigures {
    int states = 0;
    std::vector<int> endingStates; // numbered from 1
    uint64_t experiments = 0;
    // The mean, as the conclusion weighs it: the estimate, the exact value (none where it is
    // infinite), the interval (none below two experiments) and the decimals of the row.
    long double mean = 0;
    std::optional<long double> exactMean;
    std::optional<Interval> meanInterval;
    int meanDecimals = 2;
    std::vector<ComparedFigure> figures; // the mean, the deviation, the median, each ending
    char32_t separator = U',';
};
LabFigures LabReportFigures(const RunResults& run, char32_t separator);

// «Задание»: what is estimated, from which state, by how many experiments.
std::string LabTaskText(const LabFigures& figures, bool exact);

// The comparison as a table: «Величина | Оценка | Точно | 95% интервал | Точное значение в
// интервале», the exact columns only where `exact`; every column but the first holds numbers.
struct LabTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> numbers;
};
LabTable LabComparisonTable(const LabFigures& figures, bool exact);
// The sentence that introduces it.
std::string LabComparisonCaption(bool exact);

// «Вывод»: how far the estimate is from the exact mean, in steps and in percent, whether the
// interval holds it, and what more experiments would give, the interval's half-width
// shrinking as 1/√n; without `exact`, the estimate and its interval alone.
std::string LabConclusion(const LabFigures& figures, bool exact);
