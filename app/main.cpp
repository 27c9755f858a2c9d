// Starts the program: with a long option, the batch mode, which needs no display; otherwise
// the application object, the main window, then the message loop until the window closes.
#include "Batch.h"
#include "TApplication.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    if (WantsBatch(argc, argv))
        return RunBatch(argc, argv);
    TApplication application(argc, argv);
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    return Application->Run();
}
