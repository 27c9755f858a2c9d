#include "TGraph.h"

#include "GraphLayout.h"
#include "TForm.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPainterPathStroker>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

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
    copy.shares_ = shares_;
    copy.shareNumbers_ = shareNumbers_;
    copy.highlighted_ = highlighted_;
    copy.arrowsFrom_ = arrowsFrom_;
    copy.takenFrom_ = takenFrom_;
    copy.takenTo_ = takenTo_;
    copy.roundedLabels_ = roundedLabels_;
    copy.setAccessibleDescription(accessibleDescription());
    copy.SetTitle(Title()); // and drawn, once
}

void TGraph::Show(const std::vector<TGraphState>& states, const std::vector<TGraphArrow>& arrows,
                  const std::string& startWord, const std::string& description) {
    states_ = states;
    arrows_ = arrows;
    startWord_ = startWord;
    message_.clear();
    shares_.clear();
    shareNumbers_.clear();
    highlighted_ = arrowsFrom_ = takenFrom_ = takenTo_ = -1;
    setAccessibleDescription(QString::fromStdString(description));
    Redraw();
    Changed(!states_.empty());
}

void TGraph::ShowMessage(const std::string& message) {
    states_.clear();
    arrows_.clear();
    message_ = message;
    shares_.clear();
    shareNumbers_.clear();
    highlighted_ = arrowsFrom_ = takenFrom_ = takenTo_ = -1;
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

void TGraph::Highlight(int state, int takenFrom, int takenTo, bool arrowsOut) {
    highlighted_ = state;
    arrowsFrom_ = arrowsOut ? state : -1;
    takenFrom_ = takenFrom;
    takenTo_ = takenTo;
    Redraw();
    Changed(!states_.empty()); // an open enlarged copy follows the walk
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
    auto* text = scene()->addText(QString::fromStdString(message), Legible(PictureFont(font())));
    text->setDefaultTextColor(palette().color(QPalette::Text));
    text->setTextWidth(area.width() * 0.8);
    text->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
    const QSizeF size = text->boundingRect().size();
    text->setPos(area.center() - QPointF(size.width() / 2, size.height() / 2));
}

const std::string& TGraph::LabelOf(const TGraphArrow& arrow) const {
    return roundedLabels_ && !arrow.roundedLabel.empty() ? arrow.roundedLabel : arrow.label;
}

GraphPlaces TGraph::Place(const QFont& letters, const QRectF& area, bool rounded) const {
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
        shape.arrows.push_back(
            {arrow.from, arrow.to,
             sizeOf(rounded && !arrow.roundedLabel.empty() ? arrow.roundedLabel : arrow.label)});
    shape.startWord = sizeOf(startWord_);
    return PlaceGraph(shape, area, widestName);
}

void TGraph::SetKeepClear(const QRectF& corner) {
    if (corner == keepClear_)
        return;
    keepClear_ = corner;
    Redraw();
}

bool TGraph::DrawingReaches(const QRectF& rect) const {
    // By the shapes drawn: a loop's bounding rectangle holds its curve's control points, far
    // outside the curve itself.
    return !scene()->items(rect, Qt::IntersectsItemShape).isEmpty();
}

// Whether anything drawn would reach into `rect`: a state, an arrow, a label or the start.
bool TGraph::Reaches(const GraphPlaces& places, const QRectF& rect, double around) {
    const double reach = places.radius + around;
    for (const QPointF& centre : places.centres)
        if (QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).intersects(rect))
            return true;
    for (const QPainterPath& arrow : places.arrows)
        if (arrow.intersects(rect))
            return true;
    for (const QRectF& label : places.labels)
        if (label.intersects(rect))
            return true;
    return places.startArrow.intersects(rect) || places.startWord.intersects(rect);
}

void TGraph::Redraw() {
    DrawScene();
    if (OnRedrawn)
        OnRedrawn();
}

// Drawn anew at every size: the states spread over the room there is.
bool TGraph::DrawnOnPaperAt(const QSize& size) const {
    return static_cast<const TGraph&>(*PaperCopy(size)).drawsChain_;
}

