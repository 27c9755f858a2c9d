// The window's layout: every control, its place, text and tab stop, in the order the class
// declares them.
#include "Unit1.h"

#include "DecimalSeparator.h"
#include "FloatToStr.h"
#include "HelpWindow.h"
#include "ResizeWatch.h"
#include "StudentDialog.h"
#include "TApplication.h"
#include "VisibleText.h"
#include "WalkTexts.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>

#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Makes a window's shortcut win over the widget that has the focus in that window. A line
// editor on an X11 desktop claims Ctrl+E (to the end of the line) before any shortcut sees
// the key; declined here, the shortcut runs. Where the shortcut cannot run (its widget
// disabled), the key still reaches the editor.
class ShortcutFirst : public QObject {
public:
    explicit ShortcutFirst(QShortcut* shortcut)
        : ShortcutFirst(shortcut, qobject_cast<QWidget*>(shortcut->parent()), shortcut->key()) {}
    // A menu's command whose key is the window's.
    ShortcutFirst(QAction* action, QWidget* owner)
        : ShortcutFirst(action, owner, action->shortcut()) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (static_cast<QWidget*>(watched)->window() != owner_->window() ||
            QKeySequence(key->keyCombination()) != key_)
            return false;
        event->ignore();
        return true;
    }

private:
    ShortcutFirst(QObject* holder, QWidget* owner, const QKeySequence& key)
        : QObject(holder), owner_(owner), key_(key) {
        qApp->installEventFilter(this);
    }
    QWidget* owner_;
    QKeySequence key_;
};

template <typename Control> Control* Place(TForm1* form, int left, int top, int width, int height) {
    auto* control = new Control(form);
    control->SetBounds(left, top, width, height);
    return control;
}

TLabel* PlaceLabel(TForm1* form, int left, int top, int width, int height, const char* caption) {
    auto* label = Place<TLabel>(form, left, top, width, height);
    label->SetCaption(caption);
    return label;
}

// A control that takes part in the tab order, with its text or caption.
template <typename Control>
Control* PlaceTabStop(TForm1* form, int left, int top, int width, int height, const char* text,
                      int tabOrder, void (Control::*setText)(const std::string&)) {
    auto* control = Place<Control>(form, left, top, width, height);
    (control->*setText)(text);
    control->TabOrder = tabOrder;
    return control;
}

TEdit* PlaceEdit(TForm1* form, int left, int top, int width, int height, const char* text,
                 int tabOrder) {
    return PlaceTabStop<TEdit>(form, left, top, width, height, text, tabOrder, &TEdit::SetText);
}

TButton* PlaceButton(TForm1* form, int left, int top, int width, int height, const char* caption,
                     int tabOrder) {
    return PlaceTabStop<TButton>(form, left, top, width, height, caption, tabOrder,
                                 &TButton::SetCaption);
}

} // namespace

