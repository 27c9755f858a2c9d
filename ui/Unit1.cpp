// The window's commands. A map for a newcomer:
//
// Controls (declared in Unit1.h, placed in Unit1Layout.cpp), by their design names:
//   Edit1       the matrix size; leaving it applies the size (Edit1Exit), and so does
//               leaving Edit2, as the first design did
//   StringGrid1 the transition matrix, a cell a text
//   Edit2       the number of experiments
//   Button1     «Смоделировать»: Button1Click runs them; Edit5 shows the mean
//   Button2     «Выход»
//   Label1, Label6, Label2 (with Label4, «рублей») caption Edit1, Edit2 and Edit5; Edit3
//   and Edit4, with Label3 and Label5, are the first design's toy fields, never read.
//   Everything else (the panel right of the grid, the chart pages, the box «Показывать
//   точное решение») was added beyond the first design.
//
// How a press becomes a message box:
//   QPushButton::clicked → TButton (vcl/TButton.cpp) → Application->Guard (vcl/TApplication)
//   → a handler here (Button1Click; likewise Edit1Exit, and the grid's paste, open and save
//   through TStringGrid's Guard), which throws: an rtl exception (rtl/Exceptions.h) from a
//   conversion (rtl/StrToInt, rtl/StrToFloat), EMatrixSizeError for a size above
//   MaxMatrixSize, EExperimentCountError for a negative count, an EChainError the engine raises,
//   worded in Russian by WordingChainRefusals (matrixtexts/ChainRefusals), or EMatrixFileError from
//   matrixtexts/ (open, save, paste) → Guard catches it → TApplication::ShowException →
//   ErrorBoxText (rtl/ErrorBox: the message with its full stop) → a QMessageBox titled
//   Application->Title(). A refused cell, or a refused row's first cell, is made the grid's current
//   cell and focused before the exception leaves (FocusingRefusedCell), so the box closes onto it.
//   EAbort (a cancelled run) shows nothing. Tests swap the box for a recorder
//   (SetErrorBoxPresenter), and the question on leaving (Application->AskYesNoCancel, from
//   FormCloseQuery) for an answerer (SetQuestionBoxPresenter).
#include "Unit1.h"

#include "ChainRefusals.h"
#include "ConfidenceInterval.h"
#include "DecimalSeparator.h"
#include "Endings.h"
#include "ExactLaw.h"
#include "ExactValues.h"
#include "Experiments.h"
#include "FloatToStr.h"
#include "GraphLayout.h"
#include "LengthBins.h"
#include "Random.h"
#include "Resolution.h"
#include "RussianWords.h"
#include "SignedText.h"
#include "StrToInt.h"
#include "TApplication.h"
#include "TFileDialog.h"
#include "TProgressWatch.h"
#include "Utf8.h"
#include "VariantFiles.h"
#include "Variants.h"
#include "VisibleText.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

TForm1* Form1 = nullptr;
int32_t MatrixSize = 0;
TMatrix TransitionMatrix;

namespace {

// The chain the window starts with; "," stands for the decimal separator.
const char* const DefaultMatrix[4][4] = {
    {"0,5", "0,2", "0,3", "0"},
    {"0,5", "0", "0,3", "0,2"},
    {"1", "0", "0", "0"},
    {"1", "0", "0", "0"},
};

const char* const ExactSeries = "точно";

const char* const GraphAwaitsRun = "Граф цепи нарисуется после моделирования";

const char* const MatrixFileFilter = "Матрицы (*.csv);;Все файлы (*)";

// A negative count ran no experiment, and the first design answered it with a mean of 0: an
// answer to no question.
std::string NegativeCountRefusal(const std::string& text) {
    return "Количество экспериментов «" + VisibleText(text) +
           "» — не целое число от 1 до 2147483647";
}

std::string MatrixSizeRefusal(int64_t size) {
    return "Размерность матрицы " + std::to_string(size) + " слишком велика: можно не больше " +
           std::to_string(MaxMatrixSize);
}

// An arrow's label rounded to four significant digits and marked «≈», for a drawing whose
// whole labels leave it no legible place; empty where the whole label is no longer. The grid
// and what a screen reader hears keep the whole value.
std::string RoundedLabel(double entry, const std::string& whole) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.3e", entry);
    const std::string rounded = FloatToStr(std::strtod(digits, nullptr));
    if (rounded == whole || rounded.size() + 1 >= whole.size())
        return {};
    return "≈" + rounded;
}

} // namespace

