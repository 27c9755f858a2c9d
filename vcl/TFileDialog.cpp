#include "TFileDialog.h"

#include "Exceptions.h"
#include "TApplication.h"
#include "VisibleText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>

#include <utility>

namespace {

TFileChooser Chooser;

// Where the desktop keeps the program's settings (~/.config/MarkovSim/MarkovSim.conf).
QSettings Settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "MarkovSim", "MarkovSim");
}

constexpr const char* FolderKey = "files/lastFolder";

// Qt's own file dialog (the one drawn with widgets, used where the desktop offers no native
// one) reads a typed name holding a double quote as a list of names, "a" "b", and keeps only
// what stands between the quotes: «Лаб "2".pdf» would be saved as «2.pdf», and a typed path
// could land in another folder under another name. Such a name is taken here as typed, with
// what Qt does for any other name: a folder is entered, the default ending added, an existing
// file replaced only when the user says so, a missing one refused. A name without quotes, and
// every native dialog (which has no line edit of Qt's), are left to Qt. No Q_OBJECT: Qt takes
// a subclass that has one as a sign to give up the native dialog.
class TFileNameDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The file chosen, once the dialog is accepted.
    QString ChosenFile() const {
        if (!typedPath_.isEmpty())
            return typedPath_;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }

protected:
    void accept() override {
        auto* edit = findChild<QLineEdit*>("fileNameEdit");
        typedPath_.clear();
        if (edit == nullptr || !edit->text().contains('"')) {
            QFileDialog::accept();
            return;
        }
        const QString path = TypedPath(edit->text());
        const QFileInfo file(path);
        if (file.isDir()) {
            setDirectory(file.absoluteFilePath());
            edit->clear();
            return;
        }
        if (acceptMode() == AcceptOpen) {
            if (!file.exists()) {
                Refuse("Нет файла «" + VisibleName(path.toStdString()) + "»");
                return;
            }
        } else if (!file.absoluteDir().exists()) {
            Refuse("Нет папки «" + VisibleName(file.absolutePath().toStdString()) + "»");
            return;
        } else if (file.exists() && !testOption(DontConfirmOverwrite) &&
                   !MayReplaceFile(file.fileName().toStdString())) {
            return;
        }
        typedPath_ = path;
        QDialog::accept();
    }

private:
    // The typed text as a path: relative to the folder shown, "~/" as the home folder where
    // the folder shown has no "~" of its own (Qt's rule), and the default ending where the
    // name has no dot at all (Qt's rule too: «отчёт.v2» keeps its ending, a folder gets none).
    QString TypedPath(const QString& typed) const {
        const QDir folder = directory();
        QString path = typed;
        if ((typed == "~" || typed.startsWith("~/")) && !QFileInfo::exists(folder.filePath(typed)))
            path = QDir::homePath() + typed.mid(1);
        path = QDir::cleanPath(folder.absoluteFilePath(path));
        const QFileInfo file(path);
        if (!defaultSuffix().isEmpty() && !file.isDir() && !file.fileName().contains('.'))
            path += '.' + defaultSuffix();
        return path;
    }

    // In the program's error box; the dialog stays open for another name.
    static void Refuse(const std::string& message) {
        Application->ShowException(Exception(message));
    }

    QString typedPath_;
};

} // namespace

bool MayReplaceFile(const std::string& fileName) {
    return Application->AskYesNoCancel("Файл «" + VisibleText(fileName) +
                                           "» уже есть. Заменить его?",
                                       {"Заменить", "", "Отмена"}) == TAnswer::Yes;
}

std::string FileDialogFolder() {
    const QString folder = Settings().value(FolderKey).toString();
    // A folder deleted since it was stored, or none stored yet, gives the home directory.
    return (!folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath()).toStdString();
}

std::optional<std::string> ChooseFile(QWidget* parent, TFileDialogKind kind,
                                      const std::string& title, const std::string& filter,
                                      const std::string& suggestedName,
                                      const std::string& defaultSuffix) {
    std::optional<std::string> chosen;
    if (Chooser) {
        chosen = Chooser(kind);
    } else {
        const QString caption = QString::fromStdString(title);
        const QString filters = QString::fromStdString(filter);
        const QString start = QDir(QString::fromStdString(FileDialogFolder()))
                                  .filePath(QString::fromStdString(suggestedName));
        TFileNameDialog dialog(parent, caption, start, filters);
        dialog.setAcceptMode(kind == TFileDialogKind::Open ? QFileDialog::AcceptOpen
                                                           : QFileDialog::AcceptSave);
        dialog.setFileMode(kind == TFileDialogKind::Open ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
        if (dialog.exec() == QDialog::Accepted && !dialog.ChosenFile().isEmpty())
            chosen = dialog.ChosenFile().toStdString();
    }
    if (chosen)
        RememberFileFolder(*chosen);
    return chosen;
}

std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& title,
                                        const std::string& start) {
    std::optional<std::string> chosen;
    if (Chooser) {
        chosen = Chooser(TFileDialogKind::Folder);
    } else {
        const QString begin = !start.empty() && QDir(QString::fromStdString(start)).exists()
                                  ? QString::fromStdString(start)
                                  : QString::fromStdString(FileDialogFolder());
        QFileDialog dialog(parent, QString::fromStdString(title), begin);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().front().toStdString();
    }
    if (chosen)
        Settings().setValue(FolderKey, QString::fromStdString(*chosen));
    return chosen;
}

void RememberFileFolder(const std::string& path) {
    Settings().setValue(FolderKey, QFileInfo(QString::fromStdString(path)).absolutePath());
}

void SetFileChooser(TFileChooser chooser) {
    Chooser = std::move(chooser);
}
