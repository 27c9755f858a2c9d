#pragma once

#include "Chain.h"
#include "Experiments.h"

#include <string>
#include <vector>

#include <cstdint>

// The largest matrix size the program takes. A larger grid or matrix would take seconds to
// read and check, or exhaust memory, and the window would stop responding.
constexpr int32_t MaxMatrixSize = 200;
static_assert(MaxMatrixSize <= PreparedChain::MostStates, "every matrix taken must be runnable");

// The cell texts of a square matrix, row by row.
using MatrixTexts = std::vector<std::vector<std::string>>;

// How a cell that holds no number is reported.
enum class CellRefusal {
    // As the conversion words it, its text quoted visibly (see VisibleText) and cut past 1000
    // characters with «…», then the cell on a line of its own: "'x' is not a valid floating
    // point value.\nЯчейка: строка 2, столбец 3." The window's message, for cells the user
    // typed or opened.
    AsConverted,
    // Naming the cell's row and column, its text quoted visibly and cut past 40 characters
    // with «…»: for a file, whose cells the user does not see.
    NamingTheCell,
};

// A cell of the matrix, its row and column counted from 0.
struct CellIndex {
    int row = -1;
    int column = -1;
};

// Converts the texts into `matrix`, which must already have their size, row by row and
// cell by cell as the run reads them, a fraction (see StrToFraction) as the double nearest it,
// and one whose denominator is 0 refused naming the cell; the first cell that holds no number
// raises EConvertError (or EOverflow, for a number beyond the double range), and the cells
// before it stay converted. Where `refused` is given, that cell's place is written there first, so
// that the window can show the cell the message names.
void ConvertCells(const MatrixTexts& texts, TMatrix& matrix, CellRefusal refusal,
                  CellIndex* refused = nullptr);

// "В строке 2, столбце 3 матрицы стоит ": rows and columns counted from 0, named from 1.
std::string CellPlace(int row, int column);

// How a label (the graph's, the walk's, the report's) shows an entry the run read from the
// cell text `typed`: a fraction as it was typed («1/6», not «0,166666666667»), any other entry
// as FloatToStr writes it with `separator`.
std::string EntryLabel(double entry, const std::string& typed, char32_t separator);

// The text of a cell, or an empty one where `texts` has none there.
const std::string& CellTextAt(const MatrixTexts& texts, size_t row, size_t column);
