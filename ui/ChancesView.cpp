#include "ChancesView.h"

#include "DecimalSeparator.h"
#include "Endings.h"
#include "ExactLaw.h"
#include "RussianWords.h"
#include "Utf8.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

const char* const SliderCaption = "Шаг k";

std::string Separator() {
    return EncodeUtf8(DecimalSeparator());
}

} // namespace

ChancesView::ChancesView(QWidget* parent) : QWidget(parent) {
    auto* caption = new QLabel(SliderCaption, this);
    caption->setTextFormat(Qt::PlainText);
    StepSlider = new QSlider(Qt::Horizontal, this);
    StepSlider->setFocusPolicy(Qt::StrongFocus);
    caption->setBuddy(StepSlider);
    StepLine = new QLabel(this);
    StepLine->setTextFormat(Qt::PlainText);
    StepLine->setWordWrap(true);
    sliderRow_ = new QHBoxLayout;
    sliderRow_->addWidget(caption);
    sliderRow_->addWidget(StepSlider, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addLayout(sliderRow_);
    column->addWidget(StepLine);

    TableColumn = new QWidget(this);
    TableColumn->hide(); // until placed and shown with the view
    Table = new TListView(nullptr);
    Table->setParent(TableColumn);
    Table->SetColumns(ChancesHeadings());
    Table->setAccessibleName("Где опыты после k шагов");
    // It scrolls: at the window's first size the page leaves it a few rows, and the slider
    // and the line below must keep their room.
    Table->setMinimumHeight(0);
    Table->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    TableNote = new QLabel(TableColumn);
    TableNote->setTextFormat(Qt::PlainText);
    TableNote->setWordWrap(true);
    TableNote->hide();
    auto* tableColumn = new QVBoxLayout(TableColumn);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(1);
    tableColumn->addWidget(Table, 1);
    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->addWidget(TableNote, 1);
    corner_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    noteRow->addSpacerItem(corner_);
    tableColumn->addLayout(noteRow);
    voice_ = new TAnnouncer(this);
    connect(StepSlider, &QSlider::valueChanged, this, &ChancesView::StepChanged);
    Clear();
}

void ChancesView::Show(const TMatrix& matrix, int32_t matrixSize, TGraph* graph) {
    ending_ = EndingStates(matrix, matrixSize);
    chances_ = std::make_unique<ChancesReader>(matrix, matrixSize);
    graph_ = graph;
    const LengthLaw law = ExactLengthLaw(matrix, matrixSize, 0.999L, WindowLengthLawOperations);
    // A chain whose experiments last 10^9 transitions (a state kept with 0,999999999) has its
    // percentile far beyond what a slider can step to at once: it ends at MostSteps, or where
    // stepping there takes MostProducts, as far as the window's exact law stepped at least.
    // The same where the law never reached the percentile.
    uint64_t positive = 0;
    for (int32_t row = 0; row < matrixSize; ++row)
        positive += static_cast<uint64_t>(std::count_if(
            matrix[row].begin(), matrix[row].begin() + matrixSize, [](double p) { return p > 0; }));
    const uint64_t affordable =
        std::max<uint64_t>(law.survival.size() - 1,
                           std::min(MostSteps, MostProducts / std::max<uint64_t>(positive, 1)));
    uint64_t last = law.coveredBy == 0 ? affordable : std::min(law.coveredBy, affordable);
    last = std::clamp<uint64_t>(last, 1, INT_MAX);
    const int end = static_cast<int>(last);
    const QSignalBlocker quiet(StepSlider);
    StepSlider->setRange(0, end);
    StepSlider->setPageStep(std::max(1, end / 10));
    StepSlider->setValue(0);
    StepSlider->setEnabled(true);
    StepChanged(0);
}

void ChancesView::AddToSliderRow(QWidget* control) {
    sliderRow_->addWidget(control);
    tabBeforeTable_ = control;
}

void ChancesView::Clear() {
    chances_.reset();
    ending_.clear();
    shares_.clear();
    numbers_.clear();
    {
        const QSignalBlocker quiet(StepSlider);
        StepSlider->setRange(0, 0);
        StepSlider->setValue(0);
    }
    StepSlider->setEnabled(false);
    StepSlider->setAccessibleName(SliderCaption);
    voice_->Quiet();
    StepLine->clear();
    StepLine->setAccessibleName("");
    Table->SetRows({});
    TableNote->clear();
    TableNote->hide();
    FillGraph();
    graph_ = nullptr;
}

void ChancesView::StepChanged(int k) {
    if (!chances_)
        return;
    const StepReading reading = chances_->Read(static_cast<uint64_t>(k));
    const std::string separator = Separator();
    const std::string line = ChancesLine(reading, ending_, separator);
    shares_.assign(ending_.size(), 0);
    numbers_.assign(ending_.size(), "");
    for (size_t state = 0; state < ending_.size(); ++state) {
        shares_[state] = static_cast<double>(reading.chances[state]);
        numbers_[state] = ChanceText(reading.in[state], separator);
    }
    const int before = StepLine->heightForWidth(StepLine->width());
    StepLine->setText(QString::fromStdString(line));
    StepLine->setAccessibleName(QString::fromStdString(line));
    // A line grown by a row changes no size hint, only the height for the width: the page's
    // layout would go on giving it the rows it had and cut it off.
    if (StepLine->heightForWidth(StepLine->width()) != before)
        for (QWidget* widget = this; widget != nullptr && !widget->isWindow();
             widget = widget->parentWidget())
            if (widget->layout() != nullptr)
                widget->layout()->invalidate();
    StepSlider->setAccessibleName(
        QString::fromStdString(SliderCaption + std::string(": ") + std::to_string(k)));
    const ChancesTableRows table = ChancesRows(reading, ending_, separator);
    Table->SetRows(table.rows);
    // After the slider's row, wherever the form placed the table: only a table with rows
    // takes the focus, and only such a one can be put in the order.
    QWidget::setTabOrder(tabBeforeTable_ != nullptr ? tabBeforeTable_ : StepSlider, Table);
    Table->setAccessibleDescription(
        QString::fromStdString("после " + Counted(reading.k, "шага", "шагов", "шагов") +
                               (table.note.empty() ? "" : ". " + table.note)));
    TableNote->setText(QString::fromStdString(table.note));
    TableNote->setAccessibleName(QString::fromStdString(table.note));
    TableNote->setVisible(!table.note.empty());
    FitTableWidth();
    // A screen reader reads the slider's new value alone, and no change of the line below,
    // which has no focus.
    voice_->Say(StepSlider, QString::fromStdString(line));
    FillGraph();
}

// Beside a graph, as wide as its texts and a scroll bar, the graph keeping the rest; alone,
// as wide as the page.
void ChancesView::FitTableWidth() {
    if (ending_.size() > static_cast<size_t>(MostGraphStates)) {
        TableColumn->setMinimumWidth(0);
        TableColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    int width = 2 * Table->frameWidth() + Table->verticalScrollBar()->sizeHint().width();
    Table->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    width += Table->horizontalHeader()->length();
    TableColumn->setFixedWidth(width);
}

void ChancesView::SetCornerRoom(const QSize& room) {
    if (QSize(corner_->sizeHint()) == room)
        return;
    corner_->changeSize(room.width(), room.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    TableColumn->layout()->invalidate();
}

void ChancesView::FillGraph() {
    // The QPointer also turns null when the graph is destroyed first.
    if (!graph_)
        return;
    if (hidden_ || shares_.empty())
        graph_->ClearStateShares();
    else
        graph_->SetStateShares(shares_, numbers_);
}

void ChancesView::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (TableColumn->parentWidget() != this)
        TableColumn->setVisible(visible);
    if (hidden_ != !visible) {
        hidden_ = !visible;
        FillGraph();
    }
}
