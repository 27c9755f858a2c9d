// The report of the last run, saved as a PDF to hand in as a lab report: whose it is, the
// task, the chain, the run, each estimate beside its interval and, with «Показывать точное
// решение» ticked, the exact value, the charts and the conclusion. Its texts come from the
// run's figures (LabReportTexts), never from the widgets that show them.
#include "Unit1.h"

#include "DecimalSeparator.h"
#include "FileAccess.h"
#include "FloatToStr.h"
#include "GraphLayout.h"
#include "GroupedDigits.h"
#include "MatrixFile.h"
#include "ReportSolution.h"
#include "RussianWords.h"
#include "ShellCommand.h"
#include "StudentDialog.h"
#include "TApplication.h"
#include "TFileDialog.h"
#include "TGraph.h"
#include "TReportDocument.h"
#include "VisibleText.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>

#include <string>
#include <vector>

namespace {

const char* const ReportFilter = "Отчёты PDF (*.pdf);;Все файлы (*)";
constexpr double PictureProportion = 500.0 / 800.0; // TPicture::PictureSize
// The graph drawn for a landscape page of its own, in the proportion of the page's text: at
// about 0,76 pt a pixel on paper, its smallest letters (11 pixels) stand over 8 pt high.
constexpr QSize LandscapeGraphSize{960, 635};

// A table of the results: every row, its exact columns only where `exact`.
void AddResultTable(TReportDocument& report, const ResultRow& table, bool exact) {
    std::vector<size_t> columns;
    for (size_t column = 0; column < table.columns.size(); ++column)
        if (exact || column >= table.exactColumns.size() || !table.exactColumns[column])
            columns.push_back(column);
    std::vector<std::string> headings;
    std::vector<bool> numbers;
    for (const size_t column : columns) {
        headings.push_back(table.columns[column]);
        numbers.push_back(column > 0); // the first column holds words, the others numbers
    }
    std::vector<std::vector<std::string>> rows;
    for (const std::vector<std::string>& cells : table.cells) {
        rows.emplace_back();
        for (const size_t column : columns)
            rows.back().push_back(cells[column]);
    }
    report.AddTable(headings, rows, numbers);
}

void AddPicture(TReportDocument& report, const TPicture* picture) {
    report.AddPicture([picture](QPainter& painter,
                                const QRectF& place) { picture->RenderOnPage(painter, place); },
                      PictureProportion);
}

// Asks before a file is replaced that the save dialog did not ask about; false to stop.
bool MayReplace(const QString& path, const std::string& question) {
    return !QFileInfo::exists(path) ||
           Application->AskYesNoCancel(question, {"Заменить", "", "Отмена"}) == TAnswer::Yes;
}

} // namespace

