// Starts the program: the application object, the main window, then the message loop until
// the window closes.
#include "TApplication.h"
#include "Unit1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    return Application->Run();
}
