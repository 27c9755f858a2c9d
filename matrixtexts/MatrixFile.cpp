#include "MatrixFile.h"

#include "DecimalSeparator.h"
#include "RussianWords.h"
#include "StrToFloat.h"
#include "StrToFraction.h"
#include "Utf8.h"
#include "VisibleText.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

// What is trimmed around a cell: spaces, the CR of a Windows line end, and the no-break
// spaces a word processor or a French or Russian number format puts there.
constexpr std::string_view Blanks[] = {" ", "\r", "\u00a0", "\u202f"};

size_t BlankAt(std::string_view text, size_t at) {
    for (const std::string_view blank : Blanks)
        if (text.substr(at, blank.size()) == blank)
            return blank.size();
    return 0;
}

size_t BlankBefore(std::string_view text, size_t end) {
    for (const std::string_view blank : Blanks)
        if (end >= blank.size() && text.substr(end - blank.size(), blank.size()) == blank)
            return blank.size();
    return 0;
}

size_t SkipBlanks(std::string_view text, size_t at) {
    while (at < text.size()) {
        const size_t blank = BlankAt(text, at);
        if (blank == 0)
            break;
        at += blank;
    }
    return at;
}

std::string Trimmed(std::string_view text) {
    size_t first = SkipBlanks(text, 0);
    size_t end = text.size();
    while (end > first) {
        const size_t blank = BlankBefore(text, end);
        if (blank == 0)
            break;
        end -= blank;
    }
    return std::string(text.substr(first, end - first));
}

bool IsUtf8(std::string_view text) {
    char32_t codePoint = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = DecodeUtf8At(text, at, codePoint);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string FileNamed(const std::string& name) {
    return "Файл «" + VisibleName(name) + "»";
}

std::string Where(const std::string& name, size_t line) {
    return FileNamed(name) + ", строка " + std::to_string(line + 1) + ": ";
}

// How a text from outside reads, with the separator in use: a number (or a fraction), a
// number too large for a double, which the run refuses saying so, a fraction over 0, or no
// number at all.
enum class Reading { Number, TooLarge, ZeroDenominator, NoNumber };

Reading ReadingOf(const std::string& text) {
    try {
        if (const std::optional<TypedFraction> fraction = ReadFraction(text)) {
            if (HasZeroDenominator(*fraction))
                return Reading::ZeroDenominator;
            NearestDouble(*fraction);
            return Reading::Number;
        }
        StrToFloatUnbounded(text);
        return Reading::Number;
    } catch (const EOverflow&) {
        return Reading::TooLarge;
    } catch (const Exception&) {
        return Reading::NoNumber;
    }
}

// Whether the text is written as a number, however large: "1.5e400" under a comma separator
// is rewritten as any number is, so that the run says it is too large, not that it is none.
bool ReadsAsNumber(const std::string& text) {
    return ReadingOf(text) != Reading::NoNumber;
}

// A number written with a comma or a period, rewritten with the separator in use; any other
// text as it is.
std::string AsLocalNumber(const std::string& text) {
    std::string local = text;
    const size_t mark = local.find_first_of(",.");
    if (mark == std::string::npos)
        return text;
    local.replace(mark, 1, EncodeUtf8(DecimalSeparator()));
    return ReadsAsNumber(local) ? local : text;
}

struct FileCell {
    std::string text;
    bool quoted = false;
    bool endsRow = false;
    size_t line = 0; // where the cell starts, counted from 0
};

// A cell the file's syntax leaves unreadable, on a line counted from 0.
struct CellSyntaxError {
    std::string what;
    size_t line;
};

// Reads the cells of a file or a pasted block one by one, quotes as RFC 4180 has them.
class CellReader {
public:
    CellReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    bool AtEnd() const { return at_ >= text_.size(); }
    // The line the next cell starts on, counted from 0.
    size_t Line() const { return line_; }

    FileCell Next() {
        FileCell cell;
        cell.line = line_;
        const bool spaces = separator_ == ' ';
        size_t at = SkipBlanks(text_, at_);
        if (at < text_.size() && text_[at] == '"') {
            cell.quoted = true;
            const size_t closed = ReadQuoted(at + 1, cell.text);
            at = SkipBlanks(text_, closed);
            if (at < text_.size() && text_[at] != '\n' &&
                (spaces ? at == closed : text_[at] != separator_)) {
                const size_t end = std::min(text_.find('\n', at), text_.size());
                throw CellSyntaxError{Column() + "после закрывающей кавычки стоит «" +
                                          VisibleText(text_.substr(at, end - at)) + "»",
                                      line_};
            }
        } else {
            const size_t begin = spaces ? at : at_;
            at = std::min(text_.find_first_of(Ends(), begin), text_.size());
            cell.text = Trimmed(text_.substr(begin, at - begin));
        }
        // A run of spaces is one separator, and spaces before a line's end are none.
        if (spaces)
            at = SkipBlanks(text_, at);
        cell.endsRow = at >= text_.size() || text_[at] == '\n';
        if (cell.endsRow) {
            column_ = 0;
            line_ += at < text_.size() ? 1 : 0;
        } else {
            ++column_;
        }
        at_ = spaces && !cell.endsRow ? at : at + 1;
        return cell;
    }

private:
    std::string_view Ends() const {
        switch (separator_) {
        case ';':
            return ";\n";
        case '\t':
            return "\t\n";
        case ',':
            return ",\n";
        default:
            return " \n";
        }
    }
    std::string Column() const { return "в столбце " + std::to_string(column_ + 1) + " "; }

    // The text up to the closing quote, "" read as one quote; returns where the quote ends.
    size_t ReadQuoted(size_t at, std::string& text) {
        const size_t openedOn = line_;
        for (;;) {
            const size_t quote = text_.find('"', at);
            if (quote == std::string_view::npos)
                throw CellSyntaxError{Column() + "кавычка не закрыта", openedOn};
            const std::string_view part = text_.substr(at, quote - at);
            for (const char c : part)
                line_ += c == '\n' ? 1 : 0;
            text += part;
            if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
                text += '"';
                at = quote + 2;
                continue;
            }
            return quote + 1;
        }
    }

    std::string_view text_;
    char separator_;
    size_t at_ = 0;
    size_t line_ = 0;
    size_t column_ = 0;
};

