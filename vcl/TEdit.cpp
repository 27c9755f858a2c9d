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

void TEdit::SetFaded(bool faded) {
    if (faded == faded_)
        return;
    faded_ = faded;
    Recolour();
}

void TEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // The desktop's colours changed: the grey follows them.
    if (event->type() == QEvent::PaletteChange && faded_ && !recolouring_)
        Recolour();
}

// Only the text's colour is the field's own; every other colour, and the text's too when not
// faded, is inherited from the window, and so from the theme.
void TEdit::Recolour() {
    recolouring_ = true;
    const QPalette theme =
        parentWidget() != nullptr ? parentWidget()->palette() : QApplication::palette(this);
    QPalette own;
    if (faded_) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor text = theme.color(group, QPalette::Text);
            const QColor base = theme.color(group, QPalette::Base);
            own.setColor(group, QPalette::Text,
                         QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                                (text.blue() + base.blue()) / 2));
        }
    }
    setPalette(own);
    recolouring_ = false;
}
