/*
 * Implements a grid of editable texts as a table view over a sparse model, with a delegate that
 * supplies the in-place editors. Typing goes from the line edit through the model's setData into
 * the stored texts, so the model is current before an editor closes. The delegate reports the
 * opening and closing of an editor to the grid, which compares the cell's text at both moments and
 * raises OnCellEdited if they differ. Menu commands close an open editor before they run, so the
 * edit is reported ahead of whatever the command changes. Selection, copying and clearing work on
 * the cells the view's selection model holds.
 */
#include "TStringGrid.h"

#include "TApplication.h"
#include "TForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

// The texts of the cells, kept for every cell ever written whatever the visible counts;
// only cells that hold text take memory.
class GridCells : public QAbstractTableModel {
public:
    explicit GridCells(QObject* parent) : QAbstractTableModel(parent) {}

    // A valid parent gets 0 because a table's cells have no children; the same holds for the
    // columns.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : columns_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const QString text = Text(index.column(), index.row());
        // Without a namer this role falls through to an empty variant, and Qt's accessibility code
        // then reads the display text instead.
        if (role == Qt::AccessibleTextRole && namer_)
            return QString::fromStdString(namer_(index.column(), index.row(), text.toStdString()));
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return text;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole)
            return false;
        SetText(index.column(), index.row(), value.toString());
        return true;
    }

    // The view asks for the flags whenever it is about to edit, so SetEditable needs no change
    // signal.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        if (editable_)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    QString Text(int column, int row) const { return texts_.value(Key(column, row)); }

    // An empty text removes the entry, and Text gives an empty string for a missing key, so a
    // cleared cell and one never written read the same. The text is stored even outside the
    // current counts; only the signal is limited to visible cells, since index() gives no valid
    // index beyond them.
    void SetText(int column, int row, const QString& text) {
        if (text.isEmpty())
            texts_.remove(Key(column, row));
        else
            texts_.insert(Key(column, row), text);
        if (column < columns_ && row < rows_)
            emit dataChanged(index(row, column), index(row, column));
    }

    // Changes only the counts and leaves texts_ alone, which is why hidden cells come back with
    // their texts. The reset makes the view drop its selection, current cell and open editor, and
    // it invalidates persistent indexes; the early return spares the user all that when the size
    // stays the same.
    void Resize(int columns, int rows) {
        columns = std::max(columns, 1);
        rows = std::max(rows, 1);
        if (columns == columns_ && rows == rows_)
            return;
        beginResetModel();
        columns_ = columns;
        rows_ = rows;
        endResetModel();
    }

    void SetEditable(bool editable) { editable_ = editable; }
    void SetNamer(TStringGrid::CellNamer namer) { namer_ = std::move(namer); }

private:
    // Packs the column into the high 32 bits and the row into the low 32: column 2, row 3 gives
    // 0x0000000200000003. The row passes through quint32 first because a negative int widened
    // directly would set the column's bits too.
    static quint64 Key(int column, int row) {
        return (quint64{static_cast<quint32>(column)} << 32) | static_cast<quint32>(row);
    }

    QHash<quint64, QString> texts_;
    int columns_ = 1;
    int rows_ = 1;
    bool editable_ = false;
    TStringGrid::CellNamer namer_;
};

namespace {

// A clipboard text of more than one cell: what a spreadsheet or this grid copies.
bool HoldsABlock(const QString& text) {
    // Trimming keeps a line break at the end from counting, so "5\n", which is what SelectedText
    // gives for a single cell, is still pasted into the editor as ordinary text. "5\n6", "5\t6"
    // and "5;6" are blocks.
    return text.trimmed().contains('\n') || text.contains('\t') || text.contains(';');
}

} // namespace

