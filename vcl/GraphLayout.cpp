#include "GraphLayout.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>

namespace {

constexpr double LineWidth = GraphLineWidth;
constexpr double HeadLength = 9;
constexpr double HeadWidth = 7;
// Between a label and what it must not touch, so that the eye tells them apart.
constexpr double Clearance = 3;
// How far a loop reaches beyond its state's circle, and the start arrow's length.
constexpr double LoopReach = 22;
constexpr double StartLength = 28;

double Length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

QPointF Unit(QPointF v) {
    const double length = Length(v);
    return length > 0 ? v / length : QPointF(1, 0);
}

// Angles of `count` points spaced evenly along an ellipse's perimeter, the first at its left
// end and the rest clockwise on the screen: evenly spaced angles would crowd the states
// together at the ends of a wide ellipse.
std::vector<double> EvenlyAlongEllipse(int count, double rx, double ry) {
    constexpr int Steps = 3600;
    std::vector<double> along(Steps + 1, 0); // the perimeter's length up to each step
    const auto at = [&](int step) {
        const double angle = std::numbers::pi + 2 * std::numbers::pi * step / Steps;
        return QPointF(rx * std::cos(angle), ry * std::sin(angle));
    };
    for (int step = 1; step <= Steps; ++step)
        along[step] = along[step - 1] +
                      std::hypot((at(step) - at(step - 1)).x(), (at(step) - at(step - 1)).y());
    std::vector<double> angles;
    for (int point = 0; point < count; ++point) {
        const double wanted = along[Steps] * point / count;
        const auto step = std::lower_bound(along.begin(), along.end(), wanted) - along.begin();
        angles.push_back(std::numbers::pi +
                         2 * std::numbers::pi * static_cast<double>(step) / Steps);
    }
    return angles;
}

// A quarter turn clockwise on the screen, whose y axis points down: the right-hand side of a
// walk along v.
QPointF Right(QPointF v) {
    return {-v.y(), v.x()};
}

QPointF Turned(QPointF v, double degrees) {
    const double angle = degrees * std::numbers::pi / 180;
    return {v.x() * std::cos(angle) - v.y() * std::sin(angle),
            v.x() * std::sin(angle) + v.y() * std::cos(angle)};
}

// An arrowhead with its tip at `tip`, pointing along `direction`.
QPolygonF Head(QPointF tip, QPointF direction) {
    const QPointF base = tip - Unit(direction) * HeadLength;
    const QPointF side = Right(Unit(direction)) * (HeadWidth / 2);
    return QPolygonF({tip, base + side, base - side});
}

// How far a label reaches from its centre in a direction: half its extent along it.
double Reach(const QSizeF& label, QPointF direction) {
    const QPointF unit = Unit(direction);
    return std::abs(unit.x()) * label.width() / 2 + std::abs(unit.y()) * label.height() / 2;
}

QRectF Centred(QPointF centre, const QSizeF& size) {
    return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

struct Drawn {
    QPainterPath path;
    QPolygonF head;
    bool loop = false;
    bool bowOutward = true; // the side its label tries first
};

// From circle a to circle b, bowed by `bow` to the right of the way from a to b.
Drawn Bowed(QPointF a, QPointF b, double bow, double radius) {
    const QPointF control = (a + b) / 2 + Right(Unit(b - a)) * (2 * bow);
    const QPointF start = a + Unit(control - a) * radius;
    const QPointF end = b + Unit(control - b) * radius;
    Drawn drawn;
    drawn.path.moveTo(start);
    drawn.path.quadTo(control, end);
    drawn.head = Head(end, end - control);
    drawn.bowOutward = bow >= 0;
    return drawn;
}

// The points a path is drawn through, its curves flattened into short straight pieces.
QPolygonF Flattened(const QPainterPath& path) {
    const QList<QPolygonF> pieces = path.toSubpathPolygons();
    return pieces.isEmpty() ? QPolygonF() : pieces.front();
}

// How close a line through `points` comes to a point.
double Nearest(const QPolygonF& points, QPointF point) {
    double nearest = HUGE_VAL;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF from = points[i];
        const QPointF to = i + 1 < points.size() ? points[i + 1] : from;
        const QPointF piece = to - from;
        const double squared = QPointF::dotProduct(piece, piece);
        const double t =
            squared > 0 ? std::clamp(QPointF::dotProduct(point - from, piece) / squared, 0.0, 1.0)
                        : 0.0;
        const QPointF apart = from + t * piece - point;
        nearest = std::min(nearest, QPointF::dotProduct(apart, apart));
    }
    return std::sqrt(nearest);
}

// Whether a line through `points` enters a box.
bool Crosses(const QPolygonF& points, const QRectF& box) {
    // Widened, as a level or upright line's bounds are empty, and an empty rectangle meets none.
    if (!points.boundingRect().adjusted(-1, -1, 1, 1).intersects(box))
        return false;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (box.contains(points[i]))
            return true;
        if (i + 1 == points.size())
            break;
        const QLineF piece(points[i], points[i + 1]);
        for (const QLineF& edge : edges)
            if (piece.intersects(edge, nullptr) == QLineF::BoundedIntersection)
                return true;
    }
    return false;
}

