/*
 * Composes everything a set of matrix variants needs as paths with contents: a matrix file for
 * each variant, then one PDF of task sheets and one of answers. ComposeVariantFiles builds the
 * list, ClashingFiles compares such a list with what is on the disk, ClashingFilesText words the
 * names it found, and SaveVariantFiles passes the list on to be written. The comparison is byte
 * for byte, so it relies on the same request composing to the same bytes.
 */
#include "VariantFiles.h"

#include "ChainRefusals.h"
#include "DecimalSeparator.h"
#include "Endings.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "LabReportTexts.h"
#include "MatrixFile.h"
#include "RussianWords.h"
#include "ShellCommand.h"
#include "TGraph.h"
#include "TReportDocument.h"
#include "Unit1.h"
#include "VisibleText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
    return QDir(QString::fromStdString(folder))
        .filePath(QString::fromStdString(name))
        .toStdString();
}

// The matrix as the run reads it, and its plan.
struct ReadVariant {
    TMatrix matrix;
    ChainPlan plan;
};
// The matrix is made square, as wide as the texts, before the cells are converted into it; the
// plan starts empty and is filled last, because CheckChain needs the converted numbers.
ReadVariant Read(const MatrixTexts& texts) {
    ReadVariant read{TMatrix(texts.size(), std::vector<double>(texts.size())), {}};
    ConvertCells(texts, read.matrix, CellRefusal::NamingTheCell);
    const auto size = static_cast<int32_t>(texts.size());
    read.plan = WordingChainRefusals([&] { return CheckChain(read.matrix, size); });
    return read;
}

// The table has one column more than the matrix, for the row numbers, so headings, number flags
// and each row must all have size + 1 entries. With 3 states the headings are an empty one, 1, 2,
// 3, and the second row begins with 2.
void AddMatrixTable(TReportDocument& report, const MatrixTexts& texts, const TMatrix& matrix) {
    const size_t size = texts.size();
    std::vector<std::string> headings = {""};
    std::vector<bool> numbers = {false};
    for (size_t column = 0; column < size; ++column) {
        headings.push_back(std::to_string(column + 1));
        numbers.push_back(true);
    }
    std::vector<std::vector<std::string>> rows;
    for (size_t row = 0; row < size; ++row) {
        rows.push_back({std::to_string(row + 1)});
        for (size_t column = 0; column < size; ++column)
            rows.back().push_back(
                EntryLabel(matrix[row][column], texts[row][column], DecimalSeparator()));
    }
    report.AddTable(headings, rows, numbers);
}

// The command that makes the same files again, the source named as the batch mode read it.
std::vector<std::string> RepeatCommand(const VariantsRequest& request) {
    // The folder is always a placeholder word, so the request's real folder never gets into the
    // answer key; the source is one only where it has no name.
    return ShellCommandLines({"MarkovSim", "--variants", std::to_string(request.count), "--from",
                              request.sourceName.empty() ? "ФАЙЛ" : request.sourceName, "--out",
                              "ПАПКА", "--number", std::to_string(request.number), "--denominator",
                              std::to_string(request.denominator)},
                             TReportDocument::CommandColumns);
}

TReportProperties Properties(const std::string& title) {
    TReportProperties properties;
    properties.title = title;
    properties.subject = LabSubject;
    properties.language = "ru";
    properties.creator = "MarkovSim " MARKOV_VERSION;
    // ClashingFiles depends on this: a date inside would make the PDFs of a repeated request
    // differ from those already saved.
    properties.dated = false; // the same request, the same bytes
    return properties;
}

} // namespace

