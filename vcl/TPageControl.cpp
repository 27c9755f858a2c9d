#include "TPageControl.h"

#include "TForm.h"

#include <QTabBar>
#include <QToolButton>

TPageControl::TPageControl(TForm* owner) : TControl(owner) {
    setFocusPolicy(Qt::TabFocus);
    setDocumentMode(true); // no frame around the pages: the charts keep their pixels
    // Where the tabs outgrow the control, its scroll buttons would be Tab stops between the
    // tabs and the page; the arrow keys already move along the tabs.
    for (QToolButton* scroll : tabBar()->findChildren<QToolButton*>())
        scroll->setFocusPolicy(Qt::NoFocus);
    connect(this, &QTabWidget::currentChanged, this, [this] { NameForScreenReaders(); });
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
    addTab(content, pages_.back().caption);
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
                insertTab(place, content, page.caption);
            else
                removeTab(indexOf(content));
            NameForScreenReaders();
            return;
        }
        place += page.shown ? 1 : 0;
    }
}
