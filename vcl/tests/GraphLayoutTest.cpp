#include "GraphLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A chain's positive entries as a drawing has them, each labelled as the window writes it.
struct Chain {
    const char* name;
    std::vector<std::vector<const char*>> rows; // "" for a zero entry
};

// The chain the window starts with, as drawn: no arrow leaves its ending state 4.
const Chain DefaultChain = {
    "default",
    {{"0,5", "0,2", "0,3", ""}, {"0,5", "", "0,3", "0,2"}, {"1", "", "", ""}, {"", "", "", ""}}};

// About as large as the window's font writes them: 7 pixels a character.
QSizeF TextSize(const std::string& text) {
    return {7.0 * static_cast<double>(QString::fromStdString(text).size()) + 4, 17};
}

GraphShape ShapeOf(const Chain& chain) {
    GraphShape shape;
    shape.states = static_cast<int>(chain.rows.size());
    for (int from = 0; from < shape.states; ++from)
        for (int to = 0; to < shape.states; ++to)
            if (const std::string label = chain.rows[from][to]; !label.empty())
                shape.arrows.push_back({from, to, TextSize(label)});
    shape.startWord = TextSize("начало");
    return shape;
}

// A walk on 0..n-1 that stays at 0 or moves up, moves either way inside, and ends at n-1.
Chain Walk(int n) {
    Chain chain{"walk", std::vector<std::vector<const char*>>(n, std::vector<const char*>(n, ""))};
    chain.rows[0][0] = "0,5";
    chain.rows[0][1] = "0,5";
    for (int state = 1; state + 1 < n; ++state)
        chain.rows[state][state - 1] = chain.rows[state][state + 1] = "0,5";
    chain.rows[n - 1][n - 1] = "1";
    return chain;
}

// Waiting for n-1 successes in a row: each success moves up, each failure back to the start.
Chain SuccessRuns(int n) {
    Chain chain{"success runs",
                std::vector<std::vector<const char*>>(n, std::vector<const char*>(n, ""))};
    for (int state = 0; state + 1 < n; ++state) {
        chain.rows[state][0] = "0,4";
        chain.rows[state][state + 1] = "0,6";
    }
    chain.rows[n - 1][n - 1] = "1";
    return chain;
}

// A board game's track of seven squares: a die moves the token 1 to 6 squares on, a throw
// past the last square leaves it in place, and the last square ends the game, so that its row
// is not drawn. Labelled as typed, twelve digits, or rounded as the window draws them to fit.
Chain DiceTrack(bool rounded) {
    const char* whole[] = {"",    "0,166666666667", "0,333333333333",
                           "0,5", "0,666666666667", "0,833333333333"};
    const char* short_[] = {"", "≈0,1667", "≈0,3333", "0,5", "≈0,6667", "≈0,8333"};
    const char** labels = rounded ? short_ : whole;
    Chain chain{"dice track",
                std::vector<std::vector<const char*>>(7, std::vector<const char*>(7, ""))};
    for (int square = 0; square < 6; ++square) {
        int stay = 0;
        for (int throwOf = 1; throwOf <= 6; ++throwOf)
            if (square + throwOf <= 6)
                chain.rows[square][square + throwOf] = labels[1];
            else
                ++stay;
        if (stay > 0)
            chain.rows[square][square] = labels[stay];
    }
    return chain;
}

// How close a path comes to a point.
double Nearest(const QPainterPath& path, QPointF point) {
    double nearest = HUGE_VAL;
    for (int i = 0; i <= 200; ++i) {
        const QPointF along = path.pointAtPercent(i / 200.0) - point;
        nearest = std::min(nearest, std::hypot(along.x(), along.y()));
    }
    return nearest;
}

// The points a path is drawn through, `count` along it.
std::vector<QPointF> Along(const QPainterPath& path, int count = 400) {
    std::vector<QPointF> points;
    for (int i = 0; i <= count; ++i)
        points.push_back(path.pointAtPercent(i / static_cast<double>(count)));
    return points;
}

