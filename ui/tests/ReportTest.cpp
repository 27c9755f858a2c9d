// The report of a run as a PDF, read back as a reader and a teacher would read it: poppler's
// pdftotext, pdfinfo and pdffonts, and the batch command it prints run again.
#include "WindowFixture.h"

#include "MatrixFile.h"
#include "StudentDialog.h"
#include "TFileDialog.h"
#include "TextbookChains.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <map>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace {

// A poppler tool's output for the file, or the test fails.
QString Poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "«" + tool + "» failed: " + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The report's text with every run of white space made one space, so that a text the window
// shows on one line is found however the page wrapped it.
QString ReportText(const QString& path) {
    return Poppler("pdftotext", {path, "-"}).simplified();
}

// The report's text laid out as on the page, each line with its runs of white space made one
// space: a table's row on one line, whatever a wrapped cell does to the reading order.
QString LayoutText(const QString& path) {
    QStringList lines = Poppler("pdftotext", {"-layout", path, "-"}).split('\n');
    for (QString& line : lines)
        line = line.simplified();
    return lines.join('\n');
}

int PageCount(const QString& path) {
    const QRegularExpressionMatch pages =
        QRegularExpression("Pages:\\s+(\\d+)").match(Poppler("pdfinfo", {path}));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

QString Simplified(const std::string& text) {
    return QString::fromStdString(text).simplified();
}

// Saves the report under `name` in `folder` through the window's own command.
QString SaveReport(WindowFixture& window, const QTemporaryDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    SetFileChooser([path](TFileDialogKind) { return path.toStdString(); });
    QTest::keyClick(window.form.get(), Qt::Key_E, Qt::ControlModifier);
    SetFileChooser(nullptr);
    return path;
}

// The command as a reader copies it from the PDF: the block of lines from its start to the
// gap before the next paragraph, as a paste joins them.
QString CopiedCommand(const QString& path) {
    const QStringList lines = Poppler("pdftotext", {path, "-"}).split('\n');
    qsizetype line = lines.indexOf("Та же серия без окна, в папке отчёта:") + 1;
    while (line > 0 && line < lines.size() && lines[line].isEmpty())
        ++line;
    QString command;
    for (; line > 0 && line < lines.size() && !lines[line].isEmpty(); ++line)
        command += lines[line] + "\n";
    return command;
}

// What a command pasted into sh printed, and how it ended (-1 where it did not end in a
// minute).
struct ShellRun {
    int exitCode;
    QString output;
};

// Runs `command` in sh in the report's folder, the built MarkovSim first on the PATH.
ShellRun InReportsFolder(const QTemporaryDir& folder, const QString& command) {
    QProcess shell;
    shell.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QFileInfo(MARKOV_PROGRAM).path() + ":" + environment.value("PATH"));
    shell.setProcessEnvironment(environment);
    shell.start("sh", {"-c", command});
    if (!shell.waitForFinished(60000))
        return {-1, {}};
    return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput())};
}

// A program that leaves a mark in `marks` when it runs, under `name` in `folder`.
void Plant(const QString& folder, const char* name, const QString& marks) {
    QFile program(QDir(folder).filePath(QString::fromUtf8(name)));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write(("#!/bin/sh\n: > '" + marks + "/ran'\n").toUtf8());
    program.close();
    QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// What each run of a stand-in MarkovSim, first on the PATH, was given: its arguments.
struct CopiedRun {
    int exitCode;
    std::vector<QStringList> calls;
    bool marked;
};

// Pastes `command` into sh in `folder`, where another user has planted programs under the
// names a broken command would run (evil.csv, y.csv, sh, …), on a PATH that reaches them.
CopiedRun PasteIntoShell(const QString& command, const QString& folder) {
    QTemporaryDir scratch;
    const QString stubs = scratch.filePath("bin"), calls = scratch.filePath("calls"),
                  marks = scratch.filePath("marks");
    for (const QString& made : {stubs, calls, marks})
        QDir().mkpath(made);
    // Each call's arguments into a file of its own, NUL after each: builtins only.
    QFile stub(stubs + "/MarkovSim");
    stub.open(QIODevice::WriteOnly);
    stub.write(("#!/bin/sh\nn=0\nwhile [ -e '" + calls +
                "'/$n ]; do n=$((n+1)); done\n"
                "printf '%s\\0' \"$@\" > '" +
                calls + "'/$n\n")
                   .toUtf8());
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* name : {"evil.csv", "y.csv", "evil", "y", "x", "a", "sh", "b", "c", "--matrix",
                             "MarkovSim.csv", "csv", "touch"})
        Plant(folder, name, marks);
    QProcess shell;
    shell.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", stubs + ":/usr/bin:/bin:.");
    shell.setProcessEnvironment(environment);
    shell.start("/bin/sh", {"-c", command});
    shell.waitForFinished(60000);
    CopiedRun run{shell.exitCode(), {}, !QDir(marks).isEmpty()};
    for (int n = 0; QFileInfo::exists(calls + "/" + QString::number(n)); ++n) {
        QFile call(calls + "/" + QString::number(n));
        call.open(QIODevice::ReadOnly);
        QStringList arguments = QString::fromUtf8(call.readAll()).split(QChar(0));
        arguments.removeLast(); // after the last NUL
        run.calls.push_back(arguments);
    }
    return run;
}

