#include "TReportDocument.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The footer's wording as given to Pdf, with %1 for the page's number and %2 for the number of
// pages. ExpectFooters spells the same words out again, so a change here needs one there.
const std::string PageWords = "стр. %1 из %2";

// A PDF written to a file of its own, for poppler's tools to read.
class PdfFile {
public:
    // The local file object closes at the constructor's end, which flushes the bytes, so a tool
    // started afterwards reads a complete PDF.
    explicit PdfFile(const QByteArray& bytes) {
        QFile file(Path());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QString Path() const { return folder.filePath("report.pdf"); }
    QString Folder() const { return folder.path(); }

private:
    // Deletes the folder and all in it when the PdfFile goes, so tools must run while the object
    // lives. A temporary passed straight to Pages lives long enough, since Pages returns copies of
    // the text.
    QTemporaryDir folder;
};

// What a command writes to its standard output; fails the test where it cannot run.
std::string Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The checks run in order and stop at the first that fails: the program did not start, did not
    // end within 60 seconds, or ended with an error code.
    if (!process.waitForStarted() || !process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed (is poppler-utils installed?): "
                      << process.readAllStandardError().toStdString();
        // ADD_FAILURE marks the test as failed but does not stop it, so callers go on with an
        // empty string and must not assume any output.
        return {};
    }
    return process.readAllStandardOutput().toStdString();
}

// Each page's text as pdftotext lays it out.
std::vector<std::string> Pages(const PdfFile& pdf) {
    // The last argument, "-", sends the text to standard output instead of a file. With -layout,
    // the cells of a table row stay side by side on one line.
    const std::string text = Output("pdftotext", {"-layout", pdf.Path(), "-"});
    std::vector<std::string> pages;
    std::size_t start = 0;
    // pdftotext ends each page with a form feed, so "a\fb\f" gives the two pages "a" and "b", and
    // a blank page still counts as one. Whatever follows the last form feed is dropped.
    for (std::size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1)
        pages.push_back(text.substr(start, end - start));
    return pages;
}

