#include "TReportDocument.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;
constexpr double Margin = 20 * PointsPerMm;
// QPdfWriter's device pixels are points at this resolution, so what is measured and drawn
// is in points and a font's point size is its size on paper.
constexpr int Resolution = 72;

constexpr double BodyPoints = 10;
constexpr double TitlePoints = 16;
constexpr double HeadingPoints = 12;
constexpr double FooterPoints = 9;
constexpr double CommandPoints = 9;

constexpr double SpaceAfterTitle = 10;
constexpr double SpaceBeforeHeading = 10;
constexpr double SpaceAfterHeading = 4;
constexpr double SpaceAfterParagraph = 6;
constexpr double SpaceAfterTable = 8;
constexpr double SpaceAfterPicture = 8;

constexpr double CellPaddingX = 4;
constexpr double CellPaddingY = 2;
// A table whose numbers do not fit on their lines is set smaller, in these steps, down to
// this size, before its columns are split into groups.
constexpr double LeastTablePoints = 7;
constexpr double TablePointsStep = 0.5;
// Room a number's line is given beyond its measured width, so that rounding never wraps it.
constexpr double NumberSlack = 0.5;
// No page that another follows is left less full than this share of its text's height for
// want of room for a picture: the picture is shrunk to the room left, down to this scale.
constexpr double LeastFilled = 1.0 / 3;
constexpr double LeastPictureScale = 0.5;