// How close a path comes to a box, from the points it is drawn through.
double Nearest(const QPainterPath& path, const QRectF& box) {
    double nearest = HUGE_VAL;
    for (const QPointF& point : Along(path)) {
        const QPointF inside(std::clamp(point.x(), box.left(), box.right()),
                             std::clamp(point.y(), box.top(), box.bottom()));
        nearest = std::min(nearest, std::hypot(point.x() - inside.x(), point.y() - inside.y()));
    }
    return nearest;
}

// Where two paths cross.
std::vector<QPointF> Crossings(const QPainterPath& one, const QPainterPath& other) {
    std::vector<QPointF> crossings;
    if (!one.boundingRect().intersects(other.boundingRect()))
        return crossings;
    const std::vector<QPointF> a = Along(one, 100), b = Along(other, 100);
    for (size_t i = 0; i + 1 < a.size(); ++i)
        for (size_t j = 0; j + 1 < b.size(); ++j) {
            QPointF at;
            if (QLineF(a[i], a[i + 1]).intersects(QLineF(b[j], b[j + 1]), &at) ==
                QLineF::BoundedIntersection)
                crossings.push_back(at);
        }
    return crossings;
}

// Nothing written is covered or misread: no label touches another label, a state, an arrow,
// or the start's mark, each stands by its own arrow and clearly nearer it than any other, no arrow
// runs through a state between its ends, and everything stays within the area.
void ExpectClean(const GraphShape& shape, const GraphPlaces& places, const QRectF& area) {
    ASSERT_EQ(places.labels.size(), shape.arrows.size());
    for (size_t i = 0; i < places.labels.size(); ++i) {
        const QRectF& label = places.labels[i];
        EXPECT_TRUE(area.contains(label)) << "label " << i;
        for (const QPointF& centre : places.centres)
            EXPECT_FALSE(Overlap(label, centre, places.radius)) << "label " << i;
        EXPECT_FALSE(Overlap(label, places.arrows[i], GraphLineWidth)) << "label " << i;
        for (size_t other = 0; other < places.labels.size(); ++other) {
            if (other == i)
                continue;
            EXPECT_FALSE(Overlap(label, places.labels[other]))
                << "labels " << i << " and " << other;
            EXPECT_FALSE(Overlap(label, places.arrows[other], GraphLineWidth))
                << "label " << i << " on arrow " << other;
        }
        EXPECT_FALSE(Overlap(label, places.startArrow, GraphLineWidth)) << "label " << i;
        EXPECT_FALSE(Overlap(label, places.startWord)) << "label " << i;
        // Read as the label of the arrow nearest it, clearly, and standing by it.
        const double own = Nearest(places.arrows[i], label.center());
        for (size_t other = 0; other < places.arrows.size(); ++other) {
            if (other != i) {
                EXPECT_GE(Nearest(places.arrows[other], label.center()), own + 2)
                    << "label " << i << " about as near arrow " << other;
            }
        }
        EXPECT_TRUE(Overlap(label.adjusted(-16, -16, 16, 16), places.arrows[i], GraphLineWidth))
            << "label " << i << " stands off from its arrow";
        // And from its edge, which the eye reads too: beside a crossing, the other arrow comes
        // as near. (The points along a path miss its nearest by up to a pixel.)
        const double ownFromEdge = Nearest(places.arrows[i], label);
        for (size_t other = 0; other < places.arrows.size(); ++other) {
            if (other == i)
                continue;
            EXPECT_GE(Nearest(places.arrows[other], label), ownFromEdge + 4)
                << "label " << i << " about as near arrow " << other << " from its edge";
            for (const QPointF& crossing : Crossings(places.arrows[i], places.arrows[other])) {
                EXPECT_GE(
                    std::hypot(
                        std::max({label.left() - crossing.x(), 0.0, crossing.x() - label.right()}),
                        std::max({label.top() - crossing.y(), 0.0, crossing.y() - label.bottom()})),
                    8)
                    << "label " << i << " at the crossing with arrow " << other;
            }
        }
    }
    for (size_t i = 0; i < shape.arrows.size(); ++i) {
        for (int state = 0; state < shape.states; ++state) {
            if (state != shape.arrows[i].from && state != shape.arrows[i].to) {
                EXPECT_GT(Nearest(places.arrows[i], places.centres[state]), places.radius + 1)
                    << "arrow " << i << " through state " << state;
            }
        }
    }
    for (const QPointF& centre : places.centres)
        EXPECT_TRUE(area.contains(centre));
    // By the corners of its bounds: a level line's are empty, and an empty rectangle lies
    // within none.
    for (const QPainterPath& arrow : places.arrows)
        EXPECT_TRUE(area.contains(arrow.boundingRect().topLeft()) &&
                    area.contains(arrow.boundingRect().bottomRight()));
    EXPECT_TRUE(area.contains(places.startWord));
}

} // namespace