// Runs of white space as one space: pdftotext -layout spaces words by where they stand.
std::string Squeezed(const std::string& text) {
    // Line breaks count as white space too, so a text that was wrapped over two lines can still be
    // found as one string.
    return QString::fromStdString(text).simplified().toStdString();
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The pages (counted from 0) whose text holds `part`.
std::vector<int> PagesWith(const std::vector<std::string>& pages, const std::string& part) {
    // A page is listed once for each time it holds the text: twice on page 0 and once on page 2
    // gives {0, 0, 2}. A result of size 1 therefore means once in the whole document, which the
    // tests rely on.
    std::vector<int> found;
    for (std::size_t page = 0; page < pages.size(); ++page)
        for (std::size_t count = Occurrences(pages[page], part); count > 0; --count)
            found.push_back(static_cast<int>(page));
    return found;
}

// pdfinfo's value for `key`, as in "Pages:           3".
std::string Info(const std::string& info, const std::string& key) {
    // The key is escaped so that it is matched literally, and the multiline option lets ^ and $
    // match at each line's ends. A key that is not there gives an empty string, so the caller's
    // comparison fails.
    const QRegularExpression line("^" + QRegularExpression::escape(QString::fromStdString(key)) +
                                      ":\\s*(.*)$",
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromStdString(info)).captured(1).trimmed().toStdString();
}

// The page is counted from 0, as in PagesWith; failure messages add 1. The text is kept only for
// those messages.
struct Word {
    int page;
    QRectF box;
    QString text;
};

// Every word with where it stands on its page, in points from the page's top left.
std::vector<Word> Words(const PdfFile& pdf) {
    const QString html = QString::fromStdString(Output("pdftotext", {"-bbox", pdf.Path(), "-"}));
    // Matches either a page's opening tag or a whole word, in the order they stand in the output,
    // so each word belongs to the page tag last seen. The raw string needs its own delimiter, re,
    // because the pattern itself contains a parenthesis followed by a quote, which would end a
    // plain one.
    static const QRegularExpression pattern(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    // The first page tag raises this to 0 before any word is read.
    int page = -1;
    for (const auto& match : pattern.globalMatch(html)) {
        if (match.captured(0) == "<page ") {
            ++page;
            continue;
        }
        // pdftotext gives two opposite corners, not a corner and a size, hence the rectangle made
        // from two points.
        words.push_back(
            {page,
             QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                    QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
             match.captured(5)});
    }
    return words;
}

// Lines "строка 1" ... "строка n" of one paragraph.
std::string NumberedLines(int count, const std::string& word = "строка") {
    std::string text;
    // The break goes before each line but the first, so the text has no empty line at its end, and
    // a count of 0 gives an empty text.
    for (int line = 1; line <= count; ++line)
        text += (line > 1 ? "\n" : "") + word + " " + std::to_string(line);
    return text;
}

// Every word stands inside the page's text area, or below it as a footer; none across the
// text area's foot, where it would be cut between pages.
void ExpectWithinTextArea(const PdfFile& pdf) {
    const QRectF text = TReportDocument::TextRect();
    const QRectF page = TReportDocument::PageRect();
    // pdftotext's boxes are the font's whole height, a little more than a line's.
    constexpr double Slack = 2;
    // The strip under the text area, as wide as that area and reaching down to the page's edge.
    const QRectF footer(text.left(), text.bottom(), text.width(), page.bottom() - text.bottom());
    // The footer strip gets no slack at its top. A word that begins above the text area's foot and
    // ends 5 points below it thus fits neither rectangle: it passes the text area's slack of 2 and
    // starts too high for the footer.
    for (const Word& word : Words(pdf))
        EXPECT_TRUE(text.adjusted(-Slack, -Slack, Slack, Slack).contains(word.box) ||
                    footer.adjusted(-Slack, 0, Slack, 0).contains(word.box))
            << "page " << word.page + 1 << ": \"" << word.text.toStdString() << "\" at "
            << word.box.x() << ", " << word.box.y() << " to " << word.box.right() << ", "
            << word.box.bottom();
}

// Each page must carry its own number and the total exactly once, as in "стр. 2 из 3". The total
// is the number of pages pdftotext found, so a footer written with a different count fails.
void ExpectFooters(const std::vector<std::string>& pages) {
    for (std::size_t page = 0; page < pages.size(); ++page)
        EXPECT_EQ(Occurrences(Squeezed(pages[page]), "стр. " + std::to_string(page + 1) + " из " +
                                                         std::to_string(pages.size())),
                  1u)
            << "page " << page + 1;
}

TEST(ReportDocument, PagesAreA4AndCountedAlike) {
    struct Case {
        const char* name;
        std::function<void(TReportDocument&)> fill;
        int fewestPages, mostPages;
    };
    const std::vector<Case> cases = {
        {"empty", [](TReportDocument&) {}, 1, 1},
        {"one paragraph", [](TReportDocument& report) { report.AddParagraph("Один абзац."); }, 1,
         1},
        // 200 lines at least 10 pt high each fill more than two pages of 25 cm.
        {"a paragraph of 200 lines",
         [](TReportDocument& report) { report.AddParagraph(NumberedLines(200)); }, 3, 10},
        {"a page break",
         [](TReportDocument& report) {
             report.AddParagraph("Первый.");
             report.AddPageBreak();
             report.AddParagraph("Второй.");
         },
         2, 2},
        // At a page's top there is nothing to break.
        {"a page break first",
         [](TReportDocument& report) {
             report.AddPageBreak();
             report.AddTitle("Вариант 01");
         },
         1, 1},
        {"two page breaks in a row",
         [](TReportDocument& report) {
             report.AddParagraph("Первый.");
             report.AddPageBreak();
             report.AddPageBreak();
             report.AddParagraph("Второй.");
         },
         2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReportDocument report;
        c.fill(report);
        const PdfFile pdf(report.Pdf("Отчёт", "MarkovSim 1.0", PageWords));
        const int pages = report.PageCount();
        EXPECT_GE(pages, c.fewestPages);
        EXPECT_LE(pages, c.mostPages);
        const std::string info =
            Output("pdfinfo", {"-f", "1", "-l", QString::number(pages + 1), pdf.Path()});
        EXPECT_EQ(Info(info, "Pages"), std::to_string(pages));
        EXPECT_EQ(Info(info, "Title"), "Отчёт");
        EXPECT_EQ(Info(info, "Creator"), "MarkovSim 1.0");
        for (int page = 1; page <= pages; ++page) {
            const QString size = QString::fromStdString(
                Info(info, "Page" + std::string(5 - std::to_string(page).size(), ' ') +
                               std::to_string(page) + " size"));
            const QRegularExpressionMatch points =
                QRegularExpression(R"(^([\d.]+) x ([\d.]+) pts)").match(size);
            ASSERT_TRUE(points.hasMatch()) << "page " << page << ": " << size.toStdString();
            EXPECT_NEAR(points.captured(1).toDouble(), 595.28, 1) << "page " << page;
            EXPECT_NEAR(points.captured(2).toDouble(), 841.89, 1) << "page " << page;
        }
        ExpectFooters(Pages(pdf));
        ExpectWithinTextArea(pdf);
    }
}

// A report without a date is the same bytes each time it is written, and a reader finds no
// creation date in it; with one, the date is there.
TEST(ReportDocument, AnUndatedReportIsTheSameBytesEveryTime) {
    for (const bool dated : {true, false}) {
        SCOPED_TRACE(dated ? "dated" : "undated");
        TReportDocument report;
        report.AddTitle("Вариант 07");
        report.AddParagraph("Матрица и задание.");
        TReportProperties properties;
        properties.title = "Задания";
        properties.creator = "MarkovSim";
        properties.dated = dated;
        const QByteArray first = report.Pdf(properties, PageWords);
        EXPECT_EQ(first.contains("/CreationDate"), dated);
        const PdfFile pdf(first);
        const std::string info = Output("pdfinfo", {pdf.Path()});
        EXPECT_EQ(Info(info, "Title"), "Задания");
        EXPECT_EQ(Info(info, "Pages"), "1");
        EXPECT_EQ(!Info(info, "CreationDate").empty(), dated) << info;
        if (!dated) {
            EXPECT_EQ(report.Pdf(properties, PageWords), first);
        }
    }
}

TEST(ReportDocument, TextsComeOutAsTyped) {
    // Samples that would change if they were read as markup, entities or placeholders: "<b>x</b>"
    // would come out as "x", and "%1" could be replaced by a page number. They hold only single
    // spaces, since they are searched for in squeezed text.
    const std::vector<std::string> texts = {
        "Среднее число шагов до поглощения: 3,1415 ± 0,0021",
        "<b>x</b>",
        "&amp; &lt;i&gt; <br/> &#1046;",
        "Ёж, йод и щётка; ЪЫЬЭЮЯ",
        "%1 из %2 \\n",
    };
    using Add = std::function<void(TReportDocument&, const std::string&)>;
    // A table's header and its cells are tried separately, each time with a harmless text in the
    // other place.
    const std::vector<std::pair<const char*, Add>> kinds = {
        {"title", [](TReportDocument& r, const std::string& t) { r.AddTitle(t); }},
        {"heading", [](TReportDocument& r, const std::string& t) { r.AddHeading(t); }},
        {"paragraph", [](TReportDocument& r, const std::string& t) { r.AddParagraph(t); }},
        {"table cell",
         [](TReportDocument& r, const std::string& t) { r.AddTable({"Ячейка"}, {{t}}); }},
        {"table header",
         [](TReportDocument& r, const std::string& t) { r.AddTable({t}, {{"ячейка"}}); }},
    };
    for (const auto& [kind, add] : kinds)
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(kind) + ": " + text);
            TReportDocument report;
            add(report, text);
            const std::vector<std::string> pages =
                Pages(PdfFile(report.Pdf("Отчёт", "MarkovSim", PageWords)));
            ASSERT_EQ(pages.size(), 1u);
            // Exactly once means that the text was neither altered nor drawn a second time.
            EXPECT_EQ(Occurrences(Squeezed(pages[0]), text), 1u) << pages[0];
        }
}

// A command's lines come back from the PDF one for one, as typed: none wrapped, even at
// CommandColumns characters, and no "fi" or "ffi" made a ligature; a longer line is set smaller
// rather than broken.
TEST(ReportDocument, ACommandComesBackLineForLineAsTyped) {
    const std::string widest(TReportDocument::CommandColumns, 'W');
    const std::vector<std::vector<std::string>> commands = {
        {"MarkovSim --matrix 'first ffi fl ff fi.csv' \\", "--experiments 2147483647 \\",
         "--seed 4294967295"},
        {widest, "MarkovSim --matrix 'лабораторная работа № 3, вариант 17, щёлк.csv'"},
        {std::string(2 * TReportDocument::CommandColumns, 'm') + " --seed 0"},
    };
    for (const std::vector<std::string>& command : commands) {
        TReportDocument report;
        report.AddParagraph("Та же серия без окна:");
        report.AddCommand(command);
        report.AddParagraph("Среднее");
        const PdfFile pdf(report.Pdf("Отчёт", "MarkovSim", PageWords));
        const QStringList lines =
            QString::fromStdString(Output("pdftotext", {pdf.Path(), "-"})).split('\n');
        const qsizetype first = lines.indexOf("Та же серия без окна:") + 1;
        ASSERT_GT(first, 0);
        for (size_t i = 0; i < command.size(); ++i)
            EXPECT_EQ(lines.value(first + static_cast<qsizetype>(i)).toStdString(), command[i]);
        // Nothing more of it: only the paragraphs' gap before the next.
        const qsizetype next = lines.indexOf("Среднее", first);
        ASSERT_GE(next, first + static_cast<qsizetype>(command.size()));
        for (qsizetype i = first + static_cast<qsizetype>(command.size()); i < next; ++i)
            EXPECT_EQ(lines[i].trimmed(), "");
    }
}

TEST(ReportDocument, FontsAreEmbedded) {
    TReportDocument report;
    report.AddTitle("Отчёт о моделировании");
    report.AddHeading("Исходные данные");
    report.AddParagraph("Матрица переходов, 4 состояния.");
    // One block of each kind goes into the report, the picture's own text included, so that the
    // fonts each of them uses appear in the list.
    report.AddTable({"Состояние", "Шагов"}, {{"S1", "2,5"}, {"S2", "1,25"}}, {false, true});
    report.AddPicture(
        [](QPainter& painter, const QRectF& area) { painter.drawText(area, "подпись рисунка"); },
        0.25);
    const PdfFile pdf(report.Pdf("Отчёт", "MarkovSim", PageWords));
    const QStringList lines =
        QString::fromStdString(Output("pdffonts", {pdf.Path()})).split('\n', Qt::SkipEmptyParts);
    // A heading line, a line of dashes marking the columns, then a line a font.
    ASSERT_GE(lines.size(), 3);
    const QStringList columns = lines[1].split(' ');
    ASSERT_GE(columns.size(), 4);
    // The columns are found by position because a font's type may contain spaces. The runs of
    // dashes give the widths: for 36, 17 and 16 characters, plus the three spaces between columns,
    // the "emb" column starts at 72.
    const qsizetype embeddedAt = columns[0].size() + columns[1].size() + columns[2].size() + 3;
    for (qsizetype row = 2; row < lines.size(); ++row) {
        EXPECT_EQ(lines[row].mid(embeddedAt, 3), "yes") << lines[row].toStdString();
        // Checked only where the family is installed, as another font stands in elsewhere. The
        // name is searched for within the line because an embedded subset has a prefix before it.
        if (QFontDatabase::hasFamily("DejaVu Sans")) {
            EXPECT_TRUE(lines[row].contains("DejaVuSans")) << lines[row].toStdString();
        }
    }
}

// A cell's text is the row's number in a form no other row's text contains.
std::string Padded(int number) {
    std::string digits = std::to_string(number);
    // 7 becomes "007", so that row 1 is not also found in rows 10 and 100. The number may have
    // three digits at most: with four, the unsigned subtraction would wrap round to a huge length.
    return std::string(3 - digits.size(), '0') + digits;
}

TEST(ReportDocument, LongTableKeepsRowsWholeAndRepeatsItsHeader) {
    constexpr int RowCount = 300;
    std::vector<std::vector<std::string>> rows;
    for (int row = 1; row <= RowCount; ++row) {
        // Every tenth note is long enough to widen the table past the page, so that the
        // columns shrink and those notes wrap over several lines of their row.
        std::string note = "начало" + Padded(row);
        if (row % 10 == 0)
            for (int word = 0; word < 30; ++word)
                note += " слово";
        // The note begins and ends with words carrying the row's number, so finding both on one
        // page shows that a wrapped row was not split.
        rows.push_back(
            {"Строка " + Padded(row), "0," + Padded(row), note + " конец" + Padded(row)});
    }
    TReportDocument report;
    report.AddHeading("Таблица");
    report.AddTable({"Номер", "Вероятность", "Примечание"}, rows, {false, true, false});
    const PdfFile pdf(report.Pdf("Отчёт", "MarkovSim", PageWords));
    const std::vector<std::string> pages = Pages(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), report.PageCount());
    // With three pages or more, at least one page both continues the table and is continued, so
    // the header has to be repeated more than once.
    ASSERT_GT(pages.size(), 2u);

    std::vector<bool> pageHasRows(pages.size(), false);
    int lastPage = 0;
    for (int row = 1; row <= RowCount; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const std::vector<int> on = PagesWith(pages, "Строка " + Padded(row));
        // Stops the test here, since on[0] is read below.
        ASSERT_EQ(on.size(), 1u);
        // Each piece of the row must be found once, and on the page where its first cell stands.
        for (const std::string& cell :
             {"0," + Padded(row), "начало" + Padded(row), "конец" + Padded(row)})
            EXPECT_EQ(PagesWith(pages, cell), on) << cell;
        EXPECT_GE(on[0], lastPage) << "out of order";
        lastPage = on[0];
        pageHasRows[on[0]] = true;
    }
    for (std::size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        // Without a row on the page, the search for "Строка " below would give npos, and the
        // header would pass as standing before it.
        ASSERT_TRUE(pageHasRows[page]);
        EXPECT_EQ(Occurrences(pages[page], "Номер"), 1u);
        EXPECT_EQ(Occurrences(pages[page], "Вероятность"), 1u);
        EXPECT_LT(pages[page].find("Номер"), pages[page].find("Строка "));
    }
    ExpectFooters(pages);
    ExpectWithinTextArea(pdf);
}