// A DejaVu face, which has Cyrillic and is embeddable; where it is missing the system's own
// font of the kind stands in. Glyphs placed at their design widths: hinting at 72 dpi would
// round every advance to a whole point and space the letters unevenly on paper.
QFont EmbeddableFont(const QString& family, QFontDatabase::SystemFont standIn,
                     QFont::StyleHint hint, double points) {
    QFont font(QFontDatabase::hasFamily(family) ? family
                                                : QFontDatabase::systemFont(standIn).family());
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont ReportFont(double points, bool bold) {
    QFont font = EmbeddableFont(QStringLiteral("DejaVu Sans"), QFontDatabase::GeneralFont,
                                QFont::SansSerif, points);
    font.setBold(bold);
    return font;
}

QFont CommandFont(double points) {
    QFont font = EmbeddableFont(QStringLiteral("DejaVu Sans Mono"), QFontDatabase::FixedFont,
                                QFont::Monospace, points);
    font.setFixedPitch(true);
    // No ligatures and no kerning: a copy gives back each character as typed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

// A text as it is to be shown: plain, its line breaks kept as breaks.
QString Plain(const std::string& text) {
    QString plain = QString::fromStdString(text);
    plain.remove(QLatin1Char('\r'));
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return plain;
}

// `text` in lines no wider than `width`, one under another from y = 0; with `wrap` off, a line
// only where the text breaks it.
std::unique_ptr<QTextLayout> LayOut(const QString& text, const QFont& font, QPaintDevice* device,
                                    double width, Qt::Alignment alignment = Qt::AlignLeft,
                                    bool wrap = true) {
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option(alignment);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    if (!wrap)
        option.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition({0, y});
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

double Height(const QTextLayout& layout) {
    const int count = layout.lineCount();
    if (count == 0)
        return 0;
    const QTextLine last = layout.lineAt(count - 1);
    return last.y() + last.height();
}

double Sum(const std::vector<double>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

// Columns as wide as their texts on one line where they fit in `room`. Otherwise the columns
// narrower than an even share of the room keep their width, and the others shrink in
// proportion, none narrower than its longest word; where even that does not fit, every column
// gives up its room beyond its longest word in proportion, and where the longest words
// themselves do not fit, every column shrinks in proportion to them and words break anywhere.
std::vector<double> FitColumns(const std::vector<double>& natural,
                               const std::vector<double>& narrowest, double room) {
    const double widest = Sum(natural);
    const double least = Sum(narrowest);
    if (widest <= room)
        return natural;
    std::vector<double> widths(natural.size());
    if (least > room) {
        for (std::size_t column = 0; column < widths.size(); ++column)
            widths[column] = narrowest[column] * room / least;
        return widths;
    }
    enum class Fit { Natural, Narrowest, Shrunk };
    std::vector<Fit> fits(natural.size(), Fit::Shrunk);
    for (bool changed = true; changed;) {
        changed = false;
        double left = room;
        double shrinking = 0;
        std::size_t shrunk = 0;
        for (std::size_t column = 0; column < natural.size(); ++column)
            if (fits[column] == Fit::Shrunk) {
                shrinking += natural[column];
                ++shrunk;
            } else {
                left -= widths[column];
            }
        for (std::size_t column = 0; column < natural.size(); ++column) {
            if (fits[column] != Fit::Shrunk)
                continue;
            if (natural[column] <= left / static_cast<double>(shrunk)) {
                fits[column] = Fit::Natural;
                widths[column] = natural[column];
                changed = true;
            } else if (natural[column] * left / shrinking < narrowest[column]) {
                fits[column] = Fit::Narrowest;
                widths[column] = narrowest[column];
                changed = true;
            } else {
                widths[column] = natural[column] * left / shrinking;
            }
            if (changed)
                break;
        }
    }
    if (Sum(widths) <= room * (1 + 1e-9))
        return widths;
    for (std::size_t column = 0; column < widths.size(); ++column)
        widths[column] = narrowest[column] +
                         (natural[column] - narrowest[column]) * (room - least) / (widest - least);
    return widths;
}

} // namespace

// Measures every block once, then places them page by page; run once without a painter to
// count the pages and once with one to paint them, so both runs break pages alike.
class TReportDocument::Layout {
public:
    Layout(const std::vector<Block>& blocks, QPaintDevice* device);

    // Places every block and returns the count of pages. With a painter it paints too,
    // starting each page after the first on `writer` and writing each page's footer.
    int Run(QPainter* painter = nullptr, QPdfWriter* writer = nullptr,
            const QString& pageWords = {}, int pageCount = 0);

private:
    struct MeasuredText {
        TextKind kind;
        std::unique_ptr<QTextLayout> lines;
    };
    struct MeasuredTable {
        std::vector<double> widths;
        std::vector<bool> rightAligned;
        // The header first, then the rows: each cell's lines, and each row's height.
        std::vector<std::vector<std::unique_ptr<QTextLayout>>> cells;
        std::vector<double> heights;
    };
    struct MeasuredPicture {
        const Picture* picture;
        QSizeF size;
    };
    using Measured = std::variant<MeasuredText, MeasuredTable, MeasuredPicture>;

    // A table, or where its columns do not fit the page's width, its groups of columns.
    std::vector<MeasuredTable> MeasureTable(const Table& table) const;
    std::unique_ptr<QTextLayout> LayOutCommand(const std::string& text, double width) const;
    // How much of block `index` must stand on one page with the heading or caption before
    // it, where it starts at `top`.
    double StartHeight(std::size_t index, double top) const;
    // A table short enough to move to the next page whole rather than break.
    static bool KeptWhole(const MeasuredTable& table);
    // A picture's size where it starts at `top` of a page: its own, or, where it would leave
    // the page less than LeastFilled full by moving on, shrunk to the room left down to
    // LeastPictureScale of its size.
    QSizeF PictureSizeAt(const MeasuredPicture& picture, double top) const;

    bool AtTop() const { return y == TextArea().top(); }
    // The page being laid out, and its text area: landscape for a picture of its own.
    QRectF PageArea() const { return landscape ? LandscapePageRect() : PageRect(); }
    QRectF TextArea() const { return PageArea().adjusted(Margin, Margin, -Margin, -Margin); }
    // After a picture on a landscape page of its own, what follows starts a portrait page.
    void BackToPortrait();
    // Where a piece `height` high goes: below the space owed to the block before, or at the top
    // of the next page where it and `keep` below it do not fit in what is left of this one.
    double Reserve(double height, double keep = 0);
    // Where a piece goes right below the last, whether it fits or not.
    double Append(double height);
    void NewPage(bool landscapePage = false);
    void FinishPageArea();

    void PlaceText(const MeasuredText& text, std::size_t index);
    void PlaceTable(const MeasuredTable& table);
    void PlacePicture(const MeasuredPicture& picture);
    void PaintRow(const MeasuredTable& table, std::size_t row, double top);

    QPaintDevice* device;
    std::vector<Measured> measured;
    QFont footerFont;

    QPainter* painter = nullptr;
    QPdfWriter* writer = nullptr;
    QString pageWords;
    int pageCount = 0;
    int page = 1;
    bool landscape = false;
    double y = 0;
    double gap = 0;
};

TReportDocument::Layout::Layout(const std::vector<Block>& blocks, QPaintDevice* device)
    : device(device), footerFont(ReportFont(FooterPoints, false)) {
    const double width = TextArea().width();
    for (const Block& block : blocks) {
        if (const auto* text = std::get_if<Text>(&block)) {
            if (text->kind == TextKind::Command) {
                measured.emplace_back(MeasuredText{text->kind, LayOutCommand(text->text, width)});
                continue;
            }
            const QFont font = text->kind == TextKind::Title     ? ReportFont(TitlePoints, true)
                               : text->kind == TextKind::Heading ? ReportFont(HeadingPoints, true)
                                                                 : ReportFont(BodyPoints, false);
            measured.emplace_back(
                MeasuredText{text->kind, LayOut(Plain(text->text), font, device, width)});
        } else if (const auto* table = std::get_if<Table>(&block)) {
            for (MeasuredTable& group : MeasureTable(*table))
                measured.emplace_back(std::move(group));
        } else {
            const auto& picture = std::get<Picture>(block);
            const QRectF room = picture.ownLandscapePage
                                    ? LandscapePageRect().adjusted(Margin, Margin, -Margin, -Margin)
                                    : TextArea();
            QSizeF size(room.width(), room.width() * picture.heightToWidth);
            if (size.height() > room.height())
                size = QSizeF(room.height() / picture.heightToWidth, room.height());
            measured.emplace_back(MeasuredPicture{&picture, size});
        }
    }
}

std::unique_ptr<QTextLayout> TReportDocument::Layout::LayOutCommand(const std::string& text,
                                                                    double width) const {
    const auto layOut = [&](double points) {
        return LayOut(Plain(text), CommandFont(points), device, width, Qt::AlignLeft, false);
    };
    std::unique_ptr<QTextLayout> lines = layOut(CommandPoints);
    double widest = 0;
    for (int index = 0; index < lines->lineCount(); ++index)
        widest = std::max(widest, lines->lineAt(index).naturalTextWidth());
    // A fixed-pitch font's width grows with its size: one step to the size that fits.
    if (widest > width)
        lines = layOut(CommandPoints * width / widest * 0.99);
    return lines;
}

std::vector<TReportDocument::Layout::MeasuredTable>
TReportDocument::Layout::MeasureTable(const Table& table) const {
    std::size_t columns = table.header.size();
    for (const auto& row : table.rows)
        columns = std::max(columns, row.size());
    std::vector<bool> rightAligned = table.rightAligned;
    rightAligned.resize(columns, false);

    // Every row as wide as the widest, the header first.
    const auto padded = [columns](const std::vector<std::string>& row) {
        std::vector<QString> cells(columns);
        for (std::size_t column = 0; column < row.size(); ++column)
            cells[column] = Plain(row[column]);
        return cells;
    };
    std::vector<std::vector<QString>> texts{padded(table.header)};
    for (const auto& row : table.rows)
        texts.push_back(padded(row));

    // Each column's width on one line, and the least it takes: its longest word's, or a
    // number's whole line, which is never broken.
    struct Widths {
        std::vector<double> natural, narrowest;
    };
    const auto measure = [&](double points) {
        const QFontMetricsF bodyMetrics(ReportFont(points, false), device);
        const QFontMetricsF headerMetrics(ReportFont(points, true), device);
        Widths widths{std::vector<double>(columns, 0), std::vector<double>(columns, 0)};
        for (std::size_t row = 0; row < texts.size(); ++row)
            for (std::size_t column = 0; column < columns; ++column) {
                const QFontMetricsF& metrics = row == 0 ? headerMetrics : bodyMetrics;
                const QString& text = texts[row][column];
                for (const QString& line : text.split(QChar::LineSeparator))
                    widths.natural[column] = std::max(
                        widths.natural[column], metrics.horizontalAdvance(line) + 2 * CellPaddingX);
                if (rightAligned[column])
                    continue;
                static const QRegularExpression space("\\s+");
                for (const QString& word : text.split(space, Qt::SkipEmptyParts))
                    widths.narrowest[column] =
                        std::max(widths.narrowest[column],
                                 metrics.horizontalAdvance(word) + 2 * CellPaddingX);
            }
        for (std::size_t column = 0; column < columns; ++column)
            if (rightAligned[column])
                widths.narrowest[column] = widths.natural[column] += NumberSlack;
        return widths;
    };
    const double room = TextArea().width();
    const auto leastOf = [](const Widths& widths, const std::vector<std::size_t>& group) {
        double least = 0;
        for (std::size_t column : group)
            least += widths.narrowest[column];
        return least;
    };
    // The columns after the first in groups that fit the page beside the first, as many to a
    // group as the widest allows, balanced; none where a single one does not fit.
    const auto groupsAt = [&](const Widths& widths) {
        std::vector<std::vector<std::size_t>> groups;
        if (columns < 2)
            return groups;
        for (std::size_t start = 1; start < columns;) {
            std::vector<std::size_t> group{0};
            while (start < columns) {
                group.push_back(start);
                if (leastOf(widths, group) > room) {
                    group.pop_back();
                    break;
                }
                ++start;
            }
            if (group.size() == 1)
                return std::vector<std::vector<std::size_t>>{};
            groups.push_back(std::move(group));
        }
        // The same count of groups, their columns shared out evenly where that fits too.
        const std::size_t count = groups.size();
        const std::size_t each = (columns - 1 + count - 1) / count;
        std::vector<std::vector<std::size_t>> even;
        for (std::size_t start = 1; start < columns; start += each) {
            std::vector<std::size_t> group{0};
            for (std::size_t column = start; column < std::min(columns, start + each); ++column)
                group.push_back(column);
            if (leastOf(widths, group) > room)
                return groups;
            even.push_back(std::move(group));
        }
        return even;
    };

    std::vector<std::size_t> all(columns);
    std::iota(all.begin(), all.end(), std::size_t{0});
    // The body's size where every column fits; else the largest size down to the floor where
    // they do; else the fewest groups of columns the floor allows, at the largest size that
    // keeps that few; else, as a last resort, the body's size with words broken anywhere.
    double points = BodyPoints;
    std::vector<std::vector<std::size_t>> groups{all};
    bool breakAnywhere = false;
    const auto sizes = [] {
        std::vector<double> sizes;
        for (double size = BodyPoints; size >= LeastTablePoints - 1e-9; size -= TablePointsStep)
            sizes.push_back(size);
        return sizes;
    }();
    const auto fitsWhole = [&](double size) { return leastOf(measure(size), all) <= room; };
    if (!fitsWhole(BodyPoints)) {
        const auto smaller = std::find_if(sizes.begin(), sizes.end(), fitsWhole);
        if (smaller != sizes.end()) {
            points = *smaller;
        } else if (const auto fewest = groupsAt(measure(LeastTablePoints)); !fewest.empty()) {
            points = LeastTablePoints;
            groups = fewest;
            for (double size : sizes) {
                auto tried = groupsAt(measure(size));
                if (!tried.empty() && tried.size() <= fewest.size()) {
                    points = size;
                    groups = std::move(tried);
                    break;
                }
            }
        } else {
            breakAnywhere = true;
        }
    }

    const Widths widths = measure(points);
    const QFont bodyFont = ReportFont(points, false);
    const QFont headerFont = ReportFont(points, true);
    std::vector<MeasuredTable> measuredTables;
    for (const std::vector<std::size_t>& group : groups) {
        MeasuredTable measuredTable;
        std::vector<double> natural, narrowest;
        for (std::size_t column : group) {
            natural.push_back(widths.natural[column]);
            narrowest.push_back(widths.narrowest[column]);
            measuredTable.rightAligned.push_back(rightAligned[column]);
        }
        measuredTable.widths = FitColumns(natural, narrowest, room);
        for (std::size_t row = 0; row < texts.size(); ++row) {
            std::vector<std::unique_ptr<QTextLayout>> cells;
            double height = 0;
            for (std::size_t at = 0; at < group.size(); ++at) {
                const bool number = measuredTable.rightAligned[at];
                cells.push_back(
                    LayOut(texts[row][group[at]], row == 0 ? headerFont : bodyFont, device,
                           std::max(0.0, measuredTable.widths[at] - 2 * CellPaddingX),
                           number ? Qt::AlignRight : Qt::AlignLeft, !number || breakAnywhere));
                height = std::max(height, Height(*cells.back()));
            }
            measuredTable.cells.push_back(std::move(cells));
            measuredTable.heights.push_back(height + 2 * CellPaddingY);
        }
        measuredTables.push_back(std::move(measuredTable));
    }
    return measuredTables;
}

double TReportDocument::Layout::StartHeight(std::size_t index, double top) const {
    if (index >= measured.size())
        return 0;
    if (const auto* text = std::get_if<MeasuredText>(&measured[index])) {
        if (text->kind == TextKind::PageBreak || text->lines->lineCount() == 0)
            return 0;
        const double height = Height(*text->lines);
        if (text->kind == TextKind::Heading)
            return height + SpaceAfterHeading +
                   StartHeight(index + 1, top + height + SpaceAfterHeading);
        if (text->kind == TextKind::Caption)
            return height + SpaceAfterParagraph +
                   StartHeight(index + 1, top + height + SpaceAfterParagraph);
        if (text->kind == TextKind::Paragraph && text->lines->lineCount() < LeastRowsToSplit)
            return height;
        return text->lines->lineAt(0).height();
    }
    if (const auto* table = std::get_if<MeasuredTable>(&measured[index])) {
        if (KeptWhole(*table))
            return Sum(table->heights);
        return table->heights[0] + (table->heights.size() > 1 ? table->heights[1] : 0);
    }
    return PictureSizeAt(std::get<MeasuredPicture>(measured[index]), top).height();
}

bool TReportDocument::Layout::KeptWhole(const MeasuredTable& table) {
    return table.heights.size() - 1 < static_cast<std::size_t>(LeastRowsToSplit);
}

QSizeF TReportDocument::Layout::PictureSizeAt(const MeasuredPicture& picture, double top) const {
    const QSizeF size = picture.size;
    const double room = TextArea().bottom() - top;
    if (picture.picture->ownLandscapePage || size.height() <= room ||
        top - TextArea().top() >= TextArea().height() * LeastFilled ||
        room < size.height() * LeastPictureScale)
        return size;
    // A hair under the room, so that rounding does not push it to the next page after all.
    return size * (room * (1 - 1e-9) / size.height());
}

double TReportDocument::Layout::Reserve(double height, double keep) {
    double before = AtTop() ? 0 : gap;
    if (!AtTop() && y + before + height + keep > TextArea().bottom()) {
        NewPage();
        before = 0;
    }
    const double top = y + before;
    y = top + height;
    gap = 0;
    return top;
}

double TReportDocument::Layout::Append(double height) {
    const double top = y;
    y += height;
    return top;
}

void TReportDocument::Layout::FinishPageArea() {
    if (!painter)
        return;
    QString words = pageWords;
    words.replace(QLatin1String("%1"), QString::number(page));
    words.replace(QLatin1String("%2"), QString::number(pageCount));
    painter->save();
    painter->setClipping(false);
    painter->setFont(footerFont);
    painter->setPen(Qt::black);
    const QRectF page = PageArea();
    const QRectF footer(TextArea().left(), page.bottom() - Margin / 2 - FooterPoints,
                        TextArea().width(), 2 * FooterPoints);
    painter->drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter, words);
    painter->restore();
}

void TReportDocument::Layout::NewPage(bool landscapePage) {
    FinishPageArea();
    landscape = landscapePage;
    if (writer) {
        writer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer->newPage();
    }
    ++page;
    y = TextArea().top();
}

void TReportDocument::Layout::BackToPortrait() {
    if (landscape)
        NewPage(false);
}

void TReportDocument::Layout::PlaceText(const MeasuredText& text, std::size_t index) {
    if (text.kind == TextKind::PageBreak) {
        if (landscape || !AtTop())
            NewPage(false);
        gap = 0;
        return;
    }
    BackToPortrait();
    const QTextLayout& lines = *text.lines;
    // Where the start of the next block goes below this one, if this one stays on the page.
    const auto keep = [&](double after) {
        const double top = (AtTop() ? y : y + gap) + Height(lines) + after;
        return StartHeight(index + 1, top);
    };
    if (text.kind == TextKind::Heading) {
        gap = std::max(gap, SpaceBeforeHeading);
        // A heading's lines stay together, and with the start of what follows.
        const double top = Reserve(Height(lines), keep(SpaceAfterHeading) + SpaceAfterHeading);
        if (painter)
            lines.draw(painter, {TextArea().left(), top});
    } else if (text.kind == TextKind::Caption) {
        // A caption's lines stay together, and with the start of what they introduce.
        const double top = Reserve(Height(lines), keep(SpaceAfterParagraph) + SpaceAfterParagraph);
        if (painter)
            lines.draw(painter, {TextArea().left(), top});
    } else if (text.kind == TextKind::Paragraph && lines.lineCount() < LeastRowsToSplit) {
        // A short paragraph is read at once: two of its lines alone at a page's head say
        // nothing.
        const double top = Reserve(Height(lines));
        if (painter)
            lines.draw(painter, {TextArea().left(), top});
    } else {
        for (int index = 0; index < lines.lineCount(); ++index) {
            const QTextLine line = lines.lineAt(index);
            const double top = Reserve(line.height());
            if (painter)
                line.draw(painter, {TextArea().left(), top - line.y()});
        }
    }
    gap = text.kind == TextKind::Title     ? SpaceAfterTitle
          : text.kind == TextKind::Heading ? SpaceAfterHeading
                                           : SpaceAfterParagraph;
}

void TReportDocument::Layout::PaintRow(const MeasuredTable& table, std::size_t row, double top) {
    if (!painter)
        return;
    painter->save();
    // Only a row taller than a whole page reaches past the text's foot; it is cut there.
    painter->setClipRect(
        QRectF(PageArea().left(), TextArea().top(), PageArea().width(), TextArea().height()));
    const double height = table.heights[row];
    double width = 0;
    for (double columnWidth : table.widths)
        width += columnWidth;
    if (row == 0)
        painter->fillRect(QRectF(TextArea().left(), top, width, height), QColor(0xe8, 0xe8, 0xe8));
    double left = TextArea().left();
    for (std::size_t column = 0; column < table.widths.size(); ++column) {
        table.cells[row][column]->draw(painter, {left + CellPaddingX, top + CellPaddingY});
        left += table.widths[column];
    }
    painter->setPen(QPen(row == 0 ? Qt::black : Qt::gray, row == 0 ? 0.8 : 0.4));
    painter->drawLine(QPointF(TextArea().left(), top + height),
                      QPointF(TextArea().left() + width, top + height));
    painter->restore();
}

void TReportDocument::Layout::PlaceTable(const MeasuredTable& table) {
    BackToPortrait();
    const std::size_t rows = table.heights.size();
    // The header never stands alone: it comes with the first row, and a short table whole.
    const double keep = KeptWhole(table) ? Sum(table.heights) - table.heights[0]
                        : rows > 1       ? table.heights[1]
                                         : 0;
    PaintRow(table, 0, Reserve(table.heights[0], keep));
    for (std::size_t row = 1; row < rows; ++row) {
        // The first row stands under the header wherever the header went, even where it is
        // taller than the page.
        if (row > 1 && y + table.heights[row] > TextArea().bottom()) {
            NewPage();
            PaintRow(table, 0, Append(table.heights[0]));
        }
        PaintRow(table, row, Append(table.heights[row]));
    }
    gap = SpaceAfterTable;
}

void TReportDocument::Layout::PlacePicture(const MeasuredPicture& picture) {
    const bool own = picture.picture->ownLandscapePage;
    if (own)
        NewPage(true);
    else
        BackToPortrait();
    const QSizeF size = PictureSizeAt(picture, AtTop() ? y : y + gap);
    const double top = Reserve(size.height());
    if (painter) {
        // A picture shrunk to the room left stands in the middle of the text's width.
        const double left = own || size.width() < picture.size.width()
                                ? TextArea().center().x() - size.width() / 2
                                : TextArea().left();
        const QRectF area(left, top, size.width(), size.height());
        painter->save();
        painter->setClipRect(area);
        painter->setFont(ReportFont(BodyPoints, false));
        painter->setPen(Qt::black);
        picture.picture->draw(*painter, area);
        painter->restore();
    }
    gap = SpaceAfterPicture;
}

int TReportDocument::Layout::Run(QPainter* runPainter, QPdfWriter* runWriter,
                                 const QString& runPageWords, int runPageCount) {
    painter = runPainter;
    writer = runWriter;
    pageWords = runPageWords;
    pageCount = runPageCount;
    page = 1;
    landscape = false;
    y = TextArea().top();
    gap = 0;
    for (std::size_t index = 0; index < measured.size(); ++index) {
        if (const auto* text = std::get_if<MeasuredText>(&measured[index]))
            PlaceText(*text, index);
        else if (const auto* table = std::get_if<MeasuredTable>(&measured[index]))
            PlaceTable(*table);
        else
            PlacePicture(std::get<MeasuredPicture>(measured[index]));
    }
    FinishPageArea();
    return page;
}

TReportDocument::TReportDocument() = default;

void TReportDocument::AddTitle(const std::string& text) {
    blocks.emplace_back(Text{TextKind::Title, text});
}

void TReportDocument::AddHeading(const std::string& text) {
    blocks.emplace_back(Text{TextKind::Heading, text});
}

void TReportDocument::AddParagraph(const std::string& text) {
    blocks.emplace_back(Text{TextKind::Paragraph, text});
}

void TReportDocument::AddPageBreak() {
    blocks.emplace_back(Text{TextKind::PageBreak, {}});
}

void TReportDocument::AddCaption(const std::string& text) {
    blocks.emplace_back(Text{TextKind::Caption, text});
}

void TReportDocument::AddCommand(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    blocks.emplace_back(Text{TextKind::Command, text});
}

void TReportDocument::AddTable(const std::vector<std::string>& header,
                               const std::vector<std::vector<std::string>>& rows,
                               const std::vector<bool>& rightAligned) {
    blocks.emplace_back(Table{header, rows, rightAligned});
}

void TReportDocument::AddPicture(const std::function<void(QPainter&, const QRectF&)>& draw,
                                 double heightToWidth, bool ownLandscapePage) {
    blocks.emplace_back(Picture{draw, heightToWidth, ownLandscapePage});
}

QRectF TReportDocument::LandscapePageRect() {
    return QPageSize(QPageSize::A4).rect(QPageSize::Point).transposed();
}

QRectF TReportDocument::LandscapeTextRect() {
    return LandscapePageRect().adjusted(Margin, Margin, -Margin, -Margin);
}

QRectF TReportDocument::PageRect() {
    return QPageSize(QPageSize::A4).rect(QPageSize::Point);
}

QRectF TReportDocument::TextRect() {
    return PageRect().adjusted(Margin, Margin, -Margin, -Margin);
}

namespace {

// A PDF device on `buffer` with A4 pages without margins, measured in points.
void SetUp(QPdfWriter& writer) {
    writer.setResolution(Resolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

// `text` as a PDF text string: ASCII between parentheses, its parentheses and backslashes
// escaped; anything else in UTF-16BE after a byte-order mark, in hexadecimal, which no
// character of the text can end early.
QByteArray PdfString(const std::string& text) {
    const QString string = QString::fromStdString(text);
    const bool printable = std::all_of(string.begin(), string.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f;
    });
    if (printable) {
        QByteArray literal = string.toLatin1();
        literal.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        return '(' + literal + ')';
    }
    QByteArray hex = "<FEFF";
    for (const QChar c : string)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// The number after `key` in `dictionary`, as in "/Size 18" or "/Root 2 0 R"; -1 without it.
long long NumberAfter(const QByteArray& dictionary, const char* key) {
    const QRegularExpression pattern(QStringLiteral("%1\\s+(\\d+)").arg(QLatin1String(key)));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(dictionary));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The dictionary of object `number` as `pdf` first writes it, "<<" to its matching ">>".
QByteArray ObjectDictionary(const QByteArray& pdf, long long number) {
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    qsizetype at = pdf.startsWith(head) ? 0 : pdf.indexOf("\n" + head);
    if (at < 0)
        return {};
    const qsizetype open = pdf.indexOf("<<", at);
    if (open < 0)
        return {};
    int depth = 0;
    for (qsizetype i = open; i + 1 < pdf.size(); ++i) {
        if (pdf[i] == '<' && pdf[i + 1] == '<') {
            ++depth;
            ++i;
        } else if (pdf[i] == '>' && pdf[i + 1] == '>') {
            ++i;
            if (--depth == 0)
                return pdf.mid(open, i + 1 - open);
        }
    }
    return {};
}

// Qt writes a document's title and creator only: an update appended to its PDF, as a viewer
// appends one, gives the document a new information dictionary with every property and a
// catalog that names its language, each in place of Qt's own.
QByteArray WithProperties(QByteArray pdf, const TReportProperties& properties) {
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        return pdf;
    const QByteArray trailer = pdf.mid(trailerAt, startAt - trailerAt);
    const long long size = NumberAfter(trailer, "/Size");
    const long long root = NumberAfter(trailer, "/Root");
    const long long info = NumberAfter(trailer, "/Info");
    const long long previous = NumberAfter(pdf.mid(startAt), "startxref");
    QByteArray catalog = ObjectDictionary(pdf, root);
    const QByteArray oldInfo = ObjectDictionary(pdf, info);
    if (size < 0 || root < 0 || info < 0 || previous < 0 || catalog.isEmpty() || oldInfo.isEmpty())
        return pdf;

    QByteArray entries;
    const auto add = [&entries](const char* key, const std::string& value) {
        if (!value.empty())
            entries += QByteArray(key) + ' ' + PdfString(value) + '\n';
    };
    add("/Title", properties.title);
    add("/Author", properties.author);
    add("/Subject", properties.subject);
    add("/Creator", properties.creator);
    add("/Producer", "Qt " + std::string(qVersion()));
    static const QRegularExpression created(
        QStringLiteral("/CreationDate\\s*(\\(D:[0-9Z+'-]*\\))"));
    const QRegularExpressionMatch date = created.match(QString::fromLatin1(oldInfo));
    if (date.hasMatch() && properties.dated)
        entries += "/CreationDate " + date.captured(1).toLatin1() + '\n';
    if (date.hasMatch() && !properties.dated) {
        // Qt's dictionary, which the update replaces, blanked where it stands: the offsets
        // after it stay as they are.
        const qsizetype at = pdf.indexOf(date.captured(0).toLatin1(), pdf.indexOf(oldInfo));
        if (at >= 0)
            pdf.replace(at, date.capturedLength(0), QByteArray(date.capturedLength(0), ' '));
    }
    if (!properties.language.empty())
        catalog.insert(catalog.size() - 2, "/Lang " + PdfString(properties.language) + '\n');

    if (!pdf.endsWith('\n'))
        pdf += '\n';
    std::vector<std::pair<long long, qsizetype>> offsets;
    offsets.emplace_back(info, pdf.size());
    pdf += QByteArray::number(info) + " 0 obj\n<<\n" + entries + ">>\nendobj\n";
    offsets.emplace_back(root, pdf.size());
    pdf += QByteArray::number(root) + " 0 obj\n" + catalog + "\nendobj\n";
    std::sort(offsets.begin(), offsets.end());
    const qsizetype xref = pdf.size();
    pdf += "xref\n";
    for (const auto& [number, offset] : offsets)
        // Every entry exactly 20 bytes, its end of line two.
        pdf += QByteArray::number(number) + " 1\n" +
               QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Info " +
           QByteArray::number(info) + " 0 R\n/Root " + QByteArray::number(root) + " 0 R\n/Prev " +
           QByteArray::number(previous) + "\n>>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return pdf;
}

} // namespace

QByteArray TReportDocument::Pdf(const std::string& title, const std::string& creator,
                                const std::string& pageWords) const {
    return Pdf(TReportProperties{title, "", "", "", creator}, pageWords);
}

QByteArray TReportDocument::Pdf(const TReportProperties& properties,
                                const std::string& pageWords) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!properties.dated)
        QHashSeed::setDeterministicGlobalSeed();
    {
        QPdfWriter writer(&buffer);
        SetUp(writer);
        writer.setTitle(QString::fromStdString(properties.title));
        writer.setCreator(QString::fromStdString(properties.creator));
        Layout layout(blocks, &writer);
        const int pages = layout.Run();
        QPainter painter(&writer);
        layout.Run(&painter, &writer, QString::fromStdString(pageWords), pages);
        painter.end();
    }
    if (!properties.dated)
        QHashSeed::resetRandomGlobalSeed();
    buffer.close();
    return WithProperties(bytes, properties);
}

int TReportDocument::PageCount() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    SetUp(writer);
    return Layout(blocks, &writer).Run();
}
