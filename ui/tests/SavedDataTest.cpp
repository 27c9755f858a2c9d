// The charts' data saved from their menus: reached by keyboard, refused before a run, and the
// very bytes the batch mode writes for the same run, the exact column as the box shows it.
#include "WindowFixture.h"

#include "TFileDialog.h"

#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A file that can't be opened gives the text "(no file)" instead of an empty array, so a
// comparison tells a file that was never written from an empty one.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// The window's default chain, 100 experiments from the generator's start, in the batch
// mode, its data file written under the same locale as the window's.
QByteArray BatchData(const QTemporaryDir& folder, const QString& option, bool exact) {
    const QString matrix = folder.filePath("default.csv");
    QFile file(matrix);
    if (!file.open(QIODevice::WriteOnly))
        return "(no matrix)";
    // Each row sums to 1, e.g. 0.5 + 0.2 + 0.3 + 0. These numbers must stay equal to the window's
    // starting matrix, or the two outputs differ for a reason that has nothing to do with saving.
    file.write("0.5;0.2;0.3;0\n0.5;0;0.3;0.2\n1;0;0;0\n1;0;0;0\n");
    // Closing flushes the buffered text to disk before the other process opens the matrix.
    file.close();
    const QString data = folder.filePath("batch.csv");
    QStringList arguments = {"--matrix", matrix, "--experiments", "100", option, data};
    if (exact)
        arguments << "--exact";
    // QProcess hands this process's environment on to its child, which is how the locale settings
    // reach the batch mode.
    QProcess batch;
    batch.start(MARKOV_PROGRAM, arguments);
    // A program that did not start, ran past 60 seconds or ended with a nonzero code gives its
    // error text in place of the data, so the caller's comparison fails and shows the reason.
    if (!batch.waitForFinished(60000) || batch.exitCode() != 0)
        return "(the batch mode failed: " + batch.readAllStandardError() + ")";
    return Contents(data);
}

// Opens the control's menu by the key given and picks `command` with the arrow keys and
// Enter, as a keyboard user does; the menu's items, as it showed them.
QStringList PickFromMenu(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers,
                         const QString& command) {
    control->setFocus(Qt::TabFocusReason);
    QStringList items;
    // Set before the key is sent, because it has to fire from the events handled while the menu is
    // open, inside the keyClick below. It fills `items` by reference, so it must have run before
    // this function returns.
    QTimer::singleShot(0, [&items, command] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no menu open the list stays empty, and the caller's check of the items fails.
        if (menu == nullptr)
            return;
        for (QAction* action : menu->actions())
            items << action->text();
        // The loop only limits the number of Down presses to the number of items. In a chart's
        // menu the data command is fourth, so the fourth press highlights it and Enter picks it.
        for (QAction* action : menu->actions()) {
            QTest::keyClick(menu, Qt::Key_Down);
            if (menu->activeAction() != nullptr && menu->activeAction()->text() == command) {
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
            (void)action;
        }
        // Reached when no highlighted item matched; an open menu would otherwise keep waiting for
        // input.
        menu->close();
    });
    QTest::keyClick(control, key, modifiers);
    return items;
}

} // namespace

class SavedDataTest : public QObject {
    Q_OBJECT

private slots:
    // QTemporaryDir's path is empty when no folder could be created; failing here keeps the test
    // function from running without one.
    void init() { QVERIFY(!QTemporaryDir().path().isEmpty()); }
    // The choosers capture locals of the test function by reference, so none may stay installed
    // after it. Qt Test calls this even when a failed check has left the test early.
    void cleanup() { SetFileChooser(nullptr); }

    // Four rows of the eight combinations: each key meets both charts and both states of the box.
    void eachChartsMenuSavesItsDataByKeyboard_data() {
        QTest::addColumn<bool>("convergence");
        QTest::addColumn<bool>("exactShown");
        QTest::addColumn<int>("key");
        QTest::newRow("distribution, exact shown, Menu key") << false << true << int(Qt::Key_Menu);
        QTest::newRow("distribution, exact hidden, Shift+F10")
            << false << false << int(Qt::Key_F10);
        QTest::newRow("convergence, exact shown, Shift+F10") << true << true << int(Qt::Key_F10);
        QTest::newRow("convergence, exact hidden, Menu key") << true << false << int(Qt::Key_Menu);
    }

