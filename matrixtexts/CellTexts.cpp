#include "CellTexts.h"

#include "Exceptions.h"
#include "FloatToStr.h"
#include "StrToFloat.h"
#include "StrToFraction.h"
#include "VisibleText.h"

namespace {

constexpr size_t LongestQuotedCell = 1000;

} // namespace

std::string CellPlace(int row, int column) {
    return "В строке " + std::to_string(row + 1) + ", столбце " + std::to_string(column + 1) +
           " матрицы стоит ";
}

namespace {

// "\nЯчейка: строка 2, столбец 3.": the window's English message names the cell in a line of
// its own, as the grid of a 200-state matrix does not show where "''" stands.
std::string CellLine(int row, int column) {
    return "\nЯчейка: строка " + std::to_string(row + 1) + ", столбец " +
           std::to_string(column + 1) + ".";
}

// A fraction whose denominator is 0 is refused, worded as the cell's other refusals are.
void RefuseZeroDenominator(const TypedFraction& fraction, const std::string& text, int row,
                           int column, CellRefusal refusal) {
    if (HasZeroDenominator(fraction)) {
        if (refusal == CellRefusal::NamingTheCell)
            throw EConvertError(CellPlace(row, column) + "«" + VisibleText(text) +
                                "»: знаменатель дроби равен нулю");
        throw EConvertError("'" + VisibleText(text, LongestQuotedCell) +
                            "': знаменатель дроби равен нулю." + CellLine(row, column));
    }
}

double CellValue(const std::string& text, int row, int column, CellRefusal refusal) {
    // No text with «/» reads as a number, so a fraction takes nothing any number had.
    const std::optional<TypedFraction> fraction = ReadFraction(text);
    if (fraction)
        RefuseZeroDenominator(*fraction, text, row, column, refusal);
    try {
        if (fraction)
            return NearestDouble(*fraction);
        // The window reads its cells as it always has; a file's the batch mode reads by the
        // rule every outside text is read by.
        return refusal == CellRefusal::AsConverted ? StrToFloat(text) : StrToFloatUnbounded(text);
    } catch (const EOverflow& error) {
        if (refusal == CellRefusal::AsConverted)
            throw EOverflow(error.Message + "." + CellLine(row, column));
        throw EOverflow(CellPlace(row, column) + "«" + VisibleText(text) +
                        "»: число слишком велико");
    } catch (const EConvertError&) {
        if (refusal == CellRefusal::NamingTheCell)
            throw EConvertError(CellPlace(row, column) + "«" + VisibleText(text) + "», а не число");
        // Quoted visibly, as every message quotes outside text: a cell opened from a file may
        // hold escape sequences or a right-to-left override. A cell with megabytes in it
        // would give a box that takes seconds to lay out, the window frozen meanwhile.
        throw EConvertError("'" + VisibleText(text, LongestQuotedCell) +
                            "' is not a valid floating point value." + CellLine(row, column));
    }
}

} // namespace

void ConvertCells(const MatrixTexts& texts, TMatrix& matrix, CellRefusal refusal,
                  CellIndex* refused) {
    for (size_t row = 0; row < texts.size(); ++row) {
        for (size_t column = 0; column < texts[row].size(); ++column) {
            const CellIndex cell{static_cast<int>(row), static_cast<int>(column)};
            try {
                matrix[row][column] = CellValue(texts[row][column], cell.row, cell.column, refusal);
            } catch (...) {
                if (refused != nullptr)
                    *refused = cell;
                throw;
            }
        }
    }
}

std::string EntryLabel(double entry, const std::string& typed, char32_t separator) {
    if (const std::optional<TypedFraction> fraction = ReadFraction(typed);
        fraction && !HasZeroDenominator(*fraction))
        return FractionLabel(*fraction);
    return FloatToStr(entry, separator);
}

const std::string& CellTextAt(const MatrixTexts& texts, size_t row, size_t column) {
    static const std::string None;
    if (row >= texts.size() || column >= texts[row].size())
        return None;
    return texts[row][column];
}
