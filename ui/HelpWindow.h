#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The user's guide in a window of its own: the Russian guide of docs/, compiled into the
// program with its pictures, so that it reads alike from the build tree and installed.
// Headings carry the anchors a forge gives them, so the guide's links between sections work
// here as they do there. Tab reaches the links, Enter follows one, Alt+Left goes back,
// Escape closes.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* owner);

    QTextBrowser* Browser() const { return browser_; }

    // Where the guide and its pictures are kept among the program's resources.
    static QString GuideFolder();
    // The anchor a forge gives a heading: lower case, letters, digits, «-» and «_» kept,
    // spaces made «-», everything else dropped.
    static QString HeadingAnchor(const QString& heading);

private:
    // Names each heading by its anchor and fits each picture to the window's width.
    void PrepareDocument();

    QTextBrowser* browser_;
};