TForm1::TForm1() {
    SetCaption("Form1");
    SetClientSize(677, 531);
    Position = TPosition::poDesktopCenter;
    UseButtonFaceColor();
    SetFont("Tahoma", 14);

    StringGrid1 = Place<TStringGrid>(this, 8, 87, 489, 226);
    StringGrid1->SetColCount(4);
    StringGrid1->SetRowCount(4);
    StringGrid1->SetDefaultColWidth(64);
    StringGrid1->SetDefaultRowHeight(24);
    StringGrid1->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                            goRangeSelect | goEditing);
    StringGrid1->TabOrder = 0;
    Label1 =
        PlaceLabel(this, 80, 8, 323, 14, "Введите размерность матрицы до десяти (целое чило) ");
    Edit1 = PlaceEdit(this, 409, 7, 56, 22, "4", 1);
    Button1 = PlaceButton(this, 8, 319, 121, 34, "Смоделировать", 2);
    Button2 = PlaceButton(this, 8, 468, 79, 29, "Выход", 3);
    Label2 = PlaceLabel(this, 8, 437, 220, 14, "Средняя сумма потраченных денег = ");
    Label6 = PlaceLabel(this, 195, 54, 208, 14, "Введите количество экспериментов");
    Edit2 = PlaceEdit(this, 409, 51, 56, 22, "100", 4);
    Label4 = PlaceLabel(this, 299, 437, 41, 14, "рублей");
    Edit3 = PlaceEdit(this, 234, 373, 55, 22, "Edit3", 5);
    Label3 = PlaceLabel(this, 8, 376, 190, 14, "Количество потерянных игрушек");
    Edit4 = PlaceEdit(this, 234, 401, 55, 22, "Edit4", 6);
    Label5 = PlaceLabel(this, 8, 404, 176, 14, "Количество выданных игрушек");
    Edit5 = PlaceEdit(this, 234, 434, 59, 22, "Edit5", 7);

    // The analysis panel, in the free space right of the grid and of the result: labels,
    // which never take the focus, and the table of endings, which does once it holds rows.
    PlaceResults();
    EndingsCaption = PlaceLabel(this, 505, 233, 164, 14, "");
    EndingsTable = Place<TListView>(this, 505, 250, 164, 63);
    EndingsTable->TabOrder = 10;
    CoarseNote = PlaceLabel(this, 473, 4, 196, 78, "");
    CoarseNote->SetWordWrap(true);
    StaleNote = PlaceLabel(this, 135, 321, 205, 34, "Результаты — для прежней матрицы");
    StaleNote->SetWordWrap(true);
    StaleNote->setVisible(false);
    ChartPages = Place<TPageControl>(this, 346, 319, 323, 206);
    const TPictureCaptions pictureCaptions{"Открыть в отдельном окне",
                                           "Сохранить как PNG…",
                                           "Сохранить как SVG…",
                                           "Сохранить график",
                                           "Рисунок PNG (*.png)",
                                           "Рисунок SVG (*.svg)",
                                           "график",
                                           [](const std::string& path) {
                                               return "Не удалось записать файл «" +
                                                      VisibleName(path) + "»";
                                           },
                                           {}};
    // Each chart's menu also saves what it is drawn from, for a spreadsheet or R.
    TPictureCaptions distributionCaptions = pictureCaptions;
    distributionCaptions.more = {
        {"Сохранить данные опытов…", [this] { SaveDistributionDataClick(this); }}};
    TPictureCaptions convergenceCaptions = pictureCaptions;
    convergenceCaptions.more = {
        {"Сохранить данные сходимости…", [this] { SaveConvergenceDataClick(this); }}};
    DistributionChart = new TChart(this);
    DistributionChart->SetCaptions(distributionCaptions);
    DistributionChart->SetTitle("Распределение числа шагов");
    DistributionChart->SetAxisTitles("шагов", "доля");
    DistributionChart->SetWholeHorizontal();
    ChartPages->AddPage("Распределение", DistributionChart);
    ConvergenceChart = new TChart(this);
    ConvergenceChart->SetCaptions(convergenceCaptions);
    ConvergenceChart->SetTitle("Среднее после k опытов");
    ConvergenceChart->SetAxisTitles("опытов, k", "шагов");
    ConvergenceChart->SetLogarithmicHorizontal();
    ChartPages->AddPage("Сходимость", ConvergenceChart);
    ChainGraph = new TGraph(this);
    TPictureCaptions graphCaptions = pictureCaptions;
    graphCaptions.saveDialogTitle = "Сохранить граф";
    graphCaptions.suggestedName = "граф";
    ChainGraph->SetCaptions(graphCaptions);
    ChainGraph->KeepInSight(StringGrid1); // the graph's own window opens beside the matrix
    // In the tab order before a run as after one: a walk needs no run, and Space on the graph
    // steps it; empty, the graph tells a screen reader why.
    ChainGraph->SetTabStopWhenEmpty(true);
    // The report draws the last run's chain on one of its own, never shown: the page's may
    // show a walk of the grid's chain meanwhile.
    ReportGraph = new TGraph(this);
    ReportGraph->hide();
    for (TGraph* graph : {ChainGraph, ReportGraph}) {
        graph->SetTitle("Граф цепи");
        graph->SetCrampedMessages(
            "Граф не помещается здесь: раскройте окно или откройте граф в отдельном окне "
            "(двойной щелчок или Enter)",
            "Граф не помещается разборчиво на рисунке этого размера: подписи стрелок легли бы "
            "одна на другую");
    }
    PlaceWalk();
    PlaceChances();
    ChartPages->AddPage("Граф", GraphPage);
    PlaceSolution();
    ChartPages->AddPage("Решение", SolutionPage);
    StatesTable = new TListView(this);
    ChartPages->AddPage("Состояния", StatesTable);
    // After Edit5 in the tab order, so the first design's stops keep their order.
    ShowExactCheck = PlaceTabStop<TCheckBox>(this, 100, 475, 230, 20, "Показывать точное решение",
                                             8, &TCheckBox::SetCaption);
    ShowExactCheck->SetChecked(true);
    // Under the box, and after it in the tab order.
    SaveReportButton = PlaceButton(this, 100, 501, 150, 26, "Сохранить отчёт…", 9);
    ChartPages->TabOrder = 11; // last, for the same reason
    StretchWithWindow(CoarseNote, false);
    StretchWithWindow(EndingsTable, false);
    StretchWithWindow(ChartPages, true);
    countDesigned_ = Edit2->DesignedBounds();
    resultDesigned_ = Edit5->DesignedBounds();
    unitDesigned_ = Label4->DesignedBounds();
    pagesDesignedLeft_ = ChartPages->DesignedBounds().left();
    endingsDesigned_ = EndingsTable->DesignedBounds();
    pagesDesigned_ = ChartPages->DesignedBounds();
    noteDesignedLeft_ = CoarseNote->DesignedBounds().left();

    DescribeForScreenReaders();
    student_ = SavedStudent();

    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnActivate = [this](TObject* sender) { SizeFieldExit(sender); };
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    OnResize = [this](TObject* sender) { FormResize(sender); };
    Edit1->OnExit = [this](TObject* sender) { SizeFieldExit(sender); };
    Edit2->OnExit = [this](TObject* sender) { SizeFieldExit(sender); };
    QObject::connect(Edit2, &QLineEdit::textChanged, this, [this] { FitFieldsToText(); });
    QObject::connect(Edit5, &QLineEdit::textChanged, this, [this] { FitFieldsToText(); });
    Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
    Button2->OnClick = [this](TObject* sender) { Button2Click(sender); };
    StringGrid1->OnPaste = [this](const std::string& text) { PasteBlock(text); };
    QAbstractItemModel* cells = StringGrid1->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        QObject::connect(cells, signal, this, [this] { CheckStalenessSoon(); });
    QObject::connect(cells, &QAbstractItemModel::dataChanged, this,
                     [this] { CheckStalenessSoon(); });
    QObject::connect(cells, &QAbstractItemModel::modelReset, this,
                     [this] { CheckStalenessSoon(); });
    ShowExactCheck->OnClick = [this](TObject* sender) { ShowExactCheckClick(sender); };
    SaveReportButton->OnClick = [this](TObject* sender) { SaveReportClick(sender); };
    // The button's own: held with it while a run goes on.
    auto* saveReport = new QShortcut(QKeySequence("Ctrl+E"), SaveReportButton);
    saveReport->setContext(Qt::WindowShortcut);
    new ShortcutFirst(saveReport); // in the fields and the grid's editor too
    QObject::connect(saveReport, &QShortcut::activated, this,
                     [this] { Application->Guard([this] { SaveReport(false); }); });
    // With Shift, the student's data asked again first.
    auto* saveReportAsking = new QShortcut(QKeySequence("Ctrl+Shift+E"), SaveReportButton);
    saveReportAsking->setContext(Qt::WindowShortcut);
    new ShortcutFirst(saveReportAsking);
    QObject::connect(saveReportAsking, &QShortcut::activated, this,
                     [this] { Application->Guard([this] { SaveReport(true); }); });
    StringGrid1->AddCommand("Открыть матрицу…", "Ctrl+O",
                            [this](TObject* sender) { OpenMatrixClick(sender); });
    StringGrid1->AddCommand("Сохранить матрицу…", "Ctrl+S",
                            [this](TObject* sender) { SaveMatrixClick(sender); });
    StringGrid1->AddCommand("Варианты для группы…", std::vector<std::string>{},
                            [this](TObject* sender) { VariantsClick(sender); });
    StringGrid1->AddMenuSeparator();
    StringGrid1->AddCommand("Отменить", "Ctrl+Z", [this](TObject* sender) { UndoClick(sender); });
    StringGrid1->AddCommand("Вернуть", std::vector<std::string>{"Ctrl+Y", "Ctrl+Shift+Z"},
                            [this](TObject* sender) { RedoClick(sender); });
    StringGrid1->AddMenuSeparator();
    // In the words of Qt's own menu of a field in Russian.
    StringGrid1->AddCellCommands("Копировать", "Вставить", "Удалить");
    StringGrid1->AddMenuSeparator();
    // Its key is the window's, over a field or the grid's editor too, which it leaves open.
    auto* help = new QAction("Справка", StringGrid1);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutVisibleInContextMenu(true);
    help->setShortcutContext(Qt::WindowShortcut);
    new ShortcutFirst(help, StringGrid1);
    QObject::connect(help, &QAction::triggered, this,
                     [this] { Application->Guard([this] { HelpClick(this); }); });
    StringGrid1->addAction(help);
    StringGrid1->OnDelete = [this] { DeleteCells(); };
    StringGrid1->OnCellEdited = [this](int column, int row, const std::string& before) {
        CellEdited(column, row, before);
    };
}

