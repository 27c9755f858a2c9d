#pragma once

#include "TControl.h"

#include <QCheckBox>

#include <string>

class TForm;

// A box the user ticks or clears, with its caption beside it; OnClick runs after each change
// the user makes.
class TCheckBox : public TControl<QCheckBox>, public TTabStop {
public:
    explicit TCheckBox(TForm* owner);

    void SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    TNotifyEvent OnClick;
};
