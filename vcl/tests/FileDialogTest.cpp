// ChooseFile in Qt's own file dialog, the one drawn with widgets, which the offscreen platform
// always gives: a name typed with double quotes must be the file of that very name.
#include "TApplication.h"
#include "TFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

QString Home;

// What one dialog did with one typed text.
struct Outcome {
    std::optional<std::string> chosen;
    std::vector<std::string> asked;   // the questions, each answered as the case says
    std::vector<std::string> refused; // the error boxes
    bool stayedOpen = false;          // after Enter; the test then cancels the dialog
    QString folderAfter;              // the folder it showed then
    QString textAfter;                // and its file name field
};

// Opens ChooseFile, shows `folder` in the dialog as the user would, types `typed` into its
// file name field and presses Enter.
Outcome Choose(TFileDialogKind kind, const QString& folder, const QString& typed, TAnswer answer) {
    Outcome outcome;
    Application->SetQuestionBoxPresenter(
        [&](const std::string&, const std::string& text, const TAnswerCaptions& buttons) {
            EXPECT_EQ(buttons.yes, "Заменить");
            EXPECT_EQ(buttons.cancel, "Отмена");
            outcome.asked.push_back(text);
            return answer;
        });
    Application->SetErrorBoxPresenter(
        [&](const std::string&, const std::string& text) { outcome.refused.push_back(text); });
    bool typedYet = false;
    QTimer typist;
    typist.setInterval(10);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || typedYet)
            return;
        typedYet = true;
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (edit == nullptr) {
            ADD_FAILURE() << "not Qt's own dialog: no file name field";
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible()) {
            outcome.stayedOpen = true;
            outcome.folderAfter = dialog->directory().absolutePath();
            outcome.textAfter = edit->text();
            dialog->reject();
        }
    });
    typist.start();
    // A dialog or a box that nothing closes fails the test instead of hanging it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "a dialog was left open";
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    watchdog.start(30000);
    const bool save = kind == TFileDialogKind::Save;
    outcome.chosen =
        ChooseFile(nullptr, kind, save ? "Сохранить отчёт" : "Открыть матрицу",
                   save ? "Отчёты PDF (*.pdf);;Все файлы (*)" : "Матрицы (*.csv);;Все файлы (*)",
                   save ? "отчёт.pdf" : "", save ? "pdf" : "");
    EXPECT_TRUE(typedYet) << "the dialog never opened";
    Application->SetQuestionBoxPresenter(nullptr);
    Application->SetErrorBoxPresenter(nullptr);
    return outcome;
}

// "{work}" and "{home}" in a case's texts: the folder the dialog shows, and the home folder.
QString Expanded(QString text, const QString& work) {
    return text.replace("{work}", work).replace("{home}", Home);
}

std::vector<std::string> Expanded(const std::vector<std::string>& texts, const QString& work) {
    std::vector<std::string> expanded;
    for (const std::string& text : texts)
        expanded.push_back(Expanded(QString::fromStdString(text), work).toStdString());
    return expanded;
}

struct DialogCase {
    const char* name;
    TFileDialogKind kind;
    const char* typed;
    TAnswer answer;                    // to a question about replacing a file
    std::optional<const char*> chosen; // none: nothing is chosen
    std::vector<std::string> asked = {};
    std::vector<std::string> refused = {};
    const char* folderAfter = ""; // where the dialog stays open: the folder it shows
};

const TFileDialogKind Save = TFileDialogKind::Save;
const TFileDialogKind Open = TFileDialogKind::Open;
const TAnswer Replace = TAnswer::Yes;
const TAnswer Cancel = TAnswer::Cancel;

