#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <memory>
#include <string>

class TForm;

// The answers of a question box, and the captions of its buttons.
enum class TAnswer { Yes, No, Cancel };
struct TAnswerCaptions {
    std::string yes, no, cancel;
};

// The application object: owns Qt's application, creates the main form, runs the message
// loop, and is the top-level handler that every event handler's error ends up in.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();

    // Reads the decimal separator and follows its changes, sets the program's icon, and
    // ignores SIGXFSZ, so that a save past a file-size limit fails with a message instead of
    // ending the window.
    void Initialize();
    // Linux shows every top-level window on the taskbar; kept so start-up reads as it should.
    bool MainFormOnTaskBar = false;

    // Creates the form, makes the first one created the main form, then runs its OnCreate.
    template <typename Form> void CreateForm(Form*& reference) {
        reference = new Form();
        Adopt(reference);
    }

    // Shows the main form and runs the message loop until it closes.
    int Run();

    // The box's caption: the program file's name, cut at its first dot, every character but
    // the first lower-cased ("MarkovSim" is «Markovsim»): ApplicationTitle.
    std::string Title() const;

    // Runs an event handler. An error it raises ends it here and is shown in the error
    // box, except EAbort, which ends it silently; nothing ever propagates into Qt's event
    // loop.
    void Guard(const std::function<void()>& handler);
    void ShowException(const std::exception& error);

    // Shows an error box: the caption, the text as plain text (never markup), the stop icon
    // and an OK button. Tests put a recorder here so that no test waits on a modal box.
    using ErrorBoxPresenter =
        std::function<void(const std::string& caption, const std::string& text)>;
    void SetErrorBoxPresenter(ErrorBoxPresenter presenter);

    // Asks a question in a box titled Title(): the text as plain text, the question icon and
    // three buttons, the first the default (two where `no` is empty); Escape or the box's close
    // button answers Cancel.
    TAnswer AskYesNoCancel(const std::string& text, const TAnswerCaptions& buttons);
    // Tests put an answerer here, as they do for the error box.
    using QuestionBoxPresenter = std::function<TAnswer(
        const std::string& caption, const std::string& text, const TAnswerCaptions& buttons)>;
    void SetQuestionBoxPresenter(QuestionBoxPresenter presenter);

private:
    void Adopt(TForm* form);

    std::unique_ptr<QApplication> qtApplication_;
    std::unique_ptr<QObject> localeWatcher_;
    TForm* mainForm_ = nullptr;
    ErrorBoxPresenter presenter_;
    QuestionBoxPresenter questionPresenter_;
};

// The one application object of the process, set by its constructor.
extern TApplication* Application;
