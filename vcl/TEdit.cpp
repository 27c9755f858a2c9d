#include "TEdit.h"

#include "TApplication.h"
#include "TForm.h"

#include <QApplication>
#include <QFocusEvent>

TEdit::TEdit(TForm* owner) : TControl(owner) {}

void TEdit::SetText(const std::string& text) {
    setText(QString::fromStdString(text));
    setCursorPosition(0);
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // By now the focus has arrived wherever it went.
    const QWidget* next = QApplication::focusWidget();
    if (OnExit && next != nullptr && next != this && next->window() == window())
        Application->Guard([this] { OnExit(this); });
}
