#include "TButton.h"

#include "TApplication.h"
#include "TForm.h"

TButton::TButton(TForm* owner) : QPushButton(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            Application->Guard([this] { OnClick(this); });
    });
}
