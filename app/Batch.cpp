#include "Batch.h"

#include "BatchVariants.h"
#include "CellTexts.h"
#include "ChainRefusals.h"
#include "DecimalSeparator.h"
#include "DrawPath.h"
#include "Endings.h"
#include "ErrorBox.h"
#include "ExactLaw.h"
#include "ExactValues.h"
#include "ExperimentData.h"
#include "Experiments.h"
#include "FileAccess.h"
#include "FloatToStr.h"
#include "MatrixFile.h"
#include "QtDecimalSymbol.h"
#include "Random.h"
#include "RunResultRows.h"
#include "VisibleText.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

const char* const Usage =
    "Использование: MarkovSim --matrix ФАЙЛ --experiments N [--runs K] [--seed S] [--exact]\n"
    "                         [--json] [--distribution ФАЙЛ] [--convergence ФАЙЛ]\n"
    "\n"
    "Без окна: моделирует поглощающую цепь Маркова из файла и печатает средние числа\n"
    "переходов, которые окно показало бы после K нажатий «Смоделировать» сразу после\n"
    "запуска, по одному на строку; каждую строку — как только закончится её нажатие.\n"
    "\n"
    "  --matrix ФАЙЛ      матрица переходов: строка матрицы на строку файла, числа через\n"
    "                     «;», табуляцию, «,» или пробелы, с запятой или точкой\n"
    "  --experiments N    число экспериментов в каждом нажатии, от 1\n"
    "  --runs K           число нажатий, от 1 (по умолчанию 1)\n"
    "  --seed S           состояние генератора перед первым числом, от 0 до 4294967295\n"
    "                     (по умолчанию 0)\n"
    "  --exact            напечатать в конце точное среднее число шагов\n"
    "  --json             всё в виде JSON, числа с точкой\n"
    "  --distribution ФАЙЛ\n"
    "                     записать в ФАЙЛ распределение числа шагов в опытах последнего\n"
    "                     нажатия: таблицу для LibreOffice Calc или R (столбцы через «;»,\n"
    "                     числа с десятичным разделителем системы), с --json — JSON;\n"
    "                     с --exact — и точные вероятности\n"
    "  --convergence ФАЙЛ\n"
    "                     записать так же среднее после k опытов последнего нажатия\n"
    "                     и его 95% доверительный интервал\n"
    "  -h, --help         эта справка\n"
    "  --version          версия программы\n"
    "\n"
    "\n"
    "       MarkovSim --variants N --from ФАЙЛ --out ПАПКА [--number K]\n"
    "                 [--denominator D]\n"
    "\n"
    "Варианты для группы: N разных цепей той же формы, что и в ФАЙЛЕ, в ПАПКУ — файлы\n"
    "вариант-01.csv …, задания.pdf и ответы.pdf. Те же аргументы дают те же файлы.\n"
    "\n"
    "  --variants N       число вариантов, от 1 до 999\n"
    "  --from ФАЙЛ        исходная матрица\n"
    "  --out ПАПКА        куда записать файлы; существующие с другим содержимым\n"
    "                     не заменяются\n"
    "  --number K         число учителя (например, номер группы), от 0 до 4294967295\n"
    "                     (по умолчанию 0)\n"
    "  --denominator D    знаменатель дробей в строках, от 2 до 1000 (по умолчанию 10)\n"
    "\n"
    "Значение параметра — всегда значение: --matrix -h читает файл «-h».\n"
    "\n"
    "С окном: MarkovSim [ФАЙЛ] открывает окно, а в нём — матрицу из файла, как «Открыть»\n"
    "(Ctrl+O). Файл, имя которого начинается с «-», назовите так: ./-имя.\n"
    "\n"
    "Коды выхода: 0 — успех, 1 — программа отказалась от входных данных, не смогла\n"
    "записать результат или временный файл, 2 — неверные аргументы.\n";

// Set when the caller started the program with standard output closed: descriptor 1 then
// holds /dev/null, and the first write fails as a write to a closed stream would.
bool StandardOutputWasClosed = false;

struct WrongArguments {
    std::string message;
};

