/*
 * Turns clicks, including those keyPressEvent makes from Enter, into OnClick calls run under
 * Application->Guard.
 */
#include "TButton.h"

#include "TApplication.h"
#include "TForm.h"

#include <QKeyEvent>

TButton::TButton(TForm* owner) : TControl(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            Application->Guard([this] { OnClick(this); });
    });
}

void TButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // A held key repeats its press; repeats are swallowed here, so one hold clicks once.
    if (!event->isAutoRepeat())
        click();
}
