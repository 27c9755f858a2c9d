// The page «Решение»: the last run's chain solved in fractions, as the eye, the keyboard and a
// screen reader meet it.
#include "WindowFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>

#include <cstdlib>
#include <string>

namespace {

// A text as the page writes it: a comma between digits stands for the separator the test
// run's locale gives, read apart from the program.
QString Expected(std::string text) {
    const char* separator = std::getenv("MARKOV_EXPECTED_SEPARATOR");
    if (separator != nullptr)
        for (size_t at = 1; at + 1 < text.size(); ++at)
            if (text[at] == ',' && std::isdigit(static_cast<unsigned char>(text[at - 1])) &&
                std::isdigit(static_cast<unsigned char>(text[at + 1])))
                text.replace(at, 1, separator);
    return QString::fromStdString(text);
}

QString PageText(TForm1* form) {
    QString text;
    for (const QLabel* label : form->SolutionPage->findChildren<QLabel*>())
        text += label->text() + "\n";
    return text;
}

QStringList Tabs(TPageControl* pages) {
    QStringList tabs;
    for (int page = 0; page < pages->count(); ++page)
        tabs << pages->tabText(page);
    return tabs;
}

} // namespace

class SolutionPageTest : public QObject {
    Q_OBJECT

private slots:
    void beforeARunThePageSaysWhatItWillShow() {
        WindowFixture window;
        TForm1* form = window.form.get();
        QCOMPARE(Tabs(form->ChartPages),
                 (QStringList{"Распределение", "Сходимость", "Граф", "Решение", "Состояния"}));
        QVERIFY2(PageText(form).contains("После моделирования здесь будет точное решение"),
                 qPrintable(PageText(form)));
        QVERIFY(form->SolutionPage->findChildren<TListView*>().isEmpty());
    }

    // Tab goes from the pages' tabs to each table in turn, and a screen reader reads each by
    // its matrix's name, every cell under its column's heading.
    void everyTableIsReachedAndRead_data() {
        QTest::addColumn<std::vector<std::vector<std::string>>>("rows");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("system");
        QTest::newRow("tennis from deuce")
            << std::vector<std::vector<std::string>>{{"0", "0,6", "0,4", "0", "0"},
                                                     {"0,4", "0", "0", "0,6", "0"},
                                                     {"0,6", "0", "0", "0", "0,4"},
                                                     {"0", "0", "0", "1", "0"},
                                                     {"0", "0", "0", "0", "1"}}
            << Expected("50/13 ≈ 3,84615384615") << "t₁ = 1 + 3/5·t₂ + 2/5·t₃";
        QTest::newRow("default chain")
            << std::vector<std::vector<std::string>>{{"0,5", "0,2", "0,3", "0"},
                                                     {"0,5", "0", "0,3", "0,2"},
                                                     {"1", "0", "0", "0"},
                                                     {"1", "0", "0", "0"}}
            << QString("39") << "t₁ = 1 + 1/2·t₁ + 1/5·t₂ + 3/10·t₃";
    }

    void everyTableIsReachedAndRead() {
        QFETCH(std::vector<std::vector<std::string>>, rows);
        QFETCH(QString, steps);
        QFETCH(QString, system);
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PasteRows(rows);
        window.PressSimulate();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        ShowPageOf(form->ChartPages, form->SolutionPage);
        QVERIFY2(PageText(form).contains(system), qPrintable(PageText(form)));
        form->ChartPages->tabBar()->setFocus(Qt::TabFocusReason);
        const QStringList names = {"Матрица Q", "Матрица R", "Матрица N = (I − Q)⁻¹",
                                   "Вектор t = N·1", "Матрица B = N·R"};
        for (const QString& name : names) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(focused != nullptr && form->SolutionPage->isAncestorOf(focused),
                     qPrintable(name));
            QAccessibleInterface* table = QAccessible::queryAccessibleInterface(focused);
            QVERIFY(table != nullptr && table->tableInterface() != nullptr);
            QCOMPARE(table->role(), QAccessible::Table);
            QCOMPARE(table->text(QAccessible::Name), name);
            // Scrolled into sight on the page.
            QVERIFY(focused->visibleRegion().boundingRect().height() > 0);
            if (name != "Вектор t = N·1")
                continue;
            QAccessibleTableInterface* cells = table->tableInterface();
            QCOMPARE(cells->columnCount(), 2);
            QAccessibleTableCellInterface* cell = cells->cellAt(0, 1)->tableCellInterface();
            // Qt makes the header cells anew for each call and leaves them to the caller.
            const QList<QAccessibleInterface*> headers = cell->columnHeaderCells();
            const QString heading = headers.front()->text(QAccessible::Name);
            for (QAccessibleInterface* header : headers)
                QAccessible::deleteAccessibleInterface(
                    QAccessible::registerAccessibleInterface(header));
            QCOMPARE(heading, QString("t"));
            QCOMPARE(cells->cellAt(0, 0)->text(QAccessible::Name), QString("1"));
            QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), steps);
        }
    }

    // Hidden with every exact value, for the eye, the arrow keys and a screen reader, and back
    // in its place after «Граф» when the box is ticked again.
    void theBoxHidesThePage() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        QTest::mouseClick(form->ShowExactCheck, Qt::LeftButton, {}, QPoint(8, 10));
        QVERIFY(!form->ShowExactCheck->Checked());
        QCOMPARE(Tabs(form->ChartPages), (QStringList{"Распределение", "Сходимость", "Граф"}));
        QTest::keyClick(form->ShowExactCheck, Qt::Key_Space);
        QCOMPARE(Tabs(form->ChartPages),
                 (QStringList{"Распределение", "Сходимость", "Граф", "Решение", "Состояния"}));
        QVERIFY(!form->SolutionPage->findChildren<TListView*>().isEmpty());
    }

    // An edit of the grid leaves the solution of the run's matrix, faded like the other pages.
    void anEditFadesThePage() {
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        ShowPageOf(form->ChartPages, form->SolutionPage);
        const QList<TListView*> tables = form->SolutionPage->findChildren<TListView*>();
        QCOMPARE(tables.size(), 5);
        for (const TListView* table : tables)
            QVERIFY(!table->Faded());
        form->StringGrid1->SetCell(0, 0, WindowFixture::Local("0,4"));
        QTRY_VERIFY(form->StaleNote->isVisible());
        for (const TListView* table : tables)
            QVERIFY(table->Faded());
        for (const QLabel* label : form->SolutionPage->findChildren<QLabel*>())
            QVERIFY(!label->isEnabled());
        form->StringGrid1->SetCell(0, 0, WindowFixture::Local("0,5"));
        QTRY_VERIFY(!form->StaleNote->isVisible());
        for (const TListView* table : tables)
            QVERIFY(!table->Faded());
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<SolutionPageTest>(argc, argv);
}

#include "SolutionPageTest.moc"