// A row taller than a page is cut at the page's foot, and the table goes on after it.
TEST(ReportDocument, RowTallerThanAPageIsCutAndTheTableGoesOn) {
    TReportDocument report;
    report.AddTable({"Номер", "Текст"}, {{"1", NumberedLines(150)}, {"2", "следующая строка"}});
    const PdfFile pdf(report.Pdf("Отчёт", "MarkovSim", PageWords));
    const std::vector<std::string> pages = Pages(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), report.PageCount());
    ASSERT_GE(pages.size(), 2u);
    // The next row stands on the second page although 150 lines would run on to a third at about
    // 65 lines a page: what does not fit on the first page is dropped, not continued.
    EXPECT_EQ(PagesWith(pages, "следующая строка"), std::vector<int>{1});
    EXPECT_EQ(PagesWith(pages, "Номер"), (std::vector<int>{0, 1}));
    ExpectFooters(pages);
}

// A heading, and a caption of two lines, at every height near a page's foot: never alone there.
TEST(ReportDocument, HeadingOrCaptionAtAPageFootMovesWithItsBlock) {
    using Add = std::function<void(TReportDocument&)>;
    const std::vector<std::pair<const char*, Add>> introducers = {
        {"heading", [](TReportDocument& r) { r.AddHeading("Заголовок раздела"); }},
        {"caption",
         [](TReportDocument& r) { r.AddCaption("Заголовок раздела\nвторая строка подписи"); }},
    };
    const std::vector<std::pair<const char*, Add>> next = {
        {"paragraph", [](TReportDocument& r) { r.AddParagraph("Первая строка раздела."); }},
        {"table",
         [](TReportDocument& r) {
             r.AddTable({"Столбец"}, {{"Первая строка раздела"}, {"ещё одна"}});
         }},
        {"long table",
         [](TReportDocument& r) {
             std::vector<std::vector<std::string>> rows{{"Первая строка раздела"}};
             for (int row = 0; row < 20; ++row)
                 rows.push_back({"ещё одна"});
             r.AddTable({"Столбец"}, rows);
         }},
        {"picture", [](TReportDocument& r) {
             r.AddPicture(
                 [](QPainter& p, const QRectF& area) {
                     p.drawText(area, Qt::AlignCenter, "Первая строка раздела");
                 },
                 0.3);
         }}};
    for (const auto& [introducer, introduce] : introducers)
        for (const auto& [kind, add] : next) {
            SCOPED_TRACE(std::string(introducer) + " before a " + kind);
            // More and more lines before, until they fill the first page, so that the heading
            // or caption comes to stand at every height near the page's foot.
            bool movedFromTheFoot = false;
            for (int lines = 30;; ++lines) {
                SCOPED_TRACE(std::to_string(lines) + " lines before");
                TReportDocument report;
                report.AddParagraph(NumberedLines(lines));
                introduce(report);
                add(report);
                const std::vector<std::string> pages =
                    Pages(PdfFile(report.Pdf("Отчёт", "MarkovSim", PageWords)));
                const std::vector<int> lastLine =
                    PagesWith(pages, "строка " + std::to_string(lines) + "\n");
                const std::vector<int> heading = PagesWith(pages, "Заголовок раздела");
                const std::vector<int> start = PagesWith(pages, "Первая строка раздела");
                ASSERT_EQ(lastLine.size(), 1u);
                ASSERT_EQ(heading.size(), 1u);
                ASSERT_EQ(start.size(), 1u);
                EXPECT_EQ(heading, start);
                if (std::string(introducer) == "caption") {
                    EXPECT_EQ(PagesWith(pages, "вторая строка подписи"), start);
                }
                if (lastLine[0] == 0 && heading[0] == 1)
                    movedFromTheFoot = true;
                if (lastLine[0] > 0)
                    break;
            }
            EXPECT_TRUE(movedFromTheFoot);
        }
}

