// The page «Решение»: the last run's chain solved exactly, as a student writes it out.
#include "Unit1.h"

#include "DecimalSeparator.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// The blocks stand one under another, the page scrolling where they are taller than it; each
// table as tall as its rows, so that only the page scrolls up and down, and as wide as the
// page, scrolling sideways where its columns are wider.
void TForm1::PlaceSolution() {
    SolutionPage = new QScrollArea;
    SolutionPage->setFrameShape(QFrame::NoFrame);
    SolutionPage->setWidgetResizable(true);
    SolutionPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SolutionPage->setFocusPolicy(Qt::NoFocus);
    SolutionPage->setAccessibleName("Решение");
    // Tab comes to a table from the pages' tabs, outside the area, which would not scroll to
    // it on its own.
    QObject::connect(
        qApp, &QApplication::focusChanged, SolutionPage, [this](QWidget*, QWidget* now) {
            if (now != nullptr && solutionBody_ != nullptr && solutionBody_->isAncestorOf(now))
                SolutionPage->ensureWidgetVisible(now, 0, 8);
        });
}

void TForm1::ShowSolution(std::vector<SolutionBlock> blocks) {
    solutionBlocks_ = std::move(blocks);
    solutionTables_.clear();
    solutionLabels_.clear();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    for (const SolutionBlock& block : solutionBlocks_) {
        // Cell texts go into the lines: plain text, never markup.
        auto* label = new QLabel(QString::fromStdString(block.text));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (block.kind == SolutionBlock::Kind::Heading) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        column->addWidget(label);
        solutionLabels_.push_back(label);
        if (block.kind != SolutionBlock::Kind::Table)
            continue;
        auto* table = new TListView(this);
        table->SetColumns(block.columns);
        table->SetRows(block.rows);
        table->setAccessibleName(QString::fromStdString(block.name));
        table->setAccessibleDescription(QString::fromStdString(block.text));
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->addWidget(table);
        solutionTables_.push_back(table);
    }
    column->addStretch(1);
    solutionBody_ = body;
    SolutionPage->setWidget(body); // the old body goes
    // After the pages' tabs, in the order the page shows them.
    QWidget* before = ChartPages;
    for (TListView* table : solutionTables_) {
        QWidget::setTabOrder(before, table);
        before = table;
    }
    FitSolutionTables();
}

// Each table's height once its columns are laid out, a sideways scroll bar included.
void TForm1::FitSolutionTables() {
    for (TListView* table : solutionTables_) {
        table->resizeColumnsToContents();
        table->setFixedHeight(table->FittingHeight());
    }
}

// Faded with the other pages while the grid differs from the run's matrix, its lines dimmed as
// the panel's are.
void TForm1::FadeSolution(bool stale, const QPalette& dimmed) {
    for (QLabel* label : solutionLabels_) {
        label->setEnabled(!stale);
        label->setPalette(dimmed);
    }
    for (TListView* table : solutionTables_)
        table->SetFaded(stale);
}
