#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class TAnnouncer;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// What «Варианты для группы…» makes: how many, from which teacher's number, with which
// denominator, into which folder.
struct VariantsChoice {
    int count = 30;
    uint32_t number = 0;
    int denominator = 10;
    std::string folder;
    bool operator==(const VariantsChoice&) const = default;
};

// Keyboard-only as the student's dialog: the count has the focus, Tab goes on to the number,
// the denominator, the folder and «Обзор…», Enter accepts, Escape cancels; each field is named
// by its label (its buddy). A number that is no whole number from 0 to 4294967295, or an empty
// folder, keeps the dialog open with why, said in the line under the fields, which a screen
// reader hears.
class VariantsDialog : public QDialog {
public:
    VariantsDialog(QWidget* parent, const VariantsChoice& prefill);
    // The values, or none where the number or the folder does not do (the note says why).
    std::optional<VariantsChoice> Values();

    QSpinBox* CountBox;
    QLineEdit* NumberEdit;
    QComboBox* DenominatorBox;
    QLineEdit* FolderEdit;
    QPushButton* BrowseButton;
    QLabel* Problem;

protected:
    void accept() override;

private:
    TAnnouncer* voice_ = nullptr;
};

// Shows the dialog, prefilled: the values given, or none where it was cancelled.
std::optional<VariantsChoice> AskVariants(QWidget* parent, const VariantsChoice& prefill);

// Tests answer here instead of the modal dialog; an empty asker puts the dialog back.
using TVariantsAsker = std::function<std::optional<VariantsChoice>(const VariantsChoice& prefill)>;
void SetVariantsAsker(TVariantsAsker asker);
