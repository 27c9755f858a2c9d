#pragma once

#include <QByteArray>
#include <QPainter>
#include <QRectF>

#include <functional>
#include <string>
#include <variant>
#include <vector>

// A report laid out on A4 portrait pages (and a landscape page for a picture that asks) and written
// as a PDF into memory: blocks (a title, headings, paragraphs, tables, pictures) follow one another
// down the pages in the order they were added. All texts are plain text, never markup, in one
// sans-serif family that has Cyrillic (DejaVu Sans where the system has it, else the system's
// sans-serif), 10 pt in the body; the fonts are embedded and the text stays text (selectable,
// searchable).
//
// Page units are points (1/72 inch). The margins are 20 mm on every side; the footer with the
// page's number stands in the bottom margin.
//
// The layout runs twice over the same code, measuring and then painting, so the footer knows
// the count of pages. Nothing is cut at a page's edge: a title, or a paragraph of
// LeastRowsToSplit lines or more, taller than the space left continues on the next page line
// by line, a shorter paragraph moves to the next page whole, a table breaks only between rows and
// repeats its header on each page it continues on, a table of fewer than LeastRowsToSplit
// rows (its header not counted) moves to the next page whole, and a heading or a caption
// moves to the next page with the start of the block after it rather than stand alone at a
// page's foot. A picture moves to the next page whole; but where that would leave a page
// that another follows less than a third full, it is shrunk, keeping its proportions and
// centred, to the room left, down to half its size (a picture drawn into a smaller rectangle
// must keep its letters legible itself: see TPicture::RenderOnPage). The one exception: a
// single table row taller than a whole page is clipped at the page's foot.
// What a PDF says of itself in its properties (a viewer's «Свойства документа»): the title,
// author, subject and creator in its information dictionary, the language (as "ru") in its
// catalog. An empty field is left out. The texts are data: any character, Cyrillic or «(»,
// «)», «\», is written as a PDF text string that holds it as it is.
struct TReportProperties {
    std::string title;
    std::string author;
    std::string subject;
    std::string language; // as "ru"
    std::string creator;
    // Without a date, the same report gives the same bytes: no creation date, and the fonts
    // written in the same order every time (Qt's order follows its hash seed, new each run).
    bool dated = true;
};

class TReportDocument {
public:
    TReportDocument();

    // Large and bold.
    void AddTitle(const std::string& text);
    // A section's heading, kept on one page with the start of the next block.
    void AddHeading(const std::string& text);
    // Wrapped to the page's text width; a line break in `text` starts a new line.
    void AddParagraph(const std::string& text);
    // A paragraph that introduces the block after it (a table's or a picture's caption): its
    // lines stay together, on one page with the start of that block.
    void AddCaption(const std::string& text);
    // A command to be copied into a terminal, a line of `lines` a line and never wrapped: in
    // DejaVu Sans Mono (else the system's fixed-pitch font), 9 pt, where CommandColumns
    // characters fit the page's width, and smaller where a line is longer; set left to right
    // whatever it holds, and without ligatures, so that a copy gives back "fi", not "ﬁ".
    void AddCommand(const std::vector<std::string>& lines);
    static constexpr int CommandColumns = 80;
    // A header row (bold, repeated on every page the table continues on), then `rows`. Each
    // column is as wide as its longest line of text. `rightAligned[i]` aligns column i to the
    // right and makes it a column of numbers: each of its lines stays whole on one line, never
    // wrapped; columns past its end align left and their texts wrap within their cells,
    // between words, and within a word only where it is wider than its cell.
    // Where the columns together are wider than the page, the columns narrower than an even
    // share of the width the others leave keep theirs, and the others shrink in proportion to
    // their widths, none below its longest word (a number: its line); where that still does not
    // fit, every column gives up, in proportion, its width beyond its longest word. Where the
    // longest words and numbers alone are wider than the page, the table is set smaller, by
    // half points from the body's 10 pt down to 7 pt, at the largest size they fit; and where
    // they do not fit even at 7 pt, the columns after the first are split into groups, each a
    // table of its own below the one before, with the first column (the rows' names) and the
    // header: as few groups as 7 pt allows, at the largest size that keeps that few, the
    // columns shared out evenly among them where that fits. Only where the first column and a
    // single other do not fit side by side even so is the table set at 10 pt with its words
    // and numbers broken anywhere to fit.
    // A row shorter than the header leaves its last cells empty.
    void AddTable(const std::vector<std::string>& header,
                  const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& rightAligned = {});
    // What follows starts a new page.
    void AddPageBreak();
    // Drawn as vector graphics by `draw` into a rectangle as wide as the page's text and
    // `heightToWidth` times as high (in points, so a pen 1 wide is 1 pt and a font's point
    // size is its size on paper); painting outside the rectangle is clipped. A picture higher
    // than a whole page is shrunk, keeping its proportions, to the page's height. With
    // `ownLandscapePage`, the picture stands alone on an A4 landscape page, as wide as its
    // text (or as high), centred; what follows goes on a portrait page again.
    void AddPicture(const std::function<void(QPainter&, const QRectF&)>& draw, double heightToWidth,
                    bool ownLandscapePage = false);

    // The PDF. Each page's footer is `pageWords` with "%1" replaced by the page's number and
    // "%2" by the count of pages (as in "стр. %1 из %2"); `properties` are written into its
    // properties.
    QByteArray Pdf(const TReportProperties& properties, const std::string& pageWords) const;
    // The same with only a title and a creator.
    QByteArray Pdf(const std::string& title, const std::string& creator,
                   const std::string& pageWords) const;
    // Tables of fewer rows than this, the header not counted, are never split between pages.
    static constexpr int LeastRowsToSplit = 6;
    // The count of pages Pdf() writes, by the same layout (an empty report has one page).
    int PageCount() const;

    // The A4 page and its text area, in points.
    static QRectF PageRect();
    static QRectF TextRect();
    // An A4 page turned on its side, in points.
    static QRectF LandscapePageRect();
    static QRectF LandscapeTextRect();

private:
    enum class TextKind { Title, Heading, Paragraph, Caption, Command, PageBreak };
    struct Text {
        TextKind kind;
        std::string text;
    };
    struct Table {
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
        std::vector<bool> rightAligned;
    };
    struct Picture {
        std::function<void(QPainter&, const QRectF&)> draw;
        double heightToWidth;
        bool ownLandscapePage = false;
    };
    using Block = std::variant<Text, Table, Picture>;
    std::vector<Block> blocks;

    class Layout;
};