struct Request {
    std::string matrixPath;
    int32_t experiments = 0;
    int32_t runs = 1;
    uint32_t seed = 0;
    bool exact = false;
    bool json = false;
    // The last run's data, for a spreadsheet or R (see ExperimentData).
    std::string distributionPath, convergencePath;
};

// Plain decimal digits after any leading spaces, at most `largest`; nothing otherwise. No
// sign and no hexadecimal: what a script passes is a number a person wrote in decimal, and
// a text in any other form is more likely a mistake than a number meant.
std::optional<uint64_t> DecimalDigits(const std::string& text, uint64_t largest) {
    const size_t first = std::min(text.find_first_not_of(' '), text.size());
    if (first == text.size())
        return std::nullopt;
    uint64_t value = 0;
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checked at every digit, so that no number of digits can overflow.
        if (value > largest)
            return std::nullopt;
    }
    return value;
}

// A count a script means: a whole number from 1 in decimal digits, as a seed is written. The
// window shows 0 for a negative count and an error for 0; here either would print an answer
// to no question. The window's StrToInt is not used: it reads "0x10", "x3" and "$3" as
// hexadecimal, so a typo or a shell's unexpanded "$3" would run that many presses.
int32_t Count(const std::string& option, const std::string& text) {
    const std::optional<uint64_t> count =
        DecimalDigits(text, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
    if (!count || *count < 1)
        throw WrongArguments{option + ": «" + VisibleText(text) +
                             "» — не целое число от 1 до 2147483647"};
    return static_cast<int32_t>(*count);
}

// The generator's state a script names, usually copied from a report of the window. No sign:
// the state is printed in decimal, and "-1" read as 4294967295 would start a run other than
// the one meant.
uint32_t Seed(const std::string& option, const std::string& text) {
    const std::optional<uint64_t> seed = DecimalDigits(text, std::numeric_limits<uint32_t>::max());
    if (!seed)
        throw WrongArguments{option + ": «" + VisibleText(text) +
                             "» — не целое число от 0 до 4294967295"};
    return static_cast<uint32_t>(*seed);
}

// The options followed by a value. A value is taken as it is, even when it looks like an
// option: "--matrix -h" names the file "-h".
bool TakesValue(const std::string& option) {
    return option == "--matrix" || option == "--experiments" || option == "--runs" ||
           option == "--seed" || option == "--distribution" || option == "--convergence" ||
           VariantsOptionTakesValue(option);
}

// -h or --help where an option stands, not as an option's value.
bool AsksForHelp(const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--help" || arguments[i] == "-h")
            return true;
        if (TakesValue(arguments[i]))
            ++i;
    }
    return false;
}

Request ParseArguments(int argc, char** argv) {
    Request request;
    bool haveMatrix = false, haveExperiments = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw WrongArguments{"после " + VisibleText(option) + " нужно значение"};
            return argv[++i];
        };
        if (option == "--matrix") {
            request.matrixPath = value();
            haveMatrix = true;
        } else if (option == "--experiments") {
            request.experiments = Count(option, value());
            haveExperiments = true;
        } else if (option == "--runs") {
            request.runs = Count(option, value());
        } else if (option == "--seed") {
            request.seed = Seed(option, value());
        } else if (option == "--exact") {
            request.exact = true;
        } else if (option == "--json") {
            request.json = true;
        } else if (option == "--distribution" || option == "--convergence") {
            std::string path = value();
            if (path.empty())
                throw WrongArguments{"после " + option + " нужно имя файла"};
            (option == "--distribution" ? request.distributionPath : request.convergencePath) =
                std::move(path);
        } else {
            throw WrongArguments{"неизвестный аргумент «" + VisibleText(option) + "»"};
        }
    }
    if (!haveMatrix || !haveExperiments)
        throw WrongArguments{"нужны --matrix и --experiments"};
    if (!request.distributionPath.empty() && request.distributionPath == request.convergencePath)
        throw WrongArguments{"--distribution и --convergence называют один файл «" +
                             VisibleText(request.distributionPath) + "»"};
    return request;
}

// Standard output that a script can trust: each piece is written at once, and a write that
// fails (a full disk, a closed stream) is an error, not a silent success.
struct EOutputError {
    int error;
};