// A table of fewer than LeastRowsToSplit rows, and a paragraph of fewer lines, moves to the
// next page whole at every height near a page's foot; one of that many is split where the
// page ends within it.
TEST(ReportDocument, AShortTableOrParagraphIsNeverSplit) {
    using Add = std::function<void(TReportDocument&, int rowCount)>;
    const std::vector<std::pair<const char*, Add>> kinds = {
        {"table",
         [](TReportDocument& report, int rowCount) {
             std::vector<std::vector<std::string>> rows;
             for (int row = 1; row <= rowCount; ++row)
                 rows.push_back({"ряд " + Padded(row), "0," + Padded(row)});
             report.AddTable({"Ряд", "Доля"}, rows, {false, true});
         }},
        {"paragraph", [](TReportDocument& report, int rowCount) {
             std::string text;
             for (int row = 1; row <= rowCount; ++row)
                 text += (row > 1 ? "\n" : "") + std::string("ряд ") + Padded(row);
             report.AddParagraph(text);
         }}};
    for (const auto& [kind, add] : kinds)
        for (int rowCount = 1; rowCount <= TReportDocument::LeastRowsToSplit; ++rowCount) {
            SCOPED_TRACE(std::string(kind) + " of " + std::to_string(rowCount) + " rows");
            bool split = false, moved = false;
            for (int lines = 45;; ++lines) {
                SCOPED_TRACE(std::to_string(lines) + " lines before");
                TReportDocument report;
                report.AddParagraph(NumberedLines(lines));
                add(report, rowCount);
                const std::vector<std::string> pages =
                    Pages(PdfFile(report.Pdf("Отчёт", "MarkovSim", PageWords)));
                const std::vector<int> lastLine =
                    PagesWith(pages, "строка " + std::to_string(lines) + "\n");
                ASSERT_EQ(lastLine.size(), 1u);
                if (lastLine[0] > 0)
                    break;
                const std::vector<int> first = PagesWith(pages, "ряд " + Padded(1));
                const std::vector<int> last = PagesWith(pages, "ряд " + Padded(rowCount));
                ASSERT_EQ(first.size(), 1u);
                ASSERT_EQ(last.size(), 1u);
                split = split || first != last;
                moved = moved || first[0] == 1;
            }
            EXPECT_TRUE(moved);
            EXPECT_EQ(split, rowCount >= TReportDocument::LeastRowsToSplit);
        }
}