// An empty progress function is allowed. For 3 variants it is called with 0, 1, 2 and finally 3 of
// 3; a false at any of these throws EAbort and no list is returned. A full run then gives 5 files:
// three matrices, the task sheets, the answers.
std::vector<ComposedFile> ComposeVariantFiles(const VariantsRequest& request,
                                              const std::function<bool(int, int)>& progress) {
    const std::vector<MatrixTexts> variants =
        MakeVariants(request.source, request.count, request.number, request.denominator);
    const char32_t separator = DecimalSeparator();
    std::vector<ComposedFile> files;
    TReportDocument sheets, answers;
    // Each page's graph is drawn when the PDF is written, after all of them are laid out.
    std::vector<std::unique_ptr<TGraph>> graphs;

    answers.AddTitle("Ответы к вариантам");
    // The two conditions on the source name go together: the first opens the quotation mark, the
    // second puts in the name and closes it.
    answers.AddParagraph(
        Counted(static_cast<uint64_t>(request.count), "вариант", "варианта", "вариантов") +
        ", число " + std::to_string(request.number) + ", знаменатель " +
        std::to_string(request.denominator) + (request.sourceName.empty() ? "" : ", из файла «") +
        (request.sourceName.empty() ? "" : VisibleText(request.sourceName) + "»") +
        ". Первое нажатие — " + std::to_string(FirstPressExperiments) +
        " опытов сразу после запуска программы: его среднее у студента должно совпасть с "
        "указанным.");
    answers.AddCaption(request.sourceName.empty()
                           ? "Те же варианты без окна (ФАЙЛ — эта матрица, сохранённая из окна):"
                           : "Те же варианты без окна:");
    answers.AddCommand(RepeatCommand(request));

    for (int index = 0; index < request.count; ++index) {
        if (progress && !progress(index, request.count))
            throw EAbort("Operation aborted");
        // Indexed from zero, while the number and the file name count from one. The matrix file,
        // the sheet and the answers are all made from these same texts, so they agree.
        const MatrixTexts& texts = variants[static_cast<size_t>(index)];
        const std::string number = VariantNumberText(index + 1, request.count);
        const std::string name = VariantFileName(index + 1, request.count);
        const std::string path = InFolder(request.folder, name);
        files.push_back({path, MatrixFileToSave(path, texts)});
        const ReadVariant read = Read(texts);
        const auto size = static_cast<int>(texts.size());

        // Before every variant but the first, so that the sheets neither begin nor end with an
        // empty page.
        if (index > 0)
            sheets.AddPageBreak();
        sheets.AddTitle("Вариант " + number);
        sheets.AddCaption("Матрица переходов " + std::to_string(size) + " × " +
                          std::to_string(size) + ":");
        AddMatrixTable(sheets, texts, read.matrix);
        if (size <= MostGraphStates) {
            // Built without a form; the vector owns it until the function returns, which is after
            // the PDF is written.
            auto& graph = graphs.emplace_back(new TGraph(static_cast<TForm*>(nullptr)));
            graph->SetTitle("Граф цепи");
            TForm1::ShowGraph(*graph, read.matrix, texts, read.plan);
            if (graph->DrawnOnPaperAt(TPicture::PictureSize, TReportDocument::TextRect().width())) {
                // The drawing function keeps the pointer to the graph itself, not the reference
                // into the vector, which the next variant's emplace_back may leave dangling.
                const TGraph* drawn = graph.get();
                sheets.AddPicture(
                    [drawn](QPainter& painter, const QRectF& place) {
                        drawn->RenderOnPage(painter, place);
                    },
                    static_cast<double>(TPicture::PictureSize.height()) /
                        TPicture::PictureSize.width());
            }
        }
        sheets.AddHeading("Задание");
        LabFigures figures;
        figures.states = size;
        // The plan flags states from zero, the task names them from one: flags false, true, false,
        // true give 2 and 4.
        for (int state = 0; state < size; ++state)
            if (read.plan.ending[static_cast<size_t>(state)])
                figures.endingStates.push_back(state + 1);
        figures.experiments = FirstPressExperiments;
        sheets.AddParagraph(LabTaskText(figures, true));
        sheets.AddParagraph("Матрица — в файле «" + VisibleText(name) +
                            "»: откройте его в MarkovSim (Ctrl+O в таблице), и номер варианта "
                            "встанет в заголовок отчёта. Первое нажатие «Смоделировать» — " +
                            std::to_string(FirstPressExperiments) +
                            " опытов сразу после запуска программы.");

        const VariantAnswers answer = VariantAnswerTexts(texts, separator);
        answers.AddHeading("Вариант " + number);
        std::vector<std::vector<std::string>> rows = {{"Среднее число шагов", answer.mean}};
        // The two lists run in parallel: the chance at a position belongs to the state at the same
        // position.
        for (size_t i = 0; i < answer.endingStates.size(); ++i)
            rows.push_back({"Вероятность закончить в состоянии " + answer.endingStates[i],
                            answer.endingChances[i]});
        if (!answer.variance.empty())
            rows.push_back({"Дисперсия числа шагов", answer.variance});
        rows.push_back({"Стандартное отклонение", answer.deviation});
        rows.push_back({"Медиана числа шагов", answer.median});
        rows.push_back(
            {"Среднее первого нажатия, " + std::to_string(FirstPressExperiments) + " опытов",
             answer.firstPress});
        answers.AddTable({"Величина", "Точно"}, rows, {false, true});
    }
    // The last chance to cancel, before the two PDFs are made.
    if (progress && !progress(request.count, request.count))
        throw EAbort("Operation aborted");
    const QByteArray sheetsPdf = sheets.Pdf(Properties("Варианты — задания"), "стр. %1 из %2");
    const QByteArray answersPdf = answers.Pdf(Properties("Варианты — ответы"), "стр. %1 из %2");
    // The size is passed along because a PDF may hold zero bytes, at the first of which a plain C
    // string would end.
    files.push_back({InFolder(request.folder, TaskSheetsName),
                     std::string(sheetsPdf.constData(), static_cast<size_t>(sheetsPdf.size()))});
    files.push_back({InFolder(request.folder, AnswerKeyName),
                     std::string(answersPdf.constData(), static_cast<size_t>(answersPdf.size()))});
    return files;
}