// Writes all of `text` to a descriptor, straight, without stdio's buffer. A descriptor the
// caller made non-blocking (a pipe shared with a slow reader) is waited for until it takes
// more, as a blocking one would be; returns the error of a write that failed otherwise.
int WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written >= 0) {
            text.remove_prefix(static_cast<size_t>(written));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd writable{descriptor, POLLOUT, 0};
            if (::poll(&writable, 1, -1) < 0 && errno != EINTR)
                return errno;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

void Emit(std::string_view text) {
    if (StandardOutputWasClosed)
        throw EOutputError{EBADF};
    if (const int error = WriteAll(STDOUT_FILENO, text); error != 0)
        throw EOutputError{error};
}

// A message on standard error, a line of its own. Nothing is left to try if that fails.
void Complain(const std::string& message) {
    WriteAll(STDERR_FILENO, message + '\n');
}

// A number as JSON writes it: the result format with a period.
std::string JsonNumber(long double value) {
    return FloatToStr(value, U'.');
}

// A failure of the batch's own temporary file: the caller's folder for temporary files is
// missing, read-only or full. Not the output's fault, and said so.
struct ETemporaryFileError {
    enum Step { Create, Write, Read } step;
    std::string folder;
    int error;
};

std::string TemporaryFileText(const ETemporaryFileError& failure) {
    const char* const verbs[] = {"создать", "записать", "прочитать"};
    return std::string("Не удалось ") + verbs[failure.step] + " временный файл в папке «" +
           VisibleName(failure.folder) + "»: " +
           FailureReason(failure.error, failure.step == ETemporaryFileError::Read
                                            ? FileAccess::Read
                                            : FileAccess::Write);
}

// The folder for temporary files, as every Unix program takes it: TMPDIR, else /tmp.
std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// An unnamed file in `folder`, read and written, gone when closed; -1 and errno when it
// cannot be made. Never on descriptors 0 to 2, where a write meant for it would reach
// whatever the caller expects there.
int OpenTemporaryFile(const std::string& folder) {
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // A file system without unnamed files: a named one, removed at once.
        std::string name = folder + "/MarkovSim-XXXXXX";
        descriptor = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor >= 0)
            ::unlink(name.c_str());
    }
    if (descriptor >= 0 && descriptor <= STDERR_FILENO) {
        const int high = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        ::close(descriptor);
        errno = error;
        descriptor = high;
    }
    return descriptor;
}

// Each run's count of experiments per ending state, kept for the JSON's "endings", which
// comes after every mean: in a temporary file, not in memory, so that any --runs takes the
// same memory (8 bytes a run and ending state on the disk, removed at the end).
class EndingCountsStore {
public:
    explicit EndingCountsStore(size_t endings) : endings_(endings), folder_(TemporaryFolder()) {
        const int descriptor = OpenTemporaryFile(folder_);
        if (descriptor < 0)
            Fail(ETemporaryFileError::Create, errno);
        file_ = ::fdopen(descriptor, "w+b");
        if (file_ == nullptr) {
            const int error = errno;
            ::close(descriptor);
            Fail(ETemporaryFileError::Create, error);
        }
    }
    ~EndingCountsStore() { std::fclose(file_); }
    EndingCountsStore(const EndingCountsStore&) = delete;
    EndingCountsStore& operator=(const EndingCountsStore&) = delete;

    void Keep(std::vector<uint64_t> counts) {
        counts.resize(endings_, 0);
        if (std::fwrite(counts.data(), sizeof(uint64_t), endings_, file_) != endings_)
            Fail(ETemporaryFileError::Write, errno);
        ++runs_;
    }

    // Calls `use` with the count of the ending state at `place` of every run, in run order.
    template <typename Use> void ForEachRun(size_t place, Use use) {
        if (std::fflush(file_) != 0)
            Fail(ETemporaryFileError::Write, errno);
        if (std::fseek(file_, 0, SEEK_SET) != 0)
            Fail(ETemporaryFileError::Read, errno);
        std::vector<uint64_t> block(endings_ * 4096);
        for (uint64_t done = 0; done < runs_;) {
            const auto runs = static_cast<size_t>(std::min<uint64_t>(4096, runs_ - done));
            errno = 0;
            if (std::fread(block.data(), sizeof(uint64_t) * endings_, runs, file_) != runs)
                Fail(ETemporaryFileError::Read, errno != 0 ? errno : EIO);
            for (size_t run = 0; run < runs; ++run)
                use(block[run * endings_ + place]);
            done += runs;
        }
    }

private:
    [[noreturn]] void Fail(ETemporaryFileError::Step step, int error) const {
        throw ETemporaryFileError{step, folder_, error};
    }