void TForm1::SaveReportClick(TObject*) {
    SaveReport(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

void TForm1::SetStudent(const StudentData& student) {
    student_ = student;
    SaveStudent(student_);
}

void TForm1::SaveReport(bool askStudent) {
    if (!runChain_ || !analysedTexts_ || !labFigures_)
        throw EReportError("Отчёта пока нет: сначала нажмите «Смоделировать».");
    if (!studentAsked_ || askStudent) {
        const std::optional<StudentData> given = AskStudent(this, student_);
        if (!given)
            return;
        SetStudent(*given);
        studentAsked_ = true;
    }
    const std::optional<std::string> chosen = ChooseFile(
        this, TFileDialogKind::Save, "Сохранить отчёт", ReportFilter, "отчёт.pdf", "pdf");
    if (!chosen)
        return;
    QString path = QString::fromStdString(*chosen);
    // «отчёт.v2» becomes «отчёт.v2.pdf», which the dialog did not ask about.
    if (!path.endsWith(".pdf", Qt::CaseInsensitive)) {
        path += ".pdf";
        if (QFileInfo::exists(path) && !MayReplaceFile(QFileInfo(path).fileName().toStdString()))
            return;
    }
    // The matrix beside the report, under its name: the batch command the report prints reads
    // it, and the program opens it again. A file of that name that holds another matrix is
    // replaced only when the user says so.
    const QString matrixPath = path.left(path.size() - 4) + ".csv";
    const std::string matrixName = QFileInfo(matrixPath).fileName().toStdString();
    // A name neither file can take is refused before the question and before either is written.
    CheckSaveTarget(path.toStdString());
    CheckSaveTarget(matrixPath.toStdString());
    bool sameMatrix = false;
    try {
        sameMatrix =
            ReadMatrixFile(matrixPath.toStdString(), PreparedChain::MostStates) == *analysedTexts_;
    } catch (const Exception&) {
    }
    if (!sameMatrix &&
        !MayReplace(matrixPath, "Рядом с отчётом уже есть файл «" + VisibleText(matrixName) +
                                    "» с другой матрицей. Заменить его матрицей "
                                    "этого отчёта?"))
        return;
    // Laid out before either file is written: a report that cannot be made replaces nothing.
    TReportProperties properties;
    properties.title = LabDocumentTitle(student_);
    properties.author = student_.name;
    properties.subject = LabSubject;
    properties.language = "ru";
    properties.creator = "MarkovSim " MARKOV_VERSION;
    const QByteArray pdf = ComposeReport(matrixName).Pdf(properties, "стр. %1 из %2");
    // Both or neither: a report beside another chain's matrix would print another's mean.
    const std::string matrix = MatrixFileToSave(matrixPath.toStdString(), *analysedTexts_);
    SaveFilesTogether({{matrixPath.toStdString(), matrix},
                       {path.toStdString(), std::string_view(pdf.constData(), pdf.size())}});
}

TReportDocument TForm1::ComposeReport(const std::string& matrixFileName) {
    const TMatrix& matrix = runChain_->first;
    const auto size = static_cast<int>(matrix.size());
    const bool exact = ShowExactCheck->Checked();
    const LabFigures& figures = *labFigures_;
    TReportDocument report;
    report.AddTitle(LabTitle);
    std::string heading = LabSubject;
    for (const std::string& line :
         LabHeadingLines(student_, QDate::currentDate().toString("dd.MM.yyyy").toStdString()))
        heading += "\n" + line;
    report.AddParagraph(heading);

    report.AddHeading("Задание");
    report.AddParagraph(LabTaskText(figures, exact));

    report.AddHeading("Цепь");
    if (size <= MostGraphStates) {
        report.AddCaption("Матрица переходов " + std::to_string(size) + " × " +
                          std::to_string(size) + ", ячейки — как они введены:");
        std::vector<std::string> headings = {""};
        std::vector<bool> numbers = {false};
        for (int column = 0; column < size; ++column) {
            headings.push_back(std::to_string(column + 1));
            numbers.push_back(true);
        }
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < size; ++row) {
            rows.push_back({std::to_string(row + 1)});
            for (int column = 0; column < size; ++column)
                rows.back().push_back(
                    EntryLabel(matrix[static_cast<size_t>(row)][static_cast<size_t>(column)],
                               CellTextAt(*analysedTexts_, static_cast<size_t>(row),
                                          static_cast<size_t>(column)),
                               DecimalSeparator()));
        }
        report.AddTable(headings, rows, numbers);
        if (!variantFileName_.empty() && variantTexts_ == *analysedTexts_)
            report.AddParagraph("Матрица — из файла «" + VisibleText(variantFileName_) + "».");
        report.AddParagraph("Та же матрица — в файле «" + VisibleText(matrixFileName) +
                            "» рядом с отчётом.");
        ShowGraph(*ReportGraph, matrix, *analysedTexts_, runChain_->second);
        // On the page's width where it is legible there; else alone on a landscape page,
        // drawn larger; else not at all, with why, rather than an empty frame.
        if (ReportGraph->DrawnOnPaperAt(TPicture::PictureSize,
                                        TReportDocument::TextRect().width())) {
            AddPicture(report, ReportGraph);
        } else if (ReportGraph->DrawnOnPaperAt(LandscapeGraphSize,
                                               TReportDocument::LandscapeTextRect().width())) {
            const TGraph* graph = ReportGraph;
            report.AddPicture(
                [graph](QPainter& painter, const QRectF& place) {
                    graph->RenderOnPage(painter, place, LandscapeGraphSize);
                },
                static_cast<double>(LandscapeGraphSize.height()) / LandscapeGraphSize.width(),
                true);
        } else {
            report.AddParagraph("Граф цепи не помещается разборчиво даже на отдельной странице: "
                                "подписи стрелок легли бы одна на другую.");
        }
    } else {
        report.AddParagraph("Матрица переходов " + std::to_string(size) + " × " +
                            std::to_string(size) + " — в файле «" + VisibleText(matrixFileName) +
                            "» рядом с отчётом; программа открывает его снова.");
    }

    // The solution: what the chain itself says, from its matrix alone, shown with the box
    // ticked: the solution in fractions as a student writes it, then the transient states'
    // table.
    if (exact) {
        AddSolutionSection(report, solutionBlocks_);
        const ResultRow& states = ResultNamed("states");
        if (!states.cells.empty()) {
            report.AddCaption(states.description + ":");
            AddResultTable(report, states, exact);
        } else if (!states.value.empty()) {
            report.AddParagraph(states.value);
        }
    }

    report.AddHeading("Моделирование");
    report.AddParagraph("Число экспериментов: " + GroupedDigits(runExperiments_));
    report.AddParagraph("Состояние генератора перед первым числом: " + std::to_string(runSeed_));
    report.AddCaption("Та же серия без окна, в папке отчёта:");
    report.AddCommand(
        ShellCommandLines({"MarkovSim", "--matrix", matrixFileName, "--experiments",
                           std::to_string(runExperiments_), "--seed", std::to_string(runSeed_)},
                          TReportDocument::CommandColumns));
    // The estimate as the run gave it, whatever was typed into the field since, its rouble
    // declined as the number asks.
    report.AddParagraph(Label2->Caption() +
                        WithNoun(runMean_, "рубль", "рубля", "рублей", "рубля") + ".");
    if (!CoarseNote->Caption().empty())
        report.AddParagraph(CoarseNote->Caption());

    report.AddHeading("Результаты");
    report.AddCaption(LabComparisonCaption(exact));
    const LabTable table = LabComparisonTable(figures, exact);
    report.AddTable(table.header, table.rows, table.numbers);
    report.AddCaption(exact ? "Распределение числа шагов в опытах рядом с точным законом:"
                            : "Распределение числа шагов в опытах:");
    AddPicture(report, DistributionChart);
    report.AddCaption(exact ? "Как среднее опытов приближалось к точному значению по мере "
                              "опытов, с 95% интервалом:"
                            : "Как среднее опытов менялось по мере опытов, с 95% интервалом:");
    AddPicture(report, ConvergenceChart);

    report.AddHeading("Вывод");
    report.AddParagraph(LabConclusion(figures, exact));
    return report;
}
