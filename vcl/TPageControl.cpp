#include "TPageControl.h"

#include "TForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QTabBar>

#include <algorithm>

namespace {} // namespace

// The desktop's tabs with less room beside their texts, so that a row of them fits a narrow
// control whole.
class NarrowTabs : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? std::min(size, room) : size;
    }
    // Beside a tab's text, both sides together.
    int room = 0;
};

TPageControl::TPageControl(TForm* owner) : TControl(owner) {
    setFocusPolicy(Qt::TabFocus);
    setDocumentMode(true); // no frame around the pages: the charts keep their pixels
    // Every tab in sight: with room, whole; in a control too narrow even for narrow tabs, in
    // letters condensed as far as still reads well (FitTabs), and past that shortened with
    // "…" (its whole text as its tooltip) rather than pushed out of sight.
    narrow_ = new NarrowTabs;
    narrow_->room = NarrowestRoom;
    narrow_->setParent(tabBar());
    tabBar()->setStyle(narrow_);
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(false);
    connect(this, &QTabWidget::currentChanged, this, [this] { NameForScreenReaders(); });
}

void TPageControl::FitTabs() {
    // The panel's labels condense no further than this either.
    constexpr int MostCondensed = 80;
    // Past that the room beside the texts goes, down to a few pixels that still keep one tab's
    // word apart from the next: the pages narrowed by a long result, at the window's first
    // size, keep whole words on their tabs.
    constexpr int LeastRoom = 4;
    const auto fits = [this] { return tabBar()->sizeHint().width() <= width(); };
    const auto leave = [this](int room) {
        if (narrow_->room == room)
            return;
        narrow_->room = room;
        // Qt measures its tabs again on a change of font or style; this changes the style's
        // answers only.
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(tabBar(), &change);
    };
    leave(NarrowestRoom);
    QFont letters = font();
    for (int stretch = 100; stretch >= MostCondensed; stretch -= 5) {
        letters.setStretch(stretch == 100 ? QFont::AnyStretch : stretch);
        tabBar()->setFont(letters);
        if (fits())
            return;
    }
    for (int room = NarrowestRoom - 2; room >= LeastRoom && !fits(); room -= 2)
        leave(room);
}

void TPageControl::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    FitTabs();
}

void TPageControl::SetAccessibleCaption(const std::string& caption) {
    caption_ = QString::fromStdString(caption);
    NameForScreenReaders();
}

void TPageControl::NameForScreenReaders() {
    const int shown = currentIndex();
    setAccessibleName(shown < 0 ? caption_ : caption_ + ": " + tabText(shown));
}

void TPageControl::AddPage(const std::string& caption, QWidget* content) {
    pages_.push_back({content, QString::fromStdString(caption), true});
    const int page = addTab(content, pages_.back().caption);
    setTabToolTip(page, tabText(page));
    NameForScreenReaders();
}

void TPageControl::SetPageVisible(QWidget* content, bool visible) {
    int place = 0; // among the pages shown
    for (Page& page : pages_) {
        if (page.content == content) {
            if (page.shown == visible)
                return;
            page.shown = visible;
            // The page stays this control's child when its tab goes.
            if (visible)
                setTabToolTip(insertTab(place, content, page.caption), page.caption);
            else
                removeTab(indexOf(content));
            NameForScreenReaders();
            FitTabs();
            return;
        }
        place += page.shown ? 1 : 0;
    }
}