    size_t endings_;
    std::string folder_;
    std::FILE* file_ = nullptr;
    uint64_t runs_ = 0;
};

// The JSON list of where the experiments ended, written as it is made: every ending state in
// row order, its share of each run's experiments (all 1 with a single ending state, which is
// not counted), and with --exact its exact probability.
void EmitJsonEndings(const std::vector<bool>& ending, EndingCountsStore* counts, int32_t runs,
                     int32_t experiments, const std::optional<ExactSteps>& exact, bool withExact) {
    Emit("\"endings\": [");
    const std::vector<int> places = EndingPlaces(ending);
    for (size_t state = 0; state < ending.size(); ++state) {
        if (!ending[state])
            continue;
        const auto place = static_cast<size_t>(places[state]);
        std::string json = (place == 0 ? "{\"row\": " : ", {\"row\": ") +
                           std::to_string(state + 1) + ", \"shares\": [";
        int32_t run = 0;
        const auto share = [&](uint64_t count) {
            json += (run++ == 0 ? "" : ", ") +
                    JsonNumber(static_cast<long double>(count) / experiments);
            if (json.size() > 65536) { // a block at a time, not a write per number
                Emit(json);
                json.clear();
            }
        };
        if (counts != nullptr)
            counts->ForEachRun(place, share);
        else
            for (int32_t k = 0; k < runs; ++k)
                share(static_cast<uint64_t>(experiments));
        json += "]";
        if (withExact)
            json += ", \"exact\": " +
                    (exact ? ExactValueText(exact->endings[place].second, U'.') : "null");
        Emit(json + "}");
    }
    Emit("]");
}

// A text as a JSON string: quotes, backslashes and control characters escaped, the rest as
// the UTF-8 it is.
std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string JsonStrings(const std::vector<std::string>& texts) {
    std::string json = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        json += (i == 0 ? "" : ", ") + JsonString(texts[i]);
    return json + "]";
}

// The last run's results row by row, as the window's panel and report show them, numbers
// with a period; the exact rows and columns only with --exact, as the window shows them only
// with its box ticked.
void EmitJsonRows(const std::vector<ResultRow>& rows, bool withExact) {
    std::string json = "\"rows\": [";
    bool first = true;
    for (const ResultRow& row : rows) {
        if (row.exact && !withExact)
            continue;
        json += (first ? "{" : ", {") + std::string("\"key\": ") + JsonString(row.key) +
                ", \"heading\": " + JsonString(row.heading) +
                ", \"exact\": " + (row.exact ? "true" : "false");
        first = false;
        if (!row.table) {
            json += ", \"value\": " + JsonString(row.value) + "}";
            continue;
        }
        std::vector<size_t> columns;
        for (size_t column = 0; column < row.columns.size(); ++column)
            if (withExact || !row.exactColumns[column])
                columns.push_back(column);
        const auto pick = [&columns](const std::vector<std::string>& all) {
            std::vector<std::string> picked;
            for (const size_t column : columns)
                picked.push_back(all[column]);
            return picked;
        };
        json += ", \"columns\": " + JsonStrings(pick(row.columns)) + ", \"cells\": [";
        for (size_t i = 0; i < row.cells.size(); ++i)
            json += (i == 0 ? "" : ", ") + JsonStrings(pick(row.cells[i]));
        json += "]";
        if (row.cells.empty() && !row.value.empty())
            json += ", \"value\": " + JsonString(row.value);
        json += "}";
    }
    Emit(json + "], ");
}