// How full each page's text area is: from its top to the foot of its lowest word, the footer
// not counted, as a share of the area's height.
std::vector<double> Fullness(const PdfFile& pdf, int pageCount) {
    const QRectF text = TReportDocument::TextRect();
    std::vector<double> lowest(static_cast<std::size_t>(pageCount), text.top());
    for (const Word& word : Words(pdf))
        if (word.box.top() < text.bottom() && word.page < pageCount)
            lowest[static_cast<std::size_t>(word.page)] =
                std::max(lowest[static_cast<std::size_t>(word.page)],
                         std::min(word.box.bottom(), text.bottom()));
    std::vector<double> fullness;
    for (double bottom : lowest)
        fullness.push_back((bottom - text.top()) / text.height());
    return fullness;
}

// Lines and pictures of every height, a heading between or not: no page that another follows
// is left less than a third full.
TEST(ReportDocument, NoPageBeforeAnotherIsLeftNearlyEmpty) {
    bool shrunkSome = false;
    for (const double heightToWidth : {0.625, 1.2, 2.0})
        for (const bool heading : {false, true})
            for (int lines = 0; lines <= 80; lines += 8) {
                SCOPED_TRACE(std::to_string(lines) + " lines, " + std::to_string(heightToWidth) +
                             (heading ? ", a heading" : ""));
                TReportDocument report;
                if (lines > 0)
                    report.AddParagraph(NumberedLines(lines));
                if (heading)
                    report.AddHeading("Графики");
                QRectF drawnIn;
                report.AddPicture(
                    [&drawnIn](QPainter& painter, const QRectF& area) {
                        drawnIn = area;
                        painter.drawText(area, Qt::AlignTop | Qt::AlignHCenter, "верх рисунка");
                        painter.drawText(area, Qt::AlignBottom | Qt::AlignHCenter, "низ рисунка");
                    },
                    heightToWidth);
                report.AddParagraph("После рисунка.");
                const PdfFile pdf(report.Pdf("Отчёт", "MarkovSim", PageWords));
                const std::vector<std::string> pages = Pages(pdf);
                ASSERT_EQ(static_cast<int>(pages.size()), report.PageCount());
                const std::vector<double> fullness = Fullness(pdf, report.PageCount());
                // The last line's ink ends a little above its line's foot, where the page's
                // fullness is counted to.
                const double slack = 6 / TReportDocument::TextRect().height();
                for (std::size_t page = 0; page + 1 < fullness.size(); ++page)
                    EXPECT_GE(fullness[page], 1.0 / 3 - slack) << "page " << page + 1;
                const std::vector<int> top = PagesWith(pages, "верх рисунка");
                ASSERT_EQ(top.size(), 1u);
                EXPECT_EQ(PagesWith(pages, "низ рисунка"), top);
                if (heading) {
                    EXPECT_EQ(PagesWith(pages, "Графики"), top);
                }
                EXPECT_GE(drawnIn.width(), TReportDocument::TextRect().width() / 2 - 1e-6);
                // Shrunk below the page's own height, for the room left.
                const QRectF text = TReportDocument::TextRect();
                if (drawnIn.width() < text.width() * (1 - 1e-9) &&
                    drawnIn.height() < text.height() * 0.99)
                    shrunkSome = true;
                ExpectWithinTextArea(pdf);
            }
    EXPECT_TRUE(shrunkSome);
}