// A chain refused for a row or an entry of it sends the focus there, as a cell that holds no
// number does.
template <typename Run> auto TForm1::FocusingRefusedCell(Run run) {
    try {
        return WordingChainRefusals(run);
    } catch (const EChainError& refusal) {
        if (refusal.Row >= 0)
            StringGrid1->FocusCell(std::max(refusal.Column, 0), refusal.Row);
        throw;
    }
}

void TForm1::FormCreate(TObject*) {
    // Written with the separator in use, so that the default matrix also runs under a
    // locale whose decimal symbol is a period.
    const std::string separator = EncodeUtf8(DecimalSeparator());
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            std::string text = DefaultMatrix[row][column];
            if (const size_t comma = text.find(','); comma != std::string::npos)
                text.replace(comma, 1, separator);
            StringGrid1->SetCell(column, row, text);
        }
    }
}

void TForm1::Edit1Exit(TObject*) {
    const int32_t size = StrToInt(Edit1->Text());
    if (size > MaxMatrixSize)
        throw EMatrixSizeError(MatrixSizeRefusal(size));
    MatrixSize = size;
    StringGrid1->SetColCount(size);
    StringGrid1->SetRowCount(size);
    CheckStalenessSoon(); // a size below 1 leaves the grid as it was
}

void TForm1::ReadGridMatrix(TMatrix& matrix) {
    if (MatrixSize < 0)
        throw ERangeError("Range check error");
    matrix.assign(MatrixSize, std::vector<double>(MatrixSize, 0.0));
    CellIndex refused;
    try {
        ConvertCells(GridTexts(MatrixSize), matrix, CellRefusal::AsConverted, &refused);
    } catch (...) {
        // The message names the cell; on a large grid the user would still have to find it.
        StringGrid1->FocusCell(refused.column, refused.row);
        throw;
    }
}

ChainPlan TForm1::CheckedPlan(const TMatrix& matrix) {
    return FocusingRefusedCell([&] { return PreparedChain(matrix, MatrixSize).Plan(); });
}

void TForm1::Button1Click(TObject*) {
    // The walk shown was this press's first experiment: past it, it would show the past.
    WalkCloseClick(this);
    // A failed run clears the analysis beside the result; a cancelled one leaves it.
    try {
        const int32_t ExperimentCount = StrToInt(Edit2->Text());
        if (ExperimentCount < 0)
            throw EExperimentCountError(NegativeCountRefusal(Edit2->Text()));
        ReadGridMatrix(TransitionMatrix);
        const uint32_t seedBefore = GeneratorSeed;
        TProgressWatch watch(this, Application->Title(), "Идёт моделирование…", "Отмена");
        const RunProgress progress = [&watch](double shareDone) { return watch.Report(shareDone); };
        RunStatistics lengths;
        // Prepared here only when experiments will run: a count below 1 is answered before
        // the matrix is looked at.
        std::optional<PreparedChain> chain;
        const long double mean = FocusingRefusedCell([&] {
            if (ExperimentCount < 1)
                return RunExperiments(TransitionMatrix, MatrixSize, ExperimentCount, progress,
                                      &lengths);
            chain.emplace(TransitionMatrix, MatrixSize);
            return RunExperiments(*chain, ExperimentCount, progress, &lengths);
        });
        Edit5->SetText(FloatToStr(mean));
        const std::string meanText = Edit5->Text();
        ClearAnalysis();
        if (chain) {
            ShowAnalysis(lengths, chain->Plan());
            analysedTexts_ = GridTexts(MatrixSize);
            runChain_.emplace(TransitionMatrix, chain->Plan());
            runSeed_ = seedBefore;
            runMean_ = meanText; // Edit5 takes typing
            runExperiments_ = lengths.experiments;
            FitChances(true);
        }
        chain.reset();
        TMatrix().swap(TransitionMatrix);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        ClearAnalysis();
        throw;
    }
}

