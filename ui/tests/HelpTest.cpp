/*
 * Checks the user's guide twice over: as Markdown text, and as the window that displays it. The
 * helpers pull headings, links and pictures straight out of the source, and the window tests walk
 * the rendered document block by block and fragment by fragment, comparing what they meet with
 * those lists, so the source is the yardstick for both. A window test builds its own
 * WindowFixture, opens the guide by key, menu or HelpClick, and reads the result through the
 * form's Help(). Slots ending in _data supply the rows for the slot of the same name.
 */
#include "WindowFixture.h"

#include "HelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

#include <set>

namespace {

// The guide's Markdown as the tree holds it.
QString GuideSource() {
    // An unreadable file gives an empty text, which yields no headings, so the count check in
    // theGuidesLinksReachItsHeadings fails instead of the loops passing over nothing.
    QFile file(MARKOV_GUIDE);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Its lines outside the indented and fenced examples, where a «#» or a link is text.
QStringList GuideProse() {
    QStringList prose;
    // A fence line flips this flag and is itself left out, so the opening and closing fences never
    // reach the result. Four leading spaces mark an indented example.
    bool fenced = false;
    for (const QString& line : GuideSource().split('\n')) {
        if (line.startsWith("```"))
            fenced = !fenced;
        else if (!fenced && !line.startsWith("    "))
            prose.append(line);
    }
    return prose;
}

// The anchor a forge gives a heading, written here from its documented rule rather than
// taken from the window: lower case; letters, digits, «-» and «_» kept; a space a «-»; the
// rest dropped.
QString ForgeAnchor(const QString& heading) {
    // The hyphen stands last in the brackets so that it is a literal and not a range. Combining
    // marks are kept too, or a letter written as base plus accent would lose its accent.
    static const QRegularExpression dropped("[^\\p{L}\\p{N}\\p{M} _-]");
    QString anchor = heading.trimmed().toLower();
    // Symbols go before spaces are replaced, and each space becomes its own hyphen: «A & b» is
    // lowered to «a & b», loses the sign and keeps two spaces, and ends as «a--b».
    anchor.remove(dropped);
    anchor.replace(' ', '-');
    return anchor;
}

QStringList Headings() {
    QStringList headings;
    // One to six «#», then a space, then the text, which is the captured part: «## Menu» gives
    // «Menu».
    static const QRegularExpression heading("^#{1,6} (.+)$");
    for (const QString& line : GuideProse())
        if (const auto match = heading.match(line); match.hasMatch())
            headings.append(match.captured(1));
    return headings;
}

// Where a link of the guide points, in its order: «#…» within the guide, else a file.
QStringList LinkTargets(const QString& kind) {
    // Group 1 holds the «!» that sets a picture apart from a link, group 2 the target up to a
    // space or the closing bracket: «![a](b.png)» gives «!» and «b.png».
    static const QRegularExpression link("(!?)\\[[^\\]]*\\]\\(([^)\\s]+)\\)");
    QStringList targets;
    // The lines are joined again so that a link whose label runs over a line break is still
    // matched.
    const QString text = GuideProse().join('\n');
    for (auto match = link.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        const bool picture = found.captured(1) == "!";
        // Two booleans are compared, so «picture» takes the matches with «!» and any other kind
        // takes those without.
        if ((kind == "picture") == picture)
            targets.append(found.captured(2));
    }
    return targets;
}

// Claims F1 for the widget it watches, as an editor with a binding of its own for the key
// would.
class ClaimsF1 : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt sends ShortcutOverride to the focused widget before it looks for a shortcut.
        // Accepting it turns the key into an ordinary key press, so the F1 shortcut does not fire.
        // The type is tested first because the cast holds for key events only.
        if (event->type() != QEvent::ShortcutOverride ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        event->accept();
        return true;
    }
};

// What a screen reader hears at `control` last: the notification where it has the focus, or
// the description it is given for when the focus comes to it.
QString Heard(TAnnouncer* voice, QWidget* control) {
    return voice->Carrier() == control ? control->accessibleDescription() : voice->Notified();
}

// Null stands both for a form that has no help window yet and for one whose window is closed, so
// callers test one value for either case.
HelpWindow* ShownHelp(TForm1* form) {
    HelpWindow* help = form->Help();
    return help != nullptr && help->isVisible() ? help : nullptr;
}

// The anchor names the shown guide holds, and the block of each.
std::map<QString, QTextBlock> DocumentAnchors(QTextDocument* document) {
    // Where a name occurs twice, emplace keeps the first block. The blocks are handles into the
    // document, so the map is of use only while that document lives.
    std::map<QString, QTextBlock> anchors;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            for (const QString& name : fragment.fragment().charFormat().anchorNames())
                anchors.emplace(name, block);
    return anchors;
}

// The top of `block` in the browser's scrolled contents.
int BlockTop(QTextBrowser* browser, const QTextBlock& block) {
    // The layout measures from the top of the document, as the vertical scroll bar does, so the
    // two agree when the block stands at the top of the view.
    return int(browser->document()->documentLayout()->blockBoundingRect(block).top());
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    // The check runs both ways: each link must hit a heading's anchor, and each heading after the
    // first, the guide's title, must have a link. A repeated anchor is caught because insert
    // reports false for it.
    void theGuidesLinksReachItsHeadings() {
        const QStringList headings = Headings();
        // This minimum, like the one for links below, keeps the loops from passing on an empty
        // list when parsing finds nothing.
        QVERIFY(headings.size() > 10);
        std::set<QString> anchors;
        for (const QString& heading : headings)
            QVERIFY2(anchors.insert(ForgeAnchor(heading)).second,
                     qPrintable("two headings share the anchor of «" + heading + "»"));
        const QStringList links = LinkTargets("link");
        QVERIFY(links.size() > 10);
        for (const QString& link : links) {
            QVERIFY2(link.startsWith('#'), qPrintable("a link out of the guide: " + link));
            QVERIFY2(anchors.count(link.mid(1)) == 1,
                     qPrintable("no heading for the link " + link));
        }
        // Every section is reached from the contents.
        for (const QString& heading : headings.mid(1))
            QVERIFY2(links.contains('#' + ForgeAnchor(heading)),
                     qPrintable("no link to «" + heading + "»"));
        // Picture paths are taken relative to the guide's own folder, not the folder the test runs
        // in.
        for (const QString& picture : LinkTargets("picture"))
            QVERIFY2(QFileInfo(QFileInfo(MARKOV_GUIDE).dir(), picture).isFile(),
                     qPrintable("no picture " + picture));
    }

    void opensTheGuide_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("F1 on the grid") << "grid";
        QTest::newRow("F1 in the size field") << "size";
        QTest::newRow("F1 in the result") << "result";
        QTest::newRow("F1 in a cell's editor") << "cell";
        QTest::newRow("F1 in a field that claims it") << "claimed";
        QTest::newRow("F1 on «Смоделировать»") << "button";
        QTest::newRow("the grid's menu") << "menu";
    }

