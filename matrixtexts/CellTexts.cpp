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

namespace {

double CellValue(const std::string& text, int row, int column, CellRefusal refusal) {
    try {
        return StrToFloat(text);
    } catch (const EOverflow&) {
        if (refusal == CellRefusal::AsConverted)
            throw;
        throw EOverflow(CellPlace(row, column) + "«" + VisibleText(text) +
                        "»: число слишком велико");
    } catch (const EConvertError&) {
        if (refusal == CellRefusal::NamingTheCell)
            throw EConvertError(CellPlace(row, column) + "«" + VisibleText(text) + "», а не число");
        // A cell pasted or opened with megabytes in it would give a box that takes seconds to
        // lay out, the window frozen meanwhile.
        if (text.size() <= LongestQuotedCell)
            throw;
        throw EConvertError("'" + VisibleText(text, LongestQuotedCell) +
                            "' is not a valid floating point value");
    }
}

} // namespace

void ConvertCells(const MatrixTexts& texts, TMatrix& matrix, CellRefusal refusal) {
    for (size_t row = 0; row < texts.size(); ++row)
        for (size_t column = 0; column < texts[row].size(); ++column)
            matrix[row][column] = CellValue(texts[row][column], static_cast<int>(row),
                                            static_cast<int>(column), refusal);
}