bool TGraph::DrawnOnPaperAt(const QSize& size, double paperWidth) const {
    return static_cast<const TGraph&>(*PaperCopy(size, LeastLetterPixels(size, paperWidth)))
        .drawsChain_;
}

void TGraph::DrawScene() {
    scene()->clear();
    drawsChain_ = false;
    const QRectF whole(QPointF(), QSizeF(viewport()->size()));
    setSceneRect(whole);
    const QPalette& colours = palette();
    setBackgroundBrush(colours.color(QPalette::Base));
    const QColor ink = colours.color(QPalette::Text);
    QRectF area = whole.adjusted(4, 4, -4, -4);
    if (isWindow() && !Title().empty()) {
        QFont titleFont = Legible(PictureFont(font()));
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

    // Where the room is small, smaller letters may leave the room a legible drawing needs,
    // and then rounded labels, in either size: a label of twelve digits is as wide as a state's
    // whole row of arrows. Never smaller than MinimumPixelSize (or MinimumPointSize).
    const bool canRound = std::any_of(arrows_.begin(), arrows_.end(), [](const TGraphArrow& arrow) {
        return !arrow.roundedLabel.empty();
    });
    const auto placeIn = [this, canRound](const QRectF& room, QFont& letters) {
        const QFont normal = Legible(PictureFont(font()));
        QFont smaller = normal;
        if (smaller.pixelSize() > 0)
            smaller.setPixelSize(std::max(MinimumPixelSize, smaller.pixelSize() * 4 / 5));
        else
            smaller.setPointSizeF(std::max(MinimumPointSize, smaller.pointSizeF() * 0.8));
        smaller = Legible(smaller);
        std::optional<GraphPlaces> first;
        for (const bool rounded : {false, true}) {
            if (rounded && !canRound)
                break;
            for (const QFont& tried : {normal, smaller}) {
                GraphPlaces places = Place(tried, room, rounded);
                if (places.legible || !first) {
                    letters = tried;
                    roundedLabels_ = rounded;
                    if (places.legible)
                        return places;
                    first = std::move(places);
                }
            }
        }
        return *first;
    };
    QFont letters;
    GraphPlaces places = placeIn(area, letters);
    // A control over the page's corner: the drawing moves up out of its way where it would
    // reach under it.
    // The shares' numbers go beside their circles, wherever there is room.
    double around = 0;
    if (!shares_.empty()) {
        QFont bold = letters;
        bold.setBold(true);
        const QFontMetricsF metrics(bold);
        for (const std::string& number : shareNumbers_)
            around = std::max(around, metrics.size(0, QString::fromStdString(number)).width() +
                                          Padding.width() + 2);
    }
    if (!isWindow() && !keepClear_.isEmpty() && Reaches(places, keepClear_, around)) {
        QRectF above = area;
        above.setBottom(std::min(area.bottom(), keepClear_.top() - 2));
        area = above;
        places = placeIn(area, letters);
    }
    // Labels over one another or off the edge would be read wrong: rather say so, on the page,
    // in the enlarged copy and in a saved picture alike.
    const std::string& cramped = isWindow() ? crampedCopyMessage_ : crampedMessage_;
    if (!places.legible && !cramped.empty()) {
        AddMessage(cramped, area);
        return;
    }

    drawsChain_ = true;
    // The highlighted arrows are drawn last, over the others they cross.
    const QPen line(ink, GraphLineWidth);
    const QColor marked = colours.color(QPalette::Highlight);
    const QColor onMarked = colours.color(QPalette::HighlightedText);
    const auto addArrow = [&](size_t i, const QColor& colour, double width) {
        scene()->addPath(places.arrows[i], QPen(colour, width));
        scene()->addPolygon(places.heads[i], QPen(colour, 1), colour);
    };
    for (size_t i = 0; i < places.arrows.size(); ++i)
        if (arrows_[i].from != arrowsFrom_)
            addArrow(i, ink, GraphLineWidth);
    for (size_t i = 0; i < places.arrows.size(); ++i) {
        if (arrows_[i].from == arrowsFrom_ &&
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
        AddText(QString::fromStdString(LabelOf(arrows_[i])), letters, places.labels[i].center(),
                true, ink);
    AddShares(places, letters);
}

void TGraph::SetStateShares(const std::vector<double>& shares,
                            const std::vector<std::string>& numbers) {
    shares_ = shares;
    shareNumbers_ = numbers;
    Redraw();
    Changed(!states_.empty());
}

void TGraph::ClearStateShares() {
    if (shares_.empty() && shareNumbers_.empty())
        return;
    shares_.clear();
    shareNumbers_.clear();
    Redraw();
    Changed(!states_.empty());
}

namespace {

// How much of the highlight colour a share's fill takes, over the background: light enough
// under black letters, dark enough under light ones, and apart from the background in both.
constexpr double ShareTint = 0.5;

QColor Mixed(const QColor& under, const QColor& over, double share) {
    return QColor::fromRgbF(
        static_cast<float>(under.redF() * (1 - share) + over.redF() * share),
        static_cast<float>(under.greenF() * (1 - share) + over.greenF() * share),
        static_cast<float>(under.blueF() * (1 - share) + over.blueF() * share));
}

// The height from the bottom of a circle of radius 1 (from 0 to 2) below which lies that share
// of its area.
double HeightHolding(double share) {
    const auto areaBelow = [](double height) { // as a share of the whole circle
        const double d = 1 - height;
        return (std::acos(d) - d * std::sqrt(std::max(0.0, 1 - d * d))) / std::numbers::pi;
    };
    double low = 0, high = 2;
    for (int i = 0; i < 50; ++i) {
        const double middle = (low + high) / 2;
        (areaBelow(middle) < share ? low : high) = middle;
    }
    return (low + high) / 2;
}

} // namespace

// Each fill goes into its circle as a child of it, so that it covers the circle's background
// but stays under the state's name and an ending state's second circle, drawn after.
void TGraph::AddShares(const GraphPlaces& places, const QFont& letters) {
    if (shares_.size() != states_.size() || shareNumbers_.size() != states_.size())
        return;
    const QPalette& colours = palette();
    const QColor fill =
        Mixed(colours.color(QPalette::Base), colours.color(QPalette::Highlight), ShareTint);
    const double radius = places.radius;
    const double inside = radius - GraphLineWidth / 2;
    std::vector<QGraphicsEllipseItem*> circles(states_.size(), nullptr);
    for (QGraphicsItem* item : scene()->items()) {
        auto* circle = qgraphicsitem_cast<QGraphicsEllipseItem*>(item);
        if (circle == nullptr || std::abs(circle->rect().width() / 2 - radius) > 1e-6)
            continue;
        for (size_t state = 0; state < states_.size(); ++state)
            if (QLineF(circle->rect().center(), places.centres[state]).length() < 1e-6)
                circles[state] = circle;
    }

    // In bold, so that a state's number is not read for an arrow's probability; with a patch
    // of the background under it, as the arrows' labels.
    QFont bold = letters;
    bold.setBold(true);
    const QFontMetricsF metrics(bold);
    std::vector<QSizeF> sizes;
    for (const std::string& number : shareNumbers_)
        sizes.push_back(metrics.size(0, QString::fromStdString(number)) + Padding);
    const std::vector<QRectF> numbers = PlaceStateNumbers(places, sizes, sceneRect());

    for (size_t state = 0; state < states_.size(); ++state) {
        const QPointF centre = places.centres[state];
        const double share = std::clamp(shares_[state], 0.0, 1.0);
        if (share > 0 && circles[state] != nullptr) {
            const double top = centre.y() + inside - inside * HeightHolding(share);
            QPainterPath disc;
            disc.addEllipse(centre, inside, inside);
            QPainterPath below;
            below.addRect(QRectF(QPointF(centre.x() - inside, top),
                                 QPointF(centre.x() + inside, centre.y() + inside)));
            auto* filled = new QGraphicsPathItem(disc.intersected(below), circles[state]);
            filled->setPen(Qt::NoPen);
            filled->setBrush(fill);
        }

        // Left out where it finds no place clear of the drawing: the table beside the graph
        // and the line below it hold it.
        if (!numbers[state].isEmpty())
            AddText(QString::fromStdString(shareNumbers_[state]), bold, numbers[state].center(),
                    true, palette().color(QPalette::Text));
    }
}