void TForm1::ShowAnalysis(const RunStatistics& lengths, const ChainPlan& plan) {
    const std::optional<ExactSteps> exact = ExactStepLaw(TransitionMatrix, MatrixSize);
    LengthLaw law = ExactLengthLaw(TransitionMatrix, MatrixSize, 0.999L, WindowLengthLawOperations);
    ShowResults(RunResultRows(RunResults{lengths, plan, exact, law}, DecimalSeparator()));
    labFigures_ = LabReportFigures(RunResults{lengths, plan, exact, law}, DecimalSeparator());
    const MatrixTexts texts = GridTexts(MatrixSize);
    ShowSolution(SolutionBlocks(SolveExactly(texts, TransitionMatrix, MatrixSize), texts,
                                DecimalSeparator()));
    ShowCoarseEntries(plan);
    ShowPeriodNote(lengths.Totals());

    ShowDistribution(lengths, law);
    ShowConvergence(lengths, exact ? std::optional(exact->mean) : std::nullopt,
                    ShortestExperiment(plan));
    ShowGraph(*ChainGraph, TransitionMatrix, GridTexts(MatrixSize), plan);
    ShowExactCheckClick(this); // new lines follow the box
    ShareOnePanelFont();
    runData_.emplace(RunData{lengths, std::move(law), ShortestExperiment(plan)});
}

// Every label from its row; a screen reader reads a label by its accessible name alone, so
// a value's name says what it is a value of.
void TForm1::ShowResults(std::vector<ResultRow> rows) {
    results_ = std::move(rows);
    for (size_t i = 0; i < results_.size() && i < panelLines_.size(); ++i) {
        const ResultRow& row = results_[i];
        if (panelLines_[i].value != nullptr) {
            panelLines_[i].value->SetCaption(row.value);
            panelLines_[i].value->setAccessibleName(QString::fromStdString(row.Spoken()));
            panelLines_[i].value->setAccessibleDescription(QString::fromStdString(row.description));
        }
    }
    const ResultRow& endings = ResultNamed("endings");
    EndingsTable->SetRows(endings.cells);
    FitEndingsTable();
    const ResultRow& states = ResultNamed("states");
    StatesTable->SetRows(states.cells);
    SayWhyNoStates(states.value);
}

const ResultRow& TForm1::ResultNamed(const std::string& key) const {
    return *std::find_if(results_.begin(), results_.end(),
                         [&key](const ResultRow& row) { return row.key == key; });
}

// Across the empty table, and to a screen reader after what the table holds.
void TForm1::SayWhyNoStates(const std::string& why) {
    StatesTable->SetEmptyText(why);
    StatesTable->setAccessibleDescription(QString::fromStdString(ResultNamed("states").description +
                                                                 (why.empty() ? "" : ". " + why)));
}

// The first entry the generator draws coarsely, in a few words; all of them for the screen
// reader and under the mouse.
void TForm1::ShowCoarseEntries(const ChainPlan& plan) {
    const std::vector<CoarseEntry> entries = CoarseEntries(TransitionMatrix, plan);
    if (entries.empty())
        return;
    const CoarseEntry& first = entries.front();
    std::string note = "Строка " + std::to_string(first.row + 1) + ", столбец " +
                       std::to_string(first.column + 1) + ": генератор выбирает " +
                       FloatToStr(first.probability) + " с частотой " +
                       FloatToStr(first.share, DecimalSeparator(), 4) +
                       ", оценка — для этой частоты";
    if (entries.size() > 1)
        note += " (и ещё " + std::to_string(entries.size() - 1) + ")";
    std::string all;
    for (const CoarseEntry& entry : entries)
        all += (all.empty() ? "" : "\n") + CoarseEntryText(entry) + ".";
    CoarseNote->SetCaption(note);
    CoarseNote->setToolTip(QString::fromStdString(all));
    CoarseNote->setAccessibleName(QString::fromStdString(note));
    CoarseNote->setAccessibleDescription(QString::fromStdString(all));
}