// For testing only: the way MARKOV_DRAW_PATH forces every run to be drawn (DrawPath), or
// Automatic where it is unset or empty. A name it does not know and a way this processor
// lacks are refused, never drawn another way.
DrawPath ForcedDrawPath() {
    const char* name = std::getenv("MARKOV_DRAW_PATH");
    if (name == nullptr || *name == 0)
        return DrawPath::Automatic;
    const std::optional<DrawPath> path = DrawPathNamed(name);
    if (!path)
        throw std::runtime_error("MARKOV_DRAW_PATH: нет способа «" + VisibleText(name) +
                                 "»; есть automatic, plain, scalar, bmi2, gathers, registers.");
    if (!ProcessorHas(*path))
        throw std::runtime_error("MARKOV_DRAW_PATH: у этого процессора нет способа «" +
                                 DrawPathName(*path) + "».");
    return *path;
}

// A data file that cannot be written is refused before the first mean, as a refused matrix
// is: a script must not read means whose files then fail. Beyond what a save checks of the
// file itself, its folder must be there and take a new file (a missing folder, a read-only
// file system), which a save learns only when it writes.
void CheckDataTarget(const std::string& path) {
    CheckSaveTarget(path);
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : path.substr(0, std::max<size_t>(slash, 1));
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw FileFailure(path, FileAccess::Write, FailureReason(errno, FileAccess::Write));
}

// The files of --distribution and --convergence, as the window saves them from its charts'
// menus (the same bytes for the same run and separator), or as JSON; the exact column with
// --exact. Written together: a script never finds one file of this run beside one of another.
std::vector<FileToSave> ExperimentDataFiles(const Request& request, const RunStatistics& last,
                                            const LengthLaw* law, uint64_t shortest,
                                            std::vector<std::string>& texts) {
    std::vector<FileToSave> files;
    if (!request.distributionPath.empty()) {
        texts.push_back(request.json ? DistributionJson(last, law, shortest)
                                     : DistributionTable(last, law, shortest, DecimalSeparator()));
        files.push_back({request.distributionPath, {}});
    }
    if (!request.convergencePath.empty()) {
        texts.push_back(request.json ? ConvergenceJson(last, shortest)
                                     : ConvergenceTable(last, shortest, DecimalSeparator()));
        files.push_back({request.convergencePath, {}});
    }
    for (size_t i = 0; i < files.size(); ++i)
        files[i].contents = texts[i];
    return files;
}

