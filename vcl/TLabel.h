#pragma once

#include "TObject.h"

#include <QLabel>

#include <string>

class TForm;

// A caption that sizes itself to its text. The designed width is the room the layout
// leaves it: a font wider than the one it was designed for is condensed to fit there
// rather than run into the field beside it.
class TLabel : public QLabel, public TObject {
public:
    explicit TLabel(TForm* owner);

    void SetBounds(int left, int top, int width, int height);
    // The bounds last set, the label's box, however narrow its text has sized it.
    QRect DesignedBounds() const { return {x(), y(), designedWidth_, height()}; }
    void SetCaption(const std::string& caption);
    // How far the form's font must be condensed for the caption to fit the designed width, in
    // percent of its width; 100 when it fits as it is.
    int FittingStretch() const;
    // Condensed at least this far, whatever room the caption has: labels that read together
    // share one font, condensed as far as the longest of them needs.
    void SetSharedStretch(int stretch);
    // Breaks a long caption into lines within the designed box; where even then they are
    // more than the box holds, the font is condensed until they fit, as far as 70 %.
    void SetWordWrap(bool wrap);
    std::string Caption() const { return text().toStdString(); }
    // The field this label names: a screen reader announces the field by the label's words,
    // without the trailing spaces and "=" that only frame it on the screen.
    void SetFocusControl(QWidget* control);

protected:
    void changeEvent(QEvent* event) override;

private:
    static constexpr int MostCondensed = 70;

    void AutoSize();
    int FittingLinesStretch() const;

    QFont FormFont() const;

    int designedWidth_ = 0;
    int sharedStretch_ = 100;
    bool wrap_ = false;
};
