// The page «Решение»: the last run's chain solved exactly, as a student writes it out.
#include "Unit1.h"

#include "DecimalSeparator.h"
#include "ResizeWatch.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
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
    // A table's sideways scroll bar comes and goes with the page's width.
    new ResizeWatch(SolutionPage->viewport(), [this] { FitSolutionTables(); });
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
        // Made after every other control, so last in the focus chain: Tab reaches the tables
        // from the pages' tabs, in the order the page shows them.
        column->addWidget(table);
        solutionTables_.push_back(table);
    }
    column->addStretch(1);
    solutionBody_ = body;
    SolutionPage->setWidget(body); // the old body goes
    FitSolutionTables();
}

// Each table as tall as its heading and rows, and the sideways scroll bar where its columns
// are wider than the page.
void TForm1::FitSolutionTables() {
    const int room = SolutionPage->viewport()->width() - 8; // the body's margins
    for (TListView* table : solutionTables_) {
        table->resizeColumnsToContents();
        int rows = 0;
        for (int row = 0; row < table->RowCount(); ++row)
            rows += table->rowHeight(row);
        const int wide = table->horizontalHeader()->length() + 2 * table->frameWidth();
        const int across = wide > room ? table->horizontalScrollBar()->sizeHint().height() : 0;
        table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rows + across +
                              2 * table->frameWidth());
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
