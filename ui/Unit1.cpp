#include "Unit1.h"

#include "DecimalSeparator.h"
#include "Experiments.h"
#include "FloatToStr.h"
#include "StrToFloat.h"
#include "StrToInt.h"
#include "TApplication.h"
#include "TProgressWatch.h"
#include "Utf8.h"

TForm1* Form1 = nullptr;
int32_t MatrixSize = 0;
TMatrix TransitionMatrix;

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

void TForm1::Edit1Exit(TObject*) {
    const int32_t size = StrToInt(Edit1->Text());
    if (size > MaxMatrixSize)
        throw EMatrixSizeError("Размерность матрицы " + std::to_string(size) +
                               " слишком велика: можно не больше " + std::to_string(MaxMatrixSize));
    MatrixSize = size;
    StringGrid1->SetColCount(size);
    StringGrid1->SetRowCount(size);
}

void TForm1::Button1Click(TObject*) {
    const int32_t ExperimentCount = StrToInt(Edit2->Text());
    if (MatrixSize < 0)
        throw ERangeError("Range check error");
    TransitionMatrix.assign(MatrixSize, std::vector<double>(MatrixSize, 0.0));
    for (int row = 0; row < MatrixSize; ++row)
        for (int column = 0; column < MatrixSize; ++column)
            TransitionMatrix[row][column] = StrToFloat(StringGrid1->Cell(column, row));
    TProgressWatch watch(this, Application->Title(), "Идёт моделирование…", "Отмена");
    const long double mean = RunExperiments(TransitionMatrix, MatrixSize, ExperimentCount,
                                            [&watch](double shareDone) { return watch.Report(shareDone); });
    Edit5->SetText(FloatToStr(mean));
    TMatrix().swap(TransitionMatrix);
}

void TForm1::Button2Click(TObject*) {
    Close();
}
