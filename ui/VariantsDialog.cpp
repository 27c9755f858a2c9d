/*
 * Lays out the form for a group's variants and turns what is entered into a checked
 * VariantsChoice. AskVariants hands the stored asker, the parent and the prefill to AskWithDialog;
 * the constructor fills the fields from the prefill and Values reads them back. OK goes through
 * the overridden accept, which runs Values first, so a refused field keeps the dialog open with
 * the reason under the fields. The asker is shared by the whole process and stays until
 * SetVariantsAsker replaces it.
 */
#include "VariantsDialog.h"

#include "AskDialog.h"

#include "TAnnouncer.h"
#include "TFileDialog.h"
#include "Variants.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <utility>

namespace {

TVariantsAsker Asker;

// The ampersand in `text` marks the Alt key that moves the focus to `buddy`, so `name` repeats the
// words without it for a screen reader. The field has to exist before its caption is made.
QLabel* Caption(QWidget* dialog, const char* text, QWidget* buddy, const char* name) {
    auto* label = new QLabel(QString::fromUtf8(text), dialog);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    buddy->setAccessibleName(QString::fromUtf8(name));
    return label;
}

} // namespace

VariantsDialog::VariantsDialog(QWidget* parent, const VariantsChoice& prefill) : QDialog(parent) {
    setWindowTitle("Варианты для группы");
    auto* form = new QFormLayout(this);
    auto* note = new QLabel("Разные цепи той же формы, что и в таблице: те же состояния, нули и "
                            "конечные состояния. То же число даёт те же варианты.",
                            this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    form->addRow(note);

    CountBox = new QSpinBox(this);
    CountBox->setRange(1, 99);
    CountBox->setValue(prefill.count);
    form->addRow(Caption(this, "&Число вариантов:", CountBox, "Число вариантов"), CountBox);

    NumberEdit = new QLineEdit(QString::number(prefill.number), this);
    NumberEdit->setMinimumWidth(260);
    form->addRow(
        Caption(this, "Число &учителя (например, номер группы):", NumberEdit, "Число учителя"),
        NumberEdit);

    DenominatorBox = new QComboBox(this);
    // The denominator is also kept as the item's data: findData looks it up below and Values reads
    // it back, with no text to parse.
    for (const int denominator : VariantDenominators)
        DenominatorBox->addItem(QString::number(denominator), denominator);
    // findData gives -1 for a prefilled denominator the list does not hold; the first entry is
    // then chosen instead of leaving the box with none.
    const int at = DenominatorBox->findData(prefill.denominator);
    DenominatorBox->setCurrentIndex(at >= 0 ? at : 0);
    form->addRow(Caption(this, "&Знаменатель дробей:", DenominatorBox, "Знаменатель дробей"),
                 DenominatorBox);

    FolderEdit = new QLineEdit(QString::fromStdString(prefill.folder), this);
    BrowseButton = new QPushButton("О&бзор…", this);
    // A button in a dialog is auto-default unless told otherwise, and Enter with the focus here
    // would open the folder chooser instead of accepting the dialog.
    BrowseButton->setAutoDefault(false);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(FolderEdit, 1);
    folderRow->addWidget(BrowseButton);
    form->addRow(Caption(this, "&Папка:", FolderEdit, "Папка"), folderRow);
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        if (const std::optional<std::string> folder =
                ChooseFolder(this, "Папка для вариантов", FolderEdit->text().toStdString()))
            FolderEdit->setText(QString::fromStdString(*folder));
    });

    Problem = new QLabel(this);
    Problem->setTextFormat(Qt::PlainText);
    Problem->setWordWrap(true);
    Problem->hide();
    form->addRow(Problem);
    voice_ = new TAnnouncer(this);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* accept = buttons->addButton("ОК", QDialogButtonBox::AcceptRole);
    buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
    accept->setDefault(true);
    form->addRow(buttons);
    // The method is virtual, so the signal reaches the override below with its check, not the base
    // method.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setAccessibleDescription(note->text());
    setTabOrder(CountBox, NumberEdit);
    setTabOrder(NumberEdit, DenominatorBox);
    setTabOrder(DenominatorBox, FolderEdit);
    setTabOrder(FolderEdit, BrowseButton);
    CountBox->setFocus();
}

std::optional<VariantsChoice> VariantsDialog::Values() {
    // Shows and speaks the reason, puts the focus on the field to correct and gives the empty
    // result, so that a failed check is one return. The number is checked before the folder; where
    // both fail, only the number's reason is shown.
    const auto refuse = [this](const QString& why, QWidget* field) {
        Problem->setText(why);
        Problem->show();
        adjustSize(); // room for the line, the note above it kept whole
        // Heard with the field the focus goes back to.
        voice_->Say(field, why);
        field->setFocus();
        return std::optional<VariantsChoice>();
    };
    bool read = false;
    const QString numberText = NumberEdit->text().trimmed();
    const qulonglong number = numberText.toULongLong(&read);
    // A sign, as in «+5», is refused whatever the conversion makes of it. `read` turns false where
    // the digits overflow 64 bits; 4294967296 still converts and is stopped by the bound, which
    // keeps the cast to uint32_t below lossless.
    const bool digits =
        !numberText.isEmpty() && std::all_of(numberText.begin(), numberText.end(),
                                             [](QChar c) { return c >= '0' && c <= '9'; });
    if (!read || !digits || number > 4294967295ull)
        return refuse("Число учителя — целое число от 0 до 4294967295.", NumberEdit);
    if (FolderEdit->text().trimmed().isEmpty())
        return refuse("Укажите папку для файлов вариантов.", FolderEdit);
    VariantsChoice choice;
    choice.count = CountBox->value();
    choice.number = static_cast<uint32_t>(number);
    choice.denominator = DenominatorBox->currentData().toInt();
    choice.folder = FolderEdit->text().trimmed().toStdString();
    return choice;
}

// Values is called for its check and the reason it shows; the choice itself is not kept, so a
// later call reads the fields again.
void VariantsDialog::accept() {
    if (Values())
        QDialog::accept();
}

std::optional<VariantsChoice> AskVariants(QWidget* parent, const VariantsChoice& prefill) {
    return AskWithDialog<VariantsDialog>(Asker, parent, prefill);
}

void SetVariantsAsker(TVariantsAsker asker) {
    Asker = std::move(asker);
}