// Past one period of the generator the interval is as wide as the experiments of one period
// make it, however many the run took: the note says why, after the note on coarse entries
// where there is one, in the same place above the panel. A screen reader hears it with the
// interval too.
void TForm1::ShowPeriodNote(const Checkpoint& totals) {
    const std::optional<uint64_t> perPeriod = ExperimentsPerPeriod(totals);
    if (!perPeriod)
        return;
    // A period that holds fewer than two experiments gives no interval at all: «у 0 опытов»
    // would read as nonsense beside «нужно два эксперимента».
    const std::string note =
        *perPeriod >= 2 ? "генератор повторяется каждые 2^32 чисел: точность не лучше, чем у " +
                              Counted(*perPeriod, "опыта", "опытов", "опытов")
                        : "генератор повторяется каждые 2^32 чисел, быстрее, чем кончаются два "
                          "опыта: интервала нет";
    const auto joined = [&note](const QString& before) {
        // Alone, the note starts a sentence of its own.
        QString text = QString::fromStdString(note);
        if (before.isEmpty())
            return text.replace(0, 1, text.at(0).toUpper());
        return before + "\n" + text;
    };
    CoarseNote->SetCaption(joined(QString::fromStdString(CoarseNote->Caption())).toStdString());
    CoarseNote->setToolTip(joined(CoarseNote->toolTip()));
    CoarseNote->setAccessibleName(joined(CoarseNote->accessibleName()));
    CoarseNote->setAccessibleDescription(joined(CoarseNote->accessibleDescription()));
    IntervalValue->setAccessibleName(IntervalValue->accessibleName() + "; " +
                                     QString::fromStdString(note));
}

// The exact law up to its 99.9th percentile, and the run's every length, in round bins.
void TForm1::ShowDistribution(const RunStatistics& lengths, const LengthLaw& law) {
    TChart::Bars observed;
    TChart::Points expected;
    const auto experiments = static_cast<double>(lengths.experiments);
    for (const LengthBin& bin : LengthBins(lengths, law)) {
        const double left = static_cast<double>(bin.first) - 0.5;
        const double right = static_cast<double>(bin.last) + 0.5;
        observed.push_back({left, right, static_cast<double>(bin.experiments) / experiments});
        expected.emplace_back((left + right) / 2, static_cast<double>(bin.exactShare));
    }
    DistributionChart->AddBars("в опытах", observed);
    DistributionChart->AddLine(ExactSeries, expected);
}

// The running mean at the run's checkpoints, over k on a logarithmic axis, with the 95%
// interval each would have given as the run's result: past one period of the generator as
// wide as that period's experiments make it, and never below the shortest experiment.
void TForm1::ShowConvergence(const RunStatistics& lengths, std::optional<long double> exactMean,
                             uint64_t shortest) {
    TChart::Points means, lower, upper;
    // The interval of the first few experiments is as wide as t(0.975; 1) = 12.7 makes it:
    // the axis spans it only from ten experiments on, or it would flatten the rest.
    const uint64_t spannedFrom = std::min<uint64_t>(10, lengths.experiments);
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    auto span = [&](double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    };
    for (const Checkpoint& checkpoint : lengths.checkpoints) {
        const auto k = static_cast<double>(checkpoint.experiments);
        const auto mean = static_cast<double>(static_cast<long double>(checkpoint.stepTotal) /
                                              checkpoint.experiments);
        means.emplace_back(k, mean);
        span(mean);
        if (const std::optional<Interval> interval = ConfidenceInterval(checkpoint, shortest)) {
            lower.emplace_back(k, static_cast<double>(interval->low));
            upper.emplace_back(k, static_cast<double>(interval->high));
            if (checkpoint.experiments >= spannedFrom) {
                span(lower.back().second);
                span(upper.back().second);
            }
        }
    }
    if (means.empty())
        return;
    const auto withMargin = [](double low, double high) {
        const double margin = high > low ? (high - low) * 0.05 : 1;
        return Range{low - margin, high + margin};
    };
    convergenceWithoutExact_ = withMargin(low, high);
    if (exactMean)
        span(static_cast<double>(*exactMean));
    convergenceWithExact_ = withMargin(low, high);
    ConvergenceChart->SetVerticalRange(convergenceWithExact_.low, convergenceWithExact_.high);
    if (!lower.empty())
        ConvergenceChart->AddBand("95% интервал", lower, upper);
    ConvergenceChart->AddLine("среднее", means);
    if (exactMean) {
        const auto exact = static_cast<double>(*exactMean);
        ConvergenceChart->AddLine(ExactSeries, {{1, exact}, {means.back().first, exact}});
    }
}

