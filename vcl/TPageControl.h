#pragma once

#include "TControl.h"

#include <QTabWidget>

#include <vector>

#include <string>

class TForm;
class NarrowTabs;

// Pages shown one at a time in the same place, chosen by a row of tabs: by mouse, or from
// the keyboard once the tabs have the focus (arrow keys), or by Ctrl+Tab inside the pages.
// Every tab stays in sight: narrower than the desktop draws them, and where even so the
// control is too narrow, their letters condensed down to 80 % and the room beside them
// narrowed, and past that their texts shortened with "…", the whole text as tooltip.
class TPageControl : public TControl<QTabWidget>, public TTabStop {
public:
    explicit TPageControl(TForm* owner);

    // Adds a page showing `content`, which the control then owns.
    void AddPage(const std::string& caption, QWidget* content);
    // Shows or hides a page's tab, keeping the page. A hidden page is taken out of the row of
    // tabs, so that neither the arrow keys nor a screen reader reach it; shown again, it
    // returns to its place.
    void SetPageVisible(QWidget* content, bool visible);
    // What a screen reader calls the pages, followed by the page shown: "Графики: Сходимость".
    void SetAccessibleCaption(const std::string& caption);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void NameForScreenReaders();
    // Condenses the tabs' letters just enough for the row to fit the control's width.
    void FitTabs();
    QString caption_;
    // The room beside each tab's text, narrower than the desktop's until the letters condense.
    static constexpr int NarrowestRoom = 10;
    NarrowTabs* narrow_;
    struct Page {
        QWidget* content;
        QString caption;
        bool shown;
    };
    std::vector<Page> pages_; // in the order added
};
