#pragma once

#include <exception>
#include <string>

// The error classes every part of the program raises. They go up to a top-level handler: the
// window's (TApplication::Guard) shows the message in an error box and the program goes on;
// the batch mode's (RunBatch) prints it and ends with status 1. The few handlers on the way
// that catch one each know what it means there: the run's handler (TForm1::Button1Click)
// clears the analysis of a failed run and raises the error again; the matrix texts reword a
// refusal and raise it again (a cell's conversion, WordingChainRefusals); and two take an
// error as an answer, not a failure: ReadsAsNumber in the matrix files, and FirstTaken there,
// which tries the next cell separator where one reading is refused.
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