const DialogCase Cases[] = {
    {"quotes inside the name", Save, "Лаб \"2\".pdf", Cancel, "{work}/Лаб \"2\".pdf"},
    {"two quoted parts", Save, "\"a\" \"b\".pdf", Cancel, "{work}/\"a\" \"b\".pdf"},
    {"a quote at each end", Save, "\"отчёт.pdf\"", Cancel, "{work}/\"отчёт.pdf\""},
    {"no dot: the default ending", Save, "Лаб \"3\"", Cancel, "{work}/Лаб \"3\".pdf"},
    {"a dot keeps its ending", Save, "Лаб \"3\".v2", Cancel, "{work}/Лаб \"3\".v2"},
    {"a full path into a folder with quotes", Save, "{home}/Другая \"папка\"/Лаб \"2\".pdf", Cancel,
     "{home}/Другая \"папка\"/Лаб \"2\".pdf"},
    {"the folder's name alone with quotes", Save, "{home}/Другая \"папка\"/итог", Cancel,
     "{home}/Другая \"папка\"/итог.pdf"},
    {"a path from the folder shown", Save, "Папка \"Б\"/итог \"1\"", Cancel,
     "{work}/Папка \"Б\"/итог \"1\".pdf"},
    {"the home folder as ~/", Save, "~/Лаб \"4\".pdf", Cancel, "{home}/Лаб \"4\".pdf"},
    {"no quotes: Qt's own reading", Save, "простой", Cancel, "{work}/простой.pdf"},
    {"no quotes, with its ending", Save, "простой.pdf", Cancel, "{work}/простой.pdf"},
    {"an existing file replaced",
     Save,
     "\"есть\".pdf",
     Replace,
     "{work}/\"есть\".pdf",
     {"Файл «\"есть\".pdf» уже есть. Заменить его?"}},
    {"an existing file kept",
     Save,
     "\"есть\".pdf",
     Cancel,
     std::nullopt,
     {"Файл «\"есть\".pdf» уже есть. Заменить его?"},
     {},
     "{work}"},
    {"a control character in the question",
     Save,
     "Лаб \"\x1B\".pdf",
     Cancel,
     std::nullopt,
     {"Файл «Лаб \"\\x1B\".pdf» уже есть. Заменить его?"},
     {},
     "{work}"},
    {"a folder is entered",
     Save,
     "Папка \"Б\"",
     Cancel,
     std::nullopt,
     {},
     {},
     "{work}/Папка \"Б\""},
    {"a missing folder",
     Save,
     "Нет \"папки\"/итог.pdf",
     Cancel,
     std::nullopt,
     {},
     {"Нет папки «{work}/Нет \"папки\"»."},
     "{work}"},
    {"an existing file opened", Open, "есть \"2\".csv", Cancel, "{work}/есть \"2\".csv"},
    {"a missing file",
     Open,
     "нет \"3\".csv",
     Cancel,
     std::nullopt,
     {},
     {"Нет файла «{work}/нет \"3\".csv»."},
     "{work}"},
    {"a folder entered to open from",
     Open,
     "Папка \"Б\"",
     Cancel,
     std::nullopt,
     {},
     {},
     "{work}/Папка \"Б\""},
    {"no quotes, opened as Qt does", Open, "обычный.csv", Cancel, "{work}/обычный.csv"},
};

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(FileDialog, TakesTypedNamesWithQuotesAsTyped) {
    QTemporaryDir scratch(QDir(Home).filePath("work-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const QString work = scratch.path();
    ASSERT_TRUE(QDir(work).mkdir("Папка \"Б\""));
    ASSERT_TRUE(QDir().mkpath(QDir(Home).filePath("Другая \"папка\"")));
    for (const char* name : {"\"есть\".pdf", "Лаб \"\x1B\".pdf", "есть \"2\".csv", "обычный.csv"})
        Touch(QDir(work).filePath(name));

    for (const DialogCase& test : Cases) {
        SCOPED_TRACE(test.name);
        const std::string folderBefore = FileDialogFolder();
        const Outcome outcome = Choose(test.kind, work, Expanded(test.typed, work), test.answer);
        EXPECT_EQ(outcome.asked, Expanded(test.asked, work));
        EXPECT_EQ(outcome.refused, Expanded(test.refused, work));
        if (test.chosen) {
            const QString chosen = Expanded(*test.chosen, work);
            EXPECT_EQ(outcome.chosen, chosen.toStdString());
            EXPECT_FALSE(outcome.stayedOpen);
            // The next dialog opens where this file was chosen.
            EXPECT_EQ(FileDialogFolder(), QFileInfo(chosen).absolutePath().toStdString());
        } else {
            EXPECT_EQ(outcome.chosen, std::nullopt);
            EXPECT_TRUE(outcome.stayedOpen);
            EXPECT_EQ(outcome.folderAfter, Expanded(test.folderAfter, work));
            if (outcome.folderAfter != work) { // a folder entered: a name is typed anew
                EXPECT_EQ(outcome.textAfter, "");
            }
            EXPECT_EQ(FileDialogFolder(), folderBefore);
        }
    }
}

// Every word of Qt's own dialog in the desktop's language: a folder's type too, in the column
// «Тип» of the detailed view, which Qt 6 asks of a context its Russian file of 6.4 lacks.
TEST(FileDialog, NamesFileTypesInTheDesktopsLanguage) {
    if (QLocale().language() != QLocale::Russian)
        GTEST_SKIP() << "a Russian desktop's words";
    QTemporaryDir scratch(QDir(Home).filePath("types-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    ASSERT_TRUE(QDir(scratch.path()).mkdir("Папка"));
    QFileDialog dialog(nullptr, "Открыть матрицу", scratch.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->index(QDir(scratch.path()).filePath("Папка"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->type(folder).isEmpty(); }, 5000));
    // The column as the view shows it, and the root's type, which the sidebar's «Компьютер»
    // lists.
    EXPECT_EQ(model->index(folder.row(), 2, folder.parent()).data().toString().toStdString(),
              "Папка");
    EXPECT_EQ(model->type(model->index("/")).toStdString(), "Диск");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString().toStdString(), "Тип");
}

} // namespace

int main(int argc, char** argv) {
    // A home of its own: the dialogs keep their folder, and Qt its dialog's state, there.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    Home = home.path();
    qputenv("HOME", Home.toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    // Offscreen has no native dialog: the one tested is Qt's own whatever the desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