// The separators a file or a pasted block may use, in the order they are tried: ";" where
// one stands outside quotes, else a tab, else a comma or runs of spaces, as a text editor
// lines numbers up. Under a comma decimal separator "1,5" is first read as one number, and a
// comma tried as a separator after spaces, unless a period shows the text was written with
// periods. Quotes come in pairs in a file as RFC 4180 writes it ("" inside a cell is two),
// so each one turns quoting on or off whatever the separator.
std::vector<char> CellSeparators(std::string_view text) {
    bool quoted = false, tab = false, comma = false, period = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == ';')
            return {';'};
        else if (c == '\t')
            tab = true;
        else if (c == ',')
            comma = true;
        else if (c == '.')
            period = true;
    }
    if (tab)
        return {'\t'};
    if (!comma)
        return {' '};
    if (DecimalSeparator() == U',' && !period)
        return {' ', ','};
    return {',', ' '};
}

// Whether a separator stands between two cells somewhere outside quotes: a comma or a tab
// anywhere, spaces between two other characters of a line. A reading by a separator that
// never does finds one cell a row.
bool SeparatesCells(std::string_view text, char separator) {
    bool quoted = false, content = false, gap = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == '\n') {
            content = gap = false;
        } else if (separator != ' ') {
            if (c == separator)
                return true;
        } else if (c == ' ' || c == '\r') {
            gap = content;
        } else {
            if (gap)
                return true;
            content = true;
        }
    }
    return false;
}

// Whether a text holds nothing but blanks and tabs: a line of them is a blank line.
bool OnlyBlanks(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t blank = text[at] == '\t' ? 1 : BlankAt(text, at);
        if (blank == 0)
            return false;
        at += blank;
    }
    return true;
}

// A row as read: its cells, as many as are kept, and what the refusals and the readings of
// a whole text need to know of it.
struct ReadRow {
    std::vector<FileCell> cells;
    size_t length = 0; // the cells the row had, kept or not
    size_t line = 0;   // where it starts, counted from 0
    // A line of nothing but blanks and tabs, not even a separator or a quote.
    bool blank = false;
    // Its last cell empty, unquoted and after a separator: "1;0;", as some spreadsheets
    // export every row.
    bool endsInSeparator = false;
};

