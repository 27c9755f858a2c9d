#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <vector>

// What a drawing of a directed graph needs to know: how many states, the arrows between them
// (an arrow from a state to itself is a loop), and how large each arrow's label is.
struct GraphShape {
    int states = 0;
    struct Arrow {
        int from, to;
        QSizeF label;
    };
    std::vector<Arrow> arrows;
    // The words at the tail of the arrow that marks state 0 as where walks start.
    QSizeF startWord;
};

// The width of the arrows' lines, which their labels keep clear of.
constexpr double GraphLineWidth = 1.5;
// How much nearer its own arrow a label stands than any other arrow, at least: from its edge
// and from its middle alike, so that it is never read for another, as at a crossing.
constexpr double LabelMargin = 6;
// The smallest circle of a state, whatever its name's size.
constexpr double MinimumStateRadius = 12;

// Where everything is drawn: the states on an ellipse, state 0 at its left end and the rest
// clockwise in the order whose straight lines cross fewest times (the states' own order
// where it crosses no more), the ellipse as large as the area holds with what is drawn around
// it; an arrow bowed where the way back is drawn too, or where a straight line would run
// through another state; each label beside its arrow where it covers no state, no other arrow
// and no other label, and is nearer its own arrow than any other by LabelMargin, if there is
// such a place, else where it covers fewest.
struct GraphPlaces {
    // What Legible says of these places in the area they were placed in.
    bool legible = false;
    double radius = 0; // of every state's circle
    std::vector<QPointF> centres;
    std::vector<QPainterPath> arrows; // from circle to circle, in GraphShape's order
    std::vector<QPolygonF> heads;
    std::vector<QRectF> labels;
    QPainterPath startArrow;
    QPolygonF startHead;
    QRectF startWord;
    // What the placing found, for Legible: whether each label (in GraphShape's order) found a
    // place that covers nothing and is nearest its own arrow, and whether each arrow passes
    // clear of every state but its two ends.
    std::vector<bool> labelsClear;
    std::vector<bool> arrowsClear;
};

// Past this many states a graph is not drawn at all: circles, arrows and labels crowd too
// close to read on any page the window has.
constexpr int MostGraphStates = 12;

// The states' circles have room for `stateLabel` inside; a legible graph stays within `area`.
GraphPlaces PlaceGraph(const GraphShape& shape, const QRectF& area, const QSizeF& stateLabel);

// Whether placed states, arrows and labels can be read, and so may be drawn on the window's
// own page. All five must hold:
//   1. every label found a place within `area` clear of states, lines and other labels,
//      nearer its own arrow than any other by LabelMargin;
//   2. no arrow passes through a state other than its ends;
//   3. any two circles stand far enough apart for the arrow heads between them;
//   4. every arrow, its head included, lies within `area`;
//   5. the start word lies within `area`.
bool Legible(const GraphPlaces& places, const QRectF& area);

// Where each state's number goes (a box of `sizes[state]`): beside its circle, nearer it than
// any other, the nearest place below, above, to a side or at a slant, farther out where those
// are taken, that covers no circle, no arrow, no arrowhead, no label, neither the start's arrow
// nor its word, and no number placed before, within `room`. An empty box where there is none:
// the number is better left out than written over a line, where it would be read for a label.
std::vector<QRectF> PlaceStateNumbers(const GraphPlaces& places, const std::vector<QSizeF>& sizes,
                                      const QRectF& room);

// Whether a label comes too near another label or a state's circle to be told apart from it
// (within a few pixels), or touches an arrow drawn as a line `lineWidth` wide.
bool Overlap(const QRectF& label, const QRectF& other);
bool Overlap(const QRectF& label, QPointF centre, double radius);
// (This one takes the whole path, for checking a placing from outside; the placing itself
// measures against the arrows' flattened lines, which is faster.)
bool Overlap(const QRectF& label, const QPainterPath& arrow, double lineWidth);