// The matrix as the run read it, every positive entry of a row the run reads an arrow labelled
// with its value in the result's format; past MostGraphStates states, why there is no drawing.
// An ending state's row is never read, as entering the state ends the experiment, so no arrow
// leaves it: one would read as the chain going on from its end. State 0's row is read even
// where it ends, since every experiment starts there. A screen reader hears the same in words:
// the states, which one starts and which end, then every arrow.
void TForm1::ShowGraph(TGraph& graph, const TMatrix& matrix, const MatrixTexts& texts,
                       const ChainPlan& plan) {
    const auto size = static_cast<int>(matrix.size());
    if (size > MostGraphStates) {
        const std::string message =
            "Граф из " + Counted(size, "состояния", "состояний", "состояний") +
            " слишком велик, чтобы нарисовать его разборчиво: рисуются цепи не больше чем из " +
            std::to_string(MostGraphStates) + " состояний.";
        graph.ShowMessage(message);
        return;
    }
    std::vector<TGraphState> states;
    std::vector<TGraphArrow> arrows;
    std::string stateWords, arrowWords;
    for (int from = 0; from < size; ++from) {
        const std::string name = std::to_string(from + 1);
        states.push_back({name, plan.ending[from]});
        stateWords += (from == 0 ? "" : ", ") + name;
        if (from == 0)
            stateWords += " (начало)";
        if (plan.ending[from])
            stateWords += " (конечное)";
        const bool read = !plan.ending[from] || from == 0;
        for (int to = 0; read && to < size; ++to) {
            const double entry = matrix[from][to];
            if (entry <= 0)
                continue;
            const std::string label = EntryLabel(
                entry, CellTextAt(texts, static_cast<size_t>(from), static_cast<size_t>(to)),
                DecimalSeparator());
            arrows.push_back({from, to, label, RoundedLabel(entry, label)});
            arrowWords += std::string(arrowWords.empty() ? "" : "; ") + "из " + name + " в " +
                          std::to_string(to + 1) + ": " + arrows.back().label;
        }
    }
    graph.Show(states, arrows, "начало",
               "Состояния: " + stateWords + ". Переходы с вероятностями: " + arrowWords + ".");
}

// The exact values stay computed; the box only shows or hides them.
void TForm1::ShowExactCheckClick(TObject*) {
    const bool shown = ShowExactCheck->Checked();
    FitEndingsTable(); // the exact rows shown or left out
    const ResultRow& endings = ResultNamed("endings");
    for (size_t column = 0; column < endings.exactColumns.size(); ++column)
        if (endings.exactColumns[column])
            EndingsTable->SetColumnVisible(static_cast<int>(column), shown);
    ChartPages->SetPageVisible(StatesTable, shown);
    ChartPages->SetPageVisible(SolutionPage, shown);
    DistributionChart->SetSeriesVisible(ExactSeries, shown);
    if (ConvergenceChart->SeriesCount() > 0) {
        const Range range = shown ? convergenceWithExact_ : convergenceWithoutExact_;
        ConvergenceChart->SetVerticalRange(range.low, range.high);
    }
    ConvergenceChart->SetSeriesVisible(ExactSeries, shown);
    FitChances(false);
}

void TForm1::ClearAnalysis() {
    ShowResults(RunResultRows(std::nullopt, DecimalSeparator()));
    ShowSolution(SolutionAwaitingRun());
    CoarseNote->SetCaption("");
    CoarseNote->setToolTip({});
    CoarseNote->setAccessibleName({});
    CoarseNote->setAccessibleDescription({});
    DistributionChart->Clear();
    ConvergenceChart->Clear();
    if (!walk_)
        ChainGraph->ShowMessage(GraphAwaitsRun);
    analysedTexts_.reset();
    runChain_.reset();
    labFigures_.reset();
    runData_.reset();
    Chances->Clear();
    FitChances(false);
    MarkStale(false);
    ShareOnePanelFont();
}

// The graph of the last run, faded while the grid differs from it, or why there is none.
void TForm1::ShowRunGraph() {
    if (runChain_)
        ShowGraph(*ChainGraph, runChain_->first, *analysedTexts_, runChain_->second);
    else
        ChainGraph->ShowMessage(GraphAwaitsRun);
    ChainGraph->SetFaded(!StaleNote->isHidden());
}

