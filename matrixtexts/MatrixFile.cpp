#include "MatrixFile.h"

#include "DecimalSeparator.h"
#include "RussianWords.h"
#include "StrToFloat.h"
#include "Utf8.h"
#include "VisibleText.h"

#include <optional>
#include <sstream>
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

std::vector<std::string> SplitBy(std::string_view line, char separator) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t at = line.find(separator); at != std::string_view::npos;
         at = line.find(separator, start)) {
        cells.push_back(Trimmed(line.substr(start, at - start)));
        start = at + 1;
    }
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

// Whether the run would read the text as a number, with the separator in use.
bool ReadsAsNumber(const std::string& text) {
    try {
        StrToFloat(text);
        return true;
    } catch (const Exception&) {
        return false;
    }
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

// A pasted line's cells, split at `separator`, or at runs of spaces for ' '.
std::vector<std::string> SplitPastedLine(std::string_view line, char separator) {
    if (separator != ' ')
        return SplitBy(line, separator);
    std::vector<std::string> cells;
    std::istringstream words{std::string(line)};
    for (std::string word; words >> word;)
        cells.push_back(Trimmed(word));
    if (cells.empty())
        cells.emplace_back();
    return cells;
}

// The block's cells split at `separator`, numbers rewritten with the separator in use, and
// each row without the empty cells at its end (a spreadsheet's line may end in a tab).
MatrixTexts PastedCells(const std::vector<std::string_view>& lines, char separator) {
    MatrixTexts block;
    for (const std::string_view line : lines) {
        std::vector<std::string> row = SplitPastedLine(line, separator);
        for (std::string& cell : row)
            cell = AsLocalNumber(cell);
        while (row.size() > 1 && row.back().empty())
            row.pop_back();
        block.push_back(std::move(row));
    }
    return block;
}

// Where a block holds a text that is no number, at its first such cell.
std::optional<std::pair<size_t, size_t>> FirstWord(const MatrixTexts& block) {
    for (size_t row = 0; row < block.size(); ++row)
        for (size_t column = 0; column < block[row].size(); ++column)
            if (!block[row][column].empty() && !ReadsAsNumber(block[row][column]))
                return std::pair(row, column);
    return std::nullopt;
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

// Reads a matrix file's cells one by one, quotes as RFC 4180 has them.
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

// The text read with the first of its separators whose reading the program can take: a
// pasted block whose every cell holds a number, a file that holds a square matrix. Where no
// reading can be taken, the refusal is the first one's among the separators that stand
// between cells somewhere: read by spaces it never had, "0,1,0" is one cell a row, and its
// refusal would blame a line that is right.
template <typename Read> MatrixTexts FirstTaken(std::string_view text, Read read) {
    std::optional<EMatrixFileError> refusal, unsplit;
    for (const char separator : CellSeparators(text)) {
        try {
            return read(separator);
        } catch (const EMatrixFileError& error) {
            std::optional<EMatrixFileError>& kept =
                SeparatesCells(text, separator) ? refusal : unsplit;
            if (!kept)
                kept = error;
        }
    }
    throw refusal ? *refusal : *unsplit;
}

bool IsBlankRow(const std::vector<std::string>& row, bool quoted) {
    return row.size() == 1 && row[0].empty() && !quoted;
}

} // namespace

MatrixTexts ParsePastedBlock(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    return FirstTaken(text, [&](char separator) {
        MatrixTexts block = PastedCells(lines, separator);
        if (const std::optional<std::pair<size_t, size_t>> word = FirstWord(block)) {
            const auto [row, column] = *word;
            throw EMatrixFileError("Вставленный текст, строка " + std::to_string(row + 1) +
                                   ", столбец " + std::to_string(column + 1) + ": «" +
                                   VisibleText(block[row][column]) +
                                   "» — не число; ничего не вставлено");
        }
        return block;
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
    MatrixTexts rows;
    std::vector<size_t> rowLengths, rowLines;
    size_t rowCount = 0, blankRowsPending = 0, firstBlankLine = 0;
    CellReader reader(text, separator);
    try {
        while (!reader.AtEnd()) {
            const size_t line = reader.Line();
            std::vector<std::string> row;
            size_t length = 0;
            bool quoted = false;
            for (FileCell cell;;) {
                cell = reader.Next();
                if (!IsUtf8(cell.text))
                    throw CellSyntaxError{"текст не в кодировке UTF-8", cell.line};
                quoted = quoted || cell.quoted;
                // A quoted cell is a text to keep as it is: the program quotes what it
                // writes of a cell that holds no number, so that "1,000" typed under English
                // settings does not come back as the number 1.
                if (++length <= kept + 1)
                    row.push_back(cell.quoted ? std::move(cell.text) : AsLocalNumber(cell.text));
                if (cell.endsRow)
                    break;
            }
            // Blank lines count as rows only when a row follows them.
            if (IsBlankRow(row, quoted)) {
                firstBlankLine = blankRowsPending++ == 0 ? line : firstBlankLine;
                continue;
            }
            for (size_t blank = 0; blank < blankRowsPending; ++blank, ++rowCount) {
                if (rows.size() < kept) {
                    rows.emplace_back(1);
                    rowLengths.push_back(1);
                    rowLines.push_back(firstBlankLine + blank); // a blank row is a line
                }
            }
            blankRowsPending = 0;
            if (rows.size() < kept) {
                rows.push_back(std::move(row));
                rowLengths.push_back(length);
                rowLines.push_back(line);
            }
            ++rowCount;
        }
    } catch (const CellSyntaxError& error) {
        throw EMatrixFileError(Where(name, error.line) + error.what);
    }

    if (rowCount == 0)
        throw EMatrixFileError(FileNamed(name) + " пуст: в нём нет матрицы");
    if (rowCount > kept)
        throw EMatrixFileError(
            FileNamed(name) + ": в нём " + Counted(rowCount, "строка", "строки", "строк") +
            ", а в матрице может быть не больше " + Counted(kept, "строки", "строк", "строк"));
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rowLengths[row] != rowCount)
            throw EMatrixFileError(Where(name, rowLines[row]) + "в строке " +
                                   Counted(rowLengths[row], "число", "числа", "чисел") +
                                   ", а у квадратной матрицы из " +
                                   Counted(rowCount, "строки", "строк", "строк") + " должно быть " +
                                   Counted(rowCount, "число", "числа", "чисел"));
    }
    return rows;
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

void WriteMatrixFile(const std::string& path, const MatrixTexts& cells) {
    const std::string text = MatrixFileText(cells);
    if (text.size() > MaxMatrixFileBytes)
        throw FileFailure(path, FileAccess::Write,
                          "в нём было бы " + Counted(text.size(), "байт", "байта", "байт") +
                              ", а открыть можно файл матрицы не больше " +
                              Counted(MaxMatrixFileBytes, "байта", "байт", "байт") + " (" +
                              std::to_string(MaxMatrixFileBytes >> 20) + " МБ)");
    SaveFileSafely(path, text);
}
