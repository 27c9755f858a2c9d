#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

enum class TFileDialogKind { Open, Save, Folder };

// Asks the user which file to open or to save under, in Qt's file dialog: none when the user
// cancels. `filter` is in Qt's form ("Матрицы (*.csv);;Все файлы (*)"). The dialog opens in
// FileDialogFolder, and the folder of the file chosen becomes it, for this and later runs. A
// name typed without a dot gets `defaultSuffix` before the dialog asks about overwriting. A
// name typed with double quotes is the file of that very name in every dialog, Qt's own too,
// which would read it as a list of names.
std::optional<std::string> ChooseFile(QWidget* parent, TFileDialogKind kind,
                                      const std::string& title, const std::string& filter,
                                      const std::string& suggestedName = {},
                                      const std::string& defaultSuffix = {});

// Asks for a folder, Qt's folder dialog opening in `start` where it exists, else in
// FileDialogFolder: none when the user cancels. The folder chosen becomes FileDialogFolder.
std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& title,
                                        const std::string& start = {});

// Asks «Файл «NAME» уже есть. Заменить его?», the name quoted visibly (VisibleText): true for
// «Заменить». For a file the dialog did not ask about, and for the dialog itself.
bool MayReplaceFile(const std::string& fileName);

// The folder of the file last chosen, kept in the desktop's settings; the home folder at
// first, or when that folder is gone.
std::string FileDialogFolder();
// Makes the folder of `path` FileDialogFolder, for a file the program opened without the
// dialog.
void RememberFileFolder(const std::string& path);

// Tests answer here instead of a modal dialog; an empty chooser puts the dialog back.
using TFileChooser = std::function<std::optional<std::string>(TFileDialogKind kind)>;
void SetFileChooser(TFileChooser chooser);
