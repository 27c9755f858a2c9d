#include "ReportSolution.h"

#include "TReportDocument.h"

#include <string>

namespace {

// «Матрица Q» and «Q — вероятности …» make «Матрица Q — вероятности …», said once; a text
// that does not start with the table's formula says it all itself.
std::string Caption(const SolutionBlock& table) {
    const size_t space = table.name.find(' ');
    if (space != std::string::npos) {
        const std::string formula = table.name.substr(space + 1);
        if (table.text.rfind(formula + " — ", 0) == 0)
            return table.name + table.text.substr(formula.size());
    }
    return table.text;
}

} // namespace

void AddSolutionSection(TReportDocument& report, const std::vector<SolutionBlock>& blocks) {
    report.AddHeading("Решение в дробях");
    for (const SolutionBlock& block : blocks) {
        switch (block.kind) {
        case SolutionBlock::Kind::Heading:
            report.AddCaption(block.text);
            break;
        case SolutionBlock::Kind::Paragraph:
            report.AddParagraph(block.text);
            break;
        case SolutionBlock::Kind::Table: {
            report.AddCaption(Caption(block));
            std::vector<bool> numbers(block.columns.size(), true);
            if (!numbers.empty())
                numbers[0] = false;
            report.AddTable(block.columns, block.rows, numbers);
            break;
        }
        }
    }
}
