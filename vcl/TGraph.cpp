#include "TGraph.h"

#include "GraphLayout.h"
#include "TForm.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextDocument>

#include <algorithm>

namespace {

// Around a text, so that a line passing under a label does not touch its letters.
const QSizeF Padding(4, 2);
// The smallest letters a graph is drawn in, to make room on a small page.
constexpr int MinimumPixelSize = 11;
constexpr double MinimumPointSize = 8;
// How far inside a state's circle an ending state's second circle is drawn.
constexpr double DoubleCircleGap = 4;

} // namespace

TGraph::TGraph(TForm* owner) : TGraph(static_cast<QWidget*>(owner)) {}

TGraph::TGraph(QWidget* parent) : TPicture(parent) {
    Restyle();
}

std::unique_ptr<TPicture> TGraph::NewCopy() const {
    return std::unique_ptr<TPicture>(new TGraph(static_cast<QWidget*>(nullptr)));
}

void TGraph::CopyInto(TPicture& picture) const {
    auto& copy = static_cast<TGraph&>(picture);
    copy.states_ = states_;
    copy.arrows_ = arrows_;
    copy.startWord_ = startWord_;
    copy.message_ = message_;
    copy.crampedMessage_ = crampedMessage_;
    copy.crampedCopyMessage_ = crampedCopyMessage_;
    copy.highlighted_ = highlighted_;
    copy.takenFrom_ = takenFrom_;
    copy.takenTo_ = takenTo_;
    copy.setAccessibleDescription(accessibleDescription());
    copy.SetTitle(Title()); // and drawn, once
}

void TGraph::Show(const std::vector<TGraphState>& states, const std::vector<TGraphArrow>& arrows,
                  const std::string& startWord, const std::string& description) {
    states_ = states;
    arrows_ = arrows;
    startWord_ = startWord;
    message_.clear();
    highlighted_ = takenFrom_ = takenTo_ = -1;
    setAccessibleDescription(QString::fromStdString(description));
    Redraw();
    Changed(!states_.empty());
}

void TGraph::ShowMessage(const std::string& message) {
    states_.clear();
    arrows_.clear();
    message_ = message;
    highlighted_ = takenFrom_ = takenTo_ = -1;
    setAccessibleDescription(QString::fromStdString(message));
    Redraw();
    Changed(false);
}

void TGraph::Restyle() {
    Redraw();
}

void TGraph::SetCrampedMessages(const std::string& onPage, const std::string& inCopy) {
    crampedMessage_ = onPage;
    crampedCopyMessage_ = inCopy;
    Redraw();
}

void TGraph::Highlight(int state, int takenFrom, int takenTo) {
    highlighted_ = state;
    takenFrom_ = takenFrom;
    takenTo_ = takenTo;
    Redraw();
}

void TGraph::ClearHighlight() {
    Highlight(-1, -1, -1);
}

void TGraph::ShowTitle(const QString&) {
    Redraw();
}

void TGraph::resizeEvent(QResizeEvent* event) {
    TPicture::resizeEvent(event);
    Redraw();
}

void TGraph::AddText(const QString& text, const QFont& letters, QPointF centre, bool onPatch,
                     const QColor& ink) {
    auto* item = scene()->addSimpleText(text, letters);
    item->setBrush(ink);
    const QSizeF size = item->boundingRect().size();
    item->setPos(centre - QPointF(size.width() / 2, size.height() / 2));
    if (onPatch) {
        const QSizeF patch = size + Padding;
        auto* background =
            scene()->addRect(QRectF(centre - QPointF(patch.width() / 2, patch.height() / 2), patch),
                             Qt::NoPen, palette().color(QPalette::Base));
        background->setZValue(item->zValue() - 0.5);
    }
}

void TGraph::AddMessage(const std::string& message, const QRectF& area) {
    auto* text = scene()->addText(QString::fromStdString(message), PictureFont(font()));
    text->setDefaultTextColor(palette().color(QPalette::Text));
    text->setTextWidth(area.width() * 0.8);
    text->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
    const QSizeF size = text->boundingRect().size();
    text->setPos(area.center() - QPointF(size.width() / 2, size.height() / 2));
}

GraphPlaces TGraph::Place(const QFont& letters, const QRectF& area) const {
    const QFontMetricsF metrics(letters);
    const auto sizeOf = [&](const std::string& text) {
        return metrics.size(0, QString::fromStdString(text)) + Padding;
    };
    GraphShape shape;
    shape.states = static_cast<int>(states_.size());
    QSizeF widestName;
    for (const TGraphState& state : states_)
        widestName = widestName.expandedTo(metrics.size(0, QString::fromStdString(state.name)));
    for (const TGraphArrow& arrow : arrows_)
        shape.arrows.push_back({arrow.from, arrow.to, sizeOf(arrow.label)});
    shape.startWord = sizeOf(startWord_);
    return PlaceGraph(shape, area, widestName);
}

