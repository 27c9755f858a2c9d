#include "Batch.h"

#include "ChainRefusals.h"
#include "DecimalSeparator.h"
#include "ErrorBox.h"
#include "ExactLaw.h"
#include "Experiments.h"
#include "FloatToStr.h"
#include "MatrixFile.h"
#include "Random.h"
#include "StrToFloat.h"
#include "StrToInt.h"

#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "Использование: MarkovSim --matrix ФАЙЛ --experiments N [--runs K] [--exact] [--json]\n"
    "\n"
    "Без окна: моделирует поглощающую цепь Маркова из файла и печатает средние числа\n"
    "переходов, которые окно показало бы после K нажатий «Смоделировать» сразу после\n"
    "запуска, по одному на строку.\n"
    "\n"
    "  --matrix ФАЙЛ      матрица переходов: строка матрицы на строку файла, числа через\n"
    "                     «;», табуляцию или «,», с запятой или точкой\n"
    "  --experiments N    число экспериментов в каждом нажатии\n"
    "  --runs K           число нажатий (по умолчанию 1)\n"
    "  --exact            напечатать в конце точное среднее число шагов\n"
    "  --json             всё в виде JSON, числа с точкой\n"
    "  --help             эта справка\n"
    "  --version          версия программы\n"
    "\n"
    "Коды выхода: 0 — успех, 1 — программа отказалась от входных данных,\n"
    "2 — неверные аргументы.\n";

struct WrongArguments {
    std::string message;
};

struct Request {
    std::string matrixPath;
    std::string experiments;
    int32_t runs = 1;
    bool exact = false;
    bool json = false;
};

Request ParseArguments(int argc, char** argv) {
    Request request;
    bool haveMatrix = false, haveExperiments = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw WrongArguments{"после " + option + " нужно значение"};
            return argv[++i];
        };
        if (option == "--matrix") {
            request.matrixPath = value();
            haveMatrix = true;
        } else if (option == "--experiments") {
            request.experiments = value();
            haveExperiments = true;
        } else if (option == "--runs") {
            const std::string runs = value();
            try {
                request.runs = StrToInt(runs);
            } catch (const Exception&) {
                request.runs = 0;
            }
            if (request.runs < 1)
                throw WrongArguments{"--runs: «" + runs + "» — не целое число от 1"};
        } else if (option == "--exact") {
            request.exact = true;
        } else if (option == "--json") {
            request.json = true;
        } else {
            throw WrongArguments{"неизвестный аргумент «" + option + "»"};
        }
    }
    if (!haveMatrix || !haveExperiments)
        throw WrongArguments{"нужны --matrix и --experiments"};
    return request;
}

// A number as JSON writes it: the result format with a period.
std::string JsonNumber(long double value) {
    return FloatToStr(value, U'.');
}

struct Results {
    std::vector<long double> means;
    std::optional<long double> exact;
};

// What the window does on each press, from a fresh start.
Results Simulate(const Request& request) {
    const int32_t experiments = StrToInt(request.experiments); // read first, as the window does
    const MatrixTexts texts = ReadMatrixFile(request.matrixPath, MaxMatrixSize);
    const auto size = static_cast<int32_t>(texts.size());
    TMatrix matrix(size, std::vector<double>(size));
    for (int32_t row = 0; row < size; ++row)
        for (int32_t column = 0; column < size; ++column)
            matrix[row][column] = StrToFloat(texts[row][column]);
    Results results;
    GeneratorSeed = 0;
    for (int32_t run = 0; run < request.runs; ++run) {
        results.means.push_back(
            WordingChainRefusals([&] { return RunExperiments(matrix, size, experiments); }));
    }
    results.exact = ExactMeanSteps(matrix, size);
    return results;
}

void Print(const Request& request, const Results& results) {
    if (request.json) {
        std::cout << "{\"means\": [";
        for (size_t i = 0; i < results.means.size(); ++i)
            std::cout << (i > 0 ? ", " : "") << JsonNumber(results.means[i]);
        std::cout << "]";
        if (request.exact)
            std::cout << ", \"exact\": "
                      << (results.exact ? JsonNumber(*results.exact) : std::string("null"));
        std::cout << "}\n";
        return;
    }
    for (const long double mean : results.means)
        std::cout << FloatToStr(mean) << '\n';
    if (request.exact)
        std::cout << (results.exact ? FloatToStr(*results.exact) : std::string("бесконечно"))
                  << '\n';
}

} // namespace

bool WantsBatch(int argc, char** argv) {
    return argc > 1 && std::strncmp(argv[1], "--", 2) == 0;
}

int RunBatch(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::cout << Usage;
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << "MarkovSim " << MARKOV_VERSION << '\n';
        return 0;
    }
    Request request;
    try {
        request = ParseArguments(argc, argv);
    } catch (const WrongArguments& wrong) {
        std::cerr << "MarkovSim: " << wrong.message << "\nСправка: MarkovSim --help\n";
        return 2;
    }
    ReadDecimalSeparator();
    try {
        const Results results = Simulate(request);
        Print(request, results);
    } catch (const std::bad_alloc&) {
        std::cerr << ErrorBoxText("Out of memory") << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << ErrorBoxText(error.what()) << '\n';
        return 1;
    }
    return 0;
}
