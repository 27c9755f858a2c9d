#pragma once

#include "Chain.h"
#include "ChancesView.h"
#include "EditHistory.h"
#include "ExactLaw.h"
#include "Exceptions.h"
#include "LabReportTexts.h"
#include "MatrixFile.h"
#include "RunResultRows.h"
#include "RunStatistics.h"
#include "SolutionTexts.h"
#include "StepWalk.h"
#include "TAnnouncer.h"
#include "TButton.h"
#include "TChart.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TGraph.h"
#include "TLabel.h"
#include "TListView.h"
#include "TPageControl.h"
#include "TReportDocument.h"
#include "TStringGrid.h"
#include "VariantsDialog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class HelpWindow;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QShortcut;
class QSpinBox;
class QTimer;

// The program's one window: the matrix size, the transition matrix in a grid, the number of
// experiments, and the mean the simulation returns.
class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;

    TStringGrid* StringGrid1;
    TLabel* Label1;
    TEdit* Edit1;
    TButton* Button1;
    TButton* Button2;
    TLabel* Label2;
    TLabel* Label6;
    TEdit* Edit2;
    TLabel* Label4;
    TEdit* Edit3;
    TLabel* Label3;
    TEdit* Edit4;
    TLabel* Label5;
    TEdit* Edit5;
    // Beside the estimate, filled after every successful run: a caption and a value for each
    // row of the run's results (RunResultRows), in their order, scrolled where they are more
    // than the room beside the grid holds, and the table of endings under them. The labels
    // of the first rows by name: the exact mean, the 95% confidence interval of the
    // estimate, the spread of the experiments' lengths, and where the experiments ended,
    // with the exact chances.
    QScrollArea* ResultsArea;
    TLabel* ExactCaption;
    TLabel* ExactValue;
    TLabel* IntervalCaption;
    TLabel* IntervalValue;
    TLabel* SpreadCaption;
    TLabel* SampleSpreadValue;
    TLabel* ExactSpreadValue;
    TLabel* EndingsCaption;
    TListView* EndingsTable;
    // Above the panel: entries of the matrix that the generator draws with a frequency far
    // from their probability, so that the estimate describes another chain.
    TLabel* CoarseNote;
    // Beside «Смоделировать», shown while the grid or the size differs from the matrix the
    // panel, the tables and the charts were computed for; the panel's values are greyed
    // meanwhile.
    TLabel* StaleNote;
    // Pages of their own: two charts, how the experiments' lengths are distributed and how
    // the running mean settled as the experiments accumulated, and a table of the transient
    // states, each with its expected visits and the transitions expected from it to the end.
    TPageControl* ChartPages;
    TChart* DistributionChart;
    TChart* ConvergenceChart;
    // The chain of the last run drawn: its states, and an arrow for every positive entry.
    TGraph* ChainGraph;
    TListView* StatesTable;
    // The page «Решение», after «Граф»: the chain of the last run solved exactly, in fractions
    // (SolutionBlocks), a table for each of Q, R, N, t and B; hidden with every exact value.
    QScrollArea* SolutionPage;
    // The page «Граф» holds the graph and, below it, the walk of one experiment: the next one
    // a press of «Смоделировать» makes, taken a step at a time from a copy of the generator's
    // state. Its controls follow the page's graph in the tab order.
    QWidget* GraphPage;
    TButton* WalkButton; // «Опыт по шагам»
    QWidget* WalkPanel;  // shown while a walk is
    // The texts scroll where the page is too low for them, the controls staying below.
    QScrollArea* WalkTextsArea;
    QLabel* WalkNote; // that this is the next experiment
    QLabel* WalkStepText;
    QLabel* WalkPathText;
    QLabel* WalkEndText;
    QLabel* WalkRuleText; // how a step chooses the next state, once for all the steps
    TButton* WalkStepButton;
    TButton* WalkPlayButton; // «Пуск» or «Пауза»
    QLabel* WalkSpeedCaption;
    QSpinBox* WalkSpeed; // steps a second while playing
    TButton* WalkToEndButton;
    TButton* WalkRestartButton;
    TButton* WalkCloseButton;
    // Where the page is too low for the graph beside the walk: the graph's own window, which
    // follows the walk.
    TButton* WalkGraphButton;
    // Where the last run's experiments are after k steps, from its chain's exact law: a
    // slider over k, a line of the chances, and the graph's circles filled by them. Behind a
    // button of its own, since the page at the window's first size has no height to spare;
    // hidden with every exact value while «Показывать точное решение» is off, and closed by a
    // walk, whose graph is the grid's chain.
    TButton* ChancesButton; // after a run
    // The button's caption, and where the graph leaves it no room, the shorter one.
    static constexpr const char* ChancesCaption = "После k шагов";
    static constexpr const char* ChancesShortCaption = "k шагов";
    QWidget* ChancesPanel; // shown while the view is open
    ChancesView* Chances;
    TButton* ChancesCloseButton;
    // Hides every exact value, so that a teacher can set the simulation as an exercise.
    TCheckBox* ShowExactCheck;
    // Under the box: the last run saved as a PDF report (also Ctrl+E anywhere in the window,
    // a line editor with the focus too).
    TButton* SaveReportButton;

    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void Edit1Exit(TObject* Sender);
    // Beyond the window's first design: matrices in and out of the grid.
    // Asks for a file, then opens it as OpenMatrixFile does.
    void OpenMatrixClick(TObject* Sender);
    // Opens a matrix file into the grid as one step. A file named as a variant
    // («вариант-07.csv») puts its number into the report's heading as the variant, the other
    // fields kept, and the report names the file while the grid holds its matrix.
    // A file refused (EMatrixFileError, the size past MaxMatrixSize) changes nothing.
    void OpenMatrixFile(const std::string& path);
    // The file named on the command line: opened as OpenMatrixFile opens it once the message
    // loop runs, the window shown; a refusal is shown in the error box, as Ctrl+O shows it,
    // and the grid keeps the matrix it starts with.
    void OpenAtStart(const std::string& path);
    void SaveMatrixClick(TObject* Sender);
    // «Варианты для группы…»: asks how many, the teacher's number, the denominator and the
    // folder (VariantsDialog), then writes the variants of the grid's chain there (see
    // VariantFiles), all or none; files there with other contents are replaced only when
    // the user says so.
    void VariantsClick(TObject* Sender);
    void PasteBlock(const std::string& text);
    // Every edit of the matrix is a step: a cell typed (from its editor's opening to its
    // closing), a paste, Delete, an opened file, a new size applied from Edit1. Ctrl+Z
    // undoes the last step, Ctrl+Y or Ctrl+Shift+Z redoes it, many steps deep; each puts the
    // size, Edit1 and the cells back and makes the cells it changed the selection. A new
    // step drops those undone.
    void UndoClick(TObject* Sender);
    void RedoClick(TObject* Sender);
    // Edit1Exit recorded as a step where it changes MatrixSize; not the first, which sets
    // the window's size at start-up.
    void SizeFieldExit(TObject* Sender);
    // Asks «Сохранить изменения матрицы?» when the grid differs from the file last opened or
    // saved, or from the start where there is none: Да saves and closes unless the save is
    // cancelled or fails, Нет closes, Отмена stays.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void ShowExactCheckClick(TObject* Sender);
    // The analysis panel and the chart pages take the room a larger window gives, right of
    // them and below; the first design's controls keep their place and size.
    void FormResize(TObject* Sender);
    // The walk: refuses a matrix as «Смоделировать» would, with the same messages, changing
    // nothing; otherwise shows the next experiment at its first state. Draws nothing.
    void WalkButtonClick(TObject* Sender);
    void WalkStepClick(TObject* Sender);
    void WalkPlayClick(TObject* Sender);
    void WalkToEndClick(TObject* Sender);
    void WalkRestartClick(TObject* Sender);
    // Back to the plain graph; nothing when no walk is shown.
    void WalkCloseClick(TObject* Sender);
    bool Walking() const { return walk_.has_value(); }
    // Asks for a file and writes the report of the last completed run there, the run's
    // matrix beside it under the same name with «.csv»; refuses with EReportError before any
    // run, and asks before replacing a matrix file of that name that holds other texts. The
    // session's first report asks first whose it is (StudentDialog), prefilled from the
    // user's settings; later ones take those values without asking, unless Shift is held
    // (a Shift+click, Ctrl+Shift+E). Cancelled, the dialog makes no report.
    void SaveReportClick(TObject* Sender);
    // Whose reports these are: the values the dialog shows and the report prints, kept in
    // the user's settings.
    void SetStudent(const StudentData& student);
    const StudentData& Student() const { return student_; }
    // The last completed run's data, from the charts' menus («Сохранить данные опытов…»,
    // «Сохранить данные сходимости…»): asks for a file and saves the distribution of the
    // experiments' lengths, or the running mean and its band, as a table for a spreadsheet
    // (ExperimentData), the exact chances only while «Показывать точное решение» is ticked.
    // Refuses with EExperimentDataError before any run.
    void SaveDistributionDataClick(TObject* Sender);
    void SaveConvergenceDataClick(TObject* Sender);
    void ChancesButtonClick(TObject* Sender);
    // Back to the plain graph; nothing when the view is not open.
    void ChancesCloseClick(TObject* Sender);
    bool ChancesOpen() const { return chancesOpen_; }
    // The user's guide (F1 anywhere in the window, «Справка» in the grid's menu): one window,
    // raised again where it is open already.
    void HelpClick(TObject* Sender);
    HelpWindow* Help() const { return help_; }
    // The chain on `graph`, as the page «Граф» and the report draw it: also for the task
    // sheets of variants, drawn on a graph of their own.
    static void ShowGraph(TGraph& graph, const TMatrix& matrix, const MatrixTexts& texts,
                          const ChainPlan& plan);