// How close a line through `points` comes to a box: 0 where it enters it.
double Nearest(const QPolygonF& points, const QRectF& box) {
    if (Crosses(points, box))
        return 0;
    double nearest = HUGE_VAL;
    for (const QPointF& corner :
         {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()})
        nearest = std::min(nearest, Nearest(points, corner));
    for (const QPointF& point : points) {
        const QPointF inside(std::clamp(point.x(), box.left(), box.right()),
                             std::clamp(point.y(), box.top(), box.bottom()));
        nearest = std::min(nearest, Length(point - inside));
    }
    return nearest;
}

// A loop on the state at `centre`, leaving and entering it around `outward`.
Drawn Loop(QPointF centre, QPointF outward, double radius) {
    const double reach = radius + LoopReach * 1.5;
    Drawn drawn;
    const QPointF start = centre + Turned(outward, -30) * radius;
    const QPointF end = centre + Turned(outward, 30) * radius;
    const QPointF towardsEnd = centre + Turned(outward, 42) * reach;
    drawn.path.moveTo(start);
    drawn.path.cubicTo(centre + Turned(outward, -42) * reach, towardsEnd, end);
    drawn.head = Head(end, end - towardsEnd);
    drawn.loop = true;
    return drawn;
}

// How near a label may come to what it must keep clear of: how far from a line's middle;
// how much nearer its own arrow must be than any other, measured from the label's edge; and
// how far from its own line it may stand, beyond which the eye does not join them.
struct Slack {
    double fromLines, ownNearerBy, fromOwnLine;
};
// Where a label is sought: clear of lines by the clearance, its own arrow clearly the nearest.
constexpr Slack Sought{LineWidth / 2 + Clearance, 2 * LabelMargin, 12};
// What a label must not do where it is read at all: touch a line, stand about as near another
// arrow as its own (at a crossing, say), or stand off from its own.
constexpr Slack Readable{LineWidth / 2, LabelMargin, 24};

// What a label must keep clear of, each arrow flattened once.
struct Obstacles {
    const GraphPlaces& places;
    QRectF area;
    std::vector<QPolygonF> along; // each arrow, flattened
    std::vector<QPainterPath> heads;
    QPolygonF start;
    std::vector<QRectF> labels;

    // How many things a label at that place would cover, counted only up to `enough`: the
    // cheap ones first, since most places of a crowded drawing are given up early.
    int Collisions(const QRectF& label, size_t own, int enough, const Slack& slack) const {
        int collisions = area.contains(label) ? 0 : 1;
        for (const QPointF& centre : places.centres)
            collisions += Overlap(label, centre, places.radius);
        for (const QRectF& other : labels)
            collisions += Overlap(label, other);
        const double apart = slack.fromLines;
        const QRectF kept = label.adjusted(-apart, -apart, apart, apart);
        // Its own arrow it may come near, as it is put beside it, but never touch.
        const double half = LineWidth / 2;
        const QRectF touching = label.adjusted(-half, -half, half, half);
        collisions += Overlap(label, places.startWord) + Crosses(start, kept);
        for (size_t i = 0; i < along.size() && collisions < enough; ++i)
            if (Crosses(along[i], i == own ? touching : kept) || heads[i].intersects(label))
                ++collisions;
        if (collisions >= enough)
            return collisions;
        const double reach = slack.fromOwnLine;
        collisions += !Crosses(along[own], label.adjusted(-reach, -reach, reach, reach));
        return collisions + !NearestIsOwn(label, own, slack.ownNearerBy);
    }

