#include "Unit1.h"

#include "DecimalSeparator.h"
#include "Utf8.h"

TForm1* Form1 = nullptr;

namespace {

// The chain the window starts with; "," stands for the decimal separator.
const char* const DefaultMatrix[4][4] = {
    {"0,5", "0,2", "0,3", "0"},
    {"0,5", "0", "0,3", "0,2"},
    {"1", "0", "0", "0"},
    {"1", "0", "0", "0"},
};

} // namespace

void TForm1::FormCreate(TObject*) {
    // Written with the separator in use, so that the default matrix also runs under a
    // locale whose decimal symbol is a period.
    const std::string separator = EncodeUtf8(DecimalSeparator());
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            std::string text = DefaultMatrix[row][column];
            if (const size_t comma = text.find(','); comma != std::string::npos)
                text.replace(comma, 1, separator);
            StringGrid1->SetCell(column, row, text);
        }
    }
}

void TForm1::Button2Click(TObject*) {
    Close();
}
