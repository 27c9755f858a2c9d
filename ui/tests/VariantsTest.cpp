// The variants for a group in the window: the dialog by keyboard, the files it writes, and a
// variant's file opened by a student.
#include "GridActions.h"
#include "TFileDialog.h"
#include "VariantFiles.h"
#include "VariantsDialog.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// The window's first chain, in fractions, as the variants keep its shape.
const MatrixTexts DefaultShape = {{"1/2", "1/5", "3/10", "0"},
                                  {"1/2", "0", "3/10", "1/5"},
                                  {"1", "0", "0", "0"},
                                  {"1", "0", "0", "0"}};

// Finds the label by its buddy link, not by its place in the layout. The text comes back with its
// «&» mark still in it; a field without a label gives an empty string, which fails a caller
// looking for that mark.
QString LabelOf(QWidget* dialog, QWidget* field) {
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label->text();
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, a slot ending in _data filling the rows for its
// namesake. The tests replace the folder, file and variants questions with lambdas, set through
// calls that belong to no window or dialog, so a lambda outlives the test that set it unless it is
// cleared.
class VariantsTest : public QObject {
    Q_OBJECT

private slots:
    // Run by Qt Test after every test and every data row, a failed one too. A failing QVERIFY or
    // QCOMPARE returns from the test at once, so a reset at a test's own end could be skipped,
    // leaving a lambda that refers to locals already gone.
    void cleanup() {
        SetFileChooser(nullptr);
        SetVariantsAsker(nullptr);
    }

    // Every field by Tab in order, each named by its label; «Обзор…» by Space; Enter accepts.
    void theDialogIsFilledByKeyboard() {
        // Only a question for a folder gets an answer, so «Обзор…» asking for another kind of path
        // would not bring the expected text into the field.
        SetFileChooser([](TFileDialogKind kind) -> std::optional<std::string> {
            if (kind != TFileDialogKind::Folder)
                return std::nullopt;
            return std::string("/tmp/группа-101");
        });
        // Every starting value differs from the one expected at the end (30 and 12, 0 and 101, 10
        // and 20, two folders), so a field the keys failed to reach shows up in the last
        // comparison.
        VariantsDialog dialog(nullptr, VariantsChoice{30, 0, 10, "/tmp/x"});
        dialog.show();
        // Until the window is active there may be no focus widget to send the keys to.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const std::vector<std::pair<QWidget*, QString>> fields = {
            {dialog.CountBox, "Число вариантов"},
            {dialog.NumberEdit, "Число учителя"},
            {dialog.DenominatorBox, "Знаменатель дробей"},
            {dialog.FolderEdit, "Папка"}};
        for (const auto& [field, name] : fields) {
            QCOMPARE(field->accessibleName(), name);
            // The mark gives the label an Alt shortcut, which moves the focus to its buddy.
            QVERIFY(LabelOf(&dialog, field).contains('&'));
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.CountBox));
        // Selects the old number, so that the digits replace it and are not added to the 30
        // already there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.NumberEdit));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "101");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.DenominatorBox));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // 10 → 12
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // → 20
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.FolderEdit));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.BrowseButton));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(dialog.FolderEdit->text(), QString("/tmp/группа-101"));
        // Enter goes to whatever has the focus after «Обзор…» was used. An auto-default button
        // would take it as its own click, and the dialog would not be accepted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.Values() == (VariantsChoice{12, 101, 20, "/tmp/группа-101"}));
    }

    void aWrongNumberKeepsTheDialogOpen_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("why");
        QTest::newRow("letters") << "10a"
                                 << "/tmp"
                                 << "Число учителя";
        // 2^32, one more than 32 unsigned bits hold.
        QTest::newRow("too large") << "4294967296"
                                   << "/tmp"
                                   << "Число учителя";
        QTest::newRow("negative") << "-1"
                                  << "/tmp"
                                  << "Число учителя";
        QTest::newRow("empty") << ""
                               << "/tmp"
                               << "Число учителя";
        // The number here is 2^32 − 1, the largest allowed, so the complaint has to be about the
        // folder; two spaces count as no folder.
        QTest::newRow("no folder") << "4294967295"
                                   << "  "
                                   << "папку";
    }
    void aWrongNumberKeepsTheDialogOpen() {
        QFETCH(QString, number);
        QFETCH(QString, folder);
        QFETCH(QString, why);
        VariantsDialog dialog(nullptr, VariantsChoice{});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.NumberEdit->setText(number);
        dialog.FolderEdit->setText(folder);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.Problem->isVisible());
        QVERIFY2(dialog.Problem->text().contains(why), qPrintable(dialog.Problem->text()));
        // Left to guess the format, a QLabel would show text that looks like markup as rich text.
        QCOMPARE(dialog.Problem->textFormat(), Qt::PlainText);
    }

    // The same request gives the same bytes, every file; another number other variants.
    void theSameNumberGivesTheSameFiles() {
        QTemporaryDir folder;
        VariantsRequest request{DefaultShape, 30, 101, 10, folder.path().toStdString(), ""};
        const std::vector<ComposedFile> first = ComposeVariantFiles(request);
        const std::vector<ComposedFile> again = ComposeVariantFiles(request);
        // 30 variants and two PDFs. Variant n is at index n − 1, so 07 is at 6, and the PDFs
        // follow at 30 and 31. A wrong size ends the test here, before those indexes are used.
        QCOMPARE(first.size(), size_t(32));
        QCOMPARE(QFileInfo(QString::fromStdString(first[6].path)).fileName(),
                 QString("вариант-07.csv"));
        QCOMPARE(QFileInfo(QString::fromStdString(first[30].path)).fileName(),
                 QString("задания.pdf"));
        QCOMPARE(QFileInfo(QString::fromStdString(first[31].path)).fileName(),
                 QString("ответы.pdf"));
        for (size_t i = 0; i < first.size(); ++i) {
            QCOMPARE(again[i].path, first[i].path);
            // The PDFs are compared byte for byte too, so a creation time or a random identifier
            // that changed between the two calls would fail here.
            QVERIFY2(again[i].contents == first[i].contents, first[i].path.c_str());
        }
        // Nothing but the number changes, so any difference below comes from it.
        request.number = 102;
        const std::vector<ComposedFile> other = ComposeVariantFiles(request);
        QVERIFY(other[0].contents != first[0].contents);
        QVERIFY(other[31].contents != first[31].contents);
    }

    // From the grid's menu: the files written, then the same again without a question; other
    // files there are replaced only when the user says so.
    void theMenuWritesTheFilesAndAsksBeforeReplacingOthers() {
        QTemporaryDir folder;
        // A folder that does not exist yet: the first click has to make it.
        const std::string out = folder.filePath("группа").toStdString();
        VariantsChoice choice{5, 7, 10, out};
        // The choice is captured by reference, so a number changed later in the test is what the
        // next click gets.
        SetVariantsAsker([&](const VariantsChoice&) { return std::optional(choice); });
        WindowFixture window;
        window.form->VariantsClick(nullptr);
        QVERIFY(window.errors.empty());
        QVERIFY(QFile::exists(QString::fromStdString(out + "/вариант-05.csv")));
        QVERIFY(QFile::exists(QString::fromStdString(out + "/задания.pdf")));
        QVERIFY(QFile::exists(QString::fromStdString(out + "/ответы.pdf")));
        window.form->VariantsClick(nullptr);
        QVERIFY(window.questions.empty());
        QFile answers(QString::fromStdString(out + "/ответы.pdf"));
        QVERIFY(answers.open(QIODevice::ReadOnly));
        const QByteArray before = answers.readAll();
        // Closed each time, as an open QFile refuses a second open; the next one reads the
        // replaced or kept file from its start.
        answers.close();
        choice.number = 8;
        window.answer = TAnswer::Cancel;
        window.form->VariantsClick(nullptr);
        // One question for the whole set, though five variants and two PDFs are to be written.
        QCOMPARE(window.questions.size(), size_t(1));
        QVERIFY(answers.open(QIODevice::ReadOnly));
        QCOMPARE(answers.readAll(), before);
        answers.close();
        window.answer = TAnswer::Yes;
        window.form->VariantsClick(nullptr);
        QVERIFY(answers.open(QIODevice::ReadOnly));
        // Still compared with the bytes made from 7, so after «Yes» the answers have to be those
        // of 8.
        QVERIFY(answers.readAll() != before);
    }

    // A student opening «вариант-07.csv» finds 07 as the variant, the other fields kept; another
    // name leaves the variant alone.
    void aVariantsFileGivesTheVariant_data() {
        // The student starts with variant 3, so a row expecting 3 says that the file's name
        // changed nothing. The variant is text and keeps its leading zero, and the name has to
        // match in case as well.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("variant");
        QTest::newRow("variant 07") << "вариант-07.csv"
                                    << "07";
        QTest::newRow("variant 123") << "вариант-123.csv"
                                     << "123";
        QTest::newRow("another name") << "матрица.csv"
                                      << "3";
        QTest::newRow("capitalised") << "Вариант-07.csv"
                                     << "3";
    }
    void aVariantsFileGivesTheVariant() {
        QFETCH(QString, name);
        QFETCH(QString, variant);
        QTemporaryDir folder;
        const std::string path = folder.filePath(name).toStdString();
        WriteFile(path, "1/2;1/5;3/10;0\n1/2;0;3/10;1/5\n1;0;0;0\n1;0;0;0\n");
        SetFileChooser([&](TFileDialogKind) { return path; });
        WindowFixture window;
        StudentData student;
        student.Set("Иванов Иван", "101", "3");
        // Filled in before the file is opened, so that there is something for the opening to
        // replace or to keep.
        window.form->SetStudent(student);
        QTest::keyClick(window.form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(window.errors.empty());
        // Column first, then row: the second entry of the first line, still the fraction as
        // written.
        QCOMPARE(window.form->StringGrid1->Cell(1, 0), std::string("1/5"));
        QCOMPARE(QString::fromStdString(window.form->Student().variant), variant);
        QCOMPARE(window.form->Student().name, std::string("Иванов Иван"));
        QCOMPARE(window.form->Student().group, std::string("101"));
        // The report of its run names the file the variant came from; of another file, not.
        window.PressSimulate();
        const QString pdf = folder.filePath("отчёт.pdf");
        // The same hook now answers the export's question, so the report lands beside the matrix
        // file.
        SetFileChooser([&](TFileDialogKind) { return pdf.toStdString(); });
        QTest::keyClick(window.form.get(), Qt::Key_E, Qt::ControlModifier);
        SetFileChooser(nullptr);
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        QProcess pdftotext;
        // The «-» sends the text to standard output. The tool has to be on the path: if it cannot
        // start, the wait below returns false and the test fails.
        pdftotext.start("pdftotext", {pdf, "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        // Runs of white space, line breaks among them, become single spaces, so the sentence is
        // found even where the PDF wraps it.
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        // Checked both ways: for «вариант-07.csv» the sentence must be there, for «матрица.csv»,
        // which leaves variant 3, it must not.
        QCOMPARE(text.contains("Матрица — из файла «" + name + "»."), variant != "3");
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<VariantsTest>(argc, argv);
}

#include "VariantsTest.moc"