// An in-place editor that writes every keystroke straight into the cell, lets Tab leave
// the grid for the next control instead of walking its cells, and hands a pasted block to
// the grid instead of putting it all in one cell.
class CellEditorDelegate : public QStyledItemDelegate {
public:
    explicit CellEditorDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // Must come before any typing is connected, as the grid notes the cell's text here to
        // compare with at the close.
        grid_->EditorOpened(editor, index.column(), index.row());
        // A plain index must not be kept across model changes. The persistent one turns invalid
        // when a resize resets the model, and the check in the lambda then drops the keystroke.
        const QPersistentModelIndex cell(index);
        // textEdited fires for the user's changes but not for setText, so refilling the editor in
        // setEditorData does not write back to the model.
        connect(editor, &QLineEdit::textEdited, editor, [cell](const QString& text) {
            if (cell.isValid())
                const_cast<QAbstractItemModel*>(cell.model())->setData(cell, text, Qt::EditRole);
        });
        return editor;
    }

    // The cell changes under the editor with every keystroke; rewriting the editor then
    // would throw its cursor to the end.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (line->text() != text)
            line->setText(text);
    }

    // The grid is told first, while the editor still exists to be compared with the one it noted.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        grid_->EditorClosed(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Declined, so that the window's shortcut runs the grid's command.
        if (event->type() == QEvent::ShortcutOverride &&
            grid_->IsCommandShortcut(*static_cast<QKeyEvent*>(event))) {
            // Returning true keeps the event from the line edit, which would otherwise accept it
            // for its own undo or redo and so suppress the window's shortcut.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
            HoldsABlock(QGuiApplication::clipboard()->text())) {
            auto* editor = static_cast<QWidget*>(object);
            // The editor is committed and closed before the paste, so OnCellEdited reports the
            // typing before OnPaste changes any cells.
            emit commitData(editor);
            emit closeEditor(editor, NoHint);
            grid_->Paste();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The base class would answer Tab by opening an editor in the neighbouring cell, so
            // both keys are handled here and never reach it.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                auto* editor = static_cast<QWidget*>(object);
                emit commitData(editor);
                emit closeEditor(editor, NoHint);
                const bool forward = key == Qt::Key_Tab;
                // Closing the editor hands the focus back to the grid, so the move to the next
                // control has to come last.
                NextTabStop(forward)->setFocus(forward ? Qt::TabFocusReason
                                                       : Qt::BacktabFocusReason);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // The control Tab would reach from the grid; the editor itself, inside the grid, does
    // not count.
    QWidget* NextTabStop(bool forward) const {
        // Starts from the grid and skips its own descendants (viewport, headers, scroll bars,
        // editor) and whatever is hidden, disabled or not reachable by Tab. The focus chain is a
        // ring, so with no other candidate the walk comes back to the grid and returns it.
        QWidget* next = grid_;
        do {
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        } while (next != grid_ &&
                 (grid_->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) ||
                  !next->isVisible() || !next->isEnabled()));
        return next;
    }

    TStringGrid* grid_;
};

// The model and the delegate are children of the grid, which deletes them with itself.
TStringGrid::TStringGrid(TForm* owner) : TControl(owner), cells_(new GridCells(this)) {
    setModel(cells_);
    setItemDelegate(new CellEditorDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The style's own minimum section size would otherwise hold back small widths and heights
    // given as defaults.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Makes Tab leave the grid when no editor is open, as the delegate does when one is.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Starts with no grid lines, one selectable cell and no editing, setting the view and the
    // model together.
    SetOptions(0);
}

int TStringGrid::ColCount() const {
    return cells_->columnCount();
}
void TStringGrid::SetColCount(int count) {
    cells_->Resize(count, cells_->rowCount());
}
int TStringGrid::RowCount() const {
    return cells_->rowCount();
}
void TStringGrid::SetRowCount(int count) {
    cells_->Resize(cells_->columnCount(), count);
}

std::string TStringGrid::Cell(int column, int row) const {
    return cells_->Text(column, row).toStdString();
}

void TStringGrid::SetCell(int column, int row, const std::string& text) {
    cells_->SetText(column, row, QString::fromStdString(text));
}

// Each call replaces the whole set of options. For example goVertLine | goEditing, 4 + 32 = 36,
// draws lines, selects single cells and allows editing.
void TStringGrid::SetOptions(TGridOptions options) {
    // Qt draws all grid lines or none.
    setShowGrid((options & (goVertLine | goHorzLine)) != 0);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode((options & goRangeSelect) ? QAbstractItemView::ContiguousSelection
                                               : QAbstractItemView::SingleSelection);
    // Editing needs both halves: the model's flag permits it for a cell, and the triggers say
    // which actions of the user open the editor.
    cells_->SetEditable((options & goEditing) != 0);
    setEditTriggers((options & goEditing)
                        ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::EditKeyPressed
                        : QAbstractItemView::NoEditTriggers);
}

void TStringGrid::SetDefaultColWidth(int width) {
    horizontalHeader()->setDefaultSectionSize(width);
}
void TStringGrid::SetDefaultRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
}

