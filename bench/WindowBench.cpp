// How long the window takes to apply a matrix size and to run one experiment on a full
// matrix of that size: what decides the largest size the window accepts; and how long the
// graph takes to be placed anew, which it is at every size the window passes through while
// it is resized; and how long a report of a run takes to be written. Run it with
// QT_QPA_PLATFORM=offscreen where there is no display.
#include "DecimalSeparator.h"
#include "GraphLayout.h"
#include "Random.h"
#include "StudentDialog.h"
#include "TApplication.h"
#include "TFileDialog.h"
#include "Unit1.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

namespace {

// A uniform chain of the given size: every entry 1/size, written as the window would show it.
void FillUniform(TForm1& form, int size) {
    // to_chars writes the shortest text that reads back exactly, with a period whatever the
    // C library's locale.
    SetDecimalSeparator(".");
    char text[32];
    const std::string entry(text, std::to_chars(text, text + sizeof text, 1.0 / size).ptr);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            form.StringGrid1->SetCell(column, row, entry);
}

void ApplySize(benchmark::State& state) {
    TForm1 form;
    const auto size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        form.Edit1->SetText("1");
        form.Edit1Exit(&form);
        form.Edit1->SetText(std::to_string(size));
        form.Edit1Exit(&form);
    }
}

// The window sized to a uniform chain of `size` states, set to run `experiments` a press.
void SetUpUniformRun(TForm1& form, int size, const std::string& experiments) {
    form.Edit1->SetText(std::to_string(size));
    form.Edit1Exit(&form);
    form.Edit2->SetText(experiments);
    FillUniform(form, size);
}

void SimulateOnce(benchmark::State& state) {
    TForm1 form;
    SetUpUniformRun(form, static_cast<int>(state.range(0)), "1");
    for (auto _ : state) {
        GeneratorSeed = 0;
        form.Button1Click(&form);
    }
}

// The report of a run on a uniform chain of that size written whole: the matrix file beside
// it, the tables (199 rows of states for 200), the charts and, up to 12 states, the graph.
void SaveReport(benchmark::State& state) {
    TForm1 form;
    SetUpUniformRun(form, static_cast<int>(state.range(0)), "100");
    GeneratorSeed = 0;
    form.Button1Click(&form);
    QTemporaryDir folder;
    const std::string path = folder.filePath("отчёт.pdf").toStdString();
    SetFileChooser([&path](TFileDialogKind) { return path; });
    SetStudentAsker([](const StudentData& prefill) { return prefill; });
    for (auto _ : state)
        form.SaveReportClick(&form);
    SetFileChooser(nullptr);
    SetStudentAsker(nullptr);
}

// Every state joined to every state, itself included: the most a graph of that size draws.
void PlaceCompleteGraph(benchmark::State& state) {
    GraphShape shape;
    shape.states = static_cast<int>(state.range(0));
    for (int from = 0; from < shape.states; ++from)
        for (int to = 0; to < shape.states; ++to)
            shape.arrows.push_back({from, to, QSizeF(34, 17)});
    shape.startWord = QSizeF(50, 17);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlaceGraph(shape, QRectF(0, 0, 930, 450), QSizeF(16, 17)));
}

} // namespace

BENCHMARK(PlaceCompleteGraph)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplySize)->Arg(10)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(SimulateOnce)->Arg(10)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveReport)->Arg(4)->Arg(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