void TForm1::CheckStalenessSoon() {
    if (stalenessCheckDue_ || (!analysedTexts_ && !walk_))
        return;
    stalenessCheckDue_ = true;
    QTimer::singleShot(0, this, [this] {
        stalenessCheckDue_ = false;
        // A walk of other cells would no longer be the next press's experiment.
        if (walk_ && GridTexts(MatrixSize) != walkTexts_)
            WalkCloseClick(this);
        if (analysedTexts_)
            MarkStale(MatrixSize != static_cast<int32_t>(analysedTexts_->size()) ||
                      GridTexts(MatrixSize) != *analysedTexts_);
    });
}

void TForm1::MarkStale(bool stale) {
    StaleNote->setVisible(stale);
    // Dimmed halfway to the face colour, in any theme: some give disabled text the colour of
    // enabled text. Only that one colour is set, so the labels follow the theme otherwise.
    const QPalette theme = palette();
    const QColor text = theme.color(QPalette::Active, QPalette::WindowText);
    const QColor face = theme.color(QPalette::Active, QPalette::Window);
    QPalette dimmed;
    if (stale)
        dimmed.setColor(QPalette::Disabled, QPalette::WindowText,
                        QColor((text.red() + face.red()) / 2, (text.green() + face.green()) / 2,
                               (text.blue() + face.blue()) / 2));
    std::vector<TLabel*> labels = PanelLabels();
    labels.push_back(CoarseNote);
    for (TLabel* label : labels) {
        label->setEnabled(!stale);
        label->setPalette(dimmed);
    }
    // The result too, though it stays a field to tab to and type in.
    Edit5->SetFaded(stale);
    // The tables and the pages' drawings faded alike: a graph beside another matrix must not
    // read as that matrix's.
    for (TListView* table : {EndingsTable, StatesTable})
        table->SetFaded(stale);
    FadeSolution(stale, dimmed);
    for (TPicture* picture :
         {static_cast<TPicture*>(DistributionChart), static_cast<TPicture*>(ConvergenceChart),
          static_cast<TPicture*>(ChainGraph)})
        picture->SetFaded(stale && !(walk_ && picture == ChainGraph));
    ChartPages->SetAccessibleCaption(stale ? "Графики — для прежней матрицы" : "Графики");
}

// Hidden values count too, so that the box «Показывать точное решение» leaves the font as it
// is.
void TForm1::ShareOnePanelFont() {
    const std::vector<TLabel*> panel = PanelLabels();
    int stretch = 100;
    for (const TLabel* label : panel)
        stretch = std::min(stretch, label->FittingStretch());
    for (TLabel* label : panel)
        label->SetSharedStretch(stretch);
}

std::vector<TLabel*> TForm1::PanelLabels() const {
    std::vector<TLabel*> labels;
    for (const PanelLine& line : panelLines_)
        for (TLabel* label : {line.caption, line.value})
            if (label != nullptr)
                labels.push_back(label);
    labels.push_back(EndingsCaption);
    return labels;
}

// As if the size had been typed into Edit1 and the field left.
void TForm1::ApplySize(int32_t size) {
    if (size == MatrixSize)
        return;
    Edit1->SetText(std::to_string(size));
    Edit1Exit(this);
    appliedSizeText_ = Edit1->Text();
}

void TForm1::PlaceTexts(const MatrixTexts& texts, int left, int top) {
    int64_t needed = std::max<int64_t>(MatrixSize, 1);
    for (size_t row = 0; row < texts.size(); ++row)
        needed = std::max({needed, static_cast<int64_t>(top + row + 1),
                           static_cast<int64_t>(left + texts[row].size())});
    if (needed > MaxMatrixSize)
        throw EMatrixSizeError(MatrixSizeRefusal(needed));
    ApplySize(static_cast<int32_t>(needed));
    for (size_t row = 0; row < texts.size(); ++row)
        for (size_t column = 0; column < texts[row].size(); ++column)
            StringGrid1->SetCell(left + static_cast<int>(column), top + static_cast<int>(row),
                                 texts[row][column]);
}

