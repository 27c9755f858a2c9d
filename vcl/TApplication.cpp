#include "TApplication.h"

#include "DecimalSeparator.h"
#include "ErrorBox.h"
#include "Exceptions.h"
#include "QtDecimalSymbol.h"
#include "TForm.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <new>

#include <csignal>

TApplication* Application = nullptr;

namespace {

// Reads the decimal separator again whenever the system announces new locale settings.
class LocaleWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LocaleChange && watched == qApp)
            ReadDecimalSeparator();
        return false;
    }
};

// The Menu key and Shift+F10 open the focused control's context menu, the same way for
// every control: a laptop has no Menu key, and other desktop programs take Shift+F10 for it.
class ContextMenuKey : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
        const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (!(menuKey || shiftF10) || focus == nullptr || watched != focus)
            return false;
        const QPoint middle = focus->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, middle, focus->mapToGlobal(middle));
        QCoreApplication::sendEvent(focus, &menu);
        return true;
    }
};

// The program's icon in every size it comes in, from the resource folder the program
// provides; an empty icon where it provides none.
QIcon MainIcon() {
    QIcon icon;
    const QDir folder(":/MainIcon");
    for (const QString& file : folder.entryList(QDir::Files))
        icon.addFile(folder.filePath(file));
    return icon;
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    // A message quotes cells, pasted blocks and file names: Qt would take a text that looks
    // like markup for markup, and a cell could make the box say whatever it likes.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

TAnswer ShowQuestionBox(const std::string& caption, const std::string& text,
                        const TAnswerCaptions& buttons) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QString::fromStdString(buttons.yes), QMessageBox::YesRole);
    QPushButton* no = buttons.no.empty()
                          ? nullptr
                          : box.addButton(QString::fromStdString(buttons.no), QMessageBox::NoRole);
    QPushButton* cancel =
        box.addButton(QString::fromStdString(buttons.cancel), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return TAnswer::Yes;
    if (box.clickedButton() == no)
        return TAnswer::No;
    return TAnswer::Cancel;
}

// Qt 6 moved the words of its file types ("Folder", "Drive", "Unknown") from the file
// dialog's context to its icon provider's, and the Russian translations Debian ships with Qt
// 6.4 still hold them only under the old context: Qt's own file dialog would call every
// folder «Folder». Asked for the new context, this answers from the old one.
class MovedContexts : public QTranslator {
public:
    explicit MovedContexts(const QTranslator* qt, QObject* parent) : QTranslator(parent), qt_(qt) {}
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0)
            return qt_->translate("QFileDialog", source, disambiguation, n);
        return {};
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator* qt_;
};

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : qtApplication_(std::make_unique<QApplication>(argc, argv)), presenter_(ShowErrorBox),
      questionPresenter_(ShowQuestionBox) {
    Application = this;
    // Qt's own texts (its file dialog and questions, the fields' context menus, the tab
    // bar's buttons) in the desktop's language, where Qt's translations have it.
    auto* translator = new QTranslator(qtApplication_.get());
    if (translator->load(QLocale(), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Installed first, so asked last: where Qt's own file has the new context, its
        // words win.
        QCoreApplication::installTranslator(new MovedContexts(translator, translator));
        QCoreApplication::installTranslator(translator);
    }
    auto* contextMenuKey = new ContextMenuKey();
    contextMenuKey->setParent(qtApplication_.get());
    qtApplication_->installEventFilter(contextMenuKey);
}

TApplication::~TApplication() {
    delete mainForm_;
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    SetDecimalSymbolLookup(QtDecimalSymbol);
    ReadDecimalSeparator();
    localeWatcher_ = std::make_unique<LocaleWatcher>();
    qtApplication_->installEventFilter(localeWatcher_.get());
    QApplication::setWindowIcon(MainIcon());
    // Past a file-size limit (ulimit -f) the kernel would end the program mid-save and the
    // grid with it; ignored, the write fails with EFBIG and the save reports it.
    std::signal(SIGXFSZ, SIG_IGN);
}

void TApplication::Adopt(TForm* form) {
    if (mainForm_ == nullptr)
        mainForm_ = form;
    Guard([form] { form->DoCreate(); });
}

int TApplication::Run() {
    if (mainForm_ == nullptr)
        return 0;
    mainForm_->Show();
    return qtApplication_->exec();
}

std::string TApplication::Title() const {
    return ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
}

void TApplication::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ShowException(Exception("Out of memory"));
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error) != nullptr)
        return; // the user cancelled: nothing went wrong
    presenter_(Title(), ErrorBoxText(error.what()));
}

void TApplication::SetErrorBoxPresenter(ErrorBoxPresenter presenter) {
    presenter_ = presenter ? std::move(presenter) : ShowErrorBox;
}

TAnswer TApplication::AskYesNoCancel(const std::string& text, const TAnswerCaptions& buttons) {
    return questionPresenter_(Title(), text, buttons);
}

void TApplication::SetQuestionBoxPresenter(QuestionBoxPresenter presenter) {
    questionPresenter_ = presenter ? std::move(presenter) : ShowQuestionBox;
}
