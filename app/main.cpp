// Starts the program: with a long option or -h, the batch mode, which needs no display;
// otherwise the application object, the main window, then the message loop until the window
// closes.
#include "Batch.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

const char* const NoDisplayText =
    "MarkovSim: не найден дисплей, на котором можно открыть окно.\n"
    "Запустите программу в виртуальном дисплее: xvfb-run -a MarkovSim\n"
    "или без окна, в пакетном режиме: MarkovSim --help\n";

// Qt's messages while it looks for a display: held back, and said after all when it finds
// one. Where it finds none, Qt would abort with an English message and a core dump; the user
// is told instead what to do.
std::vector<std::pair<QtMsgType, QString>> heldMessages;
QtMessageHandler previousHandler = nullptr;

void WhileLookingForDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(NoDisplayText, stderr);
        std::_Exit(1);
    }
    heldMessages.emplace_back(type, message);
}

} // namespace

int main(int argc, char** argv) {
    if (WantsBatch(argc, argv))
        return RunBatch(argc, argv);
    previousHandler = qInstallMessageHandler(WhileLookingForDisplay);
    TApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const auto& [type, message] : heldMessages)
        if (previousHandler != nullptr)
            previousHandler(type, QMessageLogContext(), message);
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    return Application->Run();
}
