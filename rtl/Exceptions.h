#pragma once

#include <exception>
#include <string>

// The error classes every part of the program raises. They go up to a top-level handler: the
// window's (TApplication::Guard) shows the message in an error box and the program goes on;
// the batch mode's (RunBatch) prints it and ends with status 1, or 2 for wrong arguments.
// The handlers on the way each know what the error means there, and are of three kinds.
// Four act and raise it again: the run's (TForm1::Button1Click) clears the analysis of a
// failed run, a cancelled one's left alone; TForm1::FocusingRefusedCell and
// TForm1::ReadGridMatrix send the focus to the refused cell, which ConvertCells notes.
// Five reword it: a cell's conversion (CellValue in the cell texts), WordingChainRefusals,
// the pasted block's and the matrix file's readings (a cell's syntax named with its line),
// and the batch mode's run (Simulate), naming MARKOV_DRAW_PATH where the way it asks for is
// refused. And three take an error as an answer, not a failure: ReadingOf in the matrix
// files (behind ReadsAsNumber); FirstTaken there, which tries the next cell separator where
// one reading is refused; and TForm1::SaveReportClick, to which a matrix file beside the
// report that cannot be read holds another matrix than the report's.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A text that is not a number of the kind asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index or a size outside what it may be, such as a negative matrix size.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

// An invalid floating-point operation, such as 0 divided by 0.
class EInvalidOp : public Exception {
public:
    using Exception::Exception;
};

// A floating-point result too large for its type.
class EOverflow : public Exception {
public:
    using Exception::Exception;
};

// A silent error: it ends the running handler like any other, but the application shows no
// box for it. Raised when the user cancels an operation.
class EAbort : public Exception {
public:
    using Exception::Exception;
};