// The rows of a text read with one separator, quotes as RFC 4180 has them, numbers outside
// quotes rewritten with the separator in use. A quoted cell is a text to keep as it is: the
// program quotes what it writes of a cell that holds no number, so that "1,000" typed under
// English settings does not come back as the number 1. Blank lines are skipped where
// `blankLinesAreRows` is false, else read as a row of one empty cell. Keeps at most
// `keptRows` rows of `keptCells` cells, and counts every row read in `rowCount`.
std::vector<ReadRow> ReadRows(std::string_view text, char separator, bool blankLinesAreRows,
                              size_t keptRows, size_t keptCells, size_t& rowCount) {
    std::vector<ReadRow> rows;
    rowCount = 0;
    CellReader reader(text, separator);
    while (!reader.AtEnd()) {
        ReadRow row;
        row.line = reader.Line();
        for (;;) {
            FileCell cell = reader.Next();
            if (!IsUtf8(cell.text))
                throw CellSyntaxError{"текст не в кодировке UTF-8", cell.line};
            if (!cell.quoted)
                cell.text = AsLocalNumber(cell.text);
            ++row.length;
            row.endsInSeparator = row.length > 1 && !cell.quoted && cell.text.empty();
            const bool endsRow = cell.endsRow;
            if (row.cells.size() < std::max<size_t>(keptCells, 1))
                row.cells.push_back(std::move(cell));
            if (endsRow)
                break;
        }
        row.blank = row.length == 1 && !row.cells[0].quoted && OnlyBlanks(row.cells[0].text);
        if (row.blank) {
            if (!blankLinesAreRows)
                continue;
            row.cells[0].text.clear();
        }
        if (rows.size() < keptRows)
            rows.push_back(std::move(row));
        ++rowCount;
    }
    return rows;
}

// Whether a cell holds numbers separated by spaces ("0 1"), each one as it would read alone.
bool HoldsNumbersApart(const FileCell& cell) {
    if (cell.quoted)
        return false;
    // The words between blanks; the cells of a reading by commas are trimmed already.
    std::vector<std::string_view> words;
    const std::string_view text = cell.text;
    for (size_t at = SkipBlanks(text, 0); at < text.size(); at = SkipBlanks(text, at)) {
        const size_t start = at;
        while (at < text.size() && BlankAt(text, at) == 0)
            ++at;
        words.push_back(text.substr(start, at - start));
    }
    return words.size() > 1 && std::all_of(words.begin(), words.end(), [](std::string_view word) {
               return ReadsAsNumber(AsLocalNumber(std::string(word)));
           });
}

// A reading that the program could take but that is not the one the text was written for:
// read by commas, "0 1,0" (two cells written with spaces between them and a comma in a
// number) puts "0 1" in one cell, and no spreadsheet or CSV file writes numbers so. Such a
// reading is never taken, and its refusal is the last one given.
class EUnlikelyReading : public EMatrixFileError {
public:
    using EMatrixFileError::EMatrixFileError;
};

// The first cell, row by row, that passes a test, and its column.
struct CellAt {
    const FileCell* cell = nullptr;
    size_t column = 0;
};
template <typename Test> CellAt FirstCell(const std::vector<ReadRow>& rows, Test test) {
    for (const ReadRow& row : rows)
        for (size_t column = 0; column < row.cells.size(); ++column)
            if (test(row.cells[column]))
                return {&row.cells[column], column};
    return {};
}

// Where a reading by commas puts numbers separated by spaces into one cell, that cell.
CellAt NumbersApart(const std::vector<ReadRow>& rows, char separator) {
    return separator == ',' ? FirstCell(rows, HoldsNumbersApart) : CellAt{};
}

