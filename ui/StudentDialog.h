#pragma once

#include "LabReportTexts.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;

// Whose report it is, asked before a session's first report: three fields, each of which may
// stay empty. Keyboard-only: the name field has the focus, Tab goes on to the group and the
// variant, Enter accepts and Escape cancels; each field is named by its label (its buddy), so
// a screen reader says «Фамилия и имя».
class StudentDialog : public QDialog {
public:
    StudentDialog(QWidget* parent, const StudentData& prefill);
    StudentData Values() const;

    QLineEdit* NameEdit;
    QLineEdit* GroupEdit;
    QLineEdit* VariantEdit;
};

// The values last given, from the user's settings (~/.config/MarkovSim/MarkovSim.conf): empty
// at first.
StudentData SavedStudent();
void SaveStudent(const StudentData& student);

// Shows the dialog, prefilled: the values given, or none where it was cancelled.
std::optional<StudentData> AskStudent(QWidget* parent, const StudentData& prefill);

// Tests answer here instead of the modal dialog; an empty asker puts the dialog back.
using TStudentAsker = std::function<std::optional<StudentData>(const StudentData& prefill)>;
void SetStudentAsker(TStudentAsker asker);