// The page «Граф»: the graph, the walk's texts and controls below it, and «Опыт по шагам»
// while no walk is shown. The controls are the form's buttons moved onto the page: out of
// the form's own tab stops, they follow the graph in the page's focus chain.
void TForm1::PlaceWalk() {
    GraphPage = new QWidget;
    auto* page = new QVBoxLayout(GraphPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(2);
    page->addWidget(ChainGraph, 1);
    ChainGraph->setMinimumSize(0, 0);

    const auto button = [this](const char* caption, void (TForm1::*click)(TObject*)) {
        auto* control = new TButton(this);
        control->SetCaption(caption);
        control->OnClick = [this, click](TObject* sender) { (this->*click)(sender); };
        return control;
    };
    const auto wrapped = [] {
        auto* label = new QLabel;
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    WalkPanel = new QWidget;
    auto* panel = new QVBoxLayout(WalkPanel);
    panel->setContentsMargins(4, 0, 4, 0);
    panel->setSpacing(1);
    // A long step (a row of 200 states, entries of twelve decimals) may need more lines than
    // the page has at the window's first size: the texts scroll there rather than run under
    // the controls or one another.
    WalkTextsArea = new QScrollArea;
    WalkTextsArea->setFrameShape(QFrame::NoFrame);
    WalkTextsArea->setWidgetResizable(true);
    WalkTextsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WalkTextsArea->setFocusPolicy(Qt::NoFocus);
    auto* texts = new QWidget;
    auto* textsColumn = new QVBoxLayout(texts);
    textsColumn->setContentsMargins(0, 0, 0, 0);
    textsColumn->setSpacing(1);
    WalkNote = wrapped();
    WalkNote->setText("Это следующий опыт: его сделает следующее нажатие «Смоделировать»");
    WalkStepText = wrapped();
    WalkStepText->setToolTip(QString::fromStdString(WalkRuleTip()));
    WalkPathText = wrapped();
    WalkEndText = wrapped();
    // After the step and its path, which the page's first lines are for.
    WalkRuleText = wrapped();
    WalkRuleText->setText(QString::fromStdString(WalkRuleWords()));
    WalkRuleText->setToolTip(QString::fromStdString(WalkRuleTip()));
    for (QLabel* label : {WalkNote, WalkStepText, WalkPathText, WalkEndText})
        textsColumn->addWidget(label);
    textsColumn->addSpacing(4); // apart from the step's own texts
    textsColumn->addWidget(WalkRuleText);
    textsColumn->addStretch(1); // the texts at the top where the walk has the page to itself
    WalkTextsArea->setWidget(texts);
    panel->addWidget(WalkTextsArea, 1);
    WalkStepButton = button("Шаг", &TForm1::WalkStepClick);
    WalkPlayButton = button("Пуск", &TForm1::WalkPlayClick);
    WalkToEndButton = button("До конца", &TForm1::WalkToEndClick);
    WalkRestartButton = button("Сначала", &TForm1::WalkRestartClick);
    WalkCloseButton = button("Закрыть", &TForm1::WalkCloseClick);
    WalkGraphButton = new TButton(this);
    WalkGraphButton->SetCaption("Граф в окне");
    WalkGraphButton->OnClick = [this](TObject*) { ChainGraph->ShowEnlarged(); };
    WalkGraphButton->hide();
    WalkSpeedCaption = new QLabel("Шагов/с:");
    WalkSpeed = new QSpinBox;
    WalkSpeed->setRange(1, 50);
    WalkSpeed->setValue(5);
    WalkSpeedCaption->setTextFormat(Qt::PlainText);
    WalkSpeedCaption->setBuddy(WalkSpeed);
    walkControls_ = new QWidget;
    auto* rows = new QVBoxLayout(walkControls_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    auto* steps = new QHBoxLayout;
    steps->setSpacing(2);
    for (QWidget* control :
         {static_cast<QWidget*>(WalkStepButton), static_cast<QWidget*>(WalkPlayButton),
          static_cast<QWidget*>(WalkSpeedCaption), static_cast<QWidget*>(WalkSpeed)})
        steps->addWidget(control);
    steps->addStretch(1);
    walkSecondRow_ = new QHBoxLayout;
    walkSecondRow_->setSpacing(2);
    for (QWidget* control : {WalkToEndButton, WalkRestartButton, WalkCloseButton, WalkGraphButton})
        walkSecondRow_->addWidget(control);
    walkSecondRow_->addStretch(1);
    walkThirdRow_ = new QHBoxLayout;
    walkThirdRow_->setSpacing(2);
    walkThirdRow_->addStretch(1);
    rows->addLayout(steps);
    rows->addLayout(walkSecondRow_);
    rows->addLayout(walkThirdRow_);
    panel->addWidget(walkControls_);
    page->addWidget(WalkPanel);
    WalkPanel->hide();

    // Over the graph's bottom right corner, where the start's arrow never is: a row of its
    // own would take the height the graph needs at the window's first size.
    WalkButton = button("Опыт по шагам", &TForm1::WalkButtonClick);
    WalkButton->setParent(GraphPage);

    new ResizeWatch(GraphPage, [this] { FitWalkPage(); });
    ChainGraph->OnRedrawn = [this] { FitWalkPage(); };

    walkVoice_ = new TAnnouncer(this);
    walkTimer_ = new QTimer(this);
    QObject::connect(walkTimer_, &QTimer::timeout, this,
                     [this] { Application->Guard([this] { WalkStepClick(this); }); });
    QObject::connect(WalkSpeed, &QSpinBox::valueChanged, this,
                     [this](int speed) { walkTimer_->setInterval(1000 / speed); });
    walkTimer_->setInterval(1000 / WalkSpeed->value());
    // Anywhere on the page while a walk is shown; Space on the graph too, where it presses no
    // button.
    const auto key = [this](QKeySequence sequence, void (TForm1::*action)(TObject*)) {
        auto* shortcut = new QShortcut(sequence, GraphPage);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setEnabled(false);
        QObject::connect(shortcut, &QShortcut::activated, this, [this, action] {
            Application->Guard([this, action] { (this->*action)(this); });
        });
        walkKeys_.push_back(shortcut);
    };
    key(Qt::Key_Right, &TForm1::WalkStepClick);
    key(Qt::Key_End, &TForm1::WalkToEndClick);
    key(Qt::Key_Escape, &TForm1::WalkCloseClick);
    auto* space = new QShortcut(Qt::Key_Space, ChainGraph);
    space->setContext(Qt::WidgetShortcut);
    space->setEnabled(false);
    QObject::connect(space, &QShortcut::activated, this,
                     [this] { Application->Guard([this] { WalkStepClick(this); }); });
    walkKeys_.push_back(space);
}

// Below the graph like the walk's panel, its button beside «Опыт по шагам»; both follow the
// walk's controls in the page's focus chain.
void TForm1::PlaceChances() {
    Chances = new ChancesView;
    ChancesCloseButton = new TButton(this);
    ChancesCloseButton->SetCaption("Закрыть");
    ChancesCloseButton->OnClick = [this](TObject* sender) { ChancesCloseClick(sender); };
    Chances->AddToSliderRow(ChancesCloseButton);
    ChancesPanel = new QWidget;
    auto* panel = new QVBoxLayout(ChancesPanel);
    panel->setContentsMargins(4, 0, 4, 0);
    panel->addWidget(Chances);
    auto* page = static_cast<QBoxLayout*>(GraphPage->layout());
    page->addWidget(ChancesPanel);
    // The table beside the graph, on its right, where the start's arrow never points.
    auto* graphRow = new QHBoxLayout;
    graphRow->setContentsMargins(0, 0, 0, 0);
    graphRow->setSpacing(4);
    const int graphAt = page->indexOf(ChainGraph);
    page->removeWidget(ChainGraph);
    graphRow->addWidget(ChainGraph, 1);
    graphRow->addWidget(Chances->TableColumn);
    page->insertLayout(graphAt, graphRow, 1);
    Chances->TableColumn->hide();
    ChancesPanel->hide();
    Chances->hide(); // the graph's circles stay empty until the view opens

    ChancesButton = new TButton(this);
    ChancesButton->SetCaption(ChancesCaption);
    ChancesButton->setAccessibleName(ChancesCaption);
    ChancesButton->setToolTip(
        "Где опыты после k шагов: точные вероятности для цепи последнего моделирования");
    ChancesButton->OnClick = [this](TObject* sender) { ChancesButtonClick(sender); };
    ChancesButton->setParent(GraphPage);
    ChancesButton->hide(); // until a run

    auto* escape = new QShortcut(Qt::Key_Escape, ChancesPanel);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, this,
                     [this] { Application->Guard([this] { ChancesCloseClick(this); }); });
}

namespace {

// The panel's rows: in the tab order after the report's button, before the table of endings.
// Framed in the desktop's highlight colour while it has the focus, as the charts are; the
// frame's room is kept without it, in the face colour, so that the rows never move.
class ResultsScrollArea : public QScrollArea, public TTabStop {
public:
    explicit ResultsScrollArea(QWidget* parent) : QScrollArea(parent) {
        TabOrder = 10;
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        Frame(false);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        Frame(true);
        QScrollArea::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        Frame(false);
        QScrollArea::focusOutEvent(event);
    }
    void changeEvent(QEvent* event) override {
        QScrollArea::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !framing_)
            Frame(hasFocus());
    }

public:
    void Frame(bool focused) {
        framing_ = true;
        QPalette colours = palette();
        const QPalette theme = parentWidget() != nullptr ? parentWidget()->palette() : colours;
        colours.setColor(QPalette::WindowText,
                         theme.color(focused ? QPalette::Highlight : QPalette::Window));
        setPalette(colours);
        // The rows and the scroll bar's arrows keep the theme's text colour, not the frame's.
        for (QWidget* inside : {widget(), static_cast<QWidget*>(verticalScrollBar())}) {
            if (inside == nullptr)
                continue;
            QPalette own = inside->palette();
            own.setColor(QPalette::WindowText, theme.color(QPalette::WindowText));
            inside->setPalette(own);
        }
        framing_ = false;
    }

private:
    bool framing_ = false;
};

} // namespace

// A caption and a value for each row on the panel, made from the rows before any run, in a
// frameless area that scrolls them: the window's face shows through it.
void TForm1::PlaceResults() {
    resultsDesigned_ = QRect(505, 87, 164, 142);
    auto* area = new ResultsScrollArea(this);
    ResultsArea = area;
    ResultsArea->setGeometry(resultsDesigned_);
    ResultsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ResultsArea->setWidgetResizable(false);
    ResultsArea->viewport()->setAutoFillBackground(false);
    ResultsArea->setAccessibleName("Результаты моделирования");
    resultsBody_ = new QWidget;
    resultsBody_->setAutoFillBackground(false);
    ResultsArea->setWidget(resultsBody_);
    area->Frame(false); // now that the rows are in it
    results_ = RunResultRows(std::nullopt, DecimalSeparator());
    for (size_t i = 0; i < results_.size(); ++i) {
        const ResultRow& row = results_[i];
        PanelLine& line = panelLines_.emplace_back();
        if (!row.onPanel || row.table)
            continue;
        const auto label = [this](const std::string& text) {
            auto* made = new TLabel(this);
            made->setParent(resultsBody_);
            made->SetCaption(text);
            made->show();
            return made;
        };
        if (i == 0 || results_[i - 1].heading != row.heading || !results_[i - 1].onPanel)
            line.caption = label(row.heading);
        line.value = label("");
    }
    const auto named = [this](const char* key) -> PanelLine& {
        for (size_t i = 0; i < results_.size(); ++i)
            if (results_[i].key == key)
                return panelLines_[i];
        return panelLines_.front();
    };
    ExactCaption = named("exact_mean").caption;
    ExactValue = named("exact_mean").value;
    IntervalCaption = named("interval").caption;
    IntervalValue = named("interval").value;
    SpreadCaption = named("deviation").caption;
    SampleSpreadValue = named("deviation").value;
    ExactSpreadValue = named("exact_deviation").value;
}

template <typename Control> void TForm1::StretchWithWindow(Control* control, bool tall) {
    const QRect designed = control->DesignedBounds();
    stretches_.push_back([control, designed, tall](int wider, int taller) {
        control->SetBounds(designed.left(), designed.top(), designed.width() + wider,
                           designed.height() + (tall ? taller : 0));
    });
}

void TForm1::FormResize(TObject*) {
    // Never narrower than designed: a window made smaller cuts the panel off, as it does
    // the first design's controls.
    const int wider = std::max(0, width() - DesignedClientWidth());
    const int taller = std::max(0, height() - DesignedClientHeight());
    for (const Stretch& stretch : stretches_)
        stretch(wider, taller);
    FitEndingsTable();
    FitFieldsToText();
    ShareOnePanelFont();
}

void TForm1::FitEndingsTable() {
    const int wider = std::max(0, width() - DesignedClientWidth());
    const int taller = std::max(0, height() - DesignedClientHeight());
    const bool exactShown = ShowExactCheck->Checked();
    const QRect& area = resultsDesigned_;
    const int areaWidth = area.width() + wider;
    // The rows in groups, a caption and the values under it, a gap between groups; one
    // column under another at the window's first size, side by side where the window is
    // wide enough, the area keeping its height so that the chart pages keep theirs.
    constexpr int LineHeight = 18, LabelHeight = 14, GroupGap = 8, ColumnGap = 12;
    struct Group {
        std::vector<TLabel*> labels;
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < panelLines_.size(); ++i) {
        const PanelLine& line = panelLines_[i];
        if (line.value == nullptr)
            continue;
        if (line.caption != nullptr || groups.empty())
            groups.emplace_back();
        const bool shown = exactShown || !results_[i].exact;
        line.value->setVisible(shown);
        if (shown)
            groups.back().labels.push_back(line.value);
        if (line.caption != nullptr)
            groups.back().labels.insert(groups.back().labels.begin(), line.caption);
    }
    // A caption stays while any value under it does.
    for (Group& group : groups) {
        const bool any = group.labels.size() > 1;
        group.labels.front()->setVisible(any);
        if (!any)
            group.labels.clear();
    }
    std::erase_if(groups, [](const Group& group) { return group.labels.empty(); });
    const int columnsAllowed = std::max(1, (areaWidth + ColumnGap) / (area.width() + ColumnGap));
    std::vector<std::vector<std::pair<TLabel*, int>>> columns(1); // each label at its height
    int y = 0;
    for (const Group& group : groups) {
        const int height = static_cast<int>(group.labels.size()) * LineHeight;
        const int start = y == 0 ? 0 : y + GroupGap;
        if (y > 0 && start + height - LineHeight + LabelHeight > area.height() &&
            static_cast<int>(columns.size()) < columnsAllowed) {
            columns.emplace_back();
            y = 0;
        }
        y = y == 0 ? 0 : y + GroupGap;
        for (TLabel* label : group.labels) {
            columns.back().emplace_back(label, y);
            y += LineHeight;
        }
    }
    int needed = 0;
    for (const auto& column : columns)
        if (!column.empty())
            needed = std::max(needed, column.back().second + LabelHeight);
    const bool scrolls = needed > area.height();
    ResultsArea->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    // A tab stop while it scrolls, so that the keys reach the rows below; before a run the
    // rows are empty, with nothing to read, as the endings' table is.
    const bool run = std::any_of(results_.begin(), results_.end(), [](const ResultRow& row) {
        return row.onPanel && !row.table && !row.value.empty();
    });
    ResultsArea->setFocusPolicy(scrolls && run ? Qt::StrongFocus : Qt::NoFocus);
    ResultsArea->setGeometry(area.x(), area.y(), areaWidth, area.height());
    // The scroll bar's room taken from the labels, so that none runs under it.
    const int bodyWidth = areaWidth - 2 * ResultsArea->frameWidth() -
                          (scrolls ? ResultsArea->verticalScrollBar()->sizeHint().width() : 0);
    const auto count = static_cast<int>(columns.size());
    const int columnWidth = (bodyWidth - (count - 1) * ColumnGap) / count;
    for (int column = 0; column < count; ++column)
        for (const auto& [label, top] : columns[static_cast<size_t>(column)])
            label->SetBounds(column * (columnWidth + ColumnGap), top, columnWidth, LabelHeight);
    resultsBody_->resize(bodyWidth, needed);

    const QRect caption = EndingsCaption->DesignedBounds();
    EndingsCaption->SetBounds(caption.x(), caption.y(), areaWidth, caption.height());
    const QRect& table = endingsDesigned_;
    const int growth = std::clamp(EndingsTable->FittingHeight() - table.height(), 0, taller / 2);
    EndingsTable->setGeometry(EndingsTable->x(), table.y(), EndingsTable->width(),
                              table.height() + growth);
    const QRect& pages = pagesDesigned_;
    ChartPages->setGeometry(ChartPages->x(), pages.y() + growth, ChartPages->width(),
                            pages.height() + taller - growth);
}

void TForm1::FitFieldsToText() {
    // Growing stops where the pages or the note would become too narrow to read: a value
    // longer than any result, typed or pasted, shows its start, and its whole in the tooltip.
    constexpr int NarrowestPages = 240;
    constexpr int NarrowestNote = 120;
    QRect pages = ChartPages->geometry();
    const int resultGrowth =
        std::clamp(Edit5->FittingWidth() - resultDesigned_.width(), 0,
                   std::max(0, pages.right() + 1 - pagesDesignedLeft_ - NarrowestPages));
    Edit5->setGeometry(resultDesigned_.adjusted(0, 0, resultGrowth, 0));
    Label4->setGeometry(unitDesigned_.translated(resultGrowth, 0));
    pages.setLeft(pagesDesignedLeft_ + resultGrowth);
    ChartPages->setGeometry(pages);

    const QRect note = CoarseNote->geometry();
    const int countGrowth =
        std::clamp(Edit2->FittingWidth() - countDesigned_.width(), 0,
                   std::max(0, note.right() + 1 - noteDesignedLeft_ - NarrowestNote));
    Edit2->setGeometry(countDesigned_.adjusted(0, 0, countGrowth, 0));
    // Through SetBounds, so that its lines are fitted to the narrower box again.
    CoarseNote->SetBounds(noteDesignedLeft_ + countGrowth, note.top(),
                          note.right() + 1 - noteDesignedLeft_ - countGrowth, note.height());

    // The whole value also under the mouse and for a screen reader, with its unit. Both
    // fields take typing and pastes, and a tooltip would draw «<b>» as markup: it is given
    // as plain text made into markup.
    const QString result = Edit5->text() + " " + QString::fromStdString(Label4->Caption());
    Edit5->setToolTip(Qt::convertFromPlainText(result));
    Edit5->setAccessibleDescription(result);
    Edit2->setToolTip(Qt::convertFromPlainText(Edit2->text()));
    Edit2->setAccessibleDescription(Edit2->text());
}

// What a screen reader says of each control: a field by the label beside it, a grid cell by
// its place in the matrix, and the panel by what it shows.
void TForm1::DescribeForScreenReaders() {
    Label1->SetFocusControl(Edit1);
    Label6->SetFocusControl(Edit2);
    Label3->SetFocusControl(Edit3);
    Label5->SetFocusControl(Edit4);
    Label2->SetFocusControl(Edit5);

    StringGrid1->setAccessibleName("Матрица переходных вероятностей");
    StringGrid1->setAccessibleDescription(
        "В строке i — вероятности перейти из состояния i в каждое состояние");
    StringGrid1->SetCellAccessibleName([](int column, int row, const std::string& text) {
        return "Строка " + std::to_string(row + 1) + ", столбец " + std::to_string(column + 1) +
               ": " + (text.empty() ? std::string("пусто") : text);
    });

    // The tables by their rows; the values are named as they are shown (ShowResults).
    const ResultRow& endings = ResultNamed("endings");
    EndingsCaption->SetCaption(endings.heading);
    EndingsTable->SetColumns(endings.columns);
    EndingsTable->setAccessibleName(QString::fromStdString(endings.heading));
    EndingsTable->setAccessibleDescription(QString::fromStdString(endings.description));
    const ResultRow& states = ResultNamed("states");
    StatesTable->SetColumns(states.columns);
    StatesTable->setAccessibleName(QString::fromStdString(states.heading));

    // The axes in words, the numbers with the separator in use: "По горизонтали шагов от 0
    // до 120, по вертикали доля от 0 до 0,22."
    const auto axes = [](const TChart::AxisRange& across, const TChart::AxisRange& up) {
        const auto range = [](const TChart::AxisRange& axis) {
            return axis.title + " от " + FloatToStr(axis.low, DecimalSeparator(), 4) + " до " +
                   FloatToStr(axis.high, DecimalSeparator(), 4);
        };
        return "По горизонтали " + range(across) + ", по вертикали " + range(up) + ".";
    };
    SaveReportButton->setAccessibleDescription(
        "Ctrl+E; с Shift (Ctrl+Shift+E) — сначала спросить данные студента снова");
    SaveReportButton->setToolTip(SaveReportButton->accessibleDescription());
    DistributionChart->SetDescription(
        "Доля опытов с каждым числом шагов (столбцы) и её точная вероятность (линия).", axes);
    ConvergenceChart->SetDescription(
        "Среднее число шагов первых k опытов (линия), его 95% доверительный интервал (полоса) "
        "и точное среднее, по логарифмической шкале k.",
        axes);
    ChartPages->SetAccessibleCaption("Графики");
    WalkSpeed->setAccessibleName("Скорость, шагов в секунду");
    WalkNote->setAccessibleName(WalkNote->text());
    WalkRuleText->setAccessibleName(WalkRuleText->text());
    WalkTextsArea->setAccessibleName("Ход опыта");
    ClearAnalysis(); // names the empty values
}