void TStringGrid::SetCellAccessibleName(CellNamer namer) {
    cells_->SetNamer(std::move(namer));
}

// With no current cell the index is invalid and its column is -1; callers get 0 instead, so the
// result always names a visible column. Row does likewise.
int TStringGrid::Col() const {
    return std::max(currentIndex().column(), 0);
}
int TStringGrid::Row() const {
    return std::max(currentIndex().row(), 0);
}

// A cell outside the counts is ignored entirely, and the focus stays where it was.
void TStringGrid::FocusCell(int column, int row) {
    if (column < 0 || column >= ColCount() || row < 0 || row >= RowCount())
        return;
    SetSelection({column, row, column, row});
    setFocus(Qt::OtherFocusReason);
}

// The selection is one block (goRangeSelect), or the current cell.
std::string TStringGrid::SelectedText() const {
    const auto [left, top, right, bottom] = Selection();
    QString text;
    for (int row = top; row <= bottom; ++row) {
        // The tab goes before each column but the first, and each row ends in a line break, the
        // last too: a two by two block gives "a\tb\nc\td\n".
        for (int column = left; column <= right; ++column)
            text += (column > left ? "\t" : "") + cells_->Text(column, row);
        text += '\n';
    }
    return text.toStdString();
}

TGridRect TStringGrid::Selection() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    TGridRect block{Col(), Row(), Col(), Row()};
    if (!selected.isEmpty()) {
        // The starting bounds are inverted so that the first index replaces all four. The indexes
        // come in no promised order, so the block is found by minimum and maximum: cells in
        // columns 1 and 3 of row 2 give {1, 2, 3, 2}.
        block = {INT32_MAX, INT32_MAX, -1, -1};
        for (const QModelIndex& index : selected) {
            block.Left = std::min(block.Left, index.column());
            block.Right = std::max(block.Right, index.column());
            block.Top = std::min(block.Top, index.row());
            block.Bottom = std::max(block.Bottom, index.row());
        }
    }
    return block;
}

// The far corner is cut to the counts: with 5 columns, a Right of 9 becomes 4. A block that begins
// beyond the last column or row leaves the selection as it was.
void TStringGrid::SetSelection(const TGridRect& block) {
    const int right = std::min(block.Right, ColCount() - 1);
    const int bottom = std::min(block.Bottom, RowCount() - 1);
    if (block.Left > right || block.Top > bottom)
        return;
    const QModelIndex first = cells_->index(block.Top, block.Left);
    // NoUpdate moves the current cell without touching the selection, which the next call then
    // replaces with the whole block in one step.
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(first, cells_->index(bottom, right)),
                             QItemSelectionModel::ClearAndSelect);
    scrollTo(first);
}

void TStringGrid::EditorOpened(QWidget* editor, int column, int row) {
    editor_ = editor;
    editedColumn_ = column;
    editedRow_ = row;
    textBeforeEditing_ = Cell(column, row);
}

