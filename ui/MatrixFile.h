#pragma once

#include "Exceptions.h"

#include <string>
#include <string_view>
#include <vector>

#include <cstdint>

// The largest matrix size the program takes. A larger grid or matrix would take seconds to
// read and check, or exhaust memory, and the window would stop responding.
constexpr int32_t MaxMatrixSize = 200;

// The cell texts of a square matrix, row by row.
using MatrixTexts = std::vector<std::vector<std::string>>;

// A matrix file or a pasted block the program cannot take, with a Russian message that names
// the file and the line.
class EMatrixFileError : public Exception {
public:
    using Exception::Exception;
};

// The cells of a pasted block, a row a line: each line split by ";" where it has one, else
// by tabs, else by runs of spaces, each cell without the spaces around it; blank lines at the
// end are no rows. As LibreOffice Calc, a text editor and this program's grid copy blocks.
MatrixTexts ParsePastedBlock(std::string_view text);

// Reads a matrix file: one row a line, cells separated by ";", by tabs or by "," (whichever
// the file uses, in that order of preference), numbers written with a comma or a period. The
// texts come back written with the separator in use. Refuses, naming the file and the line,
// a file that cannot be read, is not UTF-8, holds a cell that is not a number, is not square,
// is empty, or has more than maxSize rows.
MatrixTexts ReadMatrixFile(const std::string& path, int maxSize);

// The same for a file's whole text; `name` is what the messages call it.
MatrixTexts ParseMatrixFile(std::string_view text, const std::string& name, int maxSize);

// Writes the texts as a matrix file: cells separated by ";", one row a line, UTF-8. Each
// text must be a number with the separator in use (StrToFloat's refusal otherwise, and
// nothing is written); refuses with a message naming the file when it cannot be written.
void WriteMatrixFile(const std::string& path, const MatrixTexts& cells);
