#include "ReportSolution.h"

#include "TReportDocument.h"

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
            report.AddCaption(block.name + ": " + block.text);
            std::vector<bool> numbers(block.columns.size(), true);
            if (!numbers.empty())
                numbers[0] = false;
            report.AddTable(block.columns, block.rows, numbers);
            break;
        }
        }
    }
}