    // Whether the arrow nearest a label is its own, by at least `by` from the label's edge
    // and from its middle: else the eye would give it to another, as at a crossing.
    bool NearestIsOwn(const QRectF& label, size_t own, double by) const {
        const double ownFromEdge = Nearest(along[own], label);
        const double ownFromMiddle = Nearest(along[own], label.center());
        for (size_t arrow = 0; arrow < along.size(); ++arrow)
            if (arrow != own && (Nearest(along[arrow], label) < ownFromEdge + by ||
                                 Nearest(along[arrow], label.center()) < ownFromMiddle + by))
                return false;
        return true;
    }
};

// Places where a label may go, the likeliest first: beside its arrow, never on its line.
std::vector<QRectF> LabelCandidates(const Drawn& drawn, QPointF stateCentre, QPointF outward,
                                    double radius, const QSizeF& size) {
    std::vector<QRectF> candidates;
    if (drawn.loop) {
        for (const double turn : {0.0, -35.0, 35.0, -70.0, 70.0, -105.0, 105.0}) {
            const QPointF direction = Turned(outward, turn);
            const double distance = radius + LoopReach + Clearance + Reach(size, direction);
            candidates.push_back(Centred(stateCentre + direction * distance, size));
        }
        return candidates;
    }
    for (const double t : {0.5, 0.4, 0.6, 0.3, 0.7, 0.22, 0.78, 0.15, 0.85}) {
        const QPointF at = drawn.path.pointAtPercent(t);
        const QPointF along = drawn.path.pointAtPercent(std::min(1.0, t + 0.02)) -
                              drawn.path.pointAtPercent(std::max(0.0, t - 0.02));
        const QPointF side = Right(Unit(along)) * (drawn.bowOutward ? 1 : -1);
        const double apart = Reach(size, side) + LineWidth / 2 + Clearance;
        for (const double sign : {1.0, -1.0})
            candidates.push_back(Centred(at + side * (sign * apart), size));
    }
    // Then farther out on the bow's side, where a crowd of arrows leaves room.
    for (const double t : {0.5, 0.35, 0.65}) {
        const QPointF at = drawn.path.pointAtPercent(t);
        const QPointF along =
            drawn.path.pointAtPercent(t + 0.02) - drawn.path.pointAtPercent(t - 0.02);
        const QPointF side = Right(Unit(along)) * (drawn.bowOutward ? 1 : -1);
        for (const double times : {2.0, -2.0, 3.0, -3.0})
            candidates.push_back(
                Centred(at + side * (times * (Reach(size, side) + Clearance)), size));
    }
    return candidates;
}

} // namespace

bool Overlap(const QRectF& label, const QRectF& other) {
    return label.adjusted(-Clearance, -Clearance, Clearance, Clearance).intersects(other);
}

bool Overlap(const QRectF& label, const QPainterPath& arrow, double lineWidth) {
    QPainterPathStroker stroker;
    stroker.setWidth(lineWidth);
    return stroker.createStroke(arrow).intersects(label);
}

bool Overlap(const QRectF& label, QPointF centre, double radius) {
    const QPointF nearest(std::clamp(centre.x(), label.left(), label.right()),
                          std::clamp(centre.y(), label.top(), label.bottom()));
    return Length(nearest - centre) < radius + Clearance;
}

