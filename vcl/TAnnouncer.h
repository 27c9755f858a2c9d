#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// Tells a screen reader a text without moving the focus. Qt 6.4 has no announcement event,
// and Orca 43 hears no change of an object it is not on (a label's new name goes unheard);
// a new name or description of the control it is on it cannot speak either, since Qt 6.4
// hands it the object instead of the text. What it does speak, as it appears, is a
// notification in a status bar, the text alone, and, as the focus comes to a control, the
// control's description.
//
// So the announcer is a status bar of no size in the window, its notification shown anew for
// each text: read beside the control that has the focus. A text for a control the focus is
// about to be given is its description instead, read with its name when the focus arrives
// rather than cut short by it; the control gets its own description back once the focus
// leaves it.
class TAnnouncer : public QWidget {
public:
    explicit TAnnouncer(QWidget* parent);

    // Heard at `control`: now, where it has the focus, or with its name as the focus comes
    // to it. The same text twice is heard twice. Nothing for no control.
    void Say(QWidget* control, const QString& text);
    // The control that carries a text as its description gets its own back, unheard.
    void Quiet();

    // The last text heard as a notification, and how many so far.
    QString Notified() const;
    int Notifications() const { return notifications_; }
    // The control carrying a text as its description, or nullptr.
    QWidget* Carrier() const { return carrier_; }

private:
    void FocusChanged(QWidget* old, QWidget* now);

    QWidget* note_;
    int notifications_ = 0;
    QPointer<QWidget> carrier_;
    QString own_; // the carrier's description before it carried a text
};
