#pragma once

#include "TControl.h"

#include <QTableView>

#include <functional>
#include <string>

class TForm;
class GridCells;

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goEditing = 1u << 5,
};
using TGridOptions = unsigned;

// A grid of texts, one per cell, edited in place. It has no heading row or column, so every
// cell is data.
//
// The grid remembers every cell's text, including cells that shrinking ColCount or RowCount
// hid: they show their texts again when it grows back. Counts below 1 act as 1. Typing in a
// cell's editor changes the cell's text with every keystroke, so a command reads what has
// been typed even while the cell is still being edited.
class TStringGrid : public TControl<QTableView>, public TTabStop {
public:
    explicit TStringGrid(TForm* owner);

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);

    std::string Cell(int column, int row) const;
    void SetCell(int column, int row, const std::string& text);

    void SetOptions(TGridOptions options);
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);

    // The current cell, where a paste puts its top-left corner.
    int Col() const;
    int Row() const;
    // Makes a cell the current one, alone selected and scrolled into view, and gives the grid
    // the focus: where a message sends the user.
    void FocusCell(int column, int row);
    // The selected block's texts as a spreadsheet copies them: a row a line, cells separated
    // by tabs. Ctrl+C puts it on the clipboard.
    std::string SelectedText() const;
    // Empties every selected cell, as Delete does.
    void ClearSelected();

    // Ctrl+V, in the grid or in a cell's editor when the clipboard holds more than one cell:
    // handed the clipboard's text; the grid itself pastes nothing.
    std::function<void(const std::string& text)> OnPaste;
    // Told just before Delete empties the selected cells, so that they can be kept.
    std::function<void()> OnClearing;
    // A command in the grid's context menu, with a shortcut that works anywhere in the window.
    void AddCommand(const std::string& caption, const std::string& shortcut, TNotifyEvent handler);

    // What a screen reader says of a cell, from its column, row and text.
    using CellNamer = std::function<std::string(int column, int row, const std::string& text)>;
    void SetCellAccessibleName(CellNamer namer);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CellEditorDelegate;
    void Paste();

    GridCells* cells_;
};
