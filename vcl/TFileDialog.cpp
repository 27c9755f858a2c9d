/*
 * Asks for a file to open or save and remembers its folder between runs in the user's settings.
 * ChooseFile takes the answer from Chooser if one is set, else from a Qt dialog that starts in
 * FileDialogFolder. Cancelling returns nullopt and leaves the remembered folder as it was.
 */
#include "TFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <utility>

namespace {

TFileChooser Chooser;

// Where the desktop keeps the program's settings (~/.config/MarkovSim/MarkovSim.conf).
QSettings Settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "MarkovSim", "MarkovSim");
}

constexpr const char* FolderKey = "files/lastFolder";

} // namespace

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
        QFileDialog dialog(parent, caption, start, filters);
        dialog.setAcceptMode(kind == TFileDialogKind::Open ? QFileDialog::AcceptOpen
                                                           : QFileDialog::AcceptSave);
        dialog.setFileMode(kind == TFileDialogKind::Open ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
        // Qt adds this to a typed name that has no suffix: with "csv", "run" becomes "run.csv".
        dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().front().toStdString();
    }
    // Applies to Chooser's answer too, so a substituted chooser also moves the remembered folder:
    // /a/b/c.txt stores /a/b.
    if (chosen)
        Settings().setValue(FolderKey, QFileInfo(QString::fromStdString(*chosen)).absolutePath());
    return chosen;
}

void SetFileChooser(TFileChooser chooser) {
    Chooser = std::move(chooser);
}
