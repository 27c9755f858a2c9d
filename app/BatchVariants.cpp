/*
 * Produces a set of exercise variants from one source matrix and writes them into a folder,
 * without showing a window. The batch entry point uses AsksForVariants to route a command line
 * here, and RunVariantsBatch then parses it into a request, reads the matrix, composes the files,
 * checks them against the folder and saves them. Wrong arguments end with code 2 before any Qt
 * object exists; a later failure reported as an exception gives one message on standard error and
 * code 1. The folder is created only after the matrix has been read and the clash check has
 * passed, so a refusal there leaves no new folder.
 */
#include "BatchVariants.h"

#include "DecimalSeparator.h"
#include "ErrorBox.h"
#include "Exceptions.h"
#include "MatrixFile.h"
#include "QtDecimalSymbol.h"
#include "RussianWords.h"
#include "VariantFiles.h"
#include "VisibleText.h"

#include <QApplication>
#include <QDir>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <unistd.h>

namespace {

// Kept apart from std::exception so that a mistyped command line gets exit code 2 and the help
// hint, not code 1. The unnamed namespace keeps it distinct from the batch mode's struct of the
// same name.
struct WrongArguments {
    std::string message;
};

// Loops because write() may take only part of the text or be interrupted by a signal. The caller
// supplies the line end.
void WriteLine(int descriptor, const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t written = ::write(descriptor, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw Exception("Не удалось записать результат: " + std::string(std::strerror(errno)));
        rest.remove_prefix(static_cast<size_t>(written));
    }
}

// Decimal digits only, as the batch mode's other numbers: no sign, no hexadecimal.
std::optional<uint64_t> Digits(const std::string& text, uint64_t largest) {
    // Without this an empty value would pass the loop untouched and read as 0, which --number
    // accepts.
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after every digit, so a long text stops before it can overflow: with a largest of
        // 999, "1000" goes 1, 10, 100, 1000 and is refused.
        if (value > largest)
            return std::nullopt;
    }
    return value;
}

uint64_t Number(const std::string& option, const std::string& text, uint64_t least,
                uint64_t largest) {
    const std::optional<uint64_t> value = Digits(text, largest);
    if (!value || *value < least)
        throw WrongArguments{option + ": «" + VisibleText(text) + "» — не целое число от " +
                             std::to_string(least) + " до " + std::to_string(largest)};
    return *value;
}

// The path comes back through sourcePath because the request holds the matrix itself, filled in
// later by RunVariantsBatch. A repeated option keeps its last value.
VariantsRequest Parse(int argc, char** argv, std::string& sourcePath) {
    VariantsRequest request;
    bool haveCount = false, haveFrom = false, haveOut = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Moves i onto the value, so the loop's own ++i then lands on the next option.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw WrongArguments{"после " + VisibleText(option) + " нужно значение"};
            return argv[++i];
        };
        if (option == "--variants") {
            request.count = static_cast<int>(Number(option, value(), 1, MostVariants));
            haveCount = true;
        } else if (option == "--from") {
            sourcePath = value();
            haveFrom = true;
        } else if (option == "--out") {
            request.folder = value();
            haveOut = true;
        } else if (option == "--number") {
            request.number = static_cast<uint32_t>(
                Number(option, value(), 0, std::numeric_limits<uint32_t>::max()));
        } else if (option == "--denominator") {
            request.denominator = static_cast<int>(Number(option, value(), 2, MostDenominator));
        } else {
            throw WrongArguments{"неизвестный аргумент «" + VisibleText(option) +
                                 "» (с --variants берутся --from, --out, --number и "
                                 "--denominator)"};
        }
    }
    if (!haveCount || !haveFrom || !haveOut)
        throw WrongArguments{"нужны --variants, --from и --out"};
    return request;
}

// Qt's remark that it made a runtime folder of its own says nothing to a script about its files.
QtMessageHandler QtHandler = nullptr;
void QuietAboutRuntimeFolder(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (type != QtWarningMsg || !message.contains("XDG_RUNTIME_DIR"))
        QtHandler(type, context, message);
}

} // namespace

// Must name the same options as Parse: the batch mode's search for -h also relies on it, so that
// "--from -h" names a file.
bool VariantsOptionTakesValue(const std::string& option) {
    return option == "--variants" || option == "--from" || option == "--out" ||
           option == "--number" || option == "--denominator";
}

bool AsksForVariants(const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--variants")
            return true;
        // Steps over the value, so "--matrix --variants" names a file and does not ask for
        // variants.
        if (VariantsOptionTakesValue(arguments[i]) || arguments[i] == "--matrix" ||
            arguments[i] == "--experiments" || arguments[i] == "--runs" || arguments[i] == "--seed")
            ++i;
    }
    return false;
}

int RunVariantsBatch(int argc, char** argv) {
    VariantsRequest request;
    std::string sourcePath;
    try {
        request = Parse(argc, argv, sourcePath);
    } catch (const WrongArguments& wrong) {
        WriteLine(STDERR_FILENO, "MarkovSim: " + wrong.message + "\nСправка: MarkovSim --help\n");
        return 2;
    }
    try {
        // The task sheets' graphs are widgets, drawn on no screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The previous handler is kept because QuietAboutRuntimeFolder passes every other message
        // on to it.
        QtHandler = qInstallMessageHandler(QuietAboutRuntimeFolder);
        // Qt gets the program name alone, so it never interprets the batch options. QApplication
        // holds references to both variables, so they are declared before it and outlive it.
        int qtArgc = 1;
        char* qtArgv[] = {argv[0], nullptr};
        QApplication application(qtArgc, qtArgv);
        SetDecimalSymbolLookup(QtDecimalSymbol);
        ReadDecimalSeparator();
        request.source = ReadMatrixFile(sourcePath, MaxMatrixSize);
        // Only the last part of the path: "a/b/matrix.csv" gives "matrix.csv".
        request.sourceName = QDir(QString::fromStdString(sourcePath)).dirName().toStdString();
        const std::vector<ComposedFile> files = ComposeVariantFiles(request);
        const std::vector<std::string> clashing = ClashingFiles(files);
        if (!clashing.empty())
            throw Exception(ClashingFilesText(request.folder, clashing) +
                            " Выберите другую папку или уберите их: программа их не заменяет.");
        // mkpath also succeeds when the folder already exists, so a repeated run passes here.
        if (!QDir().mkpath(QString::fromStdString(request.folder)))
            throw Exception("Не удалось создать папку «" + VisibleName(request.folder) + "».");
        SaveVariantFiles(files);
        WriteLine(STDOUT_FILENO, "В папке «" + VisibleName(request.folder) + "»: " +
                                     Counted(static_cast<uint64_t>(request.count), "вариант",
                                             "варианта", "вариантов") +
                                     ", " + TaskSheetsName + " и " + AnswerKeyName + "\n");
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base, to give a fixed text in place of the library's
        // what().
        WriteLine(STDERR_FILENO, ErrorBoxText("Out of memory") + "\n");
        return 1;
    } catch (const std::exception& error) {
        WriteLine(STDERR_FILENO, ErrorBoxText(error.what()) + "\n");
        return 1;
    }
    return 0;
}
