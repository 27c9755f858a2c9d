#pragma once

#include "TControl.h"

#include <QTableWidget>

#include <string>
#include <vector>

class TForm;

// A table to read, not to edit: a heading row naming the columns, then a row of texts per
// item. Every text is shown whole: the columns are as wide as their widest text, and the
// table scrolls when they do not fit. Once it has rows it takes the focus, so the keyboard
// scrolls it too; empty, it is no stop on the way. A screen reader reads it as a table, each
// cell under its column's heading.
class TListView : public TControl<QTableWidget>, public TTabStop {
public:
    explicit TListView(TForm* owner);

    // The columns' headings; the first column holds words, the others numbers, set right.
    void SetColumns(const std::vector<std::string>& headings);
    // Replaces every row.
    void SetRows(const std::vector<std::vector<std::string>>& rows);
    int RowCount() const { return rowCount(); }
    // The height that shows the heading and every row, frame included, with no room to spare.
    int FittingHeight() const;
    // A shown cell's text, the columns counted as shown.
    std::string Cell(int column, int row) const;
    // A hidden column is taken out of the table, not just drawn narrow: neither the arrow
    // keys nor a screen reader reach its texts. They come back when it is shown again.
    void SetColumnVisible(int column, bool visible);
    // Written across an empty table, to say why it is empty.
    void SetEmptyText(const std::string& text);
    std::string EmptyText() const { return emptyText_.toStdString(); }
    // Veils the rows in the background colour, so that they read as no longer current.
    void SetFaded(bool faded);
    bool Faded() const { return faded_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowColumns();

    std::vector<std::string> headings_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<bool> shown_;
    QString emptyText_;
    bool faded_ = false;
};