    void eachChartsMenuSavesItsDataByKeyboard() {
        QFETCH(bool, convergence);
        QFETCH(bool, exactShown);
        QFETCH(int, key);
        QTemporaryDir folder;
        WindowFixture window;
        TForm1* form = window.form.get();
        window.PressSimulate();
        // The box changes after the run, so the saved columns must follow it without a new
        // simulation.
        form->ShowExactCheck->SetChecked(exactShown);
        form->ShowExactCheckClick(form);
        TChart* chart = convergence ? form->ConvergenceChart : form->DistributionChart;
        // The chart's page has to be in front for the chart to take the keyboard focus.
        ShowPageOf(form->ChartPages, chart);
        const QString command =
            convergence ? "Сохранить данные сходимости…" : "Сохранить данные опытов…";
        // Cyrillic letters and a space in the name check that the path survives the conversion to
        // std::string and back to a file.
        const QString path = folder.filePath("из окна.csv");
        int asked = 0;
        SetFileChooser([&](TFileDialogKind kind) -> std::optional<std::string> {
            ++asked;
            // Any other kind of dialog is answered as cancelled, so no file appears and the
            // comparison below fails.
            if (kind != TFileDialogKind::Save)
                return std::nullopt;
            return path.toStdString();
        });
        const QStringList items = PickFromMenu(
            chart, Qt::Key(key), key == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier, command);
        QCOMPARE(items, QStringList({"Открыть в отдельном окне", "Сохранить как PNG…",
                                     "Сохранить как SVG…", command}));
        QCOMPARE(asked, 1);
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        const QByteArray saved = Contents(path);
        QCOMPARE(saved,
                 BatchData(folder, convergence ? "--convergence" : "--distribution", exactShown));
        // The header in Russian, numbers in the separator the window shows.
        const QByteArray header = saved.left(saved.indexOf('\n'));
        // The box matters only to the distribution's header; the convergence columns are the same
        // in both of its rows.
        QCOMPARE(QString::fromUtf8(header),
                 convergence ? QString("Опытов (k);Среднее;Граница снизу;Граница сверху")
                 : exactShown ? QString("Шагов от;Шагов до;Опытов;Доля;Точная вероятность")
                              : QString("Шагов от;Шагов до;Опытов;Доля"));
        // The environment names the expected decimal separator, so the test can run under
        // different locales. With "," the file must contain "0," and nowhere "0."; with "." it is
        // the other way round.
        const QByteArray separator = qgetenv("MARKOV_EXPECTED_SEPARATOR");
        QVERIFY(saved.contains("0" + separator));
        QVERIFY(!saved.contains(separator == "," ? "0." : "0,"));
    }

    // The enlarged chart's menu saves the same.
    void theEnlargedChartSavesItsDataToo() {
        QTemporaryDir folder;
        WindowFixture window;
        window.PressSimulate();
        TChart* chart = window.form->DistributionChart;
        ShowPageOf(window.form->ChartPages, chart);
        TPicture* enlarged = chart->ShowEnlarged();
        QStringList commands;
        for (QAction* action : enlarged->actions())
            commands << action->text();
        QCOMPARE(commands, QStringList({"Сохранить как PNG…", "Сохранить как SVG…",
                                        "Сохранить данные опытов…"}));
        const QString path = folder.filePath("увеличенный.csv");
        SetFileChooser([&](TFileDialogKind) { return path.toStdString(); });
        // The list just compared puts the data command last, so back() is that command.
        enlarged->actions().back()->trigger();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        // The exact column is expected because this test leaves the box as the window starts with
        // it: checked.
        QCOMPARE(Contents(path), BatchData(folder, "--distribution", true));
        enlarged->close();
    }

    void beforeARunTheCommandsRefuse_data() {
        QTest::addColumn<bool>("convergence");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("distribution")
            << false << "Данных опытов пока нет: сначала нажмите «Смоделировать».";
        QTest::newRow("convergence")
            << true << "Данных сходимости пока нет: сначала нажмите «Смоделировать».";
    }

    // Before a run, and after a failed one, which clears the charts.
    void beforeARunTheCommandsRefuse() {
        QFETCH(bool, convergence);
        QFETCH(QString, refusal);
        WindowFixture window;
        int asked = 0;
        SetFileChooser([&](TFileDialogKind) -> std::optional<std::string> {
            ++asked;
            return std::nullopt;
        });
        TChart* chart =
            convergence ? window.form->ConvergenceChart : window.form->DistributionChart;
        chart->actions().back()->trigger();
        QCOMPARE(QString::fromStdString(window.LastError()), refusal);
        // A successful run comes first, so that the refused one has data to clear.
        window.PressSimulate();
        window.Enter(window.form->Edit2, "-5");
        window.PressSimulate(); // refused: the analysis is cleared
        // The refused run reports an error of its own; dropping it leaves only the save command's
        // message for the check below.
        window.errors.clear();
        chart->actions().back()->trigger();
        QCOMPARE(QString::fromStdString(window.LastError()), refusal);
        // Both refusals must come before the file dialog is shown.
        QCOMPARE(asked, 0);
    }

    // A file that cannot be written is refused in the program's words, and the run's data
    // stay for the next try.
    void aFolderThatCannotBeWrittenIsRefused() {
        QTemporaryDir folder;
        WindowFixture window;
        window.PressSimulate();
        // The subfolder is never created, so opening the file in it fails.
        const QString missing = folder.filePath("нет/данные.csv");
        SetFileChooser([&](TFileDialogKind) { return missing.toStdString(); });
        window.form->DistributionChart->actions().back()->trigger();
        QVERIFY2(window.LastError().find("нет такой папки") != std::string::npos,
                 window.LastError().c_str());
        const QString path = folder.filePath("данные.csv");
        SetFileChooser([&](TFileDialogKind) { return path.toStdString(); });
        // No new simulation here: only the old error is dropped, and the second save must write
        // the data of the run made before the failure.
        window.errors.clear();
        window.form->DistributionChart->actions().back()->trigger();
        QVERIFY2(window.errors.empty(), window.LastError().c_str());
        QCOMPARE(Contents(path), BatchData(folder, "--distribution", true));
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<SavedDataTest>(argc, argv);
}

#include "SavedDataTest.moc"
