#pragma once

#include "TControl.h"

#include <QPushButton>

#include <string>

class TForm;

// A push button. It takes the focus when pressed, so a field being left runs its OnExit
// before the button's OnClick. With the focus on it, Enter (either key) presses it as Space
// does.
class TButton : public TControl<QPushButton>, public TTabStop {
public:
    explicit TButton(TForm* owner);

    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    std::string Caption() const { return text().toStdString(); }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
