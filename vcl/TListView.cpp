/*
 * Keeps its own copy of the headings, the rows and a flag per column, and builds the table
 * widget's cells from them. Setting the headings, the rows or a column's visibility changes that
 * copy, then rebuilds all cells through ShowColumns, so nothing written straight into a cell
 * outlasts the next change. Rows given before any headings are kept but show no cells until the
 * headings come. The veil and the empty text touch no cells: paintEvent lays them over the
 * finished table.
 */
#include "TListView.h"

#include "TForm.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

TListView::TListView(TForm* owner) : TControl(owner) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::NoFocus);
    setTabKeyNavigation(false); // Tab leaves the table, as from every other control
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setHighlightSections(false);
}

// Shows every column again, so a column hidden before must be hidden anew; the rows stay.
void TListView::SetColumns(const std::vector<std::string>& headings) {
    headings_ = headings;
    shown_.assign(headings.size(), true);
    ShowColumns();
}

void TListView::SetRows(const std::vector<std::vector<std::string>>& rows) {
    rows_ = rows;
    setFocusPolicy(rows.empty() ? Qt::NoFocus : Qt::StrongFocus);
    ShowColumns();
}

void TListView::ShowColumns() {
    // Maps a place in the table to its heading's index: of three headings with the second hidden
    // it holds 0 and 2, so place 1 shows each row's text 2.
    std::vector<size_t> columns;
    QStringList labels;
    for (size_t column = 0; column < headings_.size(); ++column) {
        if (shown_[column]) {
            columns.push_back(column);
            labels << QString::fromStdString(headings_[column]);
        }
    }
    // Takes the headings away with the cells, so the labels are set after it, and after the column
    // count, since only existing columns are labelled.
    clear();
    setColumnCount(static_cast<int>(columns.size()));
    setHorizontalHeaderLabels(labels);
    setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < rowCount(); ++row) {
        const std::vector<std::string>& texts = rows_[static_cast<size_t>(row)];
        for (int place = 0; place < columnCount(); ++place) {
            const size_t column = columns[static_cast<size_t>(place)];
            // A row shorter than the headings leaves its last cells without an item, which Cell
            // reads as empty text.
            if (column >= texts.size())
                continue;
            auto* item = new QTableWidgetItem(QString::fromStdString(texts[column]));
            // Goes by the heading's index, not the place shown: with the first column hidden, the
            // next one stays set right.
            item->setTextAlignment(Qt::AlignVCenter |
                                   (column == 0 ? Qt::AlignLeft : Qt::AlignRight));
            setItem(row, place, item);
        }
    }
    // Qt's accessible table keys the cells it hands out by their place among the columns it
    // last knew; with a column gone, a screen reader would be given the wrong cells.
    QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
}

int TListView::FittingHeight() const {
    int rows = 0;
    for (int row = 0; row < rowCount(); ++row)
        rows += rowHeight(row);
    const int across = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
    return horizontalHeader()->sizeHint().height() + rows + across + 2 * frameWidth();
}

std::string TListView::Cell(int column, int row) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->text().toStdString() : std::string();
}

void TListView::SetColumnVisible(int column, bool visible) {
    // Counted among all headings, hidden ones included, unlike the column Cell takes.
    if (column < 0 || static_cast<size_t>(column) >= shown_.size() ||
        shown_[static_cast<size_t>(column)] == visible)
        return;
    shown_[static_cast<size_t>(column)] = visible;
    ShowColumns();
}

void TListView::SetEmptyText(const std::string& text) {
    emptyText_ = QString::fromStdString(text);
    viewport()->update();
}

void TListView::SetFaded(bool faded) {
    faded_ = faded;
    viewport()->update();
}

void TListView::paintEvent(QPaintEvent* event) {
    QTableWidget::paintEvent(event);
    // This painter must end with its block, before the one below opens on the same viewport. Drawn
    // first, the veil leaves the empty text at full strength.
    if (faded_) {
        QPainter veil(viewport());
        QColor colour = palette().color(QPalette::Base);
        colour.setAlpha(150);
        veil.fillRect(viewport()->rect(), colour);
    }
    if (rowCount() > 0 || emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int margin = fontMetrics().averageCharWidth();
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
}
