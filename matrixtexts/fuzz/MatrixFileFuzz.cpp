#include "DecimalSeparator.h"
#include "FuzzSupport.h"
#include "MatrixFile.h"

#include <cstdint>
#include <string>

// The first byte picks the separator; the rest is a file's text. Any text is read or refused
// with a file error, never anything else; what is read, written again, reads back the same;
// and no message carries a control character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    SetDecimalSeparator(data[0] % 2 == 0 ? "," : ".");
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    MatrixTexts read;
    try {
        read = ParseMatrixFile(text, "fuzz.csv", 8);
    } catch (const EMatrixFileError& error) {
        for (const char c : error.Message)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                FuzzFailure("a raw control character in: " + error.Message);
        return 0;
    }
    const std::string written = MatrixFileText(read);
    MatrixTexts again;
    try {
        again = ParseMatrixFile(written, "fuzz.csv", 8);
    } catch (const EMatrixFileError& error) {
        FuzzFailure("what was read cannot be read again: " + error.Message);
    }
    if (again != read)
        FuzzFailure("read again differently: " + written);
    return 0;
}