    // From anywhere in the window, the guide's window shows its first heading; a cell's
    // editor stays open with its text.
    void opensTheGuide() {
        QFETCH(QString, how);
        WindowFixture window;
        TForm1* form = window.form.get();
        // With no guide on view beforehand, finding one later proves that the key or the menu
        // opened it.
        QVERIFY(ShownHelp(form) == nullptr);
        QWidget* focused = nullptr;
        if (how == "cell") {
            window.TypeInCell(1, 0, "7");
        } else if (how != "menu") {
            QWidget* target = how == "grid" ? static_cast<QWidget*>(form->StringGrid1)
                              : how == "size" || how == "claimed"
                                  ? static_cast<QWidget*>(form->Edit1)
                              : how == "result" ? static_cast<QWidget*>(form->Edit5)
                                                : form->Button1;
            target->setFocus(Qt::TabFocusReason);
        }
        // Asked of the application and not taken from the target above, because in the «cell» row
        // the focus is in the editor inside the grid.
        focused = QApplication::focusWidget();
        // Declared after the window and so destroyed before it; a destroyed QObject drops out of
        // the filters it was installed in.
        ClaimsF1 claims;
        if (how == "claimed" && focused != nullptr)
            focused->installEventFilter(&claims);
        if (how == "menu") {
            // Opened by the keyboard, its last item chosen as a person would.
            form->StringGrid1->setFocus(Qt::TabFocusReason);
            bool menuShown = false;
            // Queued before the key is sent, since a menu that runs its own event loop would hold
            // keyClick until it closes; the timer then fires inside that loop. Up wraps round to
            // the last item, the guide.
            QTimer::singleShot(0, [&menuShown] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    menuShown = true;
                    QTest::keyClick(menu, Qt::Key_Up);
                    QTest::keyClick(menu, Qt::Key_Return);
                }
            });
            QTest::keyClick(form->StringGrid1, Qt::Key_F10, Qt::ShiftModifier);
            // Without this flag, a popup that never appeared would show only as a missing help
            // window further on.
            QVERIFY(menuShown);
        } else {
            QVERIFY(focused != nullptr);
            QTest::keyClick(focused, Qt::Key_F1);
        }
        HelpWindow* help = ShownHelp(form);
        QVERIFY(help != nullptr);
        QVERIFY(help->isWindow());
        const QTextBlock first = help->Browser()->document()->begin();
        QCOMPARE(first.blockFormat().headingLevel(), 1);
        // The rendered heading must equal the first source line once «# » is put back, so the
        // title has to be plain text without inline markup.
        QCOMPARE("# " + first.text(), GuideSource().section('\n', 0, 0));
        QCOMPARE(help->Browser()->verticalScrollBar()->value(), 0);
        if (how == "cell") {
            // Opening the guide must neither commit nor discard what is being typed, so the same
            // editor is still visible with its «7».
            auto* editor = qobject_cast<QLineEdit*>(focused);
            QVERIFY(editor != nullptr && editor->isVisible());
            QCOMPARE(editor->text(), QString("7"));
        }
        QVERIFY(window.errors.empty());
    }

    // The menu keeps its commands in their order, the guide last after a line of its own,
    // its key shown.
    void theMenuEndsWithTheGuide() {
        WindowFixture window;
        const QList<QAction*> actions = window.form->StringGrid1->actions();
        QStringList captions;
        for (QAction* action : actions)
            captions.append(action->isSeparator() ? "—" : action->text());
        QCOMPARE(captions, QStringList({"Открыть матрицу…", "Сохранить матрицу…",
                                        "Варианты для группы…", "—", "Отменить", "Вернуть", "—",
                                        "Копировать", "Вставить", "Удалить", "—", "Справка"}));
        QCOMPARE(actions.back()->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(actions.back()->isShortcutVisibleInContextMenu());
    }

    void aSecondF1RaisesTheSameWindow() {
        WindowFixture window;
        TForm1* form = window.form.get();
        QTest::keyClick(form->StringGrid1, Qt::Key_F1);
        HelpWindow* help = ShownHelp(form);
        QVERIFY(help != nullptr);
        help->close();
        QVERIFY(ShownHelp(form) == nullptr);
        // The guide's window had taken the activation, and the main window needs it back before a
        // field can hold the focus. Activation goes through the window system, hence the wait.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->Edit2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->Edit2, Qt::Key_F1);
        // The same pointer proves reuse: closing the window only hid it.
        QCOMPARE(ShownHelp(form), help);
        int guides = 0;
        // Counts the guides among all descendants of the form, so a second one is noticed even if
        // Help() still returns the first.
        for (QTextBrowser* browser : form->findChildren<QTextBrowser*>())
            guides += browser->accessibleName() == "Руководство пользователя" ? 1 : 0;
        QCOMPARE(guides, 1);
    }

    // Every link of the shown guide names an anchor it holds; Tab reaches the first link,
    // Enter scrolls its section to the top, Alt+Left goes back, Escape closes.
    void theKeyboardFollowsALinkAndComesBack() {
        WindowFixture window;
        TForm1* form = window.form.get();
        form->HelpClick(form);
        HelpWindow* help = ShownHelp(form);
        QVERIFY(help != nullptr);
        QTextBrowser* browser = help->Browser();
        QTextDocument* document = browser->document();
        const auto anchors = DocumentAnchors(document);
        QStringList hrefs;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                if (const QString href = fragment.fragment().charFormat().anchorHref();
                    !href.isEmpty())
                    hrefs.append(href);
        // Compared in order and one entry per fragment, so a link label of mixed formatting, which
        // splits into several fragments, would be counted more than once.
        QCOMPARE(hrefs, LinkTargets("link"));
        for (const QString& href : hrefs)
            QVERIFY2(anchors.count(href.mid(1)) == 1, qPrintable("no anchor for " + href));

        browser->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(browser, Qt::Key_Tab);
        // Tab selects the next link in the text, so the cursor's format carries its target. The
        // focus must stay in the browser, and the first link must be in view without scrolling.
        QCOMPARE(browser->textCursor().charFormat().anchorHref(), hrefs.front());
        QCOMPARE(help->focusWidget(), static_cast<QWidget*>(browser));
        QCOMPARE(browser->verticalScrollBar()->value(), 0);
        TAnnouncer* voice = AnnouncerOf(help);
        QVERIFY(voice != nullptr);
        QCOMPARE(Heard(voice, browser), "Ссылка: " + browser->textCursor().selectedText());
        QVERIFY(!browser->textCursor().selectedText().isEmpty());
        QTest::keyClick(browser, Qt::Key_Return);
        // The loop above has proved that each target is in the map, so at() cannot throw here.
        const QTextBlock target = anchors.at(hrefs.front().mid(1));
        QCOMPARE(target.blockFormat().headingLevel(), 2);
        QVERIFY(browser->verticalScrollBar()->value() > 0);
        // This equality needs enough text below the section: near the end of the guide the scroll
        // bar would stop at its maximum before the heading got to the top.
        QCOMPARE(browser->verticalScrollBar()->value(), BlockTop(browser, target));
        QCOMPARE(Heard(voice, browser), "Раздел: " + target.text());

        QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(browser->verticalScrollBar()->value(), 0);

        QTest::keyClick(browser, Qt::Key_Escape);
        QVERIFY(ShownHelp(form) == nullptr);
    }

    // Every picture of the guide is shown, fitted to the window's width, none broken.
    void thePicturesLoad() {
        WindowFixture window;
        window.form->HelpClick(window.form.get());
        QTextDocument* document = window.form->Help()->Browser()->document();
        QStringList shown;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                const QTextImageFormat image = format.toImageFormat();
                shown.append(image.name());
                // The document may hold the picture as raw bytes or as a decoded image, so both
                // forms are turned into a QImage before the null test.
                const QVariant data =
                    document->resource(QTextDocument::ImageResource, QUrl(image.name()));
                const QImage picture = data.typeId() == QMetaType::QByteArray
                                           ? QImage::fromData(data.toByteArray())
                                           : data.value<QImage>();
                QVERIFY2(!picture.isNull(), qPrintable("a broken picture: " + image.name()));
                // Shown at its own size, or smaller in its own proportions.
                const double width = image.width() > 0 ? image.width() : picture.width();
                const double height = image.height() > 0 ? image.height() : picture.height();
                QVERIFY(width <= picture.width());
                QVERIFY(width < window.form->Help()->Browser()->viewport()->width());
                // Scales the drawn height back up: a picture of 1200 by 600 drawn at 800 by 400
                // gives 400 * 1200 / 800 = 600, its own height. Rounding absorbs fractions.
                QCOMPARE(qRound(height * picture.width() / width), picture.height());
            }
        QCOMPARE(shown, LinkTargets("picture"));
    }

    // Every link reads on the theme's background, light or dark.
    void theLinksReadOnTheTheme() {
        WindowFixture window;
        window.form->HelpClick(window.form.get());
        QTextBrowser* browser = window.form->Help()->Browser();
        const QColor base = browser->palette().color(QPalette::Base);
        int links = 0;
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                if (format.anchorHref().isEmpty())
                    continue;
                ++links;
                // A fragment with no colour of its own is drawn in the palette's text colour, so
                // that is what gets measured against the background.
                const QColor drawn = format.hasProperty(QTextFormat::ForegroundBrush)
                                         ? format.foreground().color()
                                         : browser->palette().color(QPalette::Text);
                QVERIFY2(HelpWindow::Contrast(drawn, base) >= 3,
                         qPrintable(drawn.name() + " on " + base.name()));
                QVERIFY(format.fontUnderline());
            }
        // Matching the count with the source keeps the loop from passing because no link was
        // found.
        QCOMPARE(links, LinkTargets("link").size());
    }

    // A screen reader finds the guide by its name and reads its text.
    void aScreenReaderReadsTheGuide() {
        WindowFixture window;
        window.form->HelpClick(window.form.get());
        QTextBrowser* browser = window.form->Help()->Browser();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(browser);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), QString("Руководство пользователя"));
        QVERIFY(accessible->state().focusable);
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text != nullptr);
        const QString read = text->text(0, text->characterCount());
        QVERIFY(read.startsWith(browser->document()->begin().text()));
        QVERIFY(read.contains("«Смоделировать»"));
        // This sequence occurs inside a Markdown link, so finding it would mean the source was put
        // in the window unrendered.
        QVERIFY(!read.contains("](#"));
        QVERIFY(!window.form->Help()->windowTitle().isEmpty());
    }
};

int main(int argc, char** argv) {
    return RunWindowTests<HelpTest>(argc, argv);
}

#include "HelpTest.moc"
