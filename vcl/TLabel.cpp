#include "TLabel.h"

#include "TForm.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

// Plain text always: a caption is data, never markup, whatever it holds.
TLabel::TLabel(TForm* owner) : QLabel(owner) {
    setTextFormat(Qt::PlainText);
}

void TLabel::SetBounds(int left, int top, int width, int height) {
    designedWidth_ = width;
    setGeometry(left, top, width, height);
    AutoSize();
}

void TLabel::SetCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
    AutoSize();
}

void TLabel::SetFocusControl(QWidget* control) {
    setBuddy(control);
    QString name = text();
    while (!name.isEmpty() && (name.back() == ' ' || name.back() == '='))
        name.chop(1);
    control->setAccessibleName(name);
}

void TLabel::SetWordWrap(bool wrap) {
    wrap_ = wrap;
    setWordWrap(wrap);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wrap) {
        if (testAttribute(Qt::WA_SetFont))
            setFont(QFont()); // a caption condensed to one line before: now the lines hold it
        resize(designedWidth_, height());
    } else {
        AutoSize();
    }
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AutoSize();
}

QFont TLabel::FormFont() const {
    return parentWidget() ? parentWidget()->font() : font();
}

int TLabel::FittingStretch() const {
    const int natural = QFontMetrics(FormFont()).horizontalAdvance(text());
    return designedWidth_ > 0 && natural > designedWidth_ ? 100 * designedWidth_ / natural : 100;
}

void TLabel::SetSharedStretch(int stretch) {
    sharedStretch_ = stretch;
    AutoSize();
}

// Lines too many for the designed box: condensed a step at a time until they fit, at most
// to MostCondensed percent; with room, the form's font.
int TLabel::FittingLinesStretch() const {
    const auto linesHeight = [this](const QFont& font) {
        return QFontMetrics(font)
            .boundingRect(QRect(0, 0, width(), 1 << 20), Qt::TextWordWrap, text())
            .height();
    };
    QFont condensed = FormFont();
    int stretch = 100;
    while (stretch > MostCondensed && linesHeight(condensed) > height()) {
        stretch -= 5;
        condensed.setStretch(stretch);
    }
    return stretch;
}

void TLabel::AutoSize() {
    const int stretch = wrap_ ? FittingLinesStretch() : std::min(FittingStretch(), sharedStretch_);
    if (stretch < 100) {
        QFont condensed = FormFont();
        condensed.setStretch(stretch);
        if (condensed != font())
            setFont(condensed);
    } else if (testAttribute(Qt::WA_SetFont)) {
        setFont(QFont()); // room again, as in a wider window: the form's font, inherited
    }
    if (wrap_)
        return; // the designed box holds the lines
    const int width = QFontMetrics(font()).horizontalAdvance(text());
    resize(designedWidth_ > 0 ? std::min(width, designedWidth_) : width, height());
}
