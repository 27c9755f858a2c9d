#pragma once

#include "GraphLayout.h"
#include "TPicture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

struct TGraphState {
    std::string name;
    bool ending = false; // drawn as a double circle
};

struct TGraphArrow {
    int from, to; // states, counted from 0; the same for a loop
    std::string label;
    // The label rounded, drawn where the whole labels leave the drawing no legible place;
    // empty where rounding would not shorten it.
    std::string roundedLabel;
};

// A directed graph drawn as states in circles and labelled arrows between them (see
// PlaceGraph), the first state marked by an arrow from nowhere as where walks start.
class TGraph : public TPicture {
public:
    explicit TGraph(TForm* owner);

    // `startWord` is written at the tail of the start's arrow; a screen reader hears
    // `description`.
    void Show(const std::vector<TGraphState>& states, const std::vector<TGraphArrow>& arrows,
              const std::string& startWord, const std::string& description);
    // In place of a drawing, such as why there is none; a screen reader hears it too.
    void ShowMessage(const std::string& message);
    // Shown in place of a drawing too cramped to read at its size (see GraphPlaces::legible),
    // even in smaller letters: `onPage` in the window, `inCopy` in the enlarged copy and in a
    // saved picture. Without them, such a drawing is drawn as well as it goes.
    void SetCrampedMessages(const std::string& onPage, const std::string& inCopy);
    // Each state's circle filled from the bottom, by area, in proportion to its share (from 0
    // to 1) and its number written beside it where it covers nothing drawn (PlaceStateNumbers),
    // else left out: where the experiments
    // of a chain are after some steps. One share and one number for every state shown, else
    // none is drawn; Show and ShowMessage take them away.
    void SetStateShares(const std::vector<double>& shares, const std::vector<std::string>& numbers);
    void ClearStateShares();
    const std::vector<double>& StateShares() const { return shares_; }
    const std::vector<std::string>& StateNumbers() const { return shareNumbers_; }
    // Marks a state, counted from 0, and, unless `arrowsOut` is false (a walk that ended there
    // leaves it no more), the arrows out of it in the desktop's highlight colour, the arrow
    // from `takenFrom` to `takenTo` wider still; -1 for `takenFrom` marks none. Show and
    // ShowMessage clear it. The enlarged copy and a saved picture show it too.
    void Highlight(int state, int takenFrom, int takenTo, bool arrowsOut = true);
    void ClearHighlight();
    // A rectangle of the page, in the picture's own coordinates, that a control covers: the
    // drawing moves up out of it where it would reach into it. Not in the enlarged copy or a
    // saved picture.
    void SetKeepClear(const QRectF& corner);
    // Whether anything drawn now reaches into `rect`, in the picture's own coordinates.
    bool DrawingReaches(const QRectF& rect) const;
    // Whether the chain shown is drawn legibly on paper at `size`, its title included (see
    // RenderOnPage), rather than refused for lack of room.
    bool DrawnOnPaperAt(const QSize& size) const;
    // The same for a drawing scaled into `paperWidth` points on paper, its letters as large
    // as RenderOnPage draws them there.
    bool DrawnOnPaperAt(const QSize& size, double paperWidth) const;
    // Whether the last drawing shows the chain: false for a message in its place.
    bool DrawsChain() const { return drawsChain_; }
    // Told after every drawing anew, for a control placed over the picture.
    std::function<void()> OnRedrawn;
    int HighlightedState() const { return highlighted_; }

protected:
    std::unique_ptr<TPicture> NewCopy() const override;
    void CopyInto(TPicture& copy) const override;
    void Restyle() override;
    void ShowTitle(const QString& title) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit TGraph(QWidget* parent); // with no parent, a copy in a window of its own
    void Redraw();
    void DrawScene();
    // The graph placed in `area` with labels in those letters, rounded where `rounded`.
    GraphPlaces Place(const QFont& letters, const QRectF& area, bool rounded) const;
    const std::string& LabelOf(const TGraphArrow& arrow) const;
    // Adds a text centred on `centre`, over a patch of the background where `onPatch`.
    void AddText(const QString& text, const QFont& letters, QPointF centre, bool onPatch,
                 const QColor& ink);
    // Adds lines of text, centred in `area`.
    void AddMessage(const std::string& message, const QRectF& area);
    // The shares drawn into the circles placed there, their numbers in those letters.
    void AddShares(const GraphPlaces& places, const QFont& letters);

    // `around` is the room a state's share number takes beside its circle.
    static bool Reaches(const GraphPlaces& places, const QRectF& rect, double around);
    QRectF keepClear_;
    std::vector<TGraphState> states_;
    std::vector<TGraphArrow> arrows_;
    std::string startWord_, message_, crampedMessage_, crampedCopyMessage_;
    std::vector<double> shares_;
    std::vector<std::string> shareNumbers_;
    int highlighted_ = -1, arrowsFrom_ = -1, takenFrom_ = -1, takenTo_ = -1;
    bool roundedLabels_ = false; // as last drawn
    bool drawsChain_ = false;
};
