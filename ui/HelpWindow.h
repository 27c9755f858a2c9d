#pragma once

#include <QColor>
#include <QString>
#include <QTextBlock>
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

    // How far apart two colours are for the eye: 1 for the same, 21 for black and white.
    static double Contrast(const QColor& one, const QColor& other);

    // The heading whose anchor is `anchor`, or an invalid block.
    QTextBlock HeadingOf(const QString& anchor) const;

private:
    // Names each heading by its anchor, fits each picture to the window's width and makes the
    // links readable on the theme's background.
    void PrepareDocument();

    QTextBrowser* browser_;
};
