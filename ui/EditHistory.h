#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// One cell's text before an edit and after it.
struct CellChange {
    int column = 0;
    int row = 0;
    std::string before;
    std::string after;
};

// One step of editing the matrix: a typed cell, a paste, a Delete, an opened file or a new
// size. The size is kept as the size field's text, as typed, since the size the window
// applies is that text converted; the cells are only those whose text the step changed.
struct EditStep {
    std::string sizeBefore;
    std::string sizeAfter;
    std::vector<CellChange> cells;
};

// The undo and redo stacks of the matrix, as in a spreadsheet: every step can be undone, the
// last first, and redone until a new step is recorded.
//
// A step keeps only the cells it changed, so typing a cell costs one cell whatever the size.
// Opening a 200 × 200 file changes up to 40000 cells, and a hundred of those would hold
// 8 million texts: the history keeps at most `steps` steps and, beyond the newest one, at
// most `cells` changed cells, dropping the oldest steps first.
class EditHistory {
public:
    struct Limits {
        size_t steps = 100;
        size_t cells = 1'000'000;
    };

    EditHistory() : EditHistory(Limits{}) {}
    explicit EditHistory(Limits limits) : limits_(limits) {}

    // Records a step just done: cells it left as they were are dropped, and a step that
    // changes nothing at all is not recorded. A recorded step drops every step undone before
    // it, and then the oldest steps past the limits, never itself. Returns whether it was
    // recorded.
    bool Record(EditStep step);

    // The step to undo (then the first to redo), or to redo (then the last to undo); null
    // when there is none. The pointer holds until the history next changes.
    const EditStep* Undo();
    const EditStep* Redo();

    size_t UndoCount() const { return done_; }
    size_t RedoCount() const { return steps_.size() - done_; }

private:
    void DropOldest();

    Limits limits_;
    std::deque<EditStep> steps_; // [0, done_) can be undone, [done_, end) redone
    size_t done_ = 0;
    size_t cells_ = 0; // changed cells over all the steps kept
};
