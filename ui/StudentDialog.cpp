/*
 * Asks for a student's name, group and variant, and keeps the last answers in the user's settings.
 * The caller carries the data between the steps: what SavedStudent reads can prefill AskStudent,
 * and only a separate call to SaveStudent stores an answer. Text typed in the dialog and text read
 * back from the settings both enter StudentData through its Set.
 */
#include "StudentDialog.h"

#include "AskDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <utility>

namespace {

TStudentAsker Asker;

// The file dialogs' settings file, the same organisation and program.
QSettings Settings() {
    // QSettings can be neither copied nor moved; returning it works because the object is built
    // directly in the caller's variable.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "MarkovSim", "MarkovSim");
}

constexpr const char* NameKey = "student/name";
constexpr const char* GroupKey = "student/group";
constexpr const char* VariantKey = "student/variant";

// The "&" in caption makes the next letter an Alt shortcut, which reaches the edit only through
// setBuddy: "&Группа:" gives Alt+Г. The accessible name is passed separately, without "&" or
// colon.
QLineEdit* AddField(QWidget* dialog, QFormLayout* form, const char* caption, const char* name,
                    const std::string& value) {
    auto* edit = new QLineEdit(QString::fromStdString(value), dialog);
    edit->setAccessibleName(QString::fromUtf8(name));
    edit->setMinimumWidth(260);
    auto* label = new QLabel(QString::fromUtf8(caption), dialog);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

} // namespace

StudentDialog::StudentDialog(QWidget* parent, const StudentData& prefill) : QDialog(parent) {
    setWindowTitle("Данные студента");
    auto* form = new QFormLayout(this);
    auto* note = new QLabel("Для заголовка отчёта. Пустое поле в отчёт не попадёт.", this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    form->addRow(note);
    NameEdit = AddField(this, form, "&Фамилия и имя:", "Фамилия и имя", prefill.name);
    GroupEdit = AddField(this, form, "&Группа:", "Группа", prefill.group);
    VariantEdit = AddField(this, form, "&Вариант:", "Вариант", prefill.variant);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* accept = buttons->addButton("ОК", QDialogButtonBox::AcceptRole);
    buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
    accept->setDefault(true);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The note never takes the focus, so its text is repeated as the dialog's description for a
    // screen reader.
    setAccessibleDescription(note->text());
    NameEdit->setFocus();
}

StudentData StudentDialog::Values() const {
    StudentData values;
    values.Set(NameEdit->text().toStdString(), GroupEdit->text().toStdString(),
               VariantEdit->text().toStdString());
    return values;
}

// A key not yet written reads as an invalid QVariant, whose string is empty, so a first run needs
// no special case.
StudentData SavedStudent() {
    const QSettings settings = Settings();
    StudentData student;
    student.Set(settings.value(NameKey).toString().toStdString(),
                settings.value(GroupKey).toString().toStdString(),
                settings.value(VariantKey).toString().toStdString());
    return student;
}

// Empty fields are written too, replacing older values. The settings object writes out pending
// changes when destroyed on return.
void SaveStudent(const StudentData& student) {
    QSettings settings = Settings();
    settings.setValue(NameKey, QString::fromStdString(student.name));
    settings.setValue(GroupKey, QString::fromStdString(student.group));
    settings.setValue(VariantKey, QString::fromStdString(student.variant));
}

std::optional<StudentData> AskStudent(QWidget* parent, const StudentData& prefill) {
    return AskWithDialog<StudentDialog>(Asker, parent, prefill);
}

void SetStudentAsker(TStudentAsker asker) {
    Asker = std::move(asker);
}