namespace {

// Which place on the ellipse each state takes, counted clockwise from the left end: state 0
// the first, the rest in the order whose straight lines between states cross fewest times,
// then join nearest neighbours; among orders as good, the states' own. A crossing is where two
// labels crowd and the eye loses an arrow, and the states' own order would cross the default
// chain's and the gambler's ruin's arrows where another crosses none.
std::vector<int> Slots(const GraphShape& shape) {
    const int n = shape.states;
    std::vector<std::pair<int, int>> joined;
    for (const GraphShape::Arrow& arrow : shape.arrows) {
        const std::pair<int, int> pair(std::min(arrow.from, arrow.to),
                                       std::max(arrow.from, arrow.to));
        if (pair.first != pair.second &&
            std::find(joined.begin(), joined.end(), pair) == joined.end())
            joined.push_back(pair);
    }
    // Crossings first, then how far apart joined states stand around the ellipse.
    const auto cost = [&](const std::vector<int>& slot) {
        long crossings = 0, apart = 0;
        for (size_t i = 0; i < joined.size(); ++i) {
            const int a = std::min(slot[joined[i].first], slot[joined[i].second]);
            const int b = std::max(slot[joined[i].first], slot[joined[i].second]);
            apart += std::min(b - a, n - (b - a));
            for (size_t j = i + 1; j < joined.size(); ++j) {
                const int c = slot[joined[j].first], d = slot[joined[j].second];
                if (c == a || c == b || d == a || d == b)
                    continue;
                crossings += ((a < c && c < b) != (a < d && d < b));
            }
        }
        return crossings * n * n + apart;
    };
    std::vector<int> best(n);
    for (int state = 0; state < n; ++state)
        best[state] = state;
    long bestCost = cost(best);
    if (n <= 7) { // every order, at most 720
        std::vector<int> slot = best;
        while (std::next_permutation(slot.begin() + 1, slot.end()))
            if (const long c = cost(slot); c < bestCost) {
                best = slot;
                bestCost = c;
            }
        return best;
    }
    // Else the best swap of two states' places as long as one helps.
    for (bool better = true; better;) {
        better = false;
        std::vector<int> bestSwap = best;
        for (int a = 1; a < n; ++a)
            for (int b = a + 1; b < n; ++b) {
                std::vector<int> slot = best;
                std::swap(slot[a], slot[b]);
                if (const long c = cost(slot); c < bestCost) {
                    bestSwap = slot;
                    bestCost = c;
                    better = true;
                }
            }
        best = bestSwap;
    }
    return best;
}

// Each label where it covers nothing (see Obstacles), else where it covers least; then the
// verdict. `outward(state)` is where a loop on that state points.
void PlaceLabels(const GraphShape& shape, const std::vector<Drawn>& drawn, const QRectF& area,
                 const std::function<QPointF(int)>& outward, GraphPlaces& places) {
    Obstacles obstacles{places, area, {}, {}, Flattened(places.startArrow), {}};
    for (size_t i = 0; i < places.arrows.size(); ++i) {
        obstacles.along.push_back(Flattened(places.arrows[i]));
        obstacles.heads.emplace_back();
        obstacles.heads.back().addPolygon(places.heads[i]);
    }
    for (size_t i = 0; i < shape.arrows.size(); ++i) {
        const GraphShape::Arrow& arrow = shape.arrows[i];
        const std::vector<QRectF> candidates = LabelCandidates(
            drawn[i], places.centres[arrow.from], outward(arrow.from), places.radius, arrow.label);
        // The first place clear by the clearance, else the first that covers least.
        QRectF best;
        int fewest = INT_MAX;
        for (const Slack& slack : {Sought, Readable}) {
            for (const QRectF& candidate : candidates) {
                const int collisions = obstacles.Collisions(candidate, i, fewest, slack);
                if (collisions < fewest) {
                    best = candidate;
                    fewest = collisions;
                }
                if (fewest == 0)
                    break;
            }
            if (fewest == 0)
                break;
            fewest = INT_MAX; // counted anew with less room
        }
        obstacles.labels.push_back(best);
        places.labels.push_back(best);
        places.labelsClear.push_back(fewest == 0);
    }
    places.legible = Legible(places, area);
}

// The ellipse the states stand on.
struct Ellipse {
    QPointF middle;
    double rx, ry;
};

// The graph placed on an ellipse as large as `area` holds with its arrows, loops and start
// word, and with `room` (a part of 1) for the labels of loops and of the outermost arrows;
// never wider than `widest` times its height.
GraphPlaces PlaceWithRoom(const GraphShape& shape, const QRectF& area, const QSizeF& stateLabel,
                          double room, double widest) {
    const double radius =
        std::max(MinimumStateRadius, std::hypot(stateLabel.width(), stateLabel.height()) / 2 + 3);
    QSizeF largestLabel;
    for (const GraphShape::Arrow& arrow : shape.arrows)
        largestLabel = largestLabel.expandedTo(arrow.label);
    const std::vector<int> slotOf = Slots(shape);

    const auto hasArrow = [&](int from, int to) {
        return std::any_of(
            shape.arrows.begin(), shape.arrows.end(),
            [&](const GraphShape::Arrow& a) { return a.from == from && a.to == to; });
    };
    // Everything but the labels, on one ellipse.
    std::vector<Drawn> drawn;
    const auto placeOn = [&](const Ellipse& ellipse) {
        GraphPlaces places;
        places.radius = radius;
        const std::vector<double> angles = EvenlyAlongEllipse(shape.states, ellipse.rx, ellipse.ry);
        for (int state = 0; state < shape.states; ++state) {
            const double angle = angles[slotOf[state]];
            places.centres.push_back(shape.states == 1
                                         ? ellipse.middle
                                         : ellipse.middle + QPointF(ellipse.rx * std::cos(angle),
                                                                    ellipse.ry * std::sin(angle)));
        }
        const auto outward = [&](int state) {
            const QPointF from = places.centres[state] - ellipse.middle;
            return Length(from) > 0 ? Unit(from) : QPointF(0, -1);
        };
        const auto clearOfStates = [&](const Drawn& arrow, int from, int to) {
            const QPolygonF points = Flattened(arrow.path);
            for (int state = 0; state < shape.states; ++state)
                if (state != from && state != to &&
                    Nearest(points, places.centres[state]) < radius + LineWidth + Clearance)
                    return false;
            return true;
        };
        drawn.clear();
        for (const GraphShape::Arrow& arrow : shape.arrows) {
            const QPointF a = places.centres[arrow.from], b = places.centres[arrow.to];
            if (arrow.from == arrow.to) {
                drawn.push_back(Loop(a, outward(arrow.from), radius));
                places.arrowsClear.push_back(true);
                continue;
            }
            // Both ways drawn: each bows to its own right, so the two stay apart.
            const double length = Length(b - a);
            const bool both = hasArrow(arrow.to, arrow.from);
            const double base = both ? std::clamp(0.2 * length, 12.0, 36.0) : 0;
            Drawn chosen = Bowed(a, b, base, radius);
            for (const double more : {0.15, -0.15, 0.3, -0.3, 0.45}) {
                if (clearOfStates(chosen, arrow.from, arrow.to))
                    break;
                if (both && more < 0)
                    continue; // bowed left, it would cross the way back
                chosen = Bowed(a, b, base + more * length, radius);
            }
            places.arrowsClear.push_back(clearOfStates(chosen, arrow.from, arrow.to));
            drawn.push_back(chosen);
        }
        for (const Drawn& arrow : drawn) {
            places.arrows.push_back(arrow.path);
            places.heads.push_back(arrow.head);
        }
        // State 0 marked by an arrow from nowhere, beside its loop's place.
        if (shape.states > 0) {
            const QPointF direction = Turned(outward(0), -60);
            const QPointF tip = places.centres[0] + direction * radius;
            const QPointF tail = tip + direction * StartLength;
            places.startArrow.moveTo(tail);
            places.startArrow.lineTo(tip);
            places.startHead = Head(tip, tip - tail);
            places.startWord =
                Centred(tail + direction * (Reach(shape.startWord, direction) + Clearance),
                        shape.startWord);
        }
        // What must fit in the area: the drawing, a loop's label straight out from it, and
        // room for the labels of the arrows along the edge.
        QRectF extent = places.startWord | places.startArrow.boundingRect();
        for (const QPointF& centre : places.centres)
            extent |= QRectF(centre - QPointF(radius, radius), QSizeF(2, 2) * radius);
        for (size_t i = 0; i < drawn.size(); ++i) {
            extent |= drawn[i].path.boundingRect() | places.heads[i].boundingRect();
            const GraphShape::Arrow& arrow = shape.arrows[i];
            if (drawn[i].loop && room > 0) {
                const QPointF direction = outward(arrow.from);
                extent |= Centred(places.centres[arrow.from] +
                                      direction * (radius + LoopReach + Clearance +
                                                   Reach(arrow.label, direction)),
                                  arrow.label);
            }
        }
        const double aside = room * (Clearance + LineWidth);
        return std::pair(places, extent.adjusted(-room * largestLabel.width() / 2 - aside,
                                                 -room * largestLabel.height() - aside,
                                                 room * largestLabel.width() / 2 + aside,
                                                 room * largestLabel.height() + aside));
    };

    // An ellipse grown or shrunk, and moved, until what it draws meets the area's edges: the
    // states at its ends carry loops, the start's mark or none, so the room each side needs
    // differs.
    Ellipse ellipse{area.center(), std::max(0.0, area.width() / 2 - radius),
                    std::max(0.0, area.height() / 2 - radius)};
    ellipse.rx = std::min(ellipse.rx, widest * ellipse.ry);
    auto [places, extent] = placeOn(ellipse);
    for (int step = 0; step < 6; ++step) {
        const double left = area.left() - extent.left(), right = extent.right() - area.right();
        const double top = area.top() - extent.top(), bottom = extent.bottom() - area.bottom();
        if (std::max({std::abs(left + right), std::abs(top + bottom), std::abs(left - right),
                      std::abs(top - bottom)}) < 1)
            break;
        ellipse.middle += QPointF((left - right) / 2, (top - bottom) / 2);
        ellipse.ry = std::max(0.0, ellipse.ry - (top + bottom) / 2);
        ellipse.rx = std::clamp(ellipse.rx - (left + right) / 2, 0.0, widest * ellipse.ry);
        std::tie(places, extent) = placeOn(ellipse);
    }
    const auto outward = [&](int state) {
        const QPointF from = places.centres[state] - ellipse.middle;
        return Length(from) > 0 ? Unit(from) : QPointF(0, -1);
    };
    PlaceLabels(shape, drawn, area, outward, places);
    return places;
}

// The states in a row, in their own order from state 0 at the left, as the squares of a board
// game's track, each arrow forward an arc over the row and each arrow back, and every loop,
// under it. A longer arc stands higher, so that a longer one passes over a shorter and arcs of
// one length stand side by side; heights grow as the `power` of the count of states spanned,
// below 1 to keep apart the low arcs that cross most. Where the states ahead are reached from
// most of those behind, as a die's throws reach them, a ring's chords would cross in its
// middle under their labels; here they part as they rise.
GraphPlaces PlaceInRow(const GraphShape& shape, const QRectF& area, const QSizeF& stateLabel,
                       double power) {
    const double radius =
        std::max(MinimumStateRadius, std::hypot(stateLabel.width(), stateLabel.height()) / 2 + 3);
    const int n = shape.states;
    QSizeF largestLabel;
    for (const GraphShape::Arrow& arrow : shape.arrows)
        largestLabel = largestLabel.expandedTo(arrow.label);
    const auto over = [](const GraphShape::Arrow& arrow) { return arrow.to > arrow.from; };
    int longestOver = 0, longestUnder = 0;
    bool loops = false;
    for (const GraphShape::Arrow& arrow : shape.arrows) {
        const int span = std::abs(arrow.to - arrow.from);
        loops = loops || span == 0;
        int& longest = over(arrow) ? longestOver : longestUnder;
        longest = std::max(longest, span);
    }
    // Beyond the highest arc of each side its label, beyond a loop its label.
    const double aside = largestLabel.height() + 2 * Clearance + LineWidth;
    const double loopRoom = loops ? radius + LoopReach * 1.2 + aside : 0;
    const double left = area.left() + StartLength + shape.startWord.width() + Clearance + radius;
    const double right = area.right() - radius - LineWidth;
    const double spacing = n > 1 ? (right - left) / (n - 1) : 0;
    const double overRoom = longestOver > 0 ? aside : radius + LineWidth;
    const double underRoom = std::max(loopRoom, longestUnder > 0 ? aside : radius + LineWidth);
    // One height for a state spanned, on both sides, as large as the area holds, and no
    // higher than a half circle.
    const double unit = std::min(spacing, (area.height() - overRoom - underRoom) /
                                              std::max(1, longestOver + longestUnder));
    const double rowY =
        std::max(area.top() + overRoom + longestOver * unit, area.top() + overRoom + radius);

    GraphPlaces places;
    places.radius = radius;
    for (int state = 0; state < n; ++state)
        places.centres.emplace_back(left + spacing * state, rowY);
    std::vector<Drawn> drawn;
    for (const GraphShape::Arrow& arrow : shape.arrows) {
        const QPointF a = places.centres[arrow.from], b = places.centres[arrow.to];
        if (arrow.from == arrow.to) {
            drawn.push_back(Loop(a, QPointF(0, 1), radius));
            places.arrowsClear.push_back(true);
            continue;
        }
        const int span = std::abs(arrow.to - arrow.from);
        // Neighbours joined one way only: straight along the row, the shortest way to read.
        const bool alone =
            span == 1 && !std::any_of(shape.arrows.begin(), shape.arrows.end(),
                                      [&](const GraphShape::Arrow& other) {
                                          return other.from == arrow.to && other.to == arrow.from;
                                      });
        const int longest = over(arrow) ? longestOver : longestUnder;
        const double height =
            alone ? 0 : longest * unit * std::pow(static_cast<double>(span) / longest, power);
        // Bowed to the right of its way, which is down for an arc to the right: an arc forward
        // bows up, one back down, both by a negative bow.
        drawn.push_back(Bowed(a, b, -height, radius));
        drawn.back().bowOutward = true; // its label outside the arc first, the side it rises
        const QPolygonF points = Flattened(drawn.back().path);
        bool clear = true;
        for (int state = 0; state < n; ++state)
            if (state != arrow.from && state != arrow.to &&
                Nearest(points, places.centres[state]) < radius + LineWidth + Clearance)
                clear = false;
        places.arrowsClear.push_back(clear);
    }
    for (const Drawn& arrow : drawn) {
        places.arrows.push_back(arrow.path);
        places.heads.push_back(arrow.head);
    }
    // State 0 marked by an arrow from the left, where the row starts.
    if (n > 0) {
        const QPointF direction(-1, 0);
        const QPointF tip = places.centres[0] + direction * radius;
        const QPointF tail = tip + direction * StartLength;
        places.startArrow.moveTo(tail);
        places.startArrow.lineTo(tip);
        places.startHead = Head(tip, tip - tail);
        places.startWord = Centred(
            tail + direction * (Reach(shape.startWord, direction) + Clearance), shape.startWord);
    }
    PlaceLabels(
        shape, drawn, area, [](int) { return QPointF(0, 1); }, places);
    return places;
}

} // namespace

