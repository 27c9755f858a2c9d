// TAnnouncer: a text heard where the focus is, as a notification in a status bar, or carried
// by the control the focus goes to, as its description until the focus leaves it.
#include "TAnnouncer.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The texts of the announcer's notifications, each as it is shown, and so told to a screen
// reader, which hears a notification as it appears. (Qt tells a screen reader of it only
// where one is running, not on the offscreen platform, so the showing is recorded.)
class Notifications : public QObject {
public:
    explicit Notifications(TAnnouncer* announcer) {
        const QList<QWidget*> parts = announcer->findChildren<QWidget*>();
        if (parts.size() == 1) {
            note_ = parts.front();
            note_->installEventFilter(this);
        }
    }
    QStringList texts;
    // What a screen reader finds: a notification in a status bar.
    bool NotificationInAStatusBar() const {
        QAccessibleInterface* note = QAccessible::queryAccessibleInterface(note_);
        return note != nullptr && note->role() == QAccessible::Notification &&
               note->parent() != nullptr && note->parent()->role() == QAccessible::StatusBar &&
               !note->state().invisible;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == note_ && event->type() == QEvent::Show)
            texts << QAccessible::queryAccessibleInterface(note_)->text(QAccessible::Name);
        return false;
    }

private:
    QWidget* note_ = nullptr;
};

// A window of two buttons, the first focused, and an announcer in it.
struct Window {
    QWidget window;
    QPushButton* first = new QPushButton("Шаг", &window);
    QPushButton* second = new QPushButton("Сначала", &window);
    TAnnouncer* announcer = new TAnnouncer(&window);

    Window() {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(first);
        column->addWidget(second);
        window.show();
        window.activateWindow();
        first->setFocus();
    }
};

} // namespace

class AnnouncerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
    }

    // At the focused control each text is heard as it is said, the same text again too; the
    // focus and the control's own description stay as they were.
    void theFocusedControlHearsEachText_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("one") << QStringList{"Шаг 0: опыт начинается в состоянии 1"};
        QTest::newRow("each step")
            << QStringList{"Шаг 1: в состояние 1", "Шаг 2: в состояние 2", "Шаг 3: в состояние 4"};
        QTest::newRow("the same twice")
            << QStringList{"Шаг 0: опыт начинается", "Шаг 0: опыт начинается"};
    }
    void theFocusedControlHearsEachText() {
        QFETCH(QStringList, texts);
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.first->setAccessibleDescription("своё");
        Notifications heard(window.announcer);
        for (const QString& text : texts)
            window.announcer->Say(window.first, text);
        QCOMPARE(heard.texts, texts);
        QVERIFY(heard.NotificationInAStatusBar());
        QCOMPARE(window.announcer->Notified(), texts.back());
        QCOMPARE(window.announcer->Notifications(), texts.size());
        QCOMPARE(QApplication::focusWidget(), window.first);
        QCOMPARE(window.first->accessibleDescription(), QString("своё"));
        QCOMPARE(window.announcer->Carrier(), nullptr);
    }

    // At a control the focus is about to be given, the text is its description, read with
    // its name as the focus arrives, and nothing is heard before; once the focus leaves it,
    // its own description is back. Said anew where the focus is, the text is a notification
    // and the carrier has its own back at once.
    void aControlTheFocusGoesToCarriesTheText_data() {
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("sayAgainThere");
        QTest::newRow("no description of its own") << QString() << false;
        QTest::newRow("a description of its own") << QString("Начать опыт заново") << false;
        QTest::newRow("said again where the focus came") << QString("Начать заново") << true;
    }
    void aControlTheFocusGoesToCarriesTheText() {
        QFETCH(QString, own);
        QFETCH(bool, sayAgainThere);
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.second->setAccessibleDescription(own);
        Notifications heard(window.announcer);
        const QString end = "Опыт закончился в состоянии 4 за 22 перехода: 22 рубля";
        window.announcer->Say(window.second, end);
        QVERIFY(heard.texts.isEmpty());
        QCOMPARE(window.second->accessibleDescription(), end);
        QCOMPARE(window.announcer->Carrier(), window.second);
        window.second->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(window.second->accessibleDescription(), end);
        if (sayAgainThere) {
            window.announcer->Say(window.second, "Шаг 0");
            QCOMPARE(heard.texts, QStringList{"Шаг 0"});
            QCOMPARE(window.second->accessibleDescription(), own);
        }
        window.first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(window.second->accessibleDescription(), own);
        QCOMPARE(window.announcer->Carrier(), nullptr);
        QCOMPARE(heard.texts.size(), sayAgainThere ? 1 : 0);
    }

    // Quiet gives the carrier its own description back; a text for no control is not heard.
    void quietGivesTheDescriptionBackAndNoControlHearsNothing() {
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        Notifications heard(window.announcer);
        window.second->setAccessibleDescription("своё");
        window.announcer->Say(window.second, "Шаг 22");
        window.announcer->Quiet();
        QCOMPARE(window.second->accessibleDescription(), QString("своё"));
        window.announcer->Say(nullptr, "Шаг 23");
        QVERIFY(heard.texts.isEmpty());
        QCOMPARE(window.announcer->Carrier(), nullptr);
        QCOMPARE(window.announcer->Notifications(), 0);
    }

    // The announcer takes no focus and no room.
    void theAnnouncerTakesNoFocusAndNoRoom() {
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.announcer->Say(window.first, "Шаг 1");
        QList<QWidget*> parts = window.announcer->findChildren<QWidget*>();
        parts << window.announcer;
        for (QWidget* part : parts) {
            QCOMPARE(part->focusPolicy(), Qt::NoFocus);
            QVERIFY(part->size().isEmpty());
        }
        QTest::keyClick(window.first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.second);
        QTest::keyClick(window.second, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.first);
    }
};

QTEST_MAIN(AnnouncerTest)
#include "AnnouncerTest.moc"