private:
    void DescribeForScreenReaders();
    void PlaceWalk();
    void PlaceChances();
    // The grid's size × size cells converted as the run converts them, into `matrix`; a
    // refused cell is focused. The run's ERangeError for a size below 0.
    void ReadGridMatrix(TMatrix& matrix);
    // The plan of that matrix, refused as the run refuses it (its size included), the refused
    // row's cell focused.
    ChainPlan CheckedPlan(const TMatrix& matrix);
    // The walk's state after `stepText`; a screen reader hears the sentence at the control
    // the focus is on or, given `focusTo`, at that control, which takes the focus.
    void ShowWalkState(const std::string& stepText, QWidget* focusTo = nullptr);
    void ShowRunGraph();
    // During a walk, a page too low for both gives the room to the walk's texts, and the walk
    // runs without the graph.
    void FitWalkPage();
    bool fittingWalkPage_ = false;
    // The rows of the walk's controls: «Граф в окне» ends the second where it has room, else
    // it stands in the third.
    QWidget* walkControls_ = nullptr;
    QHBoxLayout* walkSecondRow_ = nullptr;
    QHBoxLayout* walkThirdRow_ = nullptr;
    void StopPlaying();
    TMatrix walkMatrix_;
    ChainPlan walkPlan_;
    MatrixTexts walkTexts_; // the cells the walk was read from: an edit closes it
    uint32_t walkSeed_ = 0;
    std::optional<StepWalk> walk_;
    QTimer* walkTimer_ = nullptr;
    std::vector<QShortcut*> walkKeys_;
    TAnnouncer* walkVoice_ = nullptr;
    // The chain the graph shows after a run, to return to when a walk closes.
    std::optional<std::pair<TMatrix, ChainPlan>> runChain_;
    // The view's button and panel as the run, the box and a walk allow; `anew`: the view
    // shows the run's chain again from k = 0, as after a run. The view stays open, once
    // opened, while the box hides it.
    void FitChances(bool anew);
    // Past MostGraphStates states no graph is drawn: the table of chances takes its place.
    bool ChancesTableAlone() const;
    bool chancesOpen_ = false;
    // The last completed run: the generator's state before its first draw and its count of
    // experiments, which the report prints with the batch command that repeats the run.
    uint32_t runSeed_ = 0;
    uint64_t runExperiments_ = 0;
    std::string runMean_;
    TGraph* ReportGraph;
    TReportDocument ComposeReport(const std::string& matrixFileName);
    void SaveReport(bool askStudent);
    StudentData student_;
    HelpWindow* help_ = nullptr;
    bool studentAsked_ = false; // in this session
    // The variant file last opened and its texts: the report names it while the run's
    // matrix is that file's.
    std::string variantFileName_;
    MatrixTexts variantTexts_;
    std::optional<VariantsChoice> variantsChoice_; // as last given in this session
    // What the report compares and concludes, figured from the last completed run.
    std::optional<LabFigures> labFigures_;
    // What the charts were drawn from, for their data to be saved: the last completed run's
    // lengths, the chain's exact law and its shortest experiment.
    struct RunData {
        RunStatistics lengths;
        LengthLaw law;
        uint64_t shortest;
    };
    std::optional<RunData> runData_;
    template <typename Run> auto FocusingRefusedCell(Run run);
    // Puts a block of texts into the grid with its top-left corner at (left, top), growing
    // the size as if it had been typed into Edit1; all or nothing.
    void PlaceTexts(const MatrixTexts& texts, int left, int top);
    // The texts of the grid's top-left size × size cells.
    MatrixTexts GridTexts(int32_t size) const;
    void ApplySize(int32_t size);
    void ShowAnalysis(const RunStatistics& lengths, const ChainPlan& plan);
    // The page «Решение» from its blocks, made anew; what the report prints too.
    void PlaceSolution();
    void ShowSolution(std::vector<SolutionBlock> blocks);
    void FitSolutionTables();
    void FadeSolution(bool stale, const QPalette& dimmed);
    std::vector<SolutionBlock> solutionBlocks_;
    QWidget* solutionBody_ = nullptr;
    std::vector<TListView*> solutionTables_;
    std::vector<QLabel*> solutionLabels_;
    // The rows of the run shown, or the empty ones before a run: what the panel, the
    // screen reader's names, the states' table and the report all read.
    std::vector<ResultRow> results_;
    // For each row, its caption (none where it shares the row above's heading) and its
    // value; none at all for a table or a row off the panel. Made once, from the rows before
    // any run: every run's rows have the same keys.
    struct PanelLine {
        TLabel* caption = nullptr;
        TLabel* value = nullptr;
    };
    std::vector<PanelLine> panelLines_;
    QWidget* resultsBody_ = nullptr;
    QRect resultsDesigned_;
    void PlaceResults();
    void ShowResults(std::vector<ResultRow> rows);
    // The panel's labels, their captions, values and the endings' caption: one font, one
    // dimming.
    std::vector<TLabel*> PanelLabels() const;
    const ResultRow& ResultNamed(const std::string& key) const;
    void SayWhyNoStates(const std::string& why);
    void ShowCoarseEntries(const ChainPlan& plan);
    void ShowDistribution(const RunStatistics& lengths, const LengthLaw& law);
    void ShowPeriodNote(const Checkpoint& totals);
    void ShowConvergence(const RunStatistics& lengths, std::optional<long double> exactMean,
                         uint64_t shortest);
    void ClearAnalysis();
    // The matrix the shown analysis belongs to, as its cells' texts; none while nothing is
    // shown. Compared with the grid once the events of an edit have passed, so that a file
    // of 40000 cells is compared once, not once a cell.
    std::optional<MatrixTexts> analysedTexts_;
    bool stalenessCheckDue_ = false;
    void CheckStalenessSoon();
    void MarkStale(bool stale);
    // The panel's captions and values in one font, condensed as far as the longest needs.
    void ShareOnePanelFont();
    // The convergence chart's vertical range with the exact mean and without it, which the
    // box «Показывать точное решение» chooses between: a hidden value sets no range.
    struct Range {
        double low, high;
    };
    Range convergenceWithExact_{0, 1}, convergenceWithoutExact_{0, 1};
    // The number of experiments and the result are as wide as their whole text: a mean
    // of 1072887891,157 cut to «1072887» would read a thousand times too small. The result
    // pushes «рублей» and the chart pages right; the count pushes the note above the panel.
    void FitFieldsToText();
    // The rows shown one under another, the exact ones left out while the box hides them,
    // and the rows and then the table of endings as tall as they need where the window
    // gained the height, the chart pages below them moved down as far: the endings of a
    // chain with three of them are read without scrolling at 1280×800. Never more than half
    // the height gained, so that the pages keep the rest; at the window's first size, the
    // rows and the table scroll.
    void FitEndingsTable();
    QRect endingsDesigned_, pagesDesigned_;
    QRect countDesigned_, resultDesigned_, unitDesigned_;
    int pagesDesignedLeft_ = 0, noteDesignedLeft_ = 0;
    // Runs an edit of the cells within `area`, and of the size perhaps, and records what it
    // changed as one step; an edit refused with an error records nothing.
    void RecordEdit(const TGridRect& area, const std::function<void()>& edit);
    void DeleteCells();
    void CellEdited(int column, int row, const std::string& before);
    void ApplyStep(const EditStep& step, bool undo);
    // Asks for a file and saves the grid's texts; false when the dialog was cancelled.
    bool SaveMatrix();
    EditHistory history_;
    // Edit1's text as the size was last applied; empty until the window's first activation.
    std::string appliedSizeText_;
    // The grid's texts as the file last opened or saved holds them, or as the window started.
    MatrixTexts savedTexts_;
    // Places a control of the panel at its designed bounds, widened by the width the window
    // gained, and made taller by the height it gained where `tall`.
    using Stretch = std::function<void(int wider, int taller)>;
    std::vector<Stretch> stretches_;
    template <typename Control> void StretchWithWindow(Control* control, bool tall);
};

extern TForm1* Form1;

// A matrix size the window refuses to apply.
class EMatrixSizeError : public Exception {
public:
    using Exception::Exception;
};

// A report the window cannot write: there is no run to report yet.
class EReportError : public Exception {
public:
    using Exception::Exception;
};

// Data the window cannot save: there is no run to take them from yet.
class EExperimentDataError : public Exception {
public:
    using Exception::Exception;
};

// A number of experiments the window refuses to run: a negative one.
class EExperimentCountError : public Exception {
public:
    using Exception::Exception;
};

// The program's state, kept for the life of the process.
// MatrixSize: as last applied from Edit1, 0 until the window is first activated; below 1 it
// is kept as typed, though the grid shows one cell.
extern int32_t MatrixSize;
// TransitionMatrix: allocated anew by each simulate command, released when it succeeds;
// a failed command leaves it until the next one, or until the program ends.
extern TMatrix TransitionMatrix;