void TForm1::PasteBlock(const std::string& text) {
    const MatrixTexts block = ParsePastedBlock(text);
    if (block.empty())
        return;
    const int left = StringGrid1->Col();
    const int top = StringGrid1->Row();
    size_t width = 0;
    for (const std::vector<std::string>& row : block)
        width = std::max(width, row.size());
    RecordEdit(
        {left, top, left + static_cast<int>(width) - 1, top + static_cast<int>(block.size()) - 1},
        [&] { PlaceTexts(block, left, top); });
}

void TForm1::DeleteCells() {
    RecordEdit(StringGrid1->Selection(), [this] { StringGrid1->ClearSelected(); });
}

// The texts of the area are taken before and after: a step keeps only the cells it changed.
void TForm1::RecordEdit(const TGridRect& area, const std::function<void()>& edit) {
    StringGrid1->FinishEditing(); // the typing so far is a step of its own
    EditStep step{appliedSizeText_, {}, {}};
    for (int row = area.Top; row <= area.Bottom; ++row)
        for (int column = area.Left; column <= area.Right; ++column)
            step.cells.push_back({column, row, StringGrid1->Cell(column, row), {}});
    edit();
    step.sizeAfter = appliedSizeText_;
    for (CellChange& cell : step.cells)
        cell.after = StringGrid1->Cell(cell.column, cell.row);
    history_.Record(std::move(step));
}

void TForm1::CellEdited(int column, int row, const std::string& before) {
    history_.Record({appliedSizeText_,
                     appliedSizeText_,
                     {{column, row, before, StringGrid1->Cell(column, row)}}});
}

void TForm1::SizeFieldExit(TObject* Sender) {
    const int32_t sizeBefore = MatrixSize;
    const std::string textBefore = appliedSizeText_;
    Edit1Exit(Sender);
    appliedSizeText_ = Edit1->Text();
    if (textBefore.empty()) {
        // The window's start-up: what it starts with counts as saved.
        savedTexts_ = GridTexts(StringGrid1->RowCount());
        return;
    }
    // A size below 1 shows one cell whatever it is, yet the run reads it: a step too.
    if (MatrixSize != sizeBefore)
        history_.Record({textBefore, appliedSizeText_, {}});
}

void TForm1::UndoClick(TObject*) {
    if (const EditStep* step = history_.Undo())
        ApplyStep(*step, true);
}

void TForm1::RedoClick(TObject*) {
    if (const EditStep* step = history_.Redo())
        ApplyStep(*step, false);
}

// The size first: a step that grew the grid is undone to the smaller size, and its cells
// beyond it are hidden with their old texts. The cells it changed become the selection, so
// that the user, and a screen reader, finds what changed.
void TForm1::ApplyStep(const EditStep& step, bool undo) {
    Edit1->SetText(undo ? step.sizeBefore : step.sizeAfter);
    Edit1Exit(this);
    appliedSizeText_ = Edit1->Text();
    if (step.cells.empty())
        return;
    TGridRect changed{INT32_MAX, INT32_MAX, -1, -1};
    for (const CellChange& cell : step.cells) {
        StringGrid1->SetCell(cell.column, cell.row, undo ? cell.before : cell.after);
        changed.Left = std::min(changed.Left, cell.column);
        changed.Top = std::min(changed.Top, cell.row);
        changed.Right = std::max(changed.Right, cell.column);
        changed.Bottom = std::max(changed.Bottom, cell.row);
    }
    StringGrid1->SetSelection(changed);
}

void TForm1::OpenMatrixClick(TObject*) {
    const std::optional<std::string> path =
        ChooseFile(this, TFileDialogKind::Open, "Открыть матрицу", MatrixFileFilter);
    if (path)
        OpenMatrixFile(*path);
}

void TForm1::OpenAtStart(const std::string& path) {
    // Queued, so that the window is up before the file is read: a refusal's box then has a
    // window to close onto, and the grid a size applied to start from.
    QTimer::singleShot(0, this, [this, path] {
        Application->Guard([this, &path] {
            // Where the desktop has not activated the window yet, the start-up's size is
            // applied here, as the activation would: the file's size is then a step of its
            // own, which Ctrl+Z undoes back to the start.
            if (appliedSizeText_.empty())
                SizeFieldExit(this);
            // Ctrl+O then starts in the file's folder, as if the file had been chosen there:
            // where it is refused, the teacher looks for the right one beside it.
            RememberFileFolder(path);
            OpenMatrixFile(path);
        });
    });
}

