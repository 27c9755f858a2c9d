#pragma once

#include "DecimalSeparator.h"
#include "Experiments.h"
#include "Random.h"
#include "RunResultRows.h"
#include "StudentDialog.h"
#include "TApplication.h"
#include "TProgressWatch.h"
#include "Themes.h"
#include "Unit1.h"
#include "Utf8.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The window's first run, made here from a run of its own: the default chain, 100 experiments
// from the generator's start.
struct FirstRun {
    FirstRun() {
        const uint32_t kept = GeneratorSeed;
        GeneratorSeed = 0;
        RunExperiments(prepared, 100, {}, &lengths);
        GeneratorSeed = kept;
    }
    RunResults Results() const { return {lengths, prepared.Plan(), exact, law}; }
    TMatrix chain = {{0.5, 0.2, 0.3, 0}, {0.5, 0, 0.3, 0.2}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    PreparedChain prepared{chain, 4};
    RunStatistics lengths;
    std::optional<ExactSteps> exact = ExactStepLaw(chain, 4);
    LengthLaw law = ExactLengthLaw(chain, 4, 0.999L, WindowLengthLawOperations);
};

// Its rows, as the panel shows them.
inline std::vector<ResultRow> FirstRunRows() {
    return RunResultRows(FirstRun().Results(), DecimalSeparator());
}

// What its lab report compares and concludes.
inline LabFigures FirstRunFigures() {
    return LabReportFigures(FirstRun().Results(), DecimalSeparator());
}

// What a screen reader hears of a control.
inline QString AccessibleText(QObject* object, QAccessible::Text what) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible != nullptr ? accessible->text(what) : QString();
}

// The announcer among `owner`'s own children, which tells a screen reader what changes where
// the focus stays; nullptr where there is none.
inline TAnnouncer* AnnouncerOf(QWidget* owner) {
    for (QObject* child : owner->children())
        if (auto* announcer = dynamic_cast<TAnnouncer*>(child))
            return announcer;
    return nullptr;
}

// The progress dialog of long work, once it shows.
inline QProgressDialog* VisibleProgressDialog() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Does `work` (a press that starts long work and returns when it ends) and, the first time the
// progress dialog shows meanwhile, what a person would do then. The dialog shows at the work's
// first report, however fast the machine: the largest run of any chain lasts only a few
// generator periods, under a third of a second on enough cores. What the person does comes
// from the message loop the work runs at that report, right after the dialog showed, as a
// click would.
inline void WhenProgressShows(const std::function<void()>& work,
                              const std::function<void(QProgressDialog*)>& onDialog) {
    class OnFirstShow : public QObject {
    public:
        explicit OnFirstShow(const std::function<void(QProgressDialog*)>& onDialog)
            : onDialog_(onDialog) {
            qApp->installEventFilter(this);
        }
        ~OnFirstShow() override { qApp->removeEventFilter(this); }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* dialog = qobject_cast<QProgressDialog*>(watched);
            if (event->type() != QEvent::Show || dialog == nullptr || seen_)
                return false;
            seen_ = true;
            QMetaObject::invokeMethod(
                this,
                [this, dialog = QPointer<QProgressDialog>(dialog)] {
                    if (dialog != nullptr)
                        onDialog_(dialog);
                },
                Qt::QueuedConnection);
            return false;
        }

    private:
        const std::function<void(QProgressDialog*)>& onDialog_;
        bool seen_ = false;
    };
    const qint64 longWork = TProgressWatch::longWorkMilliseconds;
    TProgressWatch::longWorkMilliseconds = 0;
    {
        OnFirstShow watch(onDialog);
        work();
    }
    TProgressWatch::longWorkMilliseconds = longWork;
}

// Presses the progress dialog's «Отмена» as a person would.
inline void PressCancel(QProgressDialog* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "Отмена")
            QTest::mouseClick(button, Qt::LeftButton);
}

// Shows the page that holds `content`: the graph shares its page with the walk's controls.
inline void ShowPageOf(TPageControl* pages, QWidget* content) {
    for (int page = 0; page < pages->count(); ++page)
        if (pages->widget(page) == content || pages->widget(page)->isAncestorOf(content))
            pages->setCurrentIndex(page);
}

// What the error box would have shown.
struct ShownError {
    std::string caption;
    std::string text;
};

// A question the window asked.
struct AskedQuestion {
    std::string caption;
    std::string text;
    TAnswerCaptions buttons;
};

// The program's own error box as a person sees it.
struct RealErrorBox {
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;                         // as the box's label holds it
    Qt::TextFormat format = Qt::AutoText; // how the label takes it: markup or plain text
    QList<QAbstractButton*>::size_type buttons = 0;
    bool onlyOk = false;
};

