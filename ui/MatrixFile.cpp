/*
 * Converts matrix text to rows of cell strings and back. Pasted blocks and files share the line
 * and cell splitting, but a paste picks its separator line by line and leaves cells unchecked,
 * while a file has one separator and must be square and numeric. ReadMatrixFile loads the bytes
 * and leaves the checks to ParseMatrixFile. WriteMatrixFile builds the whole text before it opens
 * the file.
 */
#include "MatrixFile.h"

#include "DecimalSeparator.h"
#include "StrToFloat.h"
#include "Utf8.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string Trimmed(std::string_view text) {
    // Trimming \r lets files with Windows line ends through. Tabs stay, since they may be
    // separators.
    const size_t first = text.find_first_not_of(" \r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \r");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> SplitBy(std::string_view line, char separator) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t at = line.find(separator); at != std::string_view::npos;
         at = line.find(separator, start)) {
        cells.push_back(Trimmed(line.substr(start, at - start)));
        start = at + 1;
    }
    // What follows the last separator is a cell even when empty: «1;2;» gives three cells, and an
    // empty line gives one.
    cells.push_back(Trimmed(line.substr(start)));
    return cells;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Blank lines at the end are no rows.
    while (!lines.empty() && Trimmed(lines.back()).empty())
        lines.pop_back();
    return lines;
}

bool IsUtf8(std::string_view text) {
    // Bytes that do not come back unchanged from decoding and encoding are refused as not UTF-8.
    return EncodeUtf8(DecodeUtf8(text)) == text;
}

std::string Where(const std::string& name, size_t line) {
    return "Файл «" + name + "», строка " + std::to_string(line + 1) + ": ";
}

// A number written with a comma or a period, rewritten with the separator in use; empty
// when the text is not a number.
std::string AsLocalNumber(const std::string& text) {
    std::string local = text;
    // The first mark alone is rewritten; a second one stays for StrToFloat to judge.
    const size_t mark = local.find_first_of(",.");
    if (mark != std::string::npos)
        local.replace(mark, 1, EncodeUtf8(DecimalSeparator()));
    try {
        // Called for its refusal; the number itself is dropped, since the cell keeps its text.
        StrToFloat(local);
    } catch (const Exception&) {
        return {};
    }
    return local;
}

} // namespace

namespace {

std::vector<std::string> SplitPastedLine(std::string_view line) {
    if (line.find(';') != std::string_view::npos)
        return SplitBy(line, ';');
    if (line.find('\t') != std::string_view::npos)
        return SplitBy(line, '\t');
    std::vector<std::string> cells;
    std::istringstream words{std::string(line)};
    for (std::string word; words >> word;)
        cells.push_back(Trimmed(word));
    // A blank line between rows still yields one empty cell, so the rows below keep their places.
    if (cells.empty())
        cells.emplace_back();
    return cells;
}

} // namespace

MatrixTexts ParsePastedBlock(std::string_view text) {
    MatrixTexts block;
    for (const std::string_view line : Lines(text))
        block.push_back(SplitPastedLine(line));
    return block;
}

MatrixTexts ParseMatrixFile(std::string_view text, const std::string& name, int maxSize) {
    const std::vector<std::string_view> lines = Lines(text);
    if (lines.empty())
        throw EMatrixFileError("Файл «" + name + "» пуст: в нём нет матрицы");
    if (lines.size() > static_cast<size_t>(maxSize))
        throw EMatrixFileError("Файл «" + name + "»: в нём " + std::to_string(lines.size()) +
                               " строк, а в матрице может быть не больше " +
                               std::to_string(maxSize));
    // Chosen once from the whole text. A semicolon anywhere leaves commas as decimal marks, so
    // «0,5;0,2» is two cells; with neither semicolon nor tab, «0.5,0.2» is two cells but «0,5,0,2»
    // is four.
    char separator = ',';
    if (text.find(';') != std::string_view::npos)
        separator = ';';
    else if (text.find('\t') != std::string_view::npos)
        separator = '\t';

    MatrixTexts cells;
    for (size_t line = 0; line < lines.size(); ++line) {
        if (!IsUtf8(lines[line]))
            throw EMatrixFileError(Where(name, line) + "текст не в кодировке UTF-8");
        std::vector<std::string> row = SplitBy(lines[line], separator);
        // The line count sets the expected width, so three lines need three cells each. A blank
        // line between rows counts as a line and is refused here for its single cell.
        if (row.size() != lines.size())
            throw EMatrixFileError(Where(name, line) + "в строке " + std::to_string(row.size()) +
                                   " чисел, а у квадратной матрицы из " +
                                   std::to_string(lines.size()) + " строк должно быть " +
                                   std::to_string(lines.size()));
        for (size_t column = 0; column < row.size(); ++column) {
            const std::string local = AsLocalNumber(row[column]);
            if (local.empty())
                throw EMatrixFileError(Where(name, line) + "в столбце " +
                                       std::to_string(column + 1) + " стоит «" + row[column] +
                                       "», а не число");
            row[column] = local;
        }
        cells.push_back(std::move(row));
    }
    return cells;
}

MatrixTexts ReadMatrixFile(const std::string& path, int maxSize) {
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file)
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad())
        throw EMatrixFileError("Не удалось прочитать файл «" + path + "»");
    return ParseMatrixFile(text, path, maxSize);
}

void WriteMatrixFile(const std::string& path, const MatrixTexts& cells) {
    std::string text;
    for (const std::vector<std::string>& row : cells) {
        for (size_t column = 0; column < row.size(); ++column) {
            // Throws before the file is opened, so a refused cell leaves an existing file as it
            // was.
            StrToFloat(row[column]); // only numbers are saved
            text += (column > 0 ? ";" : "") + row[column];
        }
        text += '\n';
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The flush brings out write errors, such as a full disk, while they can still be reported;
    // the destructor would swallow them.
    if (!file || !(file << text) || !file.flush())
        throw EMatrixFileError("Не удалось записать файл «" + path + "»");
}
