#include "TApplication.h"

#include "DecimalSeparator.h"
#include "ErrorBox.h"
#include "Exceptions.h"
#include "TForm.h"

#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <new>

TApplication* Application = nullptr;

namespace {

// Qt's locale data for a locale name; Qt builds its system locale from the same name.
std::string QtDecimalSymbol(const std::string& localeName) {
    return QLocale(QString::fromStdString(localeName)).decimalPoint().toStdString();
}

// Reads the decimal separator again whenever the system announces new locale settings.
class LocaleWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LocaleChange && watched == qApp)
            ReadDecimalSeparator();
        return false;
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
    box.exec();
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : qtApplication_(std::make_unique<QApplication>(argc, argv)), presenter_(ShowErrorBox) {
    Application = this;
    // Qt's own texts (its file dialog and questions, the fields' context menus, the tab
    // bar's buttons) in the desktop's language, where Qt's translations have it.
    auto* translator = new QTranslator(qtApplication_.get());
    if (translator->load(QLocale(), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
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