// The text read with the first of its separators whose reading the program can take: a
// pasted block whose every cell holds a number, a file that holds a square matrix, and
// neither with numbers separated by spaces in one cell of a reading by commas. Where no
// reading can be taken, the refusal is the first one's among the separators that stand
// between cells somewhere: read by spaces it never had, "0,1,0" is one cell a row, and its
// refusal would blame a line that is right; read by commas, "0 1,0\n0,1\n" blames no line,
// while by spaces its second line is short.
template <typename Read> MatrixTexts FirstTaken(std::string_view text, Read read) {
    std::optional<EMatrixFileError> refusal, unsplit, unlikely;
    for (const char separator : CellSeparators(text)) {
        try {
            return read(separator);
        } catch (const EUnlikelyReading& error) {
            if (!unlikely)
                unlikely = error;
        } catch (const EMatrixFileError& error) {
            std::optional<EMatrixFileError>& kept =
                SeparatesCells(text, separator) ? refusal : unsplit;
            if (!kept)
                kept = error;
        }
    }
    throw refusal ? *refusal : unsplit ? *unsplit : *unlikely;
}

MatrixTexts Texts(std::vector<ReadRow>& rows) {
    MatrixTexts texts;
    texts.reserve(rows.size());
    for (ReadRow& row : rows) {
        std::vector<std::string>& cells = texts.emplace_back();
        cells.reserve(row.cells.size());
        for (FileCell& cell : row.cells)
            cells.push_back(std::move(cell.text));
    }
    return texts;
}

std::string Pasted(size_t line) {
    return "Вставленный текст, строка " + std::to_string(line + 1);
}

constexpr std::string_view NothingPasted = "; ничего не вставлено";

} // namespace

MatrixTexts ParsePastedBlock(std::string_view text) {
    return FirstTaken(text, [&](char separator) {
        std::vector<ReadRow> rows;
        size_t rowCount = 0;
        try {
            rows = ReadRows(text, separator, true, SIZE_MAX, SIZE_MAX, rowCount);
        } catch (const CellSyntaxError& error) {
            throw EMatrixFileError(Pasted(error.line) + ": " + error.what +
                                   std::string(NothingPasted));
        }
        // A spreadsheet may end a line with a tab, and a CSV file quote every cell, the empty
        // ones too: the empty cells that end a row, quoted or not, and the rows left empty at
        // the block's end, are nothing to paste. A row's only cell stays: a one-column file
        // writes an empty cell as "", and its last one is still a cell.
        for (ReadRow& row : rows)
            while (row.cells.size() > 1 && row.cells.back().text.empty())
                row.cells.pop_back();
        while (!rows.empty() && rows.back().cells.size() == 1 &&
               rows.back().cells[0].text.empty() && !rows.back().cells[0].quoted)
            rows.pop_back();
        // The grid's copy of a column writes an empty cell as an empty line, which is that
        // cell; in a block of several columns, where a copy writes the separators of an empty
        // row, a blank line is a text editor's, skipped as a file skips it.
        if (std::any_of(rows.begin(), rows.end(),
                        [](const ReadRow& row) { return row.cells.size() > 1; }))
            std::erase_if(rows, [](const ReadRow& row) { return row.blank; });
        // A number too large for a double is refused as the run refuses it, in the words a
        // file's cell gets: not as a word, which it is not.
        const auto refusal = [](CellAt at) {
            const Reading reading = ReadingOf(at.cell->text);
            const char* const why = reading == Reading::TooLarge ? "число слишком велико"
                                    : reading == Reading::ZeroDenominator
                                        ? "знаменатель дроби равен нулю"
                                        : "не число";
            return Pasted(at.cell->line) + ", столбец " + std::to_string(at.column + 1) + ": «" +
                   VisibleText(at.cell->text) + "» — " + why + std::string(NothingPasted);
        };
        if (const CellAt apart = NumbersApart(rows, separator); apart.cell)
            throw EUnlikelyReading(refusal(apart));
        if (const CellAt word = FirstCell(rows,
                                          [](const FileCell& cell) {
                                              return !cell.text.empty() &&
                                                     ReadingOf(cell.text) != Reading::Number;
                                          });
            word.cell)
            throw EMatrixFileError(refusal(word));
        return Texts(rows);
    });
}