// Runs `action` with the real error box in place of a fixture's recorder, reads the box it
// shows and closes it. The real box stays in place afterwards.
inline RealErrorBox ReadRealErrorBox(const std::function<void()>& action) {
    Application->SetErrorBoxPresenter(nullptr);
    RealErrorBox seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        seen.shown = true;
        seen.icon = box->icon();
        seen.text = label != nullptr ? label->text() : QString();
        seen.format = label != nullptr ? label->textFormat() : Qt::AutoText;
        seen.buttons = box->buttons().size();
        seen.onlyOk =
            seen.buttons == 1 && box->standardButton(box->buttons().front()) == QMessageBox::Ok;
        box->accept();
    });
    poll.start(5);
    action();
    poll.stop();
    return seen;
}

// Opens a fresh main window as the program does at start, with the program's state as it is
// at start, and records error boxes and questions instead of showing them, so no test waits
// on a modal dialog.
class WindowFixture {
public:
    // `beforeShow` runs between the form's creation and its showing, where the program's
    // start-up has its say.
    explicit WindowFixture(const std::function<void(TForm1&)>& beforeShow = {}) {
        // Settings the window keeps (the file dialogs' folder) go to a test location, not
        // into the user's own.
        QStandardPaths::setTestModeEnabled(true);
        GeneratorSeed = 0;
        MatrixSize = 0;
        TransitionMatrix.clear();
        Application->SetErrorBoxPresenter(
            [this](const std::string& caption, const std::string& text) {
                errors.push_back({caption, text});
            });
        Application->SetQuestionBoxPresenter([this](const std::string& caption,
                                                    const std::string& text,
                                                    const TAnswerCaptions& buttons) {
            questions.push_back({caption, text, buttons});
            return answer;
        });
        SetStudentAsker([this](const StudentData& prefill) -> std::optional<StudentData> {
            studentPrefills.push_back(prefill);
            if (studentCancelled)
                return std::nullopt;
            return studentAnswer.value_or(prefill);
        });
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->DoCreate();
        if (beforeShow)
            beforeShow(*form);
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    ~WindowFixture() {
        Form1 = nullptr;
        Application->SetErrorBoxPresenter(nullptr);
        Application->SetQuestionBoxPresenter(nullptr);
        SetStudentAsker(nullptr);
    }

    // Types into a field as a person would, replacing its text, then leaves it with Tab.
    void Enter(TEdit* edit, const QString& text) {
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // Types into a grid cell's in-place editor and leaves the editor open.
    void TypeInCell(int column, int row, const QString& text) {
        TStringGrid* grid = form->StringGrid1;
        grid->setFocus(Qt::MouseFocusReason);
        grid->setCurrentIndex(grid->model()->index(row, column));
        for (const QChar character : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(character));
    }

    void PressSimulate() { QTest::mouseClick(form->Button1, Qt::LeftButton); }

    std::string Result() const { return form->Edit5->Text(); }

    // The text of the last error box, or "" when none was shown.
    std::string LastError() const { return errors.empty() ? "" : errors.back().text; }

    // A text as the window writes it: a comma between two digits stands for the separator in
    // use.
    static std::string Local(std::string text) {
        const std::string separator = EncodeUtf8(DecimalSeparator());
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        for (size_t at = 1; at + 1 < text.size(); ++at) {
            if (text[at] == ',' && digit(text[at - 1]) && digit(text[at + 1])) {
                text.replace(at, 1, separator);
                at += separator.size() - 1;
            }
        }
        return text;
    }

    // Sets the size to the rows' count and pastes their cells, written as the window writes
    // them, at the grid's top-left corner.
    void PasteRows(const std::vector<std::vector<std::string>>& rows) {
        std::string text;
        for (const auto& row : rows) {
            for (size_t column = 0; column < row.size(); ++column)
                text += (column == 0 ? "" : "\t") + Local(row[column]);
            text += "\n";
        }
        form->Edit1->SetText(std::to_string(rows.size()));
        form->Edit1Exit(form.get());
        form->StringGrid1->setCurrentIndex(form->StringGrid1->model()->index(0, 0));
        form->PasteBlock(text);
    }

    std::unique_ptr<TForm1> form;
    std::vector<ShownError> errors;
    // Questions are recorded and answered with `answer`, so no test waits on a modal box.
    std::vector<AskedQuestion> questions;
    TAnswer answer = TAnswer::No;
    // The student's dialog is answered too: with `studentAnswer`, or as Enter answers it,
    // with what it was prefilled with; each prefill recorded.
    std::vector<StudentData> studentPrefills;
    std::optional<StudentData> studentAnswer;
    bool studentCancelled = false;
};

// A window test program's main: the program's application object, then the tests, in the
// theme asked for.
template <typename Tests> int RunWindowTests(int argc, char** argv) {
    TApplication application(argc, argv);
    Application->Initialize();
    UseThemeAsked();
    Tests tests;
    return QTest::qExec(&tests, argc, argv);
}
