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
//   MaxMatrixSize, an EChainError the engine raises, worded in Russian by
//   WordingChainRefusals (matrixtexts/ChainRefusals), or EMatrixFileError from matrixtexts/
//   (open, save, paste) → Guard catches it → TApplication::ShowException → ErrorBoxText
//   (rtl/ErrorBox: the message with its full stop) → a QMessageBox titled Application->Title().
//   EAbort (a cancelled run) shows nothing. Tests swap the box for a recorder
//   (SetErrorBoxPresenter).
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
#include "Resolution.h"
#include "RussianWords.h"
#include "SignedText.h"
#include "StrToInt.h"
#include "TApplication.h"
#include "TFileDialog.h"
#include "TProgressWatch.h"
#include "Utf8.h"

#include <algorithm>
#include <cmath>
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

// A value rounded to so many decimals, in the result format.
std::string Rounded(long double value, int decimals) {
    const long double scale = std::pow(10.0L, decimals);
    return FloatToStr(std::round(value * scale) / scale);
}

// A share or a chance to so many decimals, but never a positive one as 0: the chance of
// ending by an entry of 1E-9 is written with its own digits.
std::string ShareText(long double value, int decimals) {
    const std::string rounded = Rounded(value, decimals);
    return value > 0 && rounded == "0" ? FloatToStr(value, DecimalSeparator(), 4) : rounded;
}

const char* const ExactSeries = "точно";

const char* const GraphAwaitsRun = "Граф цепи нарисуется после моделирования";

const char* const MatrixFileFilter = "Матрицы (*.csv);;Все файлы (*)";

std::string MatrixSizeRefusal(int64_t size) {
    return "Размерность матрицы " + std::to_string(size) + " слишком велика: можно не больше " +
           std::to_string(MaxMatrixSize);
}

} // namespace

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
}

void TForm1::Button1Click(TObject*) {
    // A failed run clears the analysis beside the result; a cancelled one leaves it.
    try {
        const int32_t ExperimentCount = StrToInt(Edit2->Text());
        if (MatrixSize < 0)
            throw ERangeError("Range check error");
        TransitionMatrix.assign(MatrixSize, std::vector<double>(MatrixSize, 0.0));
        ConvertCells(GridTexts(MatrixSize), TransitionMatrix, CellRefusal::AsConverted);
        TProgressWatch watch(this, Application->Title(), "Идёт моделирование…", "Отмена");
        const RunProgress progress = [&watch](double shareDone) { return watch.Report(shareDone); };
        RunStatistics lengths;
        // Prepared here only when experiments will run: a count below 1 is answered before
        // the matrix is looked at.
        std::optional<PreparedChain> chain;
        const long double mean = WordingChainRefusals([&] {
            if (ExperimentCount < 1)
                return RunExperiments(TransitionMatrix, MatrixSize, ExperimentCount, progress,
                                      &lengths);
            chain.emplace(TransitionMatrix, MatrixSize);
            return RunExperiments(*chain, ExperimentCount, progress, &lengths);
        });
        Edit5->SetText(FloatToStr(mean));
        ClearAnalysis();
        if (chain)
            ShowAnalysis(lengths, chain->Plan());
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
    ShowValue(ExactCaption, ExactValue, exact ? ExactValueText(exact->mean) : "бесконечно");
    const uint64_t shortest = ShortestExperiment(plan);
    const std::optional<Interval> interval = ConfidenceInterval(lengths.Totals(), shortest);
    // The interval and the sample deviation both need two experiments; with one, each line
    // says so rather than stay empty. So does the interval of a run whose experiments are so
    // long that one period of the generator holds fewer than two (see ShowPeriodNote).
    std::string intervalText = "нужно два эксперимента";
    std::string spreadText = intervalText;
    if (const std::optional<long double> deviation = SampleDeviation(lengths.Totals()))
        spreadText = Rounded(*deviation, 2);
    if (interval) {
        // Two significant digits of the half-width: enough to see how wide the interval is,
        // however many experiments narrowed it.
        const long double halfWidth = (interval->high - interval->low) / 2;
        const int decimals =
            halfWidth > 0 ? std::max(0, 1 - static_cast<int>(std::floor(std::log10(halfWidth))))
                          : 0;
        intervalText = "от " + SignedText(Rounded(interval->low, decimals)) + " до " +
                       SignedText(Rounded(interval->high, decimals));
    }
    ShowValue(IntervalCaption, IntervalValue, intervalText);
    const uint64_t count = lengths.experiments;
    ShowValue(SpreadCaption, SampleSpreadValue,
              "в " + Counted(count, "опыте", "опытах", "опытах") + ": " + spreadText);
    if (exact) {
        ShowValue(SpreadCaption, ExactSpreadValue,
                  "точно: " + Rounded(exact->standardDeviation, 2));
        ShowStates(*exact);
    }
    ShowEndings(lengths, plan, exact);
    ShowCoarseEntries(plan);
    ShowPeriodNote(lengths.Totals());

    ShowDistribution(lengths);
    ShowConvergence(lengths, exact ? std::optional(exact->mean) : std::nullopt, shortest);
    ShowGraph(plan);
    ShowExactCheckClick(this); // new lines follow the box
    ShareOnePanelFont();
}

// Every ending state, in row order: the share of the run's experiments that ended there, to
// the first decimal its standard error, at most 0,5/√n, reaches (two for 100 experiments,
// three for 10^4, four for 10^6: one more where 2√n passes a power of ten), beside the exact chance
// of ending there.
void TForm1::ShowEndings(const RunStatistics& lengths, const ChainPlan& plan,
                         const std::optional<ExactSteps>& exact) {
    const auto experiments = static_cast<long double>(lengths.experiments);
    const int decimals =
        std::clamp(static_cast<int>(std::ceil(std::log10(2 * std::sqrt(experiments)))), 2, 6);
    const std::vector<int> places = EndingPlaces(plan.ending);
    std::vector<std::vector<std::string>> rows;
    for (size_t state = 0; state < plan.ending.size(); ++state) {
        if (!plan.ending[state])
            continue;
        const auto place = static_cast<size_t>(places[state]);
        const uint64_t count =
            place < lengths.endingCounts.size() ? lengths.endingCounts[place] : 0;
        std::string chance = "—"; // the exact law is not finite
        if (exact)
            chance = ShareText(exact->endings[place].second, 4);
        rows.push_back({std::to_string(state + 1),
                        ShareText(static_cast<long double>(count) / experiments, decimals),
                        chance});
    }
    EndingsTable->SetRows(rows);
}

// Each transient state the walk can meet, state 0 first.
void TForm1::ShowStates(const ExactSteps& exact) {
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < exact.visits.size(); ++i)
        rows.push_back({std::to_string(exact.visits[i].first + 1),
                        ExactValueText(exact.visits[i].second),
                        ExactValueText(exact.stepsFrom[i].second)});
    StatesTable->SetRows(rows);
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
    const std::string note = "генератор повторяется каждые 2^32 чисел: точность не лучше, чем у " +
                             Counted(*perPeriod, "опыта", "опытов", "опытов");
    const auto joined = [&note](const QString& before) {
        return before.isEmpty() ? QString::fromStdString(note)
                                : before + "\n" + QString::fromStdString(note);
    };
    CoarseNote->SetCaption(joined(QString::fromStdString(CoarseNote->Caption())).toStdString());
    CoarseNote->setToolTip(joined(CoarseNote->toolTip()));
    CoarseNote->setAccessibleName(joined(CoarseNote->accessibleName()));
    CoarseNote->setAccessibleDescription(joined(CoarseNote->accessibleDescription()));
    IntervalValue->setAccessibleName(IntervalValue->accessibleName() + "; " +
                                     QString::fromStdString(note));
}