// Every text a table of the window shows, row by row.
QStringList TableTexts(const TListView* table) {
    QStringList texts;
    for (int row = 0; row < table->RowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            texts << QString::fromStdString(table->Cell(column, row));
    return texts;
}

// Each page's size in points, as pdfinfo reads it: "595 x 842" for A4 portrait.
QStringList PageSizes(const QString& path) {
    const QString info = Poppler("pdfinfo", {"-f", "1", "-l", "99", path});
    QStringList sizes;
    const QRegularExpression size("Page\\s+\\d+ size:\\s+(\\d+)(?:\\.\\d+)? x (\\d+)");
    for (auto match = size.globalMatch(info); match.hasNext();) {
        const QRegularExpressionMatch page = match.next();
        sizes << page.captured(1) + "x" + page.captured(2);
    }
    return sizes;
}

// Types `text` into the widget a key a character, Cyrillic too, as a keyboard would.
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    // The default chain after 100 experiments as a lab report: the heading block with the
    // student's name and group (no variant given, so none printed), the task, the chain, the
    // run's state and command, the estimate in its declined roubles, each estimate beside the
    // exact value and its interval, the conclusion; on A4 pages with their numbers, the fonts
    // embedded, the title and creator in the PDF's properties; the matrix file beside it
    // opens to the grid's texts.
    void theDefaultChainsReportIsALabReport() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        window.studentAnswer = StudentData{"Иванов Иван", "ПМ-21", ""};
        QTemporaryDir folder;
        SaveReport(window, folder, "отчёт"); // «.pdf» added
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        QVERIFY(QFileInfo::exists(folder.filePath("отчёт.pdf")));
        const QString text = ReportText(folder.filePath("отчёт.pdf"));
        const QString layout = LayoutText(folder.filePath("отчёт.pdf"));
        const LabFigures figures = FirstRunFigures();
        QStringList expected = {
            "Лабораторная работа", "Студент: Иванов Иван", "Группа: ПМ-21",
            "Дата: " + QDate::currentDate().toString("dd.MM.yyyy"),
            Simplified(LabTaskText(figures, true)),
            // The run's estimate, a decimal fraction: the genitive singular.
            Simplified(form->Label2->Caption() + form->Edit5->Text() + " рубля."),
            "Число экспериментов: 100", "Состояние генератора перед первым числом: 0",
            "MarkovSim --matrix отчёт.csv --experiments 100 --seed 0",
            "Величина Оценка Точно 95% интервал Точное значение в интервале",
            "Распределение числа шагов", "Среднее после k опытов", "Граф цепи",
            Simplified(LabConclusion(figures, true)),
            // The page «Решение», as a section of its own.
            "Решение в дробях", "t₁ = 1 + 1/2·t₁ + 1/5·t₂ + 3/10·t₃", "Матрица N = (I − Q)⁻¹"};
        // Each row of the comparison as pdftotext reads a table's: its figures cell by cell,
        // and its quantity, which a wrapped cell may take out of the row's order.
        for (const std::vector<std::string>& row : LabComparisonTable(figures, true).rows) {
            std::string figures;
            for (size_t cell = 1; cell < row.size(); ++cell)
                figures += (figures.empty() ? "" : " ") + row[cell];
            expected << Simplified(row[0]) << Simplified(figures);
        }
        expected << TableTexts(form->StatesTable);
        for (const QString& piece : expected)
            QVERIFY2(text.contains(piece) || layout.contains(piece),
                     qPrintable(piece + " not in: " + text));
        QVERIFY2(!text.contains(Simplified(form->Edit5->Text() + " рублей")), qPrintable(text));
        // No field left empty is printed, not even its caption; no caption follows another.
        for (const QString& absent :
             {QString("Вариант"), QString("Edit3"), QString("::"), QString(": точно:")})
            QVERIFY2(!text.contains(absent), qPrintable(absent));
        const int pages = PageCount(folder.filePath("отчёт.pdf"));
        QVERIFY2(pages >= 1 && pages <= 6, qPrintable(QString::number(pages)));
        QVERIFY(text.contains(QString("стр. %1 из %1").arg(pages)));
        const QString info = Poppler("pdfinfo", {folder.filePath("отчёт.pdf")});
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+59[45](\\.\\d+)? x 84[12]")),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Title:\\s+Лабораторная работа — Иванов Иван\n")),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Creator:\\s+MarkovSim " MARKOV_VERSION "\n")),
                 qPrintable(info));
        const QStringList fonts =
            Poppler("pdffonts", {folder.filePath("отчёт.pdf")}).split('\n', Qt::SkipEmptyParts);
        QVERIFY(fonts.size() > 2); // two heading lines, then a font a line
        // The columns from the right: emb sub uni object ID.
        for (const QString& font : fonts.mid(2)) {
            const QStringList columns = font.split(' ', Qt::SkipEmptyParts);
            QVERIFY2(columns.size() > 5 && columns[columns.size() - 5] == "yes", qPrintable(font));
        }
        // The command on a line of its own, whole, to be copied into a terminal.
        const QStringList lines =
            Poppler("pdftotext", {folder.filePath("отчёт.pdf"), "-"}).split('\n');
        QVERIFY(lines.contains("MarkovSim --matrix отчёт.csv --experiments 100 --seed 0"));
        MatrixTexts grid = {{"0,5", "0,2", "0,3", "0"},
                            {"0,5", "0", "0,3", "0,2"},
                            {"1", "0", "0", "0"},
                            {"1", "0", "0", "0"}};
        for (auto& row : grid)
            for (std::string& cell : row)
                cell = WindowFixture::Local(cell);
        QCOMPARE(ReadMatrixFile(folder.filePath("отчёт.csv").toStdString(), 200), grid);
    }

    // Tennis from deuce: two ending states, each with its chance compared, and the task names
    // both.
    void tennisFromDeuceComparesEachEndingsChance() {
        WindowFixture window;
        window.PasteRows({{"0", "0,6", "0,4", "0", "0"},
                          {"0,4", "0", "0", "0,6", "0"},
                          {"0,6", "0", "0", "0", "0,4"},
                          {"0", "0", "0", "1", "0"},
                          {"0", "0", "0", "0", "1"}});
        window.Enter(window.form->Edit2, "1000");
        window.PressSimulate();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        window.studentAnswer = StudentData{"", "", "07"};
        QTemporaryDir folder;
        const QString path = SaveReport(window, folder, "теннис.pdf");
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        const QString text = ReportText(path);
        const QString point = QRegularExpression::escape(QString(QChar(DecimalSeparator())));
        for (const QString& piece :
             {QString("Вариант: 07"), QString("при входе в одно из состояний 4 или 5"),
              QString("по 1000 опытам"),
              // Each ending's row: the share, then 9/13 and 4/13 to its decimals.
              "\\S+ 0" + point + "69\\d* от ", "\\S+ 0" + point + "(31|30\\d+) от "})
            QVERIFY2(text.contains(QRegularExpression(piece)) ||
                         LayoutText(path).contains(QRegularExpression(piece)),
                     qPrintable(piece + " not in: " + LayoutText(path)));
        for (const QString& absent : {QString("Студент"), QString("Группа")})
            QVERIFY2(!text.contains(absent), qPrintable(absent));
        // No name, no name in the title.
        QVERIFY2(Poppler("pdfinfo", {path})
                     .contains(QRegularExpression("Title:\\s+Лабораторная работа\n")),
                 qPrintable(Poppler("pdfinfo", {path})));
    }

    // The report's matrix shows a cell typed as a fraction as that fraction, and its file
    // keeps the cells as typed.
    void aFractionTypedIsReportedAsThatFraction() {
        WindowFixture window;
        window.PasteRows({{"1/2", "1/5", "3/10", "0"},
                          {"1/2", "0", "0,3", "1/5"},
                          {"1", "0", "0", "0"},
                          {"1", "0", "0", "0"}});
        window.PressSimulate();
        QTemporaryDir folder;
        SaveReport(window, folder, "дроби");
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        const QString text = ReportText(folder.filePath("дроби.pdf"));
        // The matrix's rows as pdftotext writes a table's: cell by cell.
        for (const QString& row :
             {QString("1 1/2 1/5 3/10 0"),
              QString::fromStdString("2 1/2 0 " + WindowFixture::Local("0,3") + " 1/5")})
            QVERIFY2(text.contains(row), qPrintable(row + " not in: " + text));
        // The solution writes 1/5 beside its decimal, «1/5 = 0,2»; the matrix never does.
        const QString matrixPart = text.left(text.indexOf("Решение в дробях"));
        QVERIFY2(!matrixPart.contains(QString::fromStdString(WindowFixture::Local("0,2"))),
                 qPrintable(matrixPart));
        QCOMPARE(ReadMatrixFile(folder.filePath("дроби.csv").toStdString(), 200)[1][3], "1/5");
    }

    // The graph goes where it is legible: the default chain's on a portrait page with the
    // rest; a board game's track, too crowded for the page's width, alone on a landscape
    // page, drawn larger; a chain too crowded for either is not drawn, and the report says why
    // in place of an empty frame.
    void theGraphGoesWhereItIsLegible_data() {
        QTest::addColumn<std::vector<std::vector<std::string>>>("rows");
        QTest::addColumn<int>("landscapePages");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("default") << std::vector<std::vector<std::string>>{} << 0 << true;
        QTest::newRow("dice track") << DiceTrackCells() << 1 << true;
        // Ten states, each of the first nine moving to every state alike.
        std::vector<std::vector<std::string>> crowded(10, std::vector<std::string>(10, "0,1"));
        crowded[9] = std::vector<std::string>(10, "0");
        crowded[9][9] = "1";
        QTest::newRow("every state to every") << crowded << 0 << false;
    }

    void theGraphGoesWhereItIsLegible() {
        QFETCH(std::vector<std::vector<std::string>>, rows);
        QFETCH(int, landscapePages);
        QFETCH(bool, drawn);
        WindowFixture window;
        if (!rows.empty())
            window.PasteRows(rows);
        window.PressSimulate();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        QTemporaryDir folder;
        const QString path = SaveReport(window, folder, "отчёт.pdf");
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        const QStringList sizes = PageSizes(path);
        QCOMPARE(sizes.size(), PageCount(path));
        QCOMPARE(sizes.count("842x595"), landscapePages);
        QCOMPARE(sizes.count("595x842"), sizes.size() - landscapePages);
        const QString text = ReportText(path);
        const QString refusal = "Граф цепи не помещается разборчиво даже на отдельной странице";
        // The drawing's title, on a line of its own.
        // (A page's first line starts with a form feed.)
        const QStringList lines = Poppler("pdftotext", {path, "-"}).split('\n');
        QCOMPARE(std::any_of(lines.begin(), lines.end(),
                             [](const QString& line) { return line.trimmed() == "Граф цепи"; }),
                 drawn);
        QCOMPARE(text.contains(refusal), !drawn);
        if (landscapePages > 0) {
            // The landscape page holds the graph alone: its title, no heading or table.
            const int page = static_cast<int>(sizes.indexOf("842x595")) + 1;
            const QString alone = Poppler("pdftotext", {"-f", QString::number(page), "-l",
                                                        QString::number(page), path, "-"})
                                      .simplified();
            QVERIFY2(alone.startsWith("Граф цепи"), qPrintable(alone));
            QVERIFY2(!alone.contains("Моделирование"), qPrintable(alone));
        }
    }

    // With «Показывать точное решение» off the report is an exercise sheet: no exact value,
    // caption, column, line or table at all.
    void withTheBoxOffNoExactValueIsInTheReport() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        const QString exactMean = QString::fromStdString(form->ExactValue->Caption());
        const QString exactSpread = QString::fromStdString(form->ExactSpreadValue->Caption());
        QTest::mouseClick(form->ShowExactCheck, Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY(!form->ShowExactCheck->Checked());
        QTemporaryDir folder;
        SaveReport(window, folder, "задание.pdf");
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        const QString text = ReportText(folder.filePath("задание.pdf"));
        const LabFigures figures = FirstRunFigures();
        QVERIFY2(text.contains("Величина Оценка 95% интервал " +
                               Simplified(figures.figures[0].quantity + " " +
                                          figures.figures[0].estimate + " " +
                                          figures.figures[0].interval)),
                 qPrintable(text));
        QVERIFY2(text.contains(Simplified(LabConclusion(figures, false))), qPrintable(text));
        for (const QString& exact :
             {QString("Точное"), QString("точно"), QString("Точно"), QString("точным"),
              QString("точного"), QString("точному"), QString("Посещений"),
              QString("Шагов до конца"), QString("Решение"), QString("Матрица N"), exactSpread,
              "шагов: " + exactMean}) {
            // As a word: «точность» may stand in a note on the generator.
            const QRegularExpression word("(?<!\\w)" + QRegularExpression::escape(exact) +
                                              "(?!\\w)",
                                          QRegularExpression::UseUnicodePropertiesOption);
            QVERIFY2(!text.contains(word), qPrintable(exact));
        }
    }

    // Past 12 states the matrix goes only into the file beside the report, which opens again
    // to the same texts, and every row of the states table is in the report.
    void aLargeChainsReportHoldsEveryStateAndItsMatrixFile() {
        WindowFixture window;
        TForm1* form = window.form.get();
        const std::vector<std::vector<std::string>> cells =
            TypedCells(EveryStateToEvery(200, 0.03));
        window.PasteRows(cells);
        window.Enter(form->Edit2, "10");
        window.PressSimulate();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        QCOMPARE(form->StatesTable->RowCount(), 199);
        QTemporaryDir folder;
        SaveReport(window, folder, "большая.pdf");
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        const QString text = ReportText(folder.filePath("большая.pdf"));
        QVERIFY(text.contains("Матрица переходов 200 × 200 — в файле «большая.csv»"));
        // Each row of the states table whole, in order: its three cells one after another.
        qsizetype from = 0;
        for (int row = 0; row < form->StatesTable->RowCount(); ++row) {
            const QString line = QString::fromStdString(form->StatesTable->Cell(0, row) + " " +
                                                        form->StatesTable->Cell(1, row) + " " +
                                                        form->StatesTable->Cell(2, row));
            from = text.indexOf(line, from);
            QVERIFY2(from >= 0, qPrintable(line));
        }
        MatrixTexts expected(cells.size());
        for (size_t row = 0; row < cells.size(); ++row)
            for (const std::string& cell : cells[row])
                expected[row].push_back(WindowFixture::Local(cell));
        QCOMPARE(ReadMatrixFile(folder.filePath("большая.csv").toStdString(), 200), expected);
    }

    // The batch command the report prints, run in the report's folder, gives the report's
    // mean for a run that was not the first after the start, under a name that needs quotes.
    void theReportsBatchCommandGivesItsMean() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        window.PressSimulate(); // the second press starts where the first left the generator
        QTemporaryDir folder;
        for (const QString& name :
             {QString("мой 'отчёт'.pdf"), QString("лаб\u2028№ 3\u00A0вариант  2\u202E.pdf")}) {
            SaveReport(window, folder, name);
            QVERIFY2(window.errors.empty(), window.LastError().c_str());
            // From the report's lines as they stand: the command must be copyable.
            const QString command = CopiedCommand(folder.filePath(name));
            QVERIFY2(QRegularExpression("^MarkovSim (\\\\\n)?--matrix .*--experiments 100 "
                                        "(\\\\\n)?--seed [1-9]\\d*\n$",
                                        QRegularExpression::DotMatchesEverythingOption)
                         .match(command)
                         .hasMatch(),
                     qPrintable(command));
            const ShellRun run = InReportsFolder(folder, command);
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.output.trimmed(), QString::fromStdString(form->Edit5->Text()));
        }
    }

    // The report's command, run with --json (and --exact, as the box is ticked), prints the
    // figures the report compares: the estimate and, for the deviation, the median and each
    // ending, the run's and the chain's values, each the report's figure rounded as the
    // report rounds it.
    void theReportsCommandWithJsonGivesTheFiguresTheReportCompares() {
        WindowFixture window;
        window.PressSimulate();
        window.PressSimulate();
        QTemporaryDir folder;
        const QString path = SaveReport(window, folder, "отчёт.pdf");
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        const QString command = CopiedCommand(path);
        QVERIFY(!command.isEmpty());
        const ShellRun run = InReportsFolder(folder, command.trimmed() + " --json --exact");
        QCOMPARE(run.exitCode, 0);
        const QJsonObject output = QJsonDocument::fromJson(run.output.toUtf8()).object();
        std::map<QString, QString> values;
        std::vector<QStringList> endings;
        for (const QJsonValue& item : output["rows"].toArray()) {
            const QJsonObject row = item.toObject();
            values[row["key"].toString()] = row["value"].toString();
            if (row["key"].toString() == "endings")
                for (const QJsonValue& cells : row["cells"].toArray())
                    endings.push_back(cells.toVariant().toStringList());
        }
        const QString text = ReportText(path);
        const QString separator = QString(QChar(DecimalSeparator()));
        // The comparison's rows in order, each figure after its quantity: its estimate and
        // exact value.
        std::vector<std::pair<QString, QString>> rows;
        const QRegularExpression row("(\\S+) (\\S+) от \\S+ до \\S+ (да|нет)");
        const QString layout = LayoutText(path);
        for (auto match = row.globalMatch(layout.mid(layout.indexOf("Оценка Точно")));
             match.hasNext();) {
            const QRegularExpressionMatch figures = match.next();
            rows.emplace_back(figures.captured(1), figures.captured(2));
        }
        QCOMPARE(rows.size(), 3 + endings.size());
        const auto reported = [&](size_t index) { return rows[index]; };
        // The JSON's last number, rounded to the decimals of the report's figure.
        const auto rounded = [&](const QString& json, const QString& like) {
            const QString number =
                QRegularExpression("(\\d+(\\.\\d+)?)\\D*$").match(json).captured(1);
            const qsizetype at = like.indexOf(separator);
            const int decimals = at < 0 ? 0 : static_cast<int>(like.size() - at - 1);
            return QString::number(number.toDouble(), 'f', decimals).replace(".", separator);
        };
        const auto [mean, exactMean] = reported(0);
        QCOMPARE(mean,
                 rounded(QString::number(output["means"].toArray()[0].toDouble(), 'f', 12), mean));
        QCOMPARE(exactMean, rounded(values["exact_mean"], exactMean));
        const auto [deviation, exactDeviation] = reported(1);
        QCOMPARE(deviation, rounded(values["deviation"], deviation));
        QCOMPARE(exactDeviation, rounded(values["exact_deviation"], exactDeviation));
        const auto [median, exactMedian] = reported(2);
        QCOMPARE(median, rounded(values["median"], median));
        QCOMPARE(exactMedian, rounded(values["exact_median"], exactMedian));
        QVERIFY(!endings.empty());
        for (size_t place = 0; place < endings.size(); ++place) {
            const QStringList& ending = endings[place];
            const auto [share, chance] = reported(3 + place);
            QCOMPARE(share, rounded(ending[1], share));
            QCOMPARE(chance, rounded(ending[2], chance));
        }
    }

    // The command copied out of the PDF and pasted into sh in the report's folder runs
    // MarkovSim once, with the report's matrix file, count and seed, and nothing else, whatever
    // the report's name holds: separators that a copy turns into line breaks, invisible and
    // direction characters, no-break spaces, letters a font would join, the shell's syntax,
    // names too long for a line.
    void theCopiedCommandRunsExactlyTheReportsRun() {
        WindowFixture window;
        window.PressSimulate();
        window.PressSimulate();
        const QStringList names = {
            "x\u2028PATH=.\u2028evil.pdf",
            "\u200Bsh\u00A0y.pdf",
            "a\u00A0--matrix\u00A0evil.pdf",
            "first ffi fl ff.pdf",
            "a\rb\tc\nd.pdf",
            "\uFEFFa\u00ADb\u200Fc\u0301\u2029d.pdf",
            "\u202Eevil.pdf",
            "Лабораторная работа № 3, «вариант» 17 – итог — Ёжик.pdf",
            "мой 'отчёт' \"2\".pdf",
            "$(touch mark) `touch mark` ${PATH} ; evil & y | sh.pdf",
            "two  spaces.pdf",
            "-h.pdf",
            QString(200, 'a') + ".pdf",
            QString(120, QChar(0x0436)) + ".pdf", // 240 bytes: a name takes at most 255
        };
        for (const QString& name : names) {
            QTemporaryDir folder;
            SaveReport(window, folder, name);
            QVERIFY2(window.errors.empty(), window.LastError().c_str());
            const QString matrix = name.left(name.size() - 4) + ".csv";
            QVERIFY(QFileInfo::exists(folder.filePath(matrix)));
            const QString command = CopiedCommand(folder.filePath(name));
            const QString seed =
                QRegularExpression("Состояние генератора перед первым числом: (\\d+)")
                    .match(ReportText(folder.filePath(name)))
                    .captured(1);
            QVERIFY(!seed.isEmpty() && seed != "0");
            const CopiedRun run = PasteIntoShell(command, folder.path());
            const QString trace = name + " gave:\n" + command;
            QVERIFY2(!run.marked, qPrintable(trace));
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.calls.size(), size_t{1});
            QCOMPARE(run.calls[0],
                     (QStringList{"--matrix", matrix, "--experiments", "100", "--seed", seed}));
        }
    }

    // A matrix file of the report's name that holds another matrix is replaced only when the
    // user says so: «Отмена» writes neither file. The estimate is the run's, whatever was
    // typed into the result field since.
    void anotherMatrixBesideIsReplacedOnlyWhenAsked() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        const std::string mean = form->Edit5->Text();
        window.Enter(form->Edit5, "40");
        QTemporaryDir folder;
        const QString matrix = folder.filePath("отчёт.csv");
        WriteMatrixFile(matrix.toStdString(), {{"1"}});
        Application->SetQuestionBoxPresenter(
            [](const std::string&, const std::string&, const TAnswerCaptions&) {
                return TAnswer::Cancel;
            });
        SaveReport(window, folder, "отчёт.pdf");
        QVERIFY(!QFileInfo::exists(folder.filePath("отчёт.pdf")));
        QCOMPARE(ReadMatrixFile(matrix.toStdString(), 200), (MatrixTexts{{"1"}}));
        std::string asked;
        Application->SetQuestionBoxPresenter(
            [&asked](const std::string&, const std::string& text, const TAnswerCaptions&) {
                asked = text;
                return TAnswer::Yes;
            });
        SaveReport(window, folder, "отчёт.pdf");
        QCOMPARE(asked, std::string("Рядом с отчётом уже есть файл «отчёт.csv» с другой матрицей. "
                                    "Заменить его матрицей этого отчёта?"));
        QCOMPARE(ReadMatrixFile(matrix.toStdString(), 200).size(), size_t{4});
        const QString text = ReportText(folder.filePath("отчёт.pdf"));
        QVERIFY(text.contains(Simplified(form->Label2->Caption() + mean)));
        QVERIFY(!text.contains(Simplified(form->Label2->Caption() + "40")));
    }

    // The report and its matrix are replaced together or not at all: a PDF name that is a
    // folder is refused before the question and before either file is written, and a PDF that
    // fails part-way (a size limit a matrix fits in) leaves the old matrix and the old report.
    void aReportAndItsMatrixAreReplacedTogetherOrNotAtAll() {
        WindowFixture window;
        window.PressSimulate();
        QTemporaryDir folder;
        const QString matrix = folder.filePath("отчёт.csv"), report = folder.filePath("отчёт.pdf");
        const MatrixTexts oldMatrix = {{"1"}};
        WriteMatrixFile(matrix.toStdString(), oldMatrix);
        bool asked = false;
        Application->SetQuestionBoxPresenter(
            [&asked](const std::string&, const std::string&, const TAnswerCaptions&) {
                asked = true;
                return TAnswer::Yes;
            });
        QVERIFY(QDir().mkdir(report));
        SaveReport(window, folder, "отчёт.pdf");
        QCOMPARE(QString::fromStdString(window.LastError()),
                 "Не удалось записать файл «" + report + "»: это папка, а не файл.");
        QVERIFY(!asked);
        QCOMPARE(ReadMatrixFile(matrix.toStdString(), 200), oldMatrix);

        QVERIFY(QDir().rmdir(report));
        QFile old(report);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old report");
        old.close();
        window.errors.clear();
        rlimit unlimited{};
        ::getrlimit(RLIMIT_FSIZE, &unlimited);
        const rlimit small{4096, unlimited.rlim_max};
        const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        SaveReport(window, folder, "отчёт.pdf");
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, ignored);
        QCOMPARE(QString::fromStdString(window.LastError()),
                 "Не удалось записать файл «" + report +
                     "»: файл больше, чем разрешено записывать.");
        QVERIFY(asked);
        QCOMPARE(ReadMatrixFile(matrix.toStdString(), 200), oldMatrix);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old report"));
        old.close();
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"отчёт.csv", "отчёт.pdf"}));
    }

    // The student is asked at the session's first report, prefilled from the settings; later
    // reports take the values without asking, unless Shift is held (Ctrl+Shift+E, a
    // Shift+click), and the next session's first report is prefilled with them.
    void theStudentIsAskedAtTheSessionsFirstReportAndRemembered() {
        const StudentData student{"Петров Пётр", "ИВТ-3", "12"};
        SaveStudent({}); // whatever an earlier run left
        {
            WindowFixture window;
            TForm1* form = window.form.get();
            window.PressSimulate();
            window.studentAnswer = student;
            QTemporaryDir folder;
            SaveReport(window, folder, "первый.pdf");
            QCOMPARE(window.studentPrefills.size(), size_t{1});
            QCOMPARE(window.studentPrefills[0], StudentData{});
            const QString second = SaveReport(window, folder, "второй.pdf");
            QCOMPARE(window.studentPrefills.size(), size_t{1});
            const QString text = ReportText(second);
            for (const QString& piece : {QString("Студент: Петров Пётр"), QString("Группа: ИВТ-3"),
                                         QString("Вариант: 12")})
                QVERIFY2(text.contains(piece), qPrintable(piece + " not in: " + text));
            const QString path = folder.filePath("третий.pdf");
            SetFileChooser([path](TFileDialogKind) { return path.toStdString(); });
            window.studentAnswer = StudentData{"Петров Пётр", "ИВТ-4", ""};
            QTest::keyClick(form, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(window.studentPrefills.size(), size_t{2});
            QCOMPARE(window.studentPrefills[1], student);
            QTest::mouseClick(form->SaveReportButton, Qt::LeftButton, Qt::ShiftModifier);
            QCOMPARE(window.studentPrefills.size(), size_t{3});
            QTest::mouseClick(form->SaveReportButton, Qt::LeftButton);
            QCOMPARE(window.studentPrefills.size(), size_t{3});
            SetFileChooser(nullptr);
            QVERIFY2(window.errors.empty(), window.LastError().c_str());
            QVERIFY(!ReportText(path).contains("Вариант"));
        }
        WindowFixture next;
        next.PressSimulate();
        QTemporaryDir folder;
        SaveReport(next, folder, "отчёт.pdf");
        QCOMPARE(next.studentPrefills.size(), size_t{1});
        QCOMPARE(next.studentPrefills[0], (StudentData{"Петров Пётр", "ИВТ-4", ""}));
        QCOMPARE(SavedStudent(), (StudentData{"Петров Пётр", "ИВТ-4", ""}));
    }

    // «Отмена» in the student's dialog makes no report: no file asked for, none written, and
    // the next report asks again.
    void cancellingTheStudentsDialogMakesNoReport() {
        WindowFixture window;
        window.PressSimulate();
        window.studentCancelled = true;
        bool chosen = false;
        SetFileChooser([&chosen](TFileDialogKind) {
            chosen = true;
            return std::optional<std::string>();
        });
        QTest::keyClick(window.form.get(), Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(window.form.get(), Qt::Key_E, Qt::ControlModifier);
        SetFileChooser(nullptr);
        QVERIFY(!chosen);
        QCOMPARE(window.studentPrefills.size(), size_t{2});
        QVERIFY(window.errors.empty());
    }

    // The dialog itself, by the keyboard alone: the name field first, Tab to the group and
    // the variant, Enter to accept, Escape to cancel; each field named by its label.
    void theStudentsDialogWorksByTheKeyboardAlone_data() {
        QTest::addColumn<Qt::Key>("closing");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Enter") << Qt::Key_Return << true;
        QTest::newRow("Escape") << Qt::Key_Escape << false;
    }

    void theStudentsDialogWorksByTheKeyboardAlone() {
        QFETCH(Qt::Key, closing);
        QFETCH(bool, accepted);
        SetStudentAsker(nullptr);
        QWidget owner;
        owner.show();
        std::optional<StudentData> given;
        QStringList names, labels;
        bool focusedFirst = false;
        // Once the dialog shows with the focus in it, as a person would find it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<StudentDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || QApplication::focusWidget() == nullptr ||
                QApplication::focusWidget()->window() != dialog)
                return;
            poll.stop();
            focusedFirst = QApplication::focusWidget() == dialog->NameEdit;
            for (QLineEdit* edit : {dialog->NameEdit, dialog->GroupEdit, dialog->VariantEdit})
                names << AccessibleText(edit, QAccessible::Name);
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->buddy() != nullptr)
                    labels << label->text();
            QWidget* field = QApplication::focusWidget();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            TypeText(field, "Сидорова Анна");
            QTest::keyClick(field, Qt::Key_Tab);
            TypeText(QApplication::focusWidget(), " ПМ-21 ");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            QTest::keyClick(QApplication::focusWidget(), closing);
        });
        poll.start(5);
        given = AskStudent(&owner, {"Старое Имя", "", "3"});
        QVERIFY(focusedFirst);
        QCOMPARE(names, (QStringList{"Фамилия и имя", "Группа", "Вариант"}));
        QCOMPARE(labels, (QStringList{"&Фамилия и имя:", "&Группа:", "&Вариант:"}));
        QCOMPARE(given.has_value(), accepted);
        if (accepted)
            QCOMPARE(*given, (StudentData{"Сидорова Анна", "ПМ-21", ""}));
    }

    // Before any run there is nothing to report: said, and no file asked for or written. A
    // folder that cannot be written is refused in Russian, naming the file.
    void nothingToReportAndAFolderThatCannotBeWritten() {
        WindowFixture window;
        bool asked = false;
        SetFileChooser([&](TFileDialogKind) {
            asked = true;
            return std::optional<std::string>("/nonexistent-folder/отчёт.pdf");
        });
        QTest::mouseClick(window.form->SaveReportButton, Qt::LeftButton);
        QVERIFY(!asked);
        QCOMPARE(window.LastError(),
                 std::string("Отчёта пока нет: сначала нажмите «Смоделировать»."));
        window.PressSimulate();
        window.errors.clear();
        QTest::mouseClick(window.form->SaveReportButton, Qt::LeftButton);
        SetFileChooser(nullptr);
        QVERIFY(asked);
        QVERIFY2(window.LastError().find("/nonexistent-folder/отчёт.csv") != std::string::npos,
                 window.LastError().c_str());
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<ReportTest>(argc, argv);
}

#include "ReportTest.moc"