bool Legible(const GraphPlaces& places, const QRectF& area) {
    const auto allTrue = [](const std::vector<bool>& each) {
        return std::all_of(each.begin(), each.end(), [](bool clear) { return clear; });
    };
    if (!allTrue(places.labelsClear) || !allTrue(places.arrowsClear))
        return false;
    // Room between two circles for the arrows that leave and enter them.
    for (size_t a = 0; a < places.centres.size(); ++a)
        for (size_t b = a + 1; b < places.centres.size(); ++b)
            if (Length(places.centres[a] - places.centres[b]) <
                2 * (places.radius + HeadLength + Clearance))
                return false;
    // A piece of an arrow outside the area would be cut off.
    // (By its corners: a level or upright line's bounds are empty, and hold in no rectangle.)
    const auto holds = [&](const QRectF& bounds) {
        return area.contains(bounds.topLeft()) && area.contains(bounds.bottomRight());
    };
    for (size_t i = 0; i < places.arrows.size(); ++i)
        if (!holds(Flattened(places.arrows[i]).boundingRect()) ||
            !area.contains(places.heads[i].boundingRect()))
            return false;
    return area.contains(places.startWord);
}

// Room for every loop's label and the outer labels first, on an ellipse no wider than 1.6
// times its height (on a wide page, states far apart draw long arrows that cross more of the
// others); where that is not legible, less room, then a wider ellipse for a wide small page;
// then the states in a row, their arcs' heights in a few proportions.
GraphPlaces PlaceGraph(const GraphShape& shape, const QRectF& area, const QSizeF& stateLabel) {
    std::optional<GraphPlaces> first;
    for (const double widest : {1.6, 2.4})
        for (const double room : {1.0, 0.5, 0.0}) {
            GraphPlaces places = PlaceWithRoom(shape, area, stateLabel, room, widest);
            if (places.legible)
                return places;
            if (!first)
                first = std::move(places);
        }
    for (const double power : {0.85, 0.75, 1.0})
        if (GraphPlaces places = PlaceInRow(shape, area, stateLabel, power); places.legible)
            return places;
    return *first;
}