// The exact law up to its 99.9th percentile, and the run's every length, in round bins.
void TForm1::ShowDistribution(const RunStatistics& lengths) {
    const LengthLaw law =
        ExactLengthLaw(TransitionMatrix, MatrixSize, 0.999L, WindowLengthLawOperations);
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

// The matrix as the run read it, every positive entry an arrow labelled with its value in
// the result's format; past MostGraphStates states, why there is no drawing. A screen reader hears
// the same in words: the states, which one starts and which end, then every arrow.
void TForm1::ShowGraph(const ChainPlan& plan) {
    if (MatrixSize > MostGraphStates) {
        const std::string message =
            "Граф из " + Counted(MatrixSize, "состояния", "состояний", "состояний") +
            " слишком велик, чтобы нарисовать его разборчиво: рисуются цепи не больше чем из " +
            std::to_string(MostGraphStates) + " состояний.";
        ChainGraph->ShowMessage(message);
        return;
    }
    std::vector<TGraphState> states;
    std::vector<TGraphArrow> arrows;
    std::string stateWords, arrowWords;
    for (int from = 0; from < MatrixSize; ++from) {
        const std::string name = std::to_string(from + 1);
        states.push_back({name, plan.ending[from]});
        stateWords += (from == 0 ? "" : ", ") + name;
        if (from == 0)
            stateWords += " (начало)";
        if (plan.ending[from])
            stateWords += " (конечное)";
        for (int to = 0; to < MatrixSize; ++to) {
            const double entry = TransitionMatrix[from][to];
            if (entry <= 0)
                continue;
            arrows.push_back({from, to, FloatToStr(entry)});
            arrowWords += std::string(arrowWords.empty() ? "" : "; ") + "из " + name + " в " +
                          std::to_string(to + 1) + ": " + arrows.back().label;
        }
    }
    ChainGraph->Show(states, arrows, "начало",
                     "Состояния: " + stateWords + ". Переходы с вероятностями: " + arrowWords +
                         ".");
}

// The exact values stay computed; the box only shows or hides them.
void TForm1::ShowExactCheckClick(TObject*) {
    const bool shown = ShowExactCheck->Checked();
    for (TLabel* exact : {ExactCaption, ExactValue, ExactSpreadValue})
        exact->setVisible(shown);
    EndingsTable->SetColumnVisible(2, shown);
    ChartPages->SetPageVisible(StatesTable, shown);
    DistributionChart->SetSeriesVisible(ExactSeries, shown);
    if (ConvergenceChart->SeriesCount() > 0) {
        const Range range = shown ? convergenceWithExact_ : convergenceWithoutExact_;
        ConvergenceChart->SetVerticalRange(range.low, range.high);
    }
    ConvergenceChart->SetSeriesVisible(ExactSeries, shown);
}

void TForm1::ClearAnalysis() {
    ShowValue(ExactCaption, ExactValue, "");
    ShowValue(IntervalCaption, IntervalValue, "");
    ShowValue(SpreadCaption, SampleSpreadValue, "");
    ShowValue(SpreadCaption, ExactSpreadValue, "");
    EndingsTable->SetRows({});
    StatesTable->SetRows({});
    CoarseNote->SetCaption("");
    CoarseNote->setToolTip({});
    CoarseNote->setAccessibleName({});
    CoarseNote->setAccessibleDescription({});
    DistributionChart->Clear();
    ConvergenceChart->Clear();
    ChainGraph->ShowMessage(GraphAwaitsRun);
    ShareOnePanelFont();
}

// Hidden values count too, so that the box «Показывать точное решение» leaves the font as it
// is.
void TForm1::ShareOnePanelFont() {
    const std::initializer_list<TLabel*> panel = {
        ExactCaption,  ExactValue,        IntervalCaption,  IntervalValue,
        SpreadCaption, SampleSpreadValue, ExactSpreadValue, EndingsCaption};
    int stretch = 100;
    for (const TLabel* label : panel)
        stretch = std::min(stretch, label->FittingStretch());
    for (TLabel* label : panel)
        label->SetSharedStretch(stretch);
}

void TForm1::ShowValue(const TLabel* caption, TLabel* value, const std::string& text) {
    value->SetCaption(text);
    // An empty value says so: named by its caption alone, it would repeat the caption the
    // reader has just read.
    value->setAccessibleName(
        QString::fromStdString(caption->Caption() + " " + (text.empty() ? "пусто" : text)));
}

// As if the size had been typed into Edit1 and the field left.
void TForm1::ApplySize(int32_t size) {
    if (size == MatrixSize)
        return;
    Edit1->SetText(std::to_string(size));
    Edit1Exit(this);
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
    RememberForUndo();
    PlaceTexts(block, StringGrid1->Col(), StringGrid1->Row());
}

void TForm1::RememberForUndo() {
    undo_ = GridState{Edit1->Text(), GridTexts(StringGrid1->RowCount())};
}

void TForm1::UndoClick(TObject*) {
    if (!undo_)
        return;
    // Taken first: putting the old size back may refuse, and must not leave the step half
    // undone the next time.
    const GridState state = std::move(*undo_);
    undo_.reset();
    Edit1->SetText(state.sizeText);
    Edit1Exit(this);
    for (size_t row = 0; row < state.texts.size(); ++row)
        for (size_t column = 0; column < state.texts[row].size(); ++column)
            StringGrid1->SetCell(static_cast<int>(column), static_cast<int>(row),
                                 state.texts[row][column]);
}

void TForm1::OpenMatrixClick(TObject*) {
    const std::optional<std::string> path =
        ChooseFile(this, TFileDialogKind::Open, "Открыть матрицу", MatrixFileFilter);
    if (!path)
        return;
    const MatrixTexts texts = ReadMatrixFile(*path, MaxMatrixSize);
    RememberForUndo();
    ApplySize(static_cast<int32_t>(texts.size())); // the file's size, smaller or larger
    PlaceTexts(texts, 0, 0);
}

MatrixTexts TForm1::GridTexts(int32_t size) const {
    MatrixTexts texts(size, std::vector<std::string>(size));
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            texts[row][column] = StringGrid1->Cell(column, row);
    return texts;
}

void TForm1::SaveMatrixClick(TObject*) {
    // What the grid shows, empty cells and all: a teacher saves a half-filled exercise.
    const MatrixTexts texts = GridTexts(StringGrid1->RowCount());
    const std::optional<std::string> path = ChooseFile(
        this, TFileDialogKind::Save, "Сохранить матрицу", MatrixFileFilter, "матрица.csv");
    if (path)
        WriteMatrixFile(*path, texts);
}

void TForm1::Button2Click(TObject*) {
    Close();
}
