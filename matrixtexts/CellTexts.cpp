#include "CellTexts.h"

#include "Exceptions.h"
#include "StrToFloat.h"
#include "VisibleText.h"

namespace {

constexpr size_t LongestQuotedCell = 1000;

} // namespace

std::string CellPlace(int row, int column) {
    return "В строке " + std::to_string(row + 1) + ", столбце " + std::to_string(column + 1) +
           " матрицы стоит ";
}

void ConvertCells(const MatrixTexts& texts, TMatrix& matrix, CellRefusal refusal) {
    for (size_t row = 0; row < texts.size(); ++row) {
        for (size_t column = 0; column < texts[row].size(); ++column) {
            const std::string& text = texts[row][column];
            if (refusal == CellRefusal::AsConverted) {
                try {
                    matrix[row][column] = StrToFloat(text);
                } catch (const EConvertError&) {
                    // A cell pasted or opened with megabytes in it would give a box that
                    // takes seconds to lay out, the window frozen meanwhile.
                    if (text.size() <= LongestQuotedCell)
                        throw;
                    throw EConvertError("'" + VisibleText(text, LongestQuotedCell) +
                                        "' is not a valid floating point value");
                }
                continue;
            }
            const std::string place = CellPlace(static_cast<int>(row), static_cast<int>(column));
            try {
                matrix[row][column] = StrToFloat(text);
            } catch (const EOverflow&) {
                throw EOverflow(place + "«" + VisibleText(text) + "»: число слишком велико");
            } catch (const EConvertError&) {
                throw EConvertError(place + "«" + VisibleText(text) + "», а не число");
            }
        }
    }
}