// Up to 12 states, a textbook chain is drawn legibly in a picture and on an enlarged window's
// page. On the window's own small page it may not be, but a graph called legible anywhere is
// clean.
TEST(GraphLayout, TextbookChainsAreLegibleWhereThereIsRoom) {
    const std::vector<Chain> chains = {
        DefaultChain,
        {"gambler's ruin",
         {{"", "0,5", "0,5", ""}, {"0,5", "", "", "0,5"}, {"", "", "1", ""}, {"", "", "", "1"}}},
        {"drunkard's walk",
         {{"", "0,5", "0,5", "", ""},
          {"0,5", "", "", "0,5", ""},
          {"0,5", "", "", "", "0,5"},
          {"", "", "", "1", ""},
          {"", "", "", "", "1"}}},
        {"cycle of three",
         {{"", "1", "", ""}, {"", "", "1", ""}, {"0,5", "", "", "0,5"}, {"", "", "", "1"}}},
        {"tiny entry", {{"0,999999999", "1E-9"}, {"", "1"}}},
        {"one state", {{"1"}}},
        Walk(12),
        SuccessRuns(12),
    };
    struct Area {
        QRectF bounds;
        bool roomy;
    };
    // A saved picture, less its title; the chart page of a window enlarged to 1280×800; a
    // middling page; the page of the window at its designed size.
    const Area areas[] = {{QRectF(0, 30, 800, 470), true},
                          {QRectF(0, 0, 930, 470), true},
                          {QRectF(4, 4, 500, 300), false},
                          {QRectF(4, 4, 315, 172), false}};
    for (const Area& area : areas) {
        for (const Chain& chain : chains) {
            SCOPED_TRACE(std::string(chain.name) + " in " + std::to_string(area.bounds.width()));
            const GraphShape shape = ShapeOf(chain);
            const GraphPlaces places = PlaceGraph(shape, area.bounds, TextSize("12"));
            if (area.roomy) {
                EXPECT_TRUE(places.legible);
            }
            if (places.legible)
                ExpectClean(shape, places, area.bounds);
        }
    }
    // Twelve states cannot be told apart on the small page.
    EXPECT_FALSE(PlaceGraph(ShapeOf(Walk(12)), areas[3].bounds, TextSize("12")).legible);
}