namespace {

// The file's text read with one separator, refused where it holds no square matrix.
MatrixTexts ReadFileAs(std::string_view text, char separator, const std::string& name,
                       int maxSize) {
    const auto kept = static_cast<size_t>(maxSize);

    // Rows are kept up to the most a matrix may have, and cells up to one more than that:
    // enough to word every refusal, while a file of nothing but separators costs no more
    // memory than a full matrix.
    std::vector<ReadRow> rows;
    size_t rowCount = 0;
    try {
        rows = ReadRows(text, separator, false, kept, kept + 1, rowCount);
    } catch (const CellSyntaxError& error) {
        throw EMatrixFileError(Where(name, error.line) + error.what);
    }
    if (const CellAt apart = NumbersApart(rows, separator); apart.cell)
        throw EUnlikelyReading(
            Where(name, apart.cell->line) + "в столбце " + std::to_string(apart.column + 1) +
            " стоит «" + VisibleText(apart.cell->text) + "» — числа через пробел в одной ячейке");

    if (rowCount == 0)
        throw EMatrixFileError(FileNamed(name) + " пуст: в нём нет матрицы");
    if (rowCount > kept)
        throw EMatrixFileError(
            FileNamed(name) + ": в нём " + Counted(rowCount, "строка", "строки", "строк") +
            ", а в матрице может быть не больше " + Counted(kept, "строки", "строк", "строк"));
    // A separator that ends every row ends no cell: the matrix is square without it.
    const bool endsInSeparator = std::all_of(rows.begin(), rows.end(), [&](const ReadRow& row) {
        return row.endsInSeparator && row.length == rowCount + 1;
    });
    for (ReadRow& row : rows) {
        if (endsInSeparator) {
            row.cells.pop_back();
            --row.length;
        }
        if (row.length != rowCount)
            throw EMatrixFileError(Where(name, row.line) + "в строке " +
                                   Counted(row.length, "ячейка", "ячейки", "ячеек") +
                                   ", а у квадратной матрицы из " +
                                   Counted(rowCount, "строки", "строк", "строк") + " " +
                                   CountForm(rowCount, "должна", "должно", "должно") + " быть " +
                                   Counted(rowCount, "ячейка", "ячейки", "ячеек"));
    }
    return Texts(rows);
}

} // namespace

MatrixTexts ParseMatrixFile(std::string_view text, const std::string& name, int maxSize) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    return FirstTaken(text,
                      [&](char separator) { return ReadFileAs(text, separator, name, maxSize); });
}

MatrixTexts ReadMatrixFile(const std::string& path, int maxSize) {
    return ParseMatrixFile(ReadRegularFile(path, MaxMatrixFileBytes), path, maxSize);
}

namespace {

// Whether a cell must be quoted to come back as it is: what would end it, a quote, blanks
// that reading trims, a mark that reading skips, and, in a matrix of one column, where no
// ";" shows the separator, what reading would take for one (a tab, a comma, a space), or an
// empty cell that would read as a blank line.
bool NeedsQuotes(std::string_view text, bool onlyCell) {
    if (text.find_first_of(";\"\r\n") != std::string_view::npos)
        return true;
    if (!text.empty() && (BlankAt(text, 0) > 0 || BlankBefore(text, text.size()) > 0))
        return true;
    if (text.starts_with("\xEF\xBB\xBF"))
        return true;
    // A text that reading would take for a number written with the other separator.
    if (AsLocalNumber(std::string(text)) != text)
        return true;
    return onlyCell && (text.empty() || text.find_first_of("\t, ") != std::string_view::npos);
}

std::string Field(std::string_view text, bool onlyCell) {
    if (!NeedsQuotes(text, onlyCell))
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::string MatrixFileText(const MatrixTexts& cells) {
    std::string text;
    for (const std::vector<std::string>& row : cells) {
        for (size_t column = 0; column < row.size(); ++column)
            text += (column > 0 ? ";" : "") + Field(row[column], row.size() == 1);
        text += '\n';
    }
    return text;
}

std::string MatrixFileToSave(const std::string& path, const MatrixTexts& cells) {
    std::string text = MatrixFileText(cells);
    if (text.size() > MaxMatrixFileBytes)
        throw FileFailure(path, FileAccess::Write,
                          "в нём было бы " + Counted(text.size(), "байт", "байта", "байт") +
                              ", а открыть можно файл матрицы не больше " +
                              Counted(MaxMatrixFileBytes, "байта", "байт", "байт") + " (" +
                              std::to_string(MaxMatrixFileBytes >> 20) + " МБ)");
    return text;
}

void WriteMatrixFile(const std::string& path, const MatrixTexts& cells) {
    SaveFileSafely(path, MatrixFileToSave(path, cells));
}