// A matrix's entries of 12 and 13 digits, and fractions beside their decimals, in tables of 8
// and 13 columns: every number comes out whole on one line, beside its row's name, in letters
// no smaller than 7 pt; a table that fits as it is stays at the body's 10 pt.
TEST(ReportDocument, NumbersInATableAreNeverBroken) {
    struct Case {
        const char* name;
        int states;
        std::function<std::string(int row, int column)> entry;
        bool fitsAtBodySize;
    };
    const std::vector<Case> cases = {
        {"12 states of 13 digits", 12,
         [](int row, int column) { return "0,0833333333" + Padded(row * 12 + column); }, false},
        {"7 states of 12 digits", 7,
         [](int row, int column) { return "0,166666666" + Padded(row * 7 + column); }, false},
        {"12 states of fractions", 12,
         [](int row, int column) {
             return std::to_string(row + 1) + "/" + std::to_string(column + 13) + " ≈ 3,846153846" +
                    Padded(row * 12 + column);
         },
         false},
        {"4 states of 4 digits", 4,
         [](int row, int column) { return "0," + Padded(row * 4 + column) + "5"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> header{""};
        std::vector<bool> numbers{false};
        for (int column = 0; column < c.states; ++column) {
            header.push_back(std::to_string(column + 1));
            numbers.push_back(true);
        }
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < c.states; ++row) {
            rows.push_back({"S" + std::to_string(row + 1)});
            for (int column = 0; column < c.states; ++column)
                rows.back().push_back(c.entry(row, column));
        }
        TReportDocument report;
        report.AddParagraph("Калибровка");
        report.AddTable(header, rows, numbers);
        const PdfFile pdf(report.Pdf("Отчёт", "MarkovSim", PageWords));
        const std::vector<std::string> pages = Pages(pdf);
        ASSERT_EQ(static_cast<int>(pages.size()), report.PageCount());
        std::vector<std::string> lines;
        for (const std::string& page : pages)
            for (const QString& line : QString::fromStdString(page).split('\n'))
                lines.push_back(Squeezed(line.toStdString()));
        for (int row = 0; row < c.states; ++row)
            for (int column = 0; column < c.states; ++column) {
                const std::string entry = c.entry(row, column);
                SCOPED_TRACE(entry);
                std::vector<std::string> holding;
                for (const std::string& line : lines)
                    if (Occurrences(line, entry) > 0)
                        holding.push_back(line);
                ASSERT_EQ(holding.size(), 1u);
                EXPECT_EQ(holding[0].rfind("S" + std::to_string(row + 1) + " ", 0), 0u)
                    << holding[0];
            }
        ExpectWithinTextArea(pdf);

        // Letters' sizes by their boxes' heights, against the paragraph's 10 pt.
        const std::vector<Word> words = Words(pdf);
        double body = 0;
        for (const Word& word : words)
            if (word.text == "Калибровка")
                body = word.box.height();
        ASSERT_GT(body, 0);
        const QRectF text = TReportDocument::TextRect();
        for (const Word& word : words) {
            if (word.text == "Калибровка" || word.box.top() > text.bottom())
                continue;
            const double points = 10 * word.box.height() / body;
            if (c.fitsAtBodySize)
                EXPECT_NEAR(points, 10, 0.05) << word.text.toStdString();
            else
                EXPECT_GE(points, 7 - 0.05) << word.text.toStdString();
        }
    }
}

TEST(ReportDocument, PictureIsDrawnAsVectorsOnOnePage) {
    struct Case {
        int linesBefore;
        double heightToWidth;
        bool shrunk; // to the room left, rather than leave the page less than a third full
    };
    // At about 65 lines a page, 55 and 60 lines leave too little room for these pictures; a
    // picture higher than the page is shrunk to it, and after 10 lines to the room left.
    const std::vector<Case> cases = {{0, 0.5, false},  {40, 0.5, false}, {55, 0.75, false},
                                     {60, 0.4, false}, {0, 2.0, false},  {10, 2.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.linesBefore) + " lines, " + std::to_string(c.heightToWidth));
        std::vector<QRectF> areas;
        TReportDocument report;
        if (c.linesBefore > 0)
            report.AddParagraph(NumberedLines(c.linesBefore));
        report.AddPicture(
            [&areas](QPainter& painter, const QRectF& area) {
                areas.push_back(area);
                painter.setPen(QPen(Qt::black, 3));
                painter.drawLine(area.topLeft(), area.bottomRight());
                painter.drawLine(area.bottomLeft(), area.topRight());
                painter.drawText(area, Qt::AlignTop | Qt::AlignHCenter, "верх рисунка");
                painter.drawText(area, Qt::AlignBottom | Qt::AlignHCenter, "низ рисунка");
            },
            c.heightToWidth);
        const PdfFile pdf(report.Pdf("Отчёт", "MarkovSim", PageWords));
        ASSERT_EQ(areas.size(), 1u);
        const QRectF area = areas[0];
        const QRectF text = TReportDocument::TextRect();
        EXPECT_NEAR(area.height() / area.width(), c.heightToWidth, 1e-9);
        const double scale = std::max(area.width() / text.width(), area.height() / text.height());
        if (c.shrunk) {
            EXPECT_LT(scale, 1);
            EXPECT_GE(scale, 0.5);
            EXPECT_NEAR(area.bottom(), text.bottom(), 1e-6);
        } else {
            EXPECT_NEAR(scale, 1, 1e-9);
        }
        EXPECT_TRUE(text.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(area));

        const std::vector<std::string> pages = Pages(pdf);
        const std::vector<int> top = PagesWith(pages, "верх рисунка");
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(PagesWith(pages, "низ рисунка"), top);
        ExpectWithinTextArea(pdf);

        // Lines, not a picture of them; and they are there where the diagonals cross.
        const std::string images = Output("pdfimages", {"-list", pdf.Path()});
        EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
        const QString page = QString::number(top[0] + 1);
        Output("pdftoppm", {"-r", "72", "-gray", "-png", "-f", page, "-l", page, "-singlefile",
                            pdf.Path(), pdf.Folder() + "/page"});
        const QImage image(pdf.Folder() + "/page.png");
        ASSERT_FALSE(image.isNull());
        EXPECT_LT(qGray(image.pixel(area.center().toPoint())), 128);
        EXPECT_GT(qGray(image.pixel((area.center() + QPointF(0, area.height() / 4)).toPoint())),
                  128);
    }
}

