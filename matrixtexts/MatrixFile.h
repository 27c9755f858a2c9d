#pragma once

#include "CellTexts.h"
#include "FileAccess.h"

#include <string>
#include <string_view>

// How cells are read, the same for a pasted block and a matrix file: split by ";" where one
// stands outside quotes, else by tabs, else by commas or by runs of spaces, whichever reading
// the program can take first (a block whose every cell holds a number, a file that holds a
// square matrix); under a comma decimal separator spaces are tried before commas unless a
// period stands in the text, so that "1,5" is one number. A reading by commas that would put
// numbers separated by spaces into one cell ("0 1" of "0 1,0") is never taken: such a text was
// written with spaces between its cells. Quotes are read as RFC 4180 has them ("a ""b""" reads
// a "b"; "0,5" is the text 0,5, a ";" or a line break inside quotes is the cell's own), each
// cell is taken without the blanks around it, and a number written outside quotes with a
// comma or a period is rewritten with the separator in use. What differs is what each is for.
// A file must hold a square matrix: it keeps the empty cells at a row's end, which are a
// half-filled exercise's, skips blank lines (nothing but spaces and tabs) wherever they stand,
// and skips a UTF-8 byte-order mark at its start. A block may have any shape and must hold
// numbers only: it drops the empty cells at a row's end, quoted or not (a spreadsheet's line
// may end in a tab, a CSV file may quote an empty cell), though not a row's only cell, and a blank
// line inside a block of one column is an empty cell, as the grid copies one, while in a wider
// block it is skipped as in a file. Messages name a line as a text editor counts it, from 1, blank
// lines and the line breaks inside quotes included.

// The cells of a pasted block, a row a line, as LibreOffice Calc, a text editor, a CSV file
// and this program's grid copy blocks; blank lines at the block's end are none. Refuses the
// whole block, naming the line and the column, where a cell holds a text that is no number or
// a number too large for a double, a quote is left open or text follows a closing quote.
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

// Reads a matrix file of at most MaxMatrixFileBytes (see ReadRegularFile). A separator that
// ends every row, as some spreadsheets export ("1;0;"), ends no cell where the matrix is
// square only without it. Refuses, naming the file and, where there is one, the line: a file
// that is not UTF-8, is not square (counting the cells of a row, empty ones included), has a
// quote left open or text after a closing quote; and, naming the file, one that is empty or
// has more than maxSize rows. Cells that hold no number are kept: the run refuses them, as it
// does typed ones.
MatrixTexts ReadMatrixFile(const std::string& path, int maxSize);

// The same for a file's whole text; `name` is what the messages call it.
MatrixTexts ParseMatrixFile(std::string_view text, const std::string& name, int maxSize);

// The texts as a matrix file holds them.
std::string MatrixFileText(const MatrixTexts& cells);

// Saves the texts as a matrix file (see SaveFileSafely), whatever they hold; refuses, naming
// the file and saying why, where it cannot be written, or where the file would be larger
// than the program could open again.
void WriteMatrixFile(const std::string& path, const MatrixTexts& cells);
// The text WriteMatrixFile would save at `path`, for a save together with other files; the
// same refusal where it is too large to open again.
std::string MatrixFileToSave(const std::string& path, const MatrixTexts& cells);