// Where arrows cross, each label stands beside its own arrow, clearly nearer it than the one
// crossing it: the default chain's «1» and tennis's «0,6» and «0,4» once sat at crossings.
// Both are drawn, so, on the window's first page, in a saved picture and enlarged.
TEST(GraphLayout, LabelsAtCrossingsAreReadForTheirOwnArrow) {
    const std::vector<Chain> chains = {
        DefaultChain,
        {"tennis from deuce",
         {{"", "0,6", "0,4", "", ""},
          {"0,4", "", "", "0,6", ""},
          {"0,6", "", "", "", "0,4"},
          {"", "", "", "1", ""},
          {"", "", "", "", "1"}}},
        // Every state joined to every other both ways: arrows cross wherever they are put.
        {"complete on five",
         {{"0,2", "0,2", "0,2", "0,2", "0,2"},
          {"0,2", "0,2", "0,2", "0,2", "0,2"},
          {"0,2", "0,2", "0,2", "0,2", "0,2"},
          {"0,2", "0,2", "0,2", "0,2", "0,2"},
          {"", "", "", "", "1"}}},
    };
    const QRectF areas[] = {QRectF(4, 4, 315, 172), QRectF(0, 30, 800, 470),
                            QRectF(0, 0, 1272, 700)};
    for (const QRectF& area : areas) {
        for (const Chain& chain : chains) {
            SCOPED_TRACE(std::string(chain.name) + " in " + std::to_string(area.width()));
            const GraphShape shape = ShapeOf(chain);
            const GraphPlaces places = PlaceGraph(shape, area, TextSize("5"));
            // The complete chain has too many arrows for the first page.
            EXPECT_TRUE(places.legible || (chain.rows.size() == 5 && area.width() < 400 &&
                                           std::string(chain.name) == "complete on five"));
            if (places.legible)
                ExpectClean(shape, places, area);
        }
    }
}

// Each of the verdict's five conditions alone makes a legible placing illegible.
TEST(GraphLayout, LegibleFailsOnEachOfItsConditions) {
    const QRectF area(0, 0, 800, 470);
    const GraphPlaces placed = PlaceGraph(ShapeOf({"default",
                                                   {{"0,5", "0,2", "0,3", ""},
                                                    {"0,5", "", "0,3", "0,2"},
                                                    {"1", "", "", ""},
                                                    {"1", "", "", ""}}}),
                                          area, TextSize("4"));
    ASSERT_TRUE(placed.legible);
    ASSERT_TRUE(Legible(placed, area));
    struct Fault {
        const char* name;
        void (*apply)(GraphPlaces&);
    };
    const Fault faults[] = {
        {"a label without a clear place", [](GraphPlaces& p) { p.labelsClear[2] = false; }},
        {"an arrow through a state", [](GraphPlaces& p) { p.arrowsClear[1] = false; }},
        {"two circles too close",
         [](GraphPlaces& p) { p.centres[1] = p.centres[0] + QPointF(p.radius * 2, 0); }},
        {"an arrow leaving the area", [](GraphPlaces& p) { p.arrows[0].translate(-1000, 0); }},
        {"the start word outside", [](GraphPlaces& p) { p.startWord.moveLeft(-200); }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        GraphPlaces places = placed;
        fault.apply(places);
        EXPECT_FALSE(Legible(places, area));
    }
}

// A board game's track, every square reaching the six ahead and most staying put too: 26
// arrows (the matrix's 27 positive entries but the last square's own), whose chords across a
// ring would cross under their labels. Its states stand in a row, and it is drawn cleanly on
// the page of a window of 1280×800 with its labels rounded, and in a larger picture whole.
TEST(GraphLayout, ABoardGameTrackIsDrawnCleanly) {
    struct Case {
        bool rounded;
        QRectF area;
    };
    // The page of a window of 1280×800; a landscape page of the report, less the title.
    const Case cases[] = {{true, QRectF(0, 0, 930, 470)},
                          {true, QRectF(0, 30, 960, 600)},
                          {false, QRectF(0, 0, 1200, 700)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.width()) + (c.rounded ? " rounded" : " whole"));
        const GraphShape shape = ShapeOf(DiceTrack(c.rounded));
        ASSERT_EQ(shape.arrows.size(), 26u);
        const GraphPlaces places = PlaceGraph(shape, c.area, TextSize("7"));
        EXPECT_TRUE(places.legible);
        if (places.legible)
            ExpectClean(shape, places, c.area);
    }
}