// What the window does on each press, from a fresh start or from the generator's state that
// --seed names, each mean written as its press ends. Everything that can refuse the input
// does so before the first line.
void Simulate(const Request& request) {
    const DrawPath path = ForcedDrawPath();
    const MatrixTexts texts = ReadMatrixFile(request.matrixPath, MaxMatrixSize);
    const auto size = static_cast<int32_t>(texts.size());
    TMatrix matrix(size, std::vector<double>(size));
    ConvertCells(texts, matrix, CellRefusal::NamingTheCell);
    const PreparedChain chain = WordingChainRefusals([&] { return PreparedChain(matrix, size); });
    const bool dataFiles = !request.distributionPath.empty() || !request.convergencePath.empty();
    for (const std::string& path : {request.distributionPath, request.convergencePath})
        if (!path.empty())
            CheckDataTarget(path);
    for (const CoarseEntry& coarse : CoarseEntries(matrix, chain.Plan()))
        Complain(ErrorBoxText(CoarseEntryText(coarse)));
    // Where the experiments ended is only counted where there is a choice: with one ending
    // state every experiment ends there, and counting them takes about 3.5 times as long as
    // the means alone.
    const std::vector<bool>& ending = chain.Plan().ending;
    const size_t endingCount = EndingCount(ending);
    std::optional<EndingCountsStore> counts;
    if (request.json && endingCount > 1)
        counts.emplace(endingCount);
    GeneratorSeed = request.seed;
    // The JSON's rows describe the last run, as the window's panel describes its last press:
    // its lengths are noted, whatever the cost, and kept.
    RunStatistics last;
    for (int32_t run = 0; run < request.runs; ++run) {
        RunStatistics statistics;
        const bool lastRun = (request.json || dataFiles) && run == request.runs - 1;
        const long double mean = WordingChainRefusals([&] {
            RunStatistics* noted = counts || lastRun ? &statistics : nullptr;
            if (path == DrawPath::PlainLoop)
                return RunExperimentsPlain(matrix, size, request.experiments, noted);
            try {
                return RunExperiments(chain, request.experiments, {}, noted, path);
            } catch (const EDrawPathRefused&) {
                throw std::runtime_error("MARKOV_DRAW_PATH: эту цепь не разыграть способом «" +
                                         DrawPathName(path) + "».");
            }
        });
        if (counts)
            counts->Keep(statistics.endingCounts);
        if (lastRun)
            last = std::move(statistics);
        if (request.json)
            Emit((run == 0 ? "{\"means\": [" : ", ") + JsonNumber(mean));
        else
            Emit(FloatToStr(mean) + '\n');
    }
    const std::optional<ExactSteps> exact =
        request.exact ? ExactStepLaw(matrix, size) : std::nullopt;
    const LengthLaw law = request.exact && (request.json || dataFiles)
                              ? ExactLengthLaw(matrix, size, 0.999L, WindowLengthLawOperations)
                              : LengthLaw{};
    if (request.json) {
        Emit("]");
        if (request.exact)
            Emit(", \"exact\": " +
                 (exact ? ExactValueText(exact->mean, U'.') : std::string("null")));
        Emit(", ");
        EmitJsonRows(RunResultRows(RunResults{last, chain.Plan(), exact, law}, U'.'),
                     request.exact);
        EmitJsonEndings(ending, counts ? &*counts : nullptr, request.runs, request.experiments,
                        exact, request.exact);
        Emit("}\n");
    } else if (request.exact) {
        Emit((exact ? ExactValueText(exact->mean) : std::string("бесконечно")) + '\n');
    }
    if (dataFiles) {
        std::vector<std::string> texts;
        SaveFilesTogether(ExperimentDataFiles(request, last, request.exact ? &law : nullptr,
                                              ShortestExperiment(chain.Plan()), texts));
    }
}

} // namespace

void KeepStandardDescriptorsOpen() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // open() takes the lowest free descriptor: this one, the lower ones being open.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
        if (descriptor == STDOUT_FILENO)
            StandardOutputWasClosed = true;
    }
}

bool WantsBatch(int argc, char** argv) {
    return argc > 1 && (std::strncmp(argv[1], "--", 2) == 0 || std::strcmp(argv[1], "-h") == 0);
}

int RunBatch(int argc, char** argv) {
    // As every filter under `| head -1`: the reader's leaving ends the program quietly,
    // whatever the caller left the signal set to.
    std::signal(SIGPIPE, SIG_DFL);
    // Past a file-size limit (ulimit -f) the kernel would end the program by SIGXFSZ, with no
    // word of why; ignored, the write fails with EFBIG and the output's failure says so, as a
    // full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        if (AsksForHelp(arguments)) {
            Emit(Usage);
            return 0;
        }
        if (arguments.size() == 1 && arguments[0] == "--version") {
            Emit(std::string("MarkovSim ") + MARKOV_VERSION + '\n');
            return 0;
        }
        if (AsksForVariants(arguments))
            return RunVariantsBatch(argc, argv);
        Request request;
        try {
            request = ParseArguments(argc, argv);
        } catch (const WrongArguments& wrong) {
            Complain("MarkovSim: " + wrong.message + "\nСправка: MarkovSim --help");
            return 2;
        }
        // The window's rule, from Qt's locale data: the same separator for a locale name in
        // both modes, whether or not the C library has that locale.
        SetDecimalSymbolLookup(QtDecimalSymbol);
        ReadDecimalSeparator();
        Simulate(request);
    } catch (const EOutputError& failure) {
        Complain(ErrorBoxText("Не удалось записать результат: " +
                              FailureReason(failure.error, FileAccess::Write)));
        return 1;
    } catch (const ETemporaryFileError& failure) {
        Complain(ErrorBoxText(TemporaryFileText(failure)));
        return 1;
    } catch (const std::bad_alloc&) {
        Complain(ErrorBoxText("Out of memory"));
        return 1;
    } catch (const std::exception& error) {
        Complain(ErrorBoxText(error.what()));
        return 1;
    }
    return 0;
}