// The cell is told by the place noted at the opening: an editor closed by a change of size
// has lost its index.
void TStringGrid::EditorClosed(QWidget* editor) {
    // Only the editor noted last may end the edit; a late close of another one must not clear its
    // record.
    if (editor != editor_)
        return;
    // Cleared before the handler runs, so a handler that calls FinishEditing finds no editor open.
    // Text changed and typed back, "5" to "57" to "5", is not reported.
    editor_ = nullptr;
    if (OnCellEdited && Cell(editedColumn_, editedRow_) != textBeforeEditing_)
        OnCellEdited(editedColumn_, editedRow_, textBeforeEditing_);
}

void TStringGrid::FinishEditing() {
    if (QWidget* editor = editor_) {
        // Closing leads through the delegate's destroyEditor to EditorClosed, so OnCellEdited has
        // run by the time this returns.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Only actions with the window's context count. Those of AddCellCommands have the widget's
// context, which leaves Ctrl+C in an editor to the editor.
bool TStringGrid::IsCommandShortcut(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* action : actions())
        if (action->shortcutContext() == Qt::WindowShortcut)
            for (const QKeySequence& shortcut : action->shortcuts())
                if (shortcut.matches(pressed) == QKeySequence::ExactMatch)
                    return true;
    return false;
}

void TStringGrid::ClearSelected() {
    // selectedIndexes returns a list of its own, so the signals SetText sends cannot disturb the
    // loop. OnCellEdited is not called for these changes.
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        cells_->SetText(index.column(), index.row(), QString());
}

void TStringGrid::Copy() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(SelectedText()));
}

void TStringGrid::Delete() {
    if (OnDelete)
        Application->Guard([this] { OnDelete(); });
    else
        ClearSelected();
}

void TStringGrid::Paste() {
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    if (OnPaste)
        Application->Guard([this, &text] { OnPaste(text); });
}

// Serves the keys when no action of AddCellCommands has taken them as shortcuts first. Delete must
// come without modifiers, so Shift+Delete goes on to the base class.
void TStringGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        Delete();
    } else {
        QTableView::keyPressEvent(event);
    }
}

void TStringGrid::AddCommand(const std::string& caption, const std::string& shortcut,
                             TNotifyEvent handler) {
    AddCommand(caption, std::vector<std::string>{shortcut}, std::move(handler));
}

void TStringGrid::AddCommand(const std::string& caption, const std::vector<std::string>& shortcuts,
                             TNotifyEvent handler) {
    auto* action = new QAction(QString::fromStdString(caption), this);
    QList<QKeySequence> keys;
    for (const std::string& shortcut : shortcuts)
        keys.append(QKeySequence(QString::fromStdString(shortcut)));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, handler] {
        Application->Guard([this, &handler] {
            // Closing first lets OnCellEdited run before the handler, so a command sees the
            // finished edit as already reported.
            FinishEditing();
            if (handler)
                handler(this);
        });
    });
    addAction(action);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TStringGrid::AddCellCommands(const std::string& copy, const std::string& paste,
                                  const std::string& erase) {
    // The captions are references to this call's parameters and the table is local, so the lambda
    // below copies the member pointer instead of referring to the row.
    const std::pair<const std::string&, std::pair<QKeySequence, void (TStringGrid::*)()>>
        commands[] = {
            {copy, {QKeySequence::Copy, &TStringGrid::Copy}},
            {paste, {QKeySequence::Paste, &TStringGrid::Paste}},
            {erase, {QKeySequence(Qt::Key_Delete), &TStringGrid::Delete}},
        };
    for (const auto& [caption, command] : commands) {
        auto* action = new QAction(QString::fromStdString(caption), this);
        action->setShortcut(command.first);
        // The grid's key, not the window's: Ctrl+C in a field copies the field's text.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, run = command.second] {
            // Erasing with the editor still open would make the later close compare an emptied
            // cell with the old text and report it as typing.
            FinishEditing();
            (this->*run)();
        });
        addAction(action);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The menu lists actions in the order they were added, so the place of the line depends on when
// this is called.
void TStringGrid::AddMenuSeparator() {
    auto* line = new QAction(this);
    line->setSeparator(true);
    addAction(line);
}
