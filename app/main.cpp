// Starts the program: first puts /dev/null on any standard descriptor the caller closed, so
// that no file opened later lands there; then with a long option or -h, the batch mode,
// which needs no display; otherwise the application object, the main window, then the
// message loop until the window closes. The one argument Qt leaves (a desktop's "Open with"
// passes the file chosen) is a matrix file, which the window opens as Ctrl+O would.
#include "Batch.h"
#include "TApplication.h"
#include "Unit1.h"
#include "VisibleText.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

const char* const NoDisplayText =
    "MarkovSim: не найден дисплей, на котором можно открыть окно.\n"
    "Запустите программу в виртуальном дисплее: xvfb-run -a MarkovSim\n"
    "или без окна, в пакетном режиме: MarkovSim --help\n";

// Whether the shell would find the program in PATH.
bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        if (access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Where xvfb-run is missing, how to install it, in a command this user can type: root has
// no sudo on a fresh Debian, and a user may have none.
std::string XvfbInstallText() {
    if (OnPath("xvfb-run"))
        return {};
    if (geteuid() == 0)
        return "Программа xvfb-run есть в пакете xvfb: apt-get install xvfb\n";
    if (OnPath("sudo"))
        return "Программа xvfb-run есть в пакете xvfb: sudo apt-get install xvfb\n";
    return "Программа xvfb-run есть в пакете xvfb; его ставит root: apt-get install xvfb\n";
}

// Qt's messages while it looks for a display: held back, and said after all when it finds
// one. Where it finds none, Qt would abort with an English message and a core dump; the user
// is told instead what to do. Any other failure to start (a platform that does not exist, a
// missing plugin) keeps Qt's own words, which name the cause.
std::vector<std::pair<QtMsgType, QString>> heldMessages;
QtMessageHandler previousHandler = nullptr;

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

bool NoDisplay(int argc, char** argv) {
    for (const auto& [type, message] : heldMessages)
        if (message.contains("could not connect to display") ||
            message.contains("Failed to create wl_display"))
            return true;
    // No display named, and no platform asked for that would need none.
    const bool platformAsked =
        IsSet("QT_QPA_PLATFORM") || std::any_of(argv, argv + argc, [](const char* argument) {
            return std::strcmp(argument, "-platform") == 0;
        });
    return !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !platformAsked;
}

int savedArgc = 0;
char** savedArgv = nullptr;

void WhileLookingForDisplay(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (type != QtFatalMsg) {
        heldMessages.emplace_back(type, message);
        return;
    }
    if (NoDisplay(savedArgc, savedArgv)) {
        std::fputs(NoDisplayText, stderr);
        std::fputs(XvfbInstallText().c_str(), stderr);
        std::_Exit(1);
    }
    qInstallMessageHandler(previousHandler);
    for (const auto& [heldType, held] : heldMessages)
        qt_message_output(heldType, QMessageLogContext(), held);
    qt_message_output(type, context, message);
}

// The window's arguments, once Qt has taken its own: none, or the matrix file to open.
// Anything else is refused, as the batch mode refuses wrong arguments, before the window
// shows: a name that starts with "-" would read as an option of either mode, and the window
// holds one matrix (a desktop starts one window a file).
struct WindowArguments {
    std::optional<std::string> file;
    std::string refusal;
};

WindowArguments ReadWindowArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-')
            return {{},
                    "неизвестный аргумент «" + VisibleText(argv[i]) +
                        "»; файл, имя которого начинается с «-», назовите так: ./" +
                        VisibleText(argv[i])};
    if (argc > 2) {
        std::string names;
        for (int i = 1; i < argc; ++i)
            names += (i > 1 ? ", «" : "«") + VisibleText(argv[i]) + "»";
        return {{}, "окно открывает один файл матрицы, а названо несколько: " + names};
    }
    if (argc == 2)
        return {argv[1], {}};
    return {};
}

} // namespace

int main(int argc, char** argv) {
    KeepStandardDescriptorsOpen();
    if (WantsBatch(argc, argv))
        return RunBatch(argc, argv);
    savedArgc = argc;
    savedArgv = argv;
    previousHandler = qInstallMessageHandler(WhileLookingForDisplay);
    TApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const auto& [type, message] : heldMessages)
        qt_message_output(type, QMessageLogContext(), message);
    const WindowArguments arguments = ReadWindowArguments(argc, argv);
    if (!arguments.refusal.empty()) {
        std::fputs(("MarkovSim: " + arguments.refusal + "\nСправка: MarkovSim --help\n").c_str(),
                   stderr);
        return 2;
    }
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    if (arguments.file)
        Form1->OpenAtStart(*arguments.file);
    return Application->Run();
}
