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

// Where everything is drawn: the states on an ellipse, state 0 at the left and the rest
// clockwise; an arrow bowed where the way back is drawn too, or where a straight line would
// run through another state; each label beside its arrow where it covers no state, no other
// arrow and no other label, and is nearer its own arrow than any other, if there is such a
// place, else where it covers fewest.
struct GraphPlaces {
    // Whether every label found such a place and the states' circles stand apart: else the
    // area is too small for the graph to be read.
    bool legible = false;
    double radius = 0; // of every state's circle
    std::vector<QPointF> centres;
    std::vector<QPainterPath> arrows; // from circle to circle, in GraphShape's order
    std::vector<QPolygonF> heads;
    std::vector<QRectF> labels;
    QPainterPath startArrow;
    QPolygonF startHead;
    QRectF startWord;
};

// The states' circles have room for `stateLabel` inside; a legible graph stays within `area`.
GraphPlaces PlaceGraph(const GraphShape& shape, const QRectF& area, const QSizeF& stateLabel);

// Whether a label comes too near another label or a state's circle to be told apart from it
// (within a few pixels), or touches an arrow drawn as a line `lineWidth` wide.
bool Overlap(const QRectF& label, const QRectF& other);
bool Overlap(const QRectF& label, QPointF centre, double radius);
bool Overlap(const QRectF& label, const QPainterPath& arrow, double lineWidth);
