#pragma once

#include "TControl.h"

#include <QLineEdit>

#include <string>

class TForm;

// A one-line text field.
//
// OnExit runs when the focus moves from the field to another control of the same window,
// by Tab, Shift+Tab or a click; not when another program or a message box takes it.
class TEdit : public TControl<QLineEdit>, public TTabStop {
public:
    explicit TEdit(TForm* owner);

    std::string Text() const { return text().toStdString(); }
    // A text the program writes is shown from its first character, as a person reads it,
    // even where it is wider than the field.
    void SetText(const std::string& text);
    // The width that shows the whole text, frame and margins included, in this font and
    // style.
    int FittingWidth() const;

    // Greys the text halfway to the field's background, so that it reads as no longer
    // current, in the desktop's colours, light or dark, and as they change; the field keeps
    // its focus and its typing.
    void SetFaded(bool faded);
    bool Faded() const { return faded_; }

    TNotifyEvent OnExit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Recolour();
    bool faded_ = false;
    bool recolouring_ = false;
};