// The stderr of a command as well as its output.
std::pair<std::string, std::string> OutputAndErrors(const QString& program,
                                                    const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed";
        return {};
    }
    return {process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// The dictionary of the object the last trailer names as the catalog, as last written.
std::string Catalog(const QByteArray& pdf) {
    const QByteArray trailer = pdf.mid(pdf.lastIndexOf("trailer"));
    const QRegularExpressionMatch root =
        QRegularExpression(R"(/Root\s+(\d+)\s+0\s+R)").match(QString::fromLatin1(trailer));
    if (!root.hasMatch())
        return {};
    const qsizetype at = pdf.lastIndexOf("\n" + root.captured(1).toLatin1() + " 0 obj");
    if (at < 0)
        return {};
    return pdf.mid(at, pdf.indexOf("endobj", at) - at).toStdString();
}

TEST(ReportDocument, PropertiesAreWrittenAsGiven) {
    const std::vector<TReportProperties> cases = {
        {"Отчёт о моделировании — Иванова Мария", "Иванова Мария Петровна",
         "Поглощающие цепи Маркова", "ru", "MarkovSim 1.0"},
        {"Report (draft) \\ 1", "Smith (Jr.) \\ )( \\\\", "a ) b ( c \\", "ru", "MarkovSim 1.0"},
        {"Отчёт (вариант 3) \\ «Ё»", "Пётр (гр. 3) \\ ) ( ) >> endobj %%EOF", "Тема", "ru",
         "MarkovSim 1.0"},
        {"Отчёт", "", "", "ru", "MarkovSim 1.0"},
    };
    for (const TReportProperties& properties : cases) {
        SCOPED_TRACE(properties.author);
        TReportDocument report;
        report.AddParagraph("Текст.");
        const QByteArray bytes = report.Pdf(properties, PageWords);
        const PdfFile pdf(bytes);
        const auto [info, errors] = OutputAndErrors("pdfinfo", {pdf.Path()});
        // A broken cross-reference makes poppler rebuild it, and say so.
        EXPECT_EQ(errors, "");
        EXPECT_EQ(Info(info, "Title"), properties.title);
        EXPECT_EQ(Info(info, "Author"), properties.author);
        EXPECT_EQ(Info(info, "Subject"), properties.subject);
        EXPECT_EQ(Info(info, "Creator"), properties.creator);
        EXPECT_NE(Info(info, "CreationDate"), "");
        EXPECT_EQ(Info(info, "Pages"), "1");
        if (properties.author.empty()) {
            EXPECT_EQ(info.find("Author:"), std::string::npos) << info;
        }
        EXPECT_NE(Catalog(bytes).find("/Lang (ru)"), std::string::npos) << Catalog(bytes);
        // And the page is still there to read.
        EXPECT_EQ(Occurrences(Pages(pdf).at(0), "Текст."), 1u);
    }
}

} // namespace

// The variable must be set before the application object is made, since that is when Qt chooses
// its platform. A value already set is kept.
int main(int argc, char** argv) {
    // Pages are painted without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to exist for as long as the tests run, because Qt's fonts and text drawing depend on it.
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