void TForm1::OpenMatrixFile(const std::string& path) {
    const MatrixTexts texts = ReadMatrixFile(path, MaxMatrixSize);
    const auto size = static_cast<int32_t>(texts.size());
    RecordEdit({0, 0, size - 1, size - 1}, [&] {
        ApplySize(size); // the file's size, smaller or larger
        PlaceTexts(texts, 0, 0);
    });
    savedTexts_ = GridTexts(StringGrid1->RowCount());
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    if (const std::optional<std::string> variant = VariantInFileName(name)) {
        StudentData student = student_;
        student.Set(student.name, student.group, *variant);
        SetStudent(student);
        variantFileName_ = name;
        variantTexts_ = texts;
    }
}

void TForm1::VariantsClick(TObject*) {
    VariantsRequest request;
    request.source = GridTexts(StringGrid1->RowCount());
    VariantsChoice prefill;
    if (variantsChoice_)
        prefill = *variantsChoice_;
    else
        prefill.folder =
            QDir(QString::fromStdString(FileDialogFolder())).filePath("варианты").toStdString();
    const std::optional<VariantsChoice> choice = AskVariants(this, prefill);
    if (!choice)
        return;
    variantsChoice_ = *choice;
    request.count = choice->count;
    request.number = choice->number;
    request.denominator = choice->denominator;
    request.folder = choice->folder;
    std::vector<ComposedFile> files;
    {
        // A second or so for 99 variants, the PDFs drawn.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QGuiApplication::restoreOverrideCursor(); }
        } restore;
        files = ComposeVariantFiles(request);
    }
    const std::vector<std::string> clashing = ClashingFiles(files);
    if (!clashing.empty() &&
        Application->AskYesNoCancel(ClashingFilesText(request.folder, clashing) +
                                        " Заменить их вариантами?",
                                    {"Заменить", "", "Отмена"}) != TAnswer::Yes)
        return;
    if (!QDir().mkpath(QString::fromStdString(request.folder)))
        throw Exception("Не удалось создать папку «" + VisibleName(request.folder) + "».");
    SaveVariantFiles(files);
}

MatrixTexts TForm1::GridTexts(int32_t size) const {
    MatrixTexts texts(size, std::vector<std::string>(size));
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            texts[row][column] = StringGrid1->Cell(column, row);
    return texts;
}

void TForm1::SaveMatrixClick(TObject*) {
    SaveMatrix();
}

bool TForm1::SaveMatrix() {
    // What the grid shows, empty cells and all: a teacher saves a half-filled exercise.
    const MatrixTexts texts = GridTexts(StringGrid1->RowCount());
    const std::optional<std::string> path = ChooseFile(
        this, TFileDialogKind::Save, "Сохранить матрицу", MatrixFileFilter, "матрица.csv");
    if (!path)
        return false;
    WriteMatrixFile(*path, texts);
    savedTexts_ = texts;
    return true;
}

void TForm1::Button2Click(TObject*) {
    Close();
}

// Changed means that a save would write other texts than the file holds: a value typed and
// typed back, or edits undone back to the file, are no change.
void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
    StringGrid1->FinishEditing();
    if (appliedSizeText_.empty() || GridTexts(StringGrid1->RowCount()) == savedTexts_)
        return; // not started yet, or nothing to lose
    switch (Application->AskYesNoCancel("Сохранить изменения матрицы?", {"Да", "Нет", "Отмена"})) {
    case TAnswer::Yes:
        CanClose = SaveMatrix(); // a failed save raises, and the window stays too
        break;
    case TAnswer::No:
        break;
    case TAnswer::Cancel:
        CanClose = false;
        break;
    }
}

// The form's controls outlive its members: a cell's editor closing as the window goes must
// not record a step into a history already gone.
TForm1::~TForm1() {
    StopPlaying();
    StringGrid1->OnCellEdited = nullptr;
    // Nor check the grid against the last run: an editor's text committed then changes a cell.
    StringGrid1->model()->disconnect(this);
    Edit1->OnExit = nullptr;
    Edit2->OnExit = nullptr;
}
