#include "TEdit.h"

#include "TApplication.h"
#include "TForm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionFrame>

TEdit::TEdit(TForm* owner) : TControl(owner) {}

void TEdit::SetText(const std::string& text) {
    setText(QString::fromStdString(text));
    setCursorPosition(0);
}

int TEdit::FittingWidth() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Qt's line edit keeps two pixels either side of its text, and one more for the cursor.
    const int lineEditMargins = 2 * 2 + 1;
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    const int inside = fontMetrics().horizontalAdvance(this->text()) + lineEditMargins +
                       text.left() + text.right() + contents.left() + contents.right();
    return style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inside, height()), this)
        .width();
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // By now the focus has arrived wherever it went.
    const QWidget* next = QApplication::focusWidget();
    if (OnExit && next != nullptr && next != this && next->window() == window())
        Application->Guard([this] { OnExit(this); });
}
