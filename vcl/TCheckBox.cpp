/*
 * Runs OnClick under Application->Guard on Qt's clicked signal, which SetChecked does not emit.
 */
#include "TCheckBox.h"

#include "TApplication.h"
#include "TForm.h"

TCheckBox::TCheckBox(TForm* owner) : TControl(owner) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QCheckBox::clicked, this, [this] {
        if (OnClick)
            Application->Guard([this] { OnClick(this); });
    });
}