// Returns bare file names, for the message. A missing file or one with identical contents is no
// clash; an existing one that can't be opened counts as a clash.
std::vector<std::string> ClashingFiles(const std::vector<ComposedFile>& files) {
    std::vector<std::string> names;
    for (const ComposedFile& file : files) {
        QFile existing(QString::fromStdString(file.path));
        if (!existing.exists())
            continue;
        // The sizes are compared first, so a file of another length is never read.
        const bool same = existing.open(QIODevice::ReadOnly) &&
                          existing.size() == static_cast<qint64>(file.contents.size()) &&
                          existing.readAll() == QByteArray::fromStdString(file.contents);
        if (!same)
            names.push_back(QFileInfo(existing).fileName().toStdString());
    }
    return names;
}

// Expects at least one name. With 5 names it quotes the first three and adds «и ещё 2».
std::string ClashingFilesText(const std::string& folder, const std::vector<std::string>& names) {
    constexpr size_t Named = 3;
    std::string text = "В папке «" + VisibleName(folder) + "» уже " +
                       (names.size() == 1 ? "есть файл " : "есть файлы ");
    for (size_t i = 0; i < names.size() && i < Named; ++i)
        text += (i == 0 ? "«" : ", «") + VisibleText(names[i]) + "»";
    if (names.size() > Named)
        text += " и ещё " + std::to_string(names.size() - Named);
    return text + " с другим содержимым.";
}

// Doesn't look for clashes itself, so a caller that wants to ask before replacing files calls
// ClashingFiles first. All the files go over in one call, in the order composed.
void SaveVariantFiles(const std::vector<ComposedFile>& files) {
    std::vector<FileToSave> saved;
    for (const ComposedFile& file : files)
        saved.push_back({file.path, file.contents});
    SaveFilesTogether(saved);
}
