/*
 * Keeps undo and redo in one deque split at done_: undoing and redoing move that boundary, while
 * recording first cuts off the tail beyond it.
 */
#include "EditHistory.h"

#include <algorithm>

bool EditHistory::Record(EditStep step) {
    std::erase_if(step.cells, [](const CellChange& cell) { return cell.before == cell.after; });
    if (step.cells.empty() && step.sizeBefore == step.sizeAfter)
        return false;
    while (steps_.size() > done_) {
        cells_ -= steps_.back().cells.size();
        steps_.pop_back();
    }
    cells_ += step.cells.size();
    steps_.push_back(std::move(step));
    ++done_;
    DropOldest();
    return true;
}

void EditHistory::DropOldest() {
    // The newest step stays even if it alone exceeds the cell limit. Record has just emptied the
    // redo tail, so done_ stays at least 1.
    while (steps_.size() > 1 && (steps_.size() > limits_.steps || cells_ > limits_.cells)) {
        cells_ -= steps_.front().cells.size();
        steps_.pop_front();
        --done_;
    }
}

const EditStep* EditHistory::Undo() {
    if (done_ == 0)
        return nullptr;
    return &steps_[--done_];
}

const EditStep* EditHistory::Redo() {
    if (done_ == steps_.size())
        return nullptr;
    return &steps_[done_++];
}
