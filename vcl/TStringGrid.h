#pragma once

#include "TControl.h"

#include <QTableView>

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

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

// A block of cells, its corners included.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A grid of texts, one per cell, edited in place. It has no heading row or column, so every
// cell is data.
//
// The grid remembers every cell's text, including cells that shrinking ColCount or RowCount
// hid: they show their texts again when it grows back. Counts below 1 act as 1. Typing in a
// cell's editor changes the cell's text with every keystroke, so a command reads what has
// been typed even while the cell is still being edited; the editor's opening and closing
// make one edit of the cell, which OnCellEdited reports.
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
    // The selected block, or the current cell where nothing is selected.
    TGridRect Selection() const;
    // Makes the block's top-left cell current and selects the block, as far as it is
    // visible, and scrolls it into view.
    void SetSelection(const TGridRect& block);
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
    // Delete runs this, when set, in place of emptying the selected cells itself, so that
    // the handler can keep what they held; it empties them by ClearSelected.
    std::function<void()> OnDelete;
    // Told when a cell's editor closes having changed the cell's text, with the text the
    // cell held when the editor opened: the typing of one visit to the cell.
    std::function<void(int column, int row, const std::string& before)> OnCellEdited;
    // Closes the cell's editor, if one is open, keeping what was typed (and telling
    // OnCellEdited), as leaving the cell would.
    void FinishEditing();

    // A command in the grid's context menu, with shortcuts that work anywhere in the window,
    // the first shown in the menu. They work in a cell's editor too, which leaves them to the
    // command even where a line editor has its own (Ctrl+Z, Ctrl+Y); the editor closes
    // before the command runs, so that it acts on the cell as typed.
    void AddCommand(const std::string& caption, const std::string& shortcut, TNotifyEvent handler);
    void AddCommand(const std::string& caption, const std::vector<std::string>& shortcuts,
                    TNotifyEvent handler);

    // Copy, paste and delete in the context menu, with the captions given: the very actions
    // of Ctrl+C, Ctrl+V and Delete, whose keys the menu shows. The keys stay the grid's own,
    // so that a field or a cell's editor keeps its own Ctrl+C.
    void AddCellCommands(const std::string& copy, const std::string& paste,
                         const std::string& erase);
    // A line in the context menu between the commands added before and after.
    void AddMenuSeparator();

    // What a screen reader says of a cell, from its column, row and text.
    using CellNamer = std::function<std::string(int column, int row, const std::string& text)>;
    void SetCellAccessibleName(CellNamer namer);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CellEditorDelegate;
    void Copy();
    void Paste();
    void Delete();
    bool IsCommandShortcut(const QKeyEvent& key) const;
    void EditorOpened(QWidget* editor, int column, int row);
    void EditorClosed(QWidget* editor);

    GridCells* cells_;
    // The open editor, its cell, and the text the cell held when it opened.
    QPointer<QWidget> editor_;
    int editedColumn_ = 0, editedRow_ = 0;
    std::string textBeforeEditing_;
};
