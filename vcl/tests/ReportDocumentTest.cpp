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

const std::string PageWords = "стр. %1 из %2";

// A PDF written to a file of its own, for poppler's tools to read.
class PdfFile {
public:
    explicit PdfFile(const QByteArray& bytes) {
        QFile file(Path());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QString Path() const { return folder.filePath("report.pdf"); }
    QString Folder() const { return folder.path(); }

private:
    QTemporaryDir folder;
};

// What a command writes to its standard output; fails the test where it cannot run.
std::string Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed (is poppler-utils installed?): "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput().toStdString();
}

// Each page's text as pdftotext lays it out.
std::vector<std::string> Pages(const PdfFile& pdf) {
    const std::string text = Output("pdftotext", {"-layout", pdf.Path(), "-"});
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1)
        pages.push_back(text.substr(start, end - start));
    return pages;
}

// Runs of white space as one space: pdftotext -layout spaces words by where they stand.
std::string Squeezed(const std::string& text) {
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
    std::vector<int> found;
    for (std::size_t page = 0; page < pages.size(); ++page)
        for (std::size_t count = Occurrences(pages[page], part); count > 0; --count)
            found.push_back(static_cast<int>(page));
    return found;
}

// pdfinfo's value for `key`, as in "Pages:           3".
std::string Info(const std::string& info, const std::string& key) {
    const QRegularExpression line("^" + QRegularExpression::escape(QString::fromStdString(key)) +
                                      ":\\s*(.*)$",
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromStdString(info)).captured(1).trimmed().toStdString();
}

struct Word {
    int page;
    QRectF box;
    QString text;
};

// Every word with where it stands on its page, in points from the page's top left.
std::vector<Word> Words(const PdfFile& pdf) {
    const QString html = QString::fromStdString(Output("pdftotext", {"-bbox", pdf.Path(), "-"}));
    static const QRegularExpression pattern(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    int page = -1;
    for (const auto& match : pattern.globalMatch(html)) {
        if (match.captured(0) == "<page ") {
            ++page;
            continue;
        }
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
    const QRectF footer(text.left(), text.bottom(), text.width(), page.bottom() - text.bottom());
    for (const Word& word : Words(pdf))
        EXPECT_TRUE(text.adjusted(-Slack, -Slack, Slack, Slack).contains(word.box) ||
                    footer.adjusted(-Slack, 0, Slack, 0).contains(word.box))
            << "page " << word.page + 1 << ": \"" << word.text.toStdString() << "\" at "
            << word.box.x() << ", " << word.box.y() << " to " << word.box.right() << ", "
            << word.box.bottom();
}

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

TEST(ReportDocument, TextsComeOutAsTyped) {
    const std::vector<std::string> texts = {
        "Среднее число шагов до поглощения: 3,1415 ± 0,0021",
        "<b>x</b>",
        "&amp; &lt;i&gt; <br/> &#1046;",
        "Ёж, йод и щётка; ЪЫЬЭЮЯ",
        "%1 из %2 \\n",
    };
    using Add = std::function<void(TReportDocument&, const std::string&)>;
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
    const qsizetype embeddedAt = columns[0].size() + columns[1].size() + columns[2].size() + 3;
    for (qsizetype row = 2; row < lines.size(); ++row) {
        EXPECT_EQ(lines[row].mid(embeddedAt, 3), "yes") << lines[row].toStdString();
        if (QFontDatabase::hasFamily("DejaVu Sans")) {
            EXPECT_TRUE(lines[row].contains("DejaVuSans")) << lines[row].toStdString();
        }
    }
}

// A cell's text is the row's number in a form no other row's text contains.
std::string Padded(int number) {
    std::string digits = std::to_string(number);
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
        rows.push_back(
            {"Строка " + Padded(row), "0," + Padded(row), note + " конец" + Padded(row)});
    }
    TReportDocument report;
    report.AddHeading("Таблица");
    report.AddTable({"Номер", "Вероятность", "Примечание"}, rows, {false, true, false});
    const PdfFile pdf(report.Pdf("Отчёт", "MarkovSim", PageWords));
    const std::vector<std::string> pages = Pages(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), report.PageCount());
    ASSERT_GT(pages.size(), 2u);

    std::vector<bool> pageHasRows(pages.size(), false);
    int lastPage = 0;
    for (int row = 1; row <= RowCount; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const std::vector<int> on = PagesWith(pages, "Строка " + Padded(row));
        ASSERT_EQ(on.size(), 1u);
        for (const std::string& cell :
             {"0," + Padded(row), "начало" + Padded(row), "конец" + Padded(row)})
            EXPECT_EQ(PagesWith(pages, cell), on) << cell;
        EXPECT_GE(on[0], lastPage) << "out of order";
        lastPage = on[0];
        pageHasRows[on[0]] = true;
    }
    for (std::size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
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
    EXPECT_EQ(PagesWith(pages, "следующая строка"), std::vector<int>{1});
    EXPECT_EQ(PagesWith(pages, "Номер"), (std::vector<int>{0, 1}));
    ExpectFooters(pages);
}

TEST(ReportDocument, HeadingAtAPageFootMovesWithItsBlock) {
    using Add = std::function<void(TReportDocument&)>;
    const std::vector<std::pair<const char*, Add>> next = {
        {"paragraph", [](TReportDocument& r) { r.AddParagraph("Первая строка раздела."); }},
        {"table",
         [](TReportDocument& r) {
             r.AddTable({"Столбец"}, {{"Первая строка раздела"}, {"ещё одна"}});
         }},
        {"picture", [](TReportDocument& r) {
             r.AddPicture(
                 [](QPainter& p, const QRectF& area) {
                     p.drawText(area, Qt::AlignCenter, "Первая строка раздела");
                 },
                 0.3);
         }}};
    for (const auto& [kind, add] : next) {
        SCOPED_TRACE(kind);
        // More and more lines before the heading, until they fill the first page, so that
        // the heading comes to stand at every height near the page's foot.
        bool movedFromTheFoot = false;
        for (int lines = 30;; ++lines) {
            SCOPED_TRACE(std::to_string(lines) + " lines before");
            TReportDocument report;
            report.AddParagraph(NumberedLines(lines));
            report.AddHeading("Заголовок раздела");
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
            if (lastLine[0] == 0 && heading[0] == 1)
                movedFromTheFoot = true;
            if (lastLine[0] > 0)
                break;
        }
        EXPECT_TRUE(movedFromTheFoot);
    }
}

TEST(ReportDocument, PictureIsDrawnAsVectorsOnOnePage) {
    struct Case {
        int linesBefore;
        double heightToWidth;
    };
    // At about 65 lines a page, 55 and 60 lines leave too little room for these pictures.
    const std::vector<Case> cases = {{0, 0.5}, {40, 0.5}, {55, 0.75}, {60, 0.4}, {10, 2.0}};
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
        EXPECT_NEAR(std::max(area.width() / text.width(), area.height() / text.height()), 1, 1e-9);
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

} // namespace

int main(int argc, char** argv) {
    // Pages are painted without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