// Drawn anew at every size: the states spread over the room there is.
void TGraph::Redraw() {
    scene()->clear();
    const QRectF whole(QPointF(), QSizeF(viewport()->size()));
    setSceneRect(whole);
    const QPalette& colours = palette();
    setBackgroundBrush(colours.color(QPalette::Base));
    const QColor ink = colours.color(QPalette::Text);
    QRectF area = whole.adjusted(4, 4, -4, -4);
    if (isWindow() && !Title().empty()) {
        QFont titleFont = PictureFont(font());
        titleFont.setBold(true);
        auto* title = scene()->addSimpleText(QString::fromStdString(Title()), titleFont);
        title->setBrush(ink);
        const QSizeF size = title->boundingRect().size();
        title->setPos(whole.center().x() - size.width() / 2, area.top() + 4);
        area.setTop(area.top() + size.height() + 8);
    }
    if (!message_.empty()) {
        AddMessage(message_, area);
        return;
    }
    if (states_.empty())
        return;

    // Where the room is small, smaller letters may leave the room a legible drawing needs.
    QFont letters = PictureFont(font());
    GraphPlaces places = Place(letters, area);
    if (!places.legible) {
        QFont smaller = letters;
        if (smaller.pixelSize() > 0)
            smaller.setPixelSize(std::max(MinimumPixelSize, smaller.pixelSize() * 4 / 5));
        else
            smaller.setPointSizeF(std::max(MinimumPointSize, smaller.pointSizeF() * 0.8));
        if (GraphPlaces tighter = Place(smaller, area); tighter.legible) {
            letters = smaller;
            places = tighter;
        }
    }
    // Labels over one another or off the edge would be read wrong: rather say so, on the page,
    // in the enlarged copy and in a saved picture alike.
    const std::string& cramped = isWindow() ? crampedCopyMessage_ : crampedMessage_;
    if (!places.legible && !cramped.empty()) {
        AddMessage(cramped, area);
        return;
    }

    // The highlighted arrows are drawn last, over the others they cross.
    const QPen line(ink, GraphLineWidth);
    const QColor marked = colours.color(QPalette::Highlight);
    const QColor onMarked = colours.color(QPalette::HighlightedText);
    const auto addArrow = [&](size_t i, const QColor& colour, double width) {
        scene()->addPath(places.arrows[i], QPen(colour, width));
        scene()->addPolygon(places.heads[i], QPen(colour, 1), colour);
    };
    for (size_t i = 0; i < places.arrows.size(); ++i)
        if (arrows_[i].from != highlighted_)
            addArrow(i, ink, GraphLineWidth);
    for (size_t i = 0; i < places.arrows.size(); ++i) {
        if (arrows_[i].from == highlighted_ &&
            (arrows_[i].from != takenFrom_ || arrows_[i].to != takenTo_))
            addArrow(i, marked, GraphLineWidth * 1.5);
    }
    for (size_t i = 0; i < places.arrows.size(); ++i)
        if (arrows_[i].from == takenFrom_ && arrows_[i].to == takenTo_)
            addArrow(i, marked, GraphLineWidth * 3);
    scene()->addPath(places.startArrow, line);
    scene()->addPolygon(places.startHead, QPen(ink, 1), ink);
    AddText(QString::fromStdString(startWord_), letters, places.startWord.center(), false, ink);
    const double radius = places.radius;
    for (size_t state = 0; state < states_.size(); ++state) {
        const QPointF centre = places.centres[state];
        const bool current = static_cast<int>(state) == highlighted_;
        scene()->addEllipse(QRectF(centre - QPointF(radius, radius), QSizeF(2, 2) * radius),
                            current ? QPen(marked, GraphLineWidth) : line,
                            current ? marked : colours.color(QPalette::Base));
        if (states_[state].ending) {
            const double inner = radius - DoubleCircleGap;
            scene()->addEllipse(QRectF(centre - QPointF(inner, inner), QSizeF(2, 2) * inner),
                                QPen(current ? onMarked : ink, 1));
        }
        AddText(QString::fromStdString(states_[state].name), letters, centre, false,
                current ? onMarked : ink);
    }
    for (size_t i = 0; i < arrows_.size(); ++i)
        AddText(QString::fromStdString(arrows_[i].label), letters, places.labels[i].center(), true,
                ink);
}