std::vector<QRectF> PlaceStateNumbers(const GraphPlaces& places, const std::vector<QSizeF>& sizes,
                                      const QRectF& room) {
    // Every line as drawn, with room for the eye on either side.
    QPainterPath lines = places.startArrow;
    for (const QPainterPath& arrow : places.arrows)
        lines.addPath(arrow);
    QPainterPathStroker stroker;
    stroker.setWidth(LineWidth + 2 * Clearance);
    QPainterPath drawn = stroker.createStroke(lines);
    drawn.addPolygon(places.startHead);
    for (const QPolygonF& head : places.heads)
        drawn.addPolygon(head);
    drawn.setFillRule(Qt::WindingFill);
    std::vector<QRectF> taken(places.labels.begin(), places.labels.end());
    taken.push_back(places.startWord);

    const double radius = places.radius;
    const auto fromCircle = [&](const QRectF& box, QPointF centre) {
        const QPointF nearest(std::clamp(centre.x(), box.left(), box.right()),
                              std::clamp(centre.y(), box.top(), box.bottom()));
        return Length(nearest - centre) - radius;
    };
    std::vector<QRectF> numbers;
    for (size_t state = 0; state < places.centres.size() && state < sizes.size(); ++state) {
        const QPointF centre = places.centres[state];
        const QSizeF size = sizes[state];
        std::optional<QRectF> found;
        // Below, above, right, left, the four slants, then every 22,5° between; nearest first.
        std::vector<double> angles = {90, 270, 0, 180, 45, 135, 315, 225};
        for (double angle = 22.5; angle < 360; angle += 45)
            angles.push_back(angle);
        for (const double gap : {2.0, 6.0, 12.0, 20.0, 30.0}) {
            for (const double angle : angles) {
                const QPointF direction(std::cos(angle * std::numbers::pi / 180),
                                        std::sin(angle * std::numbers::pi / 180));
                const QRectF box =
                    Centred(centre + direction * (radius + gap + Reach(size, direction)), size);
                if (!room.contains(box) || drawn.intersects(box))
                    continue;
                const double own = fromCircle(box, centre);
                bool clear = true;
                for (size_t other = 0; other < places.centres.size() && clear; ++other)
                    clear = other == state ||
                            (!Overlap(box, places.centres[other], radius) &&
                             fromCircle(box, places.centres[other]) > own + LabelMargin);
                for (const QRectF& other : taken)
                    clear = clear && !Overlap(box, other);
                for (const QRectF& other : numbers)
                    clear = clear && (other.isEmpty() || !Overlap(box, other));
                if (clear) {
                    found = box;
                    break;
                }
            }
            if (found)
                break;
        }
        numbers.push_back(found.value_or(QRectF()));
    }
    return numbers;
}
