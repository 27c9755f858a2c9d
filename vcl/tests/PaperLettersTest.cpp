// The letters of the charts and the graph as they come out on a report's page.
#include "TChart.h"
#include "TForm.h"
#include "TGraph.h"
#include "TReportDocument.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Word {
    QRectF box;
    QString text;
};

// Every word of the PDF with its box, in points from the page's top left.
std::vector<Word> Words(const QByteArray& pdf) {
    QTemporaryDir folder;
    const QString path = folder.filePath("report.pdf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    QProcess process;
    process.start("pdftotext", {"-bbox", path, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed (is poppler-utils installed?)";
        return {};
    }
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression pattern(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (const auto& match : pattern.globalMatch(html))
        words.push_back(
            {QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                    QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
             match.captured(5)});
    return words;
}

constexpr double BodyPoints = 10;
const QString Calibration = "калибровкакалибровка";

// Each word a picture draws on a report's page and the size its letters come out at, in
// points. A word's box is as high as its font's size times the font's own proportion, which a
// word of the body's 10 pt gives; a word set upright (an axis's title) is as wide as that.
std::vector<std::pair<QString, double>>
LettersOnPage(const std::function<void(QPainter&, const QRectF&)>& draw, double heightToWidth,
              int linesBefore, QRectF& drawnIn) {
    TReportDocument report;
    std::string before = Calibration.toStdString();
    for (int line = 1; line < linesBefore; ++line)
        before += "\nстрока";
    report.AddParagraph(before);
    report.AddPicture(
        [&](QPainter& painter, const QRectF& area) {
            drawnIn = area;
            draw(painter, area);
        },
        heightToWidth);
    const std::vector<Word> words = Words(report.Pdf("Отчёт", "MarkovSim", "стр. %1"));
    double calibration = 0;
    for (const Word& word : words)
        if (word.text == Calibration)
            calibration = word.box.height() / BodyPoints;
    EXPECT_GT(calibration, 0);
    std::vector<std::pair<QString, double>> sizes;
    for (const Word& word : words)
        if (drawnIn.contains(word.box.center())) {
            const double height = word.text.size() >= 3
                                      ? std::min(word.box.width(), word.box.height())
                                      : word.box.height();
            sizes.emplace_back(word.text, height / calibration);
        }
    return sizes;
}

TEST(PaperLetters, NoLetterOnPaperIsUnderEightPoints) {
    TForm form;
    TChart chart(&form);
    chart.SetTitle("Распределение числа шагов");
    chart.SetAxisTitles("Число шагов", "Доля опытов");
    chart.AddLine("Оценка", {{1, 0.1}, {2, 0.3}, {3, 0.2}, {10, 0.05}});
    chart.AddBars("Опыты", {{0.5, 1.5, 0.1}, {1.5, 2.5, 0.3}});
    TGraph graph(&form);
    graph.resize(TPicture::PictureSize);
    graph.SetTitle("Граф цепи");
    graph.Show({{"1"}, {"2"}, {"3", true}},
               {{0, 1, "0,5", ""}, {0, 2, "0,5", ""}, {1, 0, "0,25", ""}, {1, 2, "0,75", ""}},
               "начало", "граф");
    const std::vector<std::pair<const char*, const TPicture*>> pictures = {{"chart", &chart},
                                                                           {"graph", &graph}};
    struct Placing {
        const char* name;
        double heightToWidth;
        int linesBefore;
        bool shrunk; // to the room left on the first page
    };
    // At the page's width, and shrunk, tall, into the room a few lines leave.
    const std::vector<Placing> placings = {{"page's width", 500.0 / 800, 1, false},
                                           {"shrunk", 1.5, 15, true}};
    for (const auto& [name, picture] : pictures)
        for (const Placing& placing : placings) {
            SCOPED_TRACE(std::string(name) + ", " + placing.name);
            QRectF area;
            const auto sizes = LettersOnPage(
                [picture](QPainter& painter, const QRectF& place) {
                    picture->RenderOnPage(painter, place);
                },
                placing.heightToWidth, placing.linesBefore, area);
            EXPECT_EQ(area.width() < TReportDocument::TextRect().width() - 1, placing.shrunk);
            ASSERT_GE(sizes.size(), 5u);
            for (const auto& [text, points] : sizes)
                EXPECT_GE(points, TPicture::LeastPaperPoints - 0.05) << text.toStdString();
        }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
