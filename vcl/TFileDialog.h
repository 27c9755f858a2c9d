#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

enum class TFileDialogKind { Open, Save };

// Asks the user which file to open or to save under, in Qt's file dialog: none when the user
// cancels. `filter` is in Qt's form ("Матрицы (*.csv);;Все файлы (*)").
std::optional<std::string> ChooseFile(QWidget* parent, TFileDialogKind kind,
                                      const std::string& title, const std::string& filter,
                                      const std::string& suggestedName = {});

// Tests answer here instead of a modal dialog; an empty chooser puts the dialog back.
using TFileChooser = std::function<std::optional<std::string>(TFileDialogKind kind)>;
void SetFileChooser(TFileChooser chooser);
