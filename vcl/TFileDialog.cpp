#include "TFileDialog.h"

#include <QDir>
#include <QFileDialog>

#include <utility>

namespace {

TFileChooser Chooser;

} // namespace

std::optional<std::string> ChooseFile(QWidget* parent, TFileDialogKind kind,
                                      const std::string& title, const std::string& filter,
                                      const std::string& suggestedName) {
    if (Chooser)
        return Chooser(kind);
    const QString caption = QString::fromStdString(title);
    const QString filters = QString::fromStdString(filter);
    const QString start = QDir::home().filePath(QString::fromStdString(suggestedName));
    const QString chosen = kind == TFileDialogKind::Open
                               ? QFileDialog::getOpenFileName(parent, caption, start, filters)
                               : QFileDialog::getSaveFileName(parent, caption, start, filters);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

void SetFileChooser(TFileChooser chooser) {
    Chooser = std::move(chooser);
}
