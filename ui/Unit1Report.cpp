// The report of the last run, saved as a PDF to hand in: the chain, the run and, with
// «Показывать точное решение» ticked, what the chain itself says, in the panel's own words.
#include "Unit1.h"

#include "FileAccess.h"
#include "FloatToStr.h"
#include "GraphLayout.h"
#include "GroupedDigits.h"
#include "MatrixFile.h"
#include "RussianWords.h"
#include "ShellCommand.h"
#include "TApplication.h"
#include "TFileDialog.h"
#include "TGraph.h"
#include "TReportDocument.h"
#include "VisibleText.h"

#include <QDateTime>
#include <QFileInfo>

#include <string>
#include <vector>

namespace {

const char* const ReportFilter = "Отчёты PDF (*.pdf);;Все файлы (*)";
constexpr double PictureProportion = 500.0 / 800.0; // TPicture::PictureSize
// The graph drawn for a landscape page of its own, in the proportion of the page's text: at
// about 0,76 pt a pixel on paper, its smallest letters (11 pixels) stand over 8 pt high.
constexpr QSize LandscapeGraphSize{960, 635};

// A table as the window shows it: its shown columns, every row.
void AddShownTable(TReportDocument& report, const TListView* table) {
    std::vector<std::string> headings;
    std::vector<bool> numbers;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* heading = table->horizontalHeaderItem(column);
        headings.push_back(heading != nullptr ? heading->text().toStdString() : std::string());
        numbers.push_back(column > 0); // the first column holds words, the others numbers
    }
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < table->RowCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < table->columnCount(); ++column)
            rows.back().push_back(table->Cell(column, row));
    }
    report.AddTable(headings, rows, numbers);
}

// A caption and its value, which the panel shows on two lines, on one.
std::string Line(const TLabel* caption, const TLabel* value) {
    return caption->Caption() + " " + value->Caption();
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
    if (!runChain_ || !analysedTexts_)
        throw EReportError("Отчёта пока нет: сначала нажмите «Смоделировать».");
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
    const QByteArray pdf =
        ComposeReport(matrixName)
            .Pdf("Отчёт о моделировании", "MarkovSim " MARKOV_VERSION, "стр. %1 из %2");
    // Both or neither: a report beside another chain's matrix would print another's mean.
    const std::string matrix = MatrixFileToSave(matrixPath.toStdString(), *analysedTexts_);
    SaveFilesTogether({{matrixPath.toStdString(), matrix},
                       {path.toStdString(), std::string_view(pdf.constData(), pdf.size())}});
}

TReportDocument TForm1::ComposeReport(const std::string& matrixFileName) {
    const TMatrix& matrix = runChain_->first;
    const auto size = static_cast<int>(matrix.size());
    const bool exact = ShowExactCheck->Checked();
    TReportDocument report;
    report.AddTitle("Отчёт о моделировании цепи Маркова");
    report.AddParagraph("MarkovSim " MARKOV_VERSION ", " +
                        QDateTime::currentDateTime().toString("dd.MM.yyyy HH:mm").toStdString());

    report.AddHeading("Цепь");
    if (size <= MostGraphStates) {
        report.AddParagraph("Матрица переходов " + std::to_string(size) + " × " +
                            std::to_string(size) + ", как её прочитало моделирование:");
        std::vector<std::string> headings = {""};
        std::vector<bool> numbers = {false};
        for (int column = 0; column < size; ++column) {
            headings.push_back(std::to_string(column + 1));
            numbers.push_back(true);
        }
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < size; ++row) {
            rows.push_back({std::to_string(row + 1)});
            for (const double entry : matrix[static_cast<size_t>(row)])
                rows.back().push_back(FloatToStr(entry));
        }
        report.AddTable(headings, rows, numbers);
        report.AddParagraph("Та же матрица — в файле «" + VisibleText(matrixFileName) +
                            "» рядом с отчётом.");
        ShowGraph(*ReportGraph, matrix, runChain_->second);
        // On the page's width where it is legible there; else alone on a landscape page,
        // drawn larger; else not at all, with why, rather than an empty frame.
        if (ReportGraph->DrawnOnPaperAt(TPicture::PictureSize)) {
            AddPicture(report, ReportGraph);
        } else if (ReportGraph->DrawnOnPaperAt(LandscapeGraphSize)) {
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

    report.AddHeading("Моделирование");
    report.AddParagraph("Число экспериментов: " + GroupedDigits(runExperiments_));
    report.AddParagraph("Состояние генератора перед первым числом: " + std::to_string(runSeed_));
    report.AddParagraph("Та же серия без окна, в папке отчёта:");
    report.AddCommand(
        ShellCommandLines({"MarkovSim", "--matrix", matrixFileName, "--experiments",
                           std::to_string(runExperiments_), "--seed", std::to_string(runSeed_)},
                          TReportDocument::CommandColumns));
    report.AddParagraph(Label2->Caption() + runMean_ + " " + Label4->Caption());
    report.AddParagraph(Line(IntervalCaption, IntervalValue));
    report.AddParagraph(Line(SpreadCaption, SampleSpreadValue));
    if (!CoarseNote->Caption().empty())
        report.AddParagraph(CoarseNote->Caption());
    report.AddParagraph(EndingsCaption->Caption());
    AddShownTable(report, EndingsTable);

    if (exact) {
        report.AddHeading("Точное решение");
        report.AddParagraph(Line(ExactCaption, ExactValue));
        if (!ExactSpreadValue->Caption().empty()) // none where the exact law is not finite
            report.AddParagraph(SpreadCaption->Caption() + " " + ExactSpreadValue->Caption());
        report.AddParagraph(StatesTable->accessibleName().toStdString() + ":");
        if (StatesTable->RowCount() > 0)
            AddShownTable(report, StatesTable);
        else
            report.AddParagraph(StatesTable->EmptyText());
    }

    report.AddHeading("Графики");
    AddPicture(report, DistributionChart);
    AddPicture(report, ConvergenceChart);
    return report;
}
