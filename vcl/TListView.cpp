#include "TListView.h"

#include "TForm.h"

#include <QHeaderView>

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

void TListView::SetColumns(const std::vector<std::string>& headings) {
    setColumnCount(static_cast<int>(headings.size()));
    QStringList labels;
    for (const std::string& heading : headings)
        labels << QString::fromStdString(heading);
    setHorizontalHeaderLabels(labels);
}

void TListView::SetRows(const std::vector<std::vector<std::string>>& rows) {
    clearContents();
    setRowCount(static_cast<int>(rows.size()));
    setFocusPolicy(rows.empty() ? Qt::NoFocus : Qt::StrongFocus);
    for (int row = 0; row < rowCount(); ++row) {
        const std::vector<std::string>& texts = rows[static_cast<size_t>(row)];
        for (int column = 0; column < columnCount() && column < static_cast<int>(texts.size());
             ++column) {
            auto* item =
                new QTableWidgetItem(QString::fromStdString(texts[static_cast<size_t>(column)]));
            item->setTextAlignment(Qt::AlignVCenter |
                                   (column == 0 ? Qt::AlignLeft : Qt::AlignRight));
            setItem(row, column, item);
        }
    }
}

std::string TListView::Cell(int column, int row) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->text().toStdString() : std::string();
}

void TListView::SetColumnVisible(int column, bool visible) {
    setColumnHidden(column, !visible);
}
