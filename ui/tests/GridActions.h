#pragma once

// What a person does to the grid, for the tests of matrices in and out and of editing.
#include "MatrixFile.h"
#include "TStringGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <fstream>
#include <string>

// The grid's texts, row by row, over its visible size.
inline MatrixTexts GridTexts(TStringGrid* grid) {
    MatrixTexts texts(grid->RowCount(), std::vector<std::string>(grid->ColCount()));
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int column = 0; column < grid->ColCount(); ++column)
            texts[row][column] = grid->Cell(column, row);
    return texts;
}

inline void SelectBlock(TStringGrid* grid, int left, int top, int right, int bottom) {
    grid->setFocus(Qt::MouseFocusReason);
    grid->setCurrentIndex(grid->model()->index(top, left));
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(top, left), grid->model()->index(bottom, right)),
        QItemSelectionModel::ClearAndSelect);
}

inline void PasteAt(TStringGrid* grid, int column, int row, const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    grid->setFocus(Qt::MouseFocusReason);
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
