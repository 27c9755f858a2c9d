#pragma once

#include "CellTexts.h"
#include "FileAccess.h"

#include <string>
#include <string_view>

// How cells are split, the same for a pasted block and a matrix file: by ";" where one
// stands outside quotes, else by tabs, else by commas or by runs of spaces, whichever reading
// the program can take first (a block whose every cell holds a number, a file that holds a
// square matrix); under a comma decimal separator spaces are tried before commas unless a
// period stands in the text, so that "1,5" is one number. Each cell is taken without the
// blanks around it, and a number written with a comma or a period is rewritten with the
// separator in use. What differs is what each is for. A file keeps the empty cells at a
// row's end, which are a half-filled exercise's, reads quotes as RFC 4180 has them, and
// skips a UTF-8 byte-order mark at its start; a block drops the empty cells at a row's end
// (a spreadsheet's line may end in a tab) and takes quotes as they stand, since what the
// grid and a spreadsheet copy is unquoted and a quote is no number anyway.

// The cells of a pasted block, a row a line, as LibreOffice Calc, a text editor, an English
// CSV file and this program's grid copy blocks; blank lines at the block's end are none.
// Refuses the whole block, naming the row and the column, where a cell holds a text that is
// no number.
MatrixTexts ParsePastedBlock(std::string_view text);

// Matrix files: one row a line, cells separated by ";", UTF-8, as the program writes them.
// A cell holding ";", a quote or a line break, or spaces at its ends (in a matrix of one
// column, where no ";" shows the separator, also a tab, a comma or a space, or nothing), is
// quoted as in RFC 4180 ("a ""b""" reads a "b"), and so is a text that holds no number yet would
// read as one written with the other separator ("1,000" under English settings), so that every text
// of the grid, an empty one included, comes back as it was written. Reading also takes cells
// separated by tabs, "," or spaces (see above), numbers outside quotes written with a comma
// or a period, rewritten with the separator in use, a UTF-8 byte-order mark, and no-break
// spaces around a cell as around a number.

// Reads a matrix file of at most MaxMatrixFileBytes (see ReadRegularFile). Refuses, naming
// the file and, where there is one, the line: a file that is not UTF-8, is not square, has a
// quote left open or text after a closing quote; and, naming the file, one that is empty or
// has more than maxSize rows. Cells that hold no number are kept: the run refuses
// them, as it does typed ones.
MatrixTexts ReadMatrixFile(const std::string& path, int maxSize);

// The same for a file's whole text; `name` is what the messages call it.
MatrixTexts ParseMatrixFile(std::string_view text, const std::string& name, int maxSize);

// The texts as a matrix file holds them.
std::string MatrixFileText(const MatrixTexts& cells);

// Saves the texts as a matrix file (see SaveFileSafely), whatever they hold; refuses, naming
// the file and saying why, where it cannot be written, or where the file would be larger
// than the program could open again.
void WriteMatrixFile(const std::string& path, const MatrixTexts& cells);
