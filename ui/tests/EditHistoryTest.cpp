#include "EditHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A step that types `after` over `before` in cell (column, 0).
EditStep Typed(int column, const std::string& before, const std::string& after) {
    return {"4", "4", {{column, 0, before, after}}};
}

// What undoing every step one by one hands back, by the text each step typed.
std::vector<std::string> UndoAll(EditHistory& history) {
    std::vector<std::string> undone;
    while (const EditStep* step = history.Undo())
        undone.push_back(step->cells.empty() ? step->sizeAfter : step->cells.front().after);
    return undone;
}

} // namespace

TEST(EditHistory, UndoesTheLastStepFirstAndRedoesInTheOrderDone) {
    EditHistory history;
    for (const char* text : {"a", "b", "c"})
        ASSERT_TRUE(history.Record(Typed(0, "", text)));
    EXPECT_EQ(history.Undo()->cells.front().after, "c");
    EXPECT_EQ(history.Undo()->cells.front().after, "b");
    EXPECT_EQ(history.Redo()->cells.front().after, "b");
    EXPECT_EQ(history.Redo()->cells.front().after, "c");
    EXPECT_EQ(history.Redo(), nullptr);
    EXPECT_EQ(UndoAll(history), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.RedoCount(), 3u);
}

TEST(EditHistory, ANewStepAfterUndoDropsTheStepsUndone) {
    EditHistory history;
    history.Record(Typed(0, "", "a"));
    history.Record(Typed(0, "a", "b"));
    history.Record(Typed(0, "b", "c"));
    history.Undo();
    history.Undo();
    ASSERT_TRUE(history.Record(Typed(1, "", "x")));
    EXPECT_EQ(history.Redo(), nullptr);
    EXPECT_EQ(UndoAll(history), (std::vector<std::string>{"x", "a"}));
}

// Typing a cell's own text again, or leaving the size as it was, is no step, and so it
// keeps the steps that can be redone.
TEST(EditHistory, AStepThatChangesNothingIsNotRecordedAndKeepsRedo) {
    EditHistory history;
    history.Record(Typed(0, "", "a"));
    history.Undo();
    EXPECT_FALSE(history.Record(Typed(2, "0,5", "0,5")));
    EXPECT_FALSE(history.Record({"5", "5", {}}));
    EXPECT_EQ(history.RedoCount(), 1u);
    EXPECT_EQ(history.UndoCount(), 0u);
    // A size alone is a step.
    EXPECT_TRUE(history.Record({"4", "5", {}}));
}

TEST(EditHistory, KeepsOnlyTheCellsAStepChanged) {
    EditHistory history;
    history.Record(
        {"4", "4", {{0, 0, "1", "1"}, {1, 0, "0", ""}, {2, 0, "", ""}, {3, 0, "", "7"}}});
    const EditStep* step = history.Undo();
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->cells.size(), 2u);
    EXPECT_EQ(step->cells[0].column, 1);
    EXPECT_EQ(step->cells[1].column, 3);
}

// Past either limit the oldest steps go; the newest stays even when it alone is past the
// cell limit, so that the edit just made can always be undone.
TEST(EditHistory, DropsTheOldestStepsPastItsLimits) {
    struct Case {
        const char* name;
        EditHistory::Limits limits;
        std::vector<int> cellsPerStep;
        std::vector<std::string> undone; // each step types its index
    };
    const Case cases[] = {
        {"three steps at most", {3, 100}, {1, 1, 1, 1, 1}, {"4", "3", "2"}},
        {"ten cells at most", {100, 10}, {4, 4, 4, 4}, {"3", "2"}},
        {"a step past the cell limit alone", {100, 10}, {2, 2, 50}, {"2"}},
        {"within both", {100, 10}, {5, 5}, {"1", "0"}},
    };
    for (const Case& test : cases) {
        EditHistory history(test.limits);
        for (size_t index = 0; index < test.cellsPerStep.size(); ++index) {
            EditStep step{"4", "4", {}};
            for (int cell = 0; cell < test.cellsPerStep[index]; ++cell)
                step.cells.push_back({cell, 0, "", std::to_string(index)});
            history.Record(step);
        }
        EXPECT_EQ(UndoAll(history), test.undone) << test.name;
    }
}

// Steps dropped by redo no longer count against the cell limit.
TEST(EditHistory, StepsNoLongerRedoableFreeTheirCells) {
    EditHistory history({100, 10});
    EditStep big{"4", "4", {}};
    for (int cell = 0; cell < 8; ++cell)
        big.cells.push_back({cell, 0, "", "big"});
    history.Record(Typed(0, "", "a"));
    history.Record(big);
    history.Undo();
    history.Record(Typed(1, "", "b"));
    history.Record(Typed(2, "", "c"));
    EXPECT_EQ(UndoAll(history), (std::vector<std::string>{"c", "b", "a"}));
}
